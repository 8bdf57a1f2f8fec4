/*
 * Reads a bounce that has no multipart/report part from its plain text. It cuts the text at the
 * divider before the returned copy, then looks for Exim's failed list, then Exim's delay list,
 * then qmail's list. For a failure with no list found, it falls back on the X-Failed-Recipients
 * header. Each recipient gets an enhanced status taken from the server's words, and the Message-ID
 * comes from the headers of the returned copy.
 */
#include "mailreports/plain_bounce.h"

#include <QRegularExpression>
#include <QStringList>

namespace sendwerk::mailreports {

namespace {

// Where the returned copy begins: Exim's "------ This is a copy of the message, including
// all the headers. ------" (or "...of the message's headers"), qmail's "--- Below this
// line is a copy of the message."
const QRegularExpression& copyDivider() {
    // MultilineOption lets ^ match at the start of any line; at least two dashes must open the
    // divider.
    static const QRegularExpression divider(
        QStringLiteral("^-{2,}\\s*(This is a copy of the message|Below this line is a copy of the message)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    return divider;
}

QString enhancedStatus(const QString& words, bool delayed) {
    // The lookarounds stop matches inside longer numbers: "550 5.1.1 user unknown" gives "5.1.1",
    // while "15.1.10" gives nothing. Without a code the result is 4.0.0 for a delay and 5.0.0
    // otherwise.
    static const QRegularExpression code(QStringLiteral("(?<![\\d.])([245]\\.\\d{1,3}\\.\\d{1,3})(?![\\d.])"));
    const QRegularExpressionMatch match = code.match(words);
    if (match.hasMatch()) return match.captured(1);
    return delayed ? QStringLiteral("4.0.0") : QStringLiteral("5.0.0");
}

bool looksLikeAddress(const QString& text) {
    // Optional angle brackets, one @, no blanks, and an optional trailing colon: "<a@x>:" and
    // "a@x" match, "a b@x" does not.
    static const QRegularExpression address(QStringLiteral("^<?[^\\s<>@]+@[^\\s<>@]+>?:?$"));
    return address.match(text).hasMatch();
}

QString withoutBrackets(QString address) {
    // qmail's trailing colon goes first, so bareAddress() sees only "<a@x>".
    if (address.endsWith(u':')) address.chop(1);
    return bareAddress(address);
}

// Exim's list: each address indented by a few blanks, the server's words indented deeper
// beneath it, until the copy of the mail.
QList<ReportedRecipient> eximRecipients(const QStringList& lines, const QString& action) {
    QList<ReportedRecipient> found;
    // Lines before the first address are skipped. The first address fixes the indent, deeper lines
    // add to its words, and a non-address line at that indent or less ends the list.
    int addressIndent = -1;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty()) continue;
        // Indent is the count of leading whitespace characters; a tab counts as one.
        const int indent = int(line.size() - QString(line).remove(QRegularExpression(QStringLiteral("^\\s+"))).size());
        const QString text = line.trimmed();
        // A line at column 0 never starts a recipient, because the list's addresses are indented.
        if ((addressIndent < 0 || indent <= addressIndent) && indent > 0 && looksLikeAddress(text)) {
            addressIndent = indent;
            ReportedRecipient r;
            r.finalRecipient = withoutBrackets(text);
            r.action = action;
            found.append(r);
        } else if (!found.isEmpty() && indent > addressIndent) {
            QString& words = found.last().diagnostic;
            words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        } else if (!found.isEmpty()) {
            break;  // the text after the list
        }
    }
    return found;
}

// qmail's list: "<address>:" at the start of a line, the server's words on the lines
// beneath, up to an empty line.
QList<ReportedRecipient> qmailRecipients(const QStringList& lines) {
    QList<ReportedRecipient> found;
    bool inWords = false;
    for (const QString& line : lines) {
        const QString text = line.trimmed();
        // An empty line ends the current address's words, but a later "<address>:" still starts
        // another recipient.
        if (text.isEmpty()) {
            inWords = false;
            continue;
        }
        if (text.startsWith(u'<') && text.endsWith(QStringLiteral(">:")) && looksLikeAddress(text)) {
            ReportedRecipient r;
            r.finalRecipient = withoutBrackets(text);
            r.action = QStringLiteral("failed");
            found.append(r);
            inWords = true;
        } else if (inWords) {
            QString& words = found.last().diagnostic;
            words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + text;
        }
    }
    return found;
}

}  // namespace

std::optional<FoundReport> parsePlainBounce(const FieldGroup& header, const QString& text) {
    // Carriage returns are removed so lines split on \n alone.
    const QString plain = QString(text).remove(u'\r');
    const QRegularExpressionMatch divider = copyDivider().match(plain);
    // Addresses inside the returned copy are never read as recipients.
    const QString notice = divider.hasMatch() ? plain.left(divider.capturedStart()) : plain;
    const QStringList lines = notice.split(u'\n');

    QList<ReportedRecipient> recipients;
    static const QRegularExpression eximFailed(QStringLiteral("following address\\(es\\) failed:"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression eximDelayed(QStringLiteral("has not yet been delivered"),
                                                QRegularExpression::CaseInsensitiveOption);
    bool delayed = false;
    if (const QRegularExpressionMatch m = eximFailed.match(notice); m.hasMatch()) {
        recipients = eximRecipients(notice.mid(m.capturedEnd()).split(u'\n'), QStringLiteral("failed"));
    } else if (const QRegularExpressionMatch d = eximDelayed.match(notice); d.hasMatch()) {
        delayed = true;
        // The list starts after a line ending in "is:" or "are:"; section(u'\n', 1) drops the rest
        // of that line.
        const qsizetype list = notice.indexOf(QRegularExpression(QStringLiteral("(is|are):\\s*\\n")), d.capturedEnd());
        if (list >= 0)
            recipients = eximRecipients(notice.mid(list).section(u'\n', 1).split(u'\n'), QStringLiteral("delayed"));
    } else if (notice.contains(QStringLiteral("This is the qmail-send program"), Qt::CaseInsensitive)) {
        recipients = qmailRecipients(lines);
    }
    // Exim names the failed addresses in the header too; it is the last word when the
    // text could not be read.
    if (recipients.isEmpty() && !delayed)
        for (const QString& address : header.value("x-failed-recipients").split(u',', Qt::SkipEmptyParts)) {
            ReportedRecipient r;
            r.finalRecipient = bareAddress(address);
            r.action = QStringLiteral("failed");
            recipients.append(r);
        }
    // With no recipient found, the text is not taken as a report.
    if (recipients.isEmpty()) return std::nullopt;
    for (ReportedRecipient& r : recipients) {
        // A recipient with no words gets the fallback: failed gives 5.0.0, delayed gives 4.0.0.
        r.status = enhancedStatus(r.diagnostic, r.action == u"delayed");
    }

    FoundReport report;
    report.kind = ReportKind::Delivery;
    report.standard = false;
    report.recipients = recipients;
    if (divider.hasMatch()) {
        // The copy's headers start on the line after the divider.
        const QString copy = plain.mid(divider.capturedEnd()).section(u'\n', 1);
        report.originalMessageId = bareMessageId(headerFields(copy.toUtf8()).value("message-id"));
    }
    return report;
}

}  // namespace sendwerk::mailreports
