#include "dbf/code_pages.h"

#include <iconv.h>

#include <map>
#include <memory>

namespace sendwerk::dbf {

namespace {

using Characters = CodePage::Characters;

// A byte that a page leaves undefined: the C1 control of its number (as Windows-1252's
// five in the office's rule), above those a character of the private use area.
char16_t undefinedByte(int byte) { return byte < 0xA0 ? char16_t(byte) : char16_t(0xF700 + byte); }

// One byte at a time, so a byte the page leaves undefined costs only itself.
Characters charactersFromIconv(const char* page) {
    Characters characters{};
    for (int byte = 0; byte < 256; ++byte) characters[byte] = undefinedByte(byte);
    iconv_t converter = iconv_open("UTF-16LE", page);
    if (converter == reinterpret_cast<iconv_t>(-1)) return characters;  // a test of each page catches it
    for (int byte = 0; byte < 256; ++byte) {
        char in = char(byte);
        char16_t out[2] = {};
        char* from = &in;
        char* to = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
            outLeft == sizeof out - 2)
            characters[byte] = out[0];
    }
    iconv_close(converter);
    return characters;
}

struct Known {
    std::uint8_t mark;
    const char* name;
    const char* iconvName;  // null: the office's own Windows-1252
};

// The single-byte pages of the language driver marks that other engines agree on.
constexpr Known kKnown[] = {
    {0x00, "Windows-1252", nullptr},  {0x01, "DOS 437", "IBM437"},      {0x02, "DOS 850", "IBM850"},
    {0x03, "Windows-1252", nullptr},  {0x1F, "DOS 852", "IBM852"},      {0x26, "DOS 866", "IBM866"},
    {0x57, "Windows-1252", nullptr},  {0x58, "Windows-1252", nullptr},  {0x59, "Windows-1252", nullptr},
    {0x64, "DOS 852", "IBM852"},      {0x65, "DOS 866", "IBM866"},      {0x66, "DOS 865", "IBM865"},
    {0x6A, "DOS 737", "CP737"},       {0x6B, "DOS 857", "IBM857"},      {0xC8, "Windows-1250", "CP1250"},
    {0xC9, "Windows-1251", "CP1251"}, {0xCA, "Windows-1254", "CP1254"}, {0xCB, "Windows-1253", "CP1253"},
    {0xCC, "Windows-1257", "CP1257"},
};

const std::map<std::uint8_t, std::unique_ptr<CodePage>>& knownPages() {
    static const auto pages = [] {
        std::map<std::uint8_t, std::unique_ptr<CodePage>> built;
        const Characters& windows = windows1252().characters();
        for (const Known& known : kKnown) {
            const QString name = QString::fromLatin1(known.name);
            const Characters characters = known.iconvName != nullptr ? charactersFromIconv(known.iconvName) : windows;
            built.emplace(known.mark, std::make_unique<CodePage>(known.mark, name, characters));
        }
        return built;
    }();
    return pages;
}

}  // namespace

const CodePage* codePageOfMark(std::uint8_t mark) {
    const auto& pages = knownPages();
    const auto found = pages.find(mark);
    return found == pages.end() ? nullptr : found->second.get();
}

const CodePage& officeCodePage() { return *codePageOfMark(0x00); }

}  // namespace sendwerk::dbf
