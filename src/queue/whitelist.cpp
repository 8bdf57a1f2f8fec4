/*
 * Lower-cases Windows-1252 text and cuts the whitelist into exact addresses and whole domains,
 * which passes() checks a recipient against; recipients without "@" fall back to a substring test
 * on the whole lower-cased text.
 */
#include "queue/whitelist.h"

#include "platform/file_system.h"
#include "queue/connection_data.h"

#include <algorithm>

namespace sendwerk {

QByteArray lower1252(const QByteArray& text) {
    QByteArray out = text;
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        // Byte 0xD7 is skipped inside the range of accented capitals; for example 0xDC becomes
        // 0xFC, while 0xDF, just above the range, stays as it is.
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7))
            c = static_cast<char>(b + 0x20);
        else if (b == 0x8A || b == 0x8C || b == 0x8E)
            c = static_cast<char>(b + 0x10);
        else if (b == 0x9F)
            c = static_cast<char>(0xFF);
    }
    return out;
}

namespace {

bool isSeparator(char c) { return c == '\r' || c == '\n' || c == ',' || c == ';' || c == ' ' || c == '\t'; }

}  // namespace

Whitelist::Whitelist(const QByteArray& fileText) : text_(lower1252(normaliseLineBreaks(fileText))) {
    qsizetype start = 0;
    // The loop runs one past the end so the last entry is cut even without a trailing separator;
    // adjacent separators give empty entries, which fall through both branches below.
    for (qsizetype i = 0; i <= text_.size(); ++i) {
        if (i < text_.size() && !isSeparator(text_[i])) continue;
        const QByteArray entry = text_.mid(start, i - start);
        start = i + 1;
        const qsizetype at = entry.lastIndexOf('@');
        // "@partner.example" (at 0) and "behoerde.example" (at -1) both become domains; a lone "@"
        // is dropped because nothing follows it.
        if (at > 0)
            addresses_.insert(entry);
        else if (entry.size() > at + 1)
            domains_.insert(entry.mid(at + 1));
    }
}

QString Whitelist::path(const QString& cDatver) { return cDatver + QStringLiteral("CMail\\WhiteList.mad"); }

Whitelist Whitelist::read(const QString& cDatver, const FileSystem& files) {
    const Result<QByteArray> text = files.read(path(cDatver));
    Whitelist whitelist(text.ok() ? text.value() : QByteArray());
    whitelist.missing_ = !text.ok();
    return whitelist;
}

bool Whitelist::passes(const QByteArray& recipient) const {
    const QByteArray lower = lower1252(recipient);
    const qsizetype at = lower.lastIndexOf('@');
    // An empty recipient passes here, since the empty text occurs in every text.
    if (at < 0) return text_.contains(lower);
    if (std::any_of(lower.cbegin(), lower.cend(), isSeparator)) return false;
    return addresses_.contains(lower) || (at > 0 && domains_.contains(lower.mid(at + 1)));
}

}  // namespace sendwerk
