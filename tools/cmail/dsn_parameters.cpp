/*
 * Checks and writes the xtext parameters of a delivery status request. envelopeIdFault() walks an
 * envelope id and returns a German cause for the first character that is not xtext. It accepts "+"
 * with two upper-case hex digits as one escaped unit, and any printable ASCII other than "+" and
 * "=". xtext() escapes raw bytes the other way. fitsMessageId() checks the dot-atom form with a
 * regular expression.
 */
#include "dsn_parameters.h"

#include <QRegularExpression>

namespace sendwerk::cmail {

namespace {

bool isXchar(char c) { return c >= '!' && c <= '~' && c != '+' && c != '='; }

bool isUpperHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

}  // namespace

QString envelopeIdFault(const QString& envid) {
    if (envid.isEmpty()) return QStringLiteral("-envid: ist leer");
    if (envid.size() > kLongestEnvelopeId)
        return QStringLiteral("-envid: hat %1 Zeichen, erlaubt sind höchstens %2")
            .arg(envid.size())
            .arg(kLongestEnvelopeId);
    for (qsizetype i = 0; i < envid.size(); ++i) {
        const QChar c = envid.at(i);
        // The condition i + 2 < size requires both digits to exist. A lone "+", or "+" before
        // lower-case hex, falls through to the check below and is refused there. For example,
        // "a+2B" passes, and "a+2b" is refused at place 2.
        if (c == u'+' && i + 2 < envid.size() && isUpperHex(envid.at(i + 1)) && isUpperHex(envid.at(i + 2))) {
            i += 2;
            continue;
        }
        // The range test comes before the cast, so a non-ASCII character is never cut down to an
        // ASCII byte. The place in the message counts from 1.
        if (c.unicode() > 0x7f || !isXchar(char(c.unicode())))
            return QStringLiteral("-envid: \"%1\" ist kein xtext (Zeichen %2 an Stelle %3)")
                .arg(envid)
                .arg(c)
                .arg(i + 1);
    }
    return {};
}

QByteArray xtext(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        if (isXchar(c))
            out += c;
        else
            out += '+' + QByteArray(1, c).toHex().toUpper();
    }
    return out;
}

bool fitsMessageId(const QString& envid) {
    // The pattern is compiled once and anchored at both ends. Empty words are not allowed, so a
    // leading, trailing or doubled dot fails.
    static const QRegularExpression dotAtom(
        QStringLiteral(R"(^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*$)"));
    return dotAtom.match(envid).hasMatch();
}

}  // namespace sendwerk::cmail
