// The code page a table's text is stored in, as byte 29 of its header names it (the
// language driver mark other engines write). Every text field and memo of a table is
// decoded and encoded in the table's own page, so a table that another program wrote in
// DOS 850 or Windows-1250 reads right, and an edit never mixes a second page into it.
//
// 0x00 (no mark) is the office's Windows-1252, as the office's own tables always were;
// Windows-1252 follows the office's rules of platform/code_page.h, the other pages are
// taken from the system's iconv (DOS 850 agrees with the office's encoder there). Only single-byte pages are known; a
// mark that is not in the list is never guessed: codePageOfMark() answers nullptr. A byte that a page leaves undefined
// decodes to the C1 control of the same number (0x80-0x9F) or to the private-use character U+F700 + byte, and encodes
// back to it, so every byte survives a round trip. Thread-safe (the pages are built once).
#pragma once

#include "platform/code_page.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>

namespace sendwerk::dbf {

// The mark Sendwerk writes into the tables it creates: Windows ANSI (1252).
constexpr std::uint8_t kWindowsAnsiMark = 0x03;

class CodePage {
public:
    std::uint8_t mark() const { return mark_; }
    // For messages: "Windows-1252", "DOS 850" …
    const QString& name() const { return name_; }
    QString decode(const QByteArray& bytes) const { return bytes_.decode(bytes); }
    // Characters the page cannot hold come out as '?' and are listed in `unmappable`.
    Encoded encode(const QString& text) const { return bytes_.encode(text); }

    using Characters = SingleByteTable::Characters;
    CodePage(std::uint8_t mark, QString name, const Characters& characters)
        : mark_(mark), name_(std::move(name)), bytes_(characters) {}

private:
    std::uint8_t mark_;
    QString name_;
    SingleByteTable bytes_;
};

// The page of mark `mark`, or nullptr for a mark that is not known.
const CodePage* codePageOfMark(std::uint8_t mark);
// The page of the office's own tables (no mark): Windows-1252.
const CodePage& officeCodePage();

}  // namespace sendwerk::dbf
