/*
 * Checks the list of known pages in three ways: each page carries all 256 bytes through decode and
 * encode unchanged and complete, the Windows-1252 marks and DOS 850 agree byte for byte with the
 * office's own encoders, and marks missing from the list yield nullptr.
 */
#include "dbf/code_pages.h"

#include <gtest/gtest.h>

namespace sendwerk::dbf {
namespace {

TEST(CodePagesTest, EveryByteOfEveryPageSurvivesARoundTrip) {
    int pages = 0;
    for (int mark = 0; mark < 256; ++mark) {
        const CodePage* page = codePageOfMark(std::uint8_t(mark));
        if (page == nullptr) continue;
        ++pages;
        QByteArray all(256, '\0');
        for (int byte = 0; byte < 256; ++byte) all[byte] = char(byte);
        const Encoded back = page->encode(page->decode(all));
        EXPECT_TRUE(back.complete()) << page->name().toStdString();
        EXPECT_EQ(back.bytes, all) << page->name().toStdString();
    }
    // 19 is one page per entry of kKnown, so adding or removing a mark there must change this
    // count.
    EXPECT_EQ(pages, 19);
}

// The office's own rules hold in its tables: Windows-1252 with its five undefined bytes
// as C1 controls, and DOS 850 exactly as the office's encoder writes it.
TEST(CodePagesTest, TheOfficesPagesFollowTheOfficesRules) {
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        // Three of the marks that kKnown maps to the office's Windows-1252 table must decode
        // exactly as decode1252() does.
        for (const std::uint8_t mark : {0x00, 0x03, 0x57})
            EXPECT_EQ(codePageOfMark(mark)->decode(one), decode1252(one));
        const QString dos = codePageOfMark(0x02)->decode(one);
        // The iconv-built DOS 850 table and encode850() must agree on every byte, so a decoded
        // byte encodes back to itself.
        EXPECT_EQ(encode850(dos).bytes, one) << byte;
    }
    // The literal is split so that the 'e' after \xE1 is not read as a further hex digit of that
    // escape.
    EXPECT_EQ(codePageOfMark(0x02)->decode("M\x81ller Stra\xE1"
                                           "e"),
              QString::fromUtf8("Müller Straße"));
    EXPECT_EQ(codePageOfMark(0x03)->encode(QString::fromUtf8("€„“–")).bytes, "\x80\x84\x93\x96");
}

TEST(CodePagesTest, MarksThatAreNotKnownAreNotGuessed) {
    for (const std::uint8_t mark : {0x04, 0x13, 0x4D, 0x7B, 0x7D, 0xFF})
        EXPECT_EQ(codePageOfMark(mark), nullptr) << int(mark);
    EXPECT_EQ(officeCodePage().mark(), 0x00);
    // Tables that Sendwerk creates carry this mark, so they are read with the same Windows-1252
    // table as the office's own.
    EXPECT_EQ(codePageOfMark(kWindowsAnsiMark)->name(), "Windows-1252");
}

}  // namespace
}  // namespace sendwerk::dbf
