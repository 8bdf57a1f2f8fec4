/*
 * Checks the Windows-1252 and CP850 tables from three sides: a hand-written list of characters
 * with their byte in each page, a sweep over every character of the basic plane, and a comparison
 * with the C library's iconv converters for the bytes from 0x80 up. A last test encodes whole
 * strings and checks that characters a page cannot hold become '?' in the bytes and are listed, in
 * order, in Encoded::unmappable. CP850 has no decoder, so decode checks run for Windows-1252 only,
 * and the iconv test is skipped where the C library has no CP850 converter.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <optional>
#include <set>

namespace sendwerk {
namespace {

// Marks a page that has no byte for the character; being negative, it can never equal a real byte
// in 0..255.
constexpr int kNone = -1;

// Each case is encoded as a one-character string in both pages: with a byte, the result must be
// exactly that byte with nothing reported, and for Windows-1252 the byte must decode back to the
// character; with kNone, the result must be "?" and the character itself must be reported.
TEST(CodePages, KnownCharactersBothWays) {
    struct Case {
        char16_t unicode;
        int cp1252;  // kNone: the page has no such character
        int cp850;
    } cases[] = {
        {u'A', 0x41, 0x41},  {u'ä', 0xE4, 0x84},  {u'ö', 0xF6, 0x94},       {u'ü', 0xFC, 0x81},
        {u'Ä', 0xC4, 0x8E},  {u'Ö', 0xD6, 0x99},  {u'Ü', 0xDC, 0x9A},       {u'ß', 0xDF, 0xE1},
        {u'é', 0xE9, 0x82},  {u'§', 0xA7, 0xF5},  {u'°', 0xB0, 0xF8},       {u'µ', 0xB5, 0xE6},
        {u'€', 0x80, kNone}, {u'‚', 0x82, kNone}, {u'„', 0x84, kNone},      {u'“', 0x93, kNone},
        {u'–', 0x96, kNone}, {u'Ÿ', 0x9F, kNone}, {u'ƒ', 0x83, 0x9F},       {u'\u00A0', 0xA0, 0xFF},
        {u'╔', kNone, 0xC9}, {u'ı', kNone, 0xD5}, {u'\u0081', 0x81, kNone}, {u'\u009D', 0x9D, kNone},
        {u'\r', 0x0D, 0x0D}, {u'\0', 0x00, 0x00},
    };
    // CP850 is only ever written (to text printers), so it is checked one way.
    const struct Page {
        const char* name;
        QString (*decode)(const QByteArray&);  // nullptr: the program does not read this page
        Encoded (*encode)(const QString&);
        // Pointer to the Case member holding this page's byte, so one loop body serves both pages.
        int Case::*byte;
    } pages[] = {{"1252", decode1252, encode1252, &Case::cp1252}, {"850", nullptr, encode850, &Case::cp850}};
    for (const Page& page : pages) {
        for (const Case& c : cases) {
            const QString text(QChar(c.unicode));
            const Encoded encoded = page.encode(text);
            // Reads cp1252 or cp850 from the case through the member pointer chosen for the page.
            const int byte = c.*page.byte;
            if (byte == kNone) {
                // An unmappable character still yields one byte, a '?' in its place.
                EXPECT_EQ(encoded.bytes, "?") << page.name << " U+" << std::hex << int(c.unicode);
                EXPECT_EQ(encoded.unmappable, text) << page.name << " U+" << std::hex << int(c.unicode);
                continue;
            }
            // char(byte) turns values above 0x7F into negative chars, which QByteArray stores as
            // the same byte.
            const QByteArray bytes(1, char(byte));
            EXPECT_EQ(encoded.bytes, bytes) << page.name << " U+" << std::hex << int(c.unicode);
            EXPECT_TRUE(encoded.complete()) << page.name << " U+" << std::hex << int(c.unicode);
            // The program reads only Windows-1252, so the round trip back is checked only where a
            // decoder is given.
            if (page.decode) {
                EXPECT_EQ(page.decode(bytes), text) << page.name << " byte " << std::hex << byte;
            }
        }
    }
}

// Every character of the basic plane encoded: each byte must be the code of exactly one
// of them (so every byte survives a round trip), and reading the byte gives it back.
TEST(CodePages, EveryByteStandsForExactlyOneCharacter) {
    const struct Page {
        const char* name;
        QString (*decode)(const QByteArray&);
        Encoded (*encode)(const QString&);
    } pages[] = {{"1252", decode1252, encode1252}, {"850", nullptr, encode850}};
    for (const Page& page : pages) {
        std::map<int, QString> charactersOf;  // byte -> the characters encoded as it
        // Walks all 65536 code units except surrogates, which are not characters on their own;
        // every character that encodes completely is filed under the byte it became.
        for (int code = 0; code < 0x10000; ++code) {
            const QChar character{char16_t(code)};
            if (character.isSurrogate()) continue;
            const Encoded encoded = page.encode(QString(character));
            // Casting through unsigned char keeps bytes 0x80..0xFF as keys 128..255 instead of
            // negative numbers.
            if (encoded.complete()) charactersOf[static_cast<unsigned char>(encoded.bytes.at(0))] += character;
        }
        // 256 keys mean every byte is reached by some character; together with one character per
        // byte below, encoding is a one-to-one map between bytes and the characters it accepts.
        EXPECT_EQ(charactersOf.size(), 256u) << page.name;
        for (const auto& [byte, characters] : charactersOf) {
            EXPECT_EQ(characters.size(), 1) << page.name << " byte " << std::hex << byte;
            if (page.decode) {
                // Decoding the byte must give that same single character, which ties decode1252 to
                // encode1252 byte by byte.
                EXPECT_EQ(page.decode(QByteArray(1, char(byte))), characters) << page.name;
            }
        }
    }
    // All 256 bytes in one string, so the round trip is also checked on longer input, NUL
    // included.
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) all += char(byte);
    EXPECT_EQ(encode1252(decode1252(all)).bytes, all);
}

// The C library's converters are an independent source for both tables.
std::optional<QString> iconvDecode(const char* page, unsigned char byte) {
    // Converts from the named page to UTF-16LE; a page the C library lacks gives nullopt.
    iconv_t converter = iconv_open("UTF-16LE", page);
    if (converter == iconv_t(-1)) return std::nullopt;
    char in[1] = {char(byte)};
    char16_t out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    // iconv advances the pointers and lowers the counts; size_t(-1) means the byte could not be
    // converted.
    const size_t done = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (done == size_t(-1)) return std::nullopt;
    // Only the first UTF-16 code unit of the output is returned.
    return QString(QChar(out[0]));
}

// For every byte from 0x80 up, the character iconv reads from CP850 must encode back to that byte,
// and decode1252 must give what iconv reads from CP1252.
TEST(CodePages, AgreeWithTheCLibraryOnEveryHighByte) {
    // Bytes that decode1252 maps to the character of the same number, as the first test expects
    // for 0x81 and 0x9D; they are checked against that rule instead of against iconv.
    const std::set<int> undefined1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    // Probing one byte tells whether a CP850 converter exists at all, so its absence skips the
    // test instead of failing every byte.
    if (!iconvDecode("CP850", 0x84)) GTEST_SKIP() << "the C library has no CP850 converter";
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const QByteArray bytes(1, char(byte));
        const std::optional<QString> in850 = iconvDecode("CP850", byte);
        ASSERT_TRUE(in850) << "CP850 " << std::hex << byte;
        EXPECT_EQ(encode850(*in850).bytes, bytes) << "CP850 " << std::hex << byte;
        if (undefined1252.count(byte)) {
            EXPECT_EQ(decode1252(bytes), QString(QChar(byte))) << "CP1252 " << std::hex << byte;
            continue;
        }
        // value_or("(none)") turns a byte iconv rejects into a string a one-character decode
        // cannot equal, so the mismatch is reported instead of reading an empty optional.
        EXPECT_EQ(decode1252(bytes), iconvDecode("CP1252", byte).value_or("(none)")) << "CP1252 " << std::hex << byte;
    }
}

// Each unmappable character becomes one '?' and is added to unmappable in order; the emoji outside
// the basic plane counts as one character. A '?' already in the text is kept and not reported, so
// only unmappable, not the bytes, tells a lost character from a real question mark.
TEST(CodePages, UnmappableCharactersAreReportedInOrderNotDropped) {
    struct Case {
        QString text;
        QByteArray bytes1252, bytes850;
        QString lost1252, lost850;
    } cases[] = {
        {"Grüße €5",
         "Gr\xFC\xDF"
         "e \x80"
         "5",
         "Gr\x81\xE1"
         "e ?5",
         "", "€"},
        {"Ω und 😀!", "? und ?!", "? und ?!", "Ω😀", "Ω😀"},
        {"Frage?", "Frage?", "Frage?", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const Encoded in1252 = encode1252(c.text);
        EXPECT_EQ(in1252.bytes, c.bytes1252) << c.text.toStdString();
        EXPECT_EQ(in1252.unmappable, c.lost1252) << c.text.toStdString();
        const Encoded in850 = encode850(c.text);
        EXPECT_EQ(in850.bytes, c.bytes850) << c.text.toStdString();
        EXPECT_EQ(in850.unmappable, c.lost850) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace sendwerk
