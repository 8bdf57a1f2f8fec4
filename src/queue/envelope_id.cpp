/*
 * Encodes an order's outbox file name and list place as an envelope id and decodes it back: each
 * UTF-8 byte outside letters, digits, "_" and "-" becomes "+" and two upper-case hex digits, and
 * decoding refuses malformed escapes, other characters and unsafe names.
 */
#include "queue/envelope_id.h"

namespace sendwerk {

namespace {

const QString kPrefix = QStringLiteral("sw-");
constexpr qsizetype kLongestEnvelopeId = 100;

// Takes a char, so UTF-8 bytes of 0x80 and above fail every range and are escaped.
bool standsAsItIs(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Only upper-case hex counts, as envelopeIdFor writes it; "+2e" gives -1 and the id is refused.
int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}

}  // namespace

QString envelopeIdFor(const QString& F, int n) {
    QString id = kPrefix + QString::number(n) + u'-';
    for (const char c : F.toUtf8()) {
        if (standsAsItIs(c))
            id += QLatin1Char(c);
        else
            id += u'+' + QString::number(quint8(c), 16).toUpper().rightJustified(2, u'0');
    }
    // Checked on the finished id: 95 "a" plus ".ausg" at place 1 gives 5 + 95 + 7 = 107
    // characters, so the result is empty.
    return id.size() <= kLongestEnvelopeId ? id : QString();
}

std::optional<TracedRecipient> tracedByEnvelopeId(const QString& envid) {
    if (!envid.startsWith(kPrefix, Qt::CaseInsensitive) || envid.size() > kLongestEnvelopeId) return std::nullopt;
    const qsizetype dash = envid.indexOf(u'-', kPrefix.size());
    if (dash < 0) return std::nullopt;
    bool ok = false;
    const int n = envid.mid(kPrefix.size(), dash - kPrefix.size()).toInt(&ok);
    if (!ok || n < 0) return std::nullopt;
    QByteArray name;
    for (qsizetype i = dash + 1; i < envid.size(); ++i) {
        const QChar c = envid.at(i);
        if (c == u'+') {
            // In "sw-1-a+2" the "+" sits at index 6 of 8, so high is -1 and the id is refused.
            const int high = i + 2 < envid.size() ? hexValue(envid.at(i + 1)) : -1;
            const int low = high >= 0 ? hexValue(envid.at(i + 2)) : -1;
            if (low < 0) return std::nullopt;
            name += char(high * 16 + low);
            i += 2;
        } else if (c.unicode() < 0x80 && standsAsItIs(char(c.unicode()))) {
            name += char(c.unicode());
        } else {
            return std::nullopt;
        }
    }
    // Invalid UTF-8 is replaced when it is decoded, so the round-trip check below refuses it.
    const QString F = QString::fromUtf8(name);
    // A name with a separator or a NUL in it would lead out of the office's folders.
    if (F.isEmpty() || F.contains(u'\\') || F.contains(u'/') || F.contains(QChar(0)) || F.startsWith(u'.') ||
        F.toUtf8() != name)
        return std::nullopt;
    return TracedRecipient{F, n};
}

std::optional<TracedRecipient> tracedByMessageId(const QString& messageId) {
    QString id = messageId.trimmed();
    if (id.startsWith(u'<')) id = id.mid(1);
    const qsizetype dot = id.indexOf(u'.');
    if (dot <= 0) return std::nullopt;
    return tracedByEnvelopeId(id.left(dot));
}

}  // namespace sendwerk
