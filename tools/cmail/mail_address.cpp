/*
 * Parses written addresses into display name, local part and ASCII domain. splitAddress() takes
 * the text in the last angle brackets as the address and whatever comes before as the name.
 * mailAddress() then checks the bare address and converts its domain with
 * mailaccount::asciiDomain(). It keeps the local part as written, so needsSmtpUtf8() can judge
 * from that alone.
 */
#include "mail_address.h"

#include "mailaccount/domain_name.h"

namespace sendwerk::cmail {

Address splitAddress(const QString& text) {
    const qsizetype open = text.lastIndexOf('<');
    const qsizetype close = text.lastIndexOf('>');
    // With no "<", or a ">" before the last "<", the whole trimmed text is taken as the address.
    if (open < 0 || close < open) return {QString(), text.trimmed()};
    QString name = text.left(open).trimmed();
    // Only one pair of surrounding quotes is removed; anything inside stays as it is.
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2);
    return {name, text.mid(open + 1, close - open - 1).trimmed()};
}

bool MailAddress::needsSmtpUtf8() const { return !mailaccount::isAscii(localPart); }

Result<MailAddress> mailAddress(const QString& written) {
    const Address parts = splitAddress(written);
    const qsizetype at = parts.email.lastIndexOf('@');
    const auto refused = [&](const QString& why) {
        return Failure{QStringLiteral("Ungültige Adresse \"%1\": %2").arg(written.trimmed(), why)};
    };
    // The split is at the last "@". at <= 0 covers both a missing "@" and an empty local part.
    if (at <= 0 || at == parts.email.size() - 1) return refused(QStringLiteral("vor und nach dem @ muss etwas stehen"));
    for (const QChar c : parts.email)
        if (c.isSpace() || c == u'<' || c == u'>')
            return refused(QStringLiteral("Leerzeichen und spitze Klammern gehören nicht in die Adresse"));
    const Result<QString> domain = mailaccount::asciiDomain(parts.email.mid(at + 1));
    if (!domain) return refused(domain.cause());
    return MailAddress{written, parts.name, parts.email.left(at), *domain};
}

bool MailAddresses::needSmtpUtf8() const {
    // Only local parts are checked, because a MailAddress domain is already in ASCII.
    return from.needsSmtpUtf8() || to.needsSmtpUtf8() || (replyTo && replyTo->needsSmtpUtf8());
}

}  // namespace sendwerk::cmail
