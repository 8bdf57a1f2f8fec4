// The office's two code pages: Windows-1252 (files, table fields, what the mail client
// gets), read and written, and CP850 (the OEM page of text printers), only written.
// Conversion happens at the edges only. A character that the target page cannot hold
// is never dropped silently: the encoders report it.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <unordered_map>

namespace sendwerk {

struct Encoded {
    QByteArray bytes;    // unmappable characters come out as '?'
    QString unmappable;  // the characters that did not fit, in order; empty when all did
    bool complete() const { return unmappable.isEmpty(); }
};

// A single-byte code page as the characters of its 256 bytes. Encoding takes, for a
// character that several bytes stand for, the lowest of them.
class SingleByteTable {
public:
    using Characters = std::array<char16_t, 256>;
    explicit SingleByteTable(const Characters& characters);

    QString decode(const QByteArray& bytes) const;
    Encoded encode(const QString& text) const;
    const Characters& characters() const { return toUnicode_; }

private:
    Characters toUnicode_;
    std::unordered_map<char16_t, char> fromUnicode_;
};

// The office's Windows-1252, the table behind decode1252() and encode1252().
const SingleByteTable& windows1252();

QString decode1252(const QByteArray& bytes);
Encoded encode1252(const QString& text);

Encoded encode850(const QString& text);

}  // namespace sendwerk
