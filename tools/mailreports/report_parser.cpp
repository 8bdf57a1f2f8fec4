/*
 * Reads one mail as a report. parseReport parses the mail with vmime and walks its MIME tree,
 * keeping the first delivery-status, disposition, returned-header and plain-text part. It then
 * tries a delivery report, then a read report, then a plain bounce (the last only when mayBeReport
 * accepts the header), and the first that gives a report wins. The returned header then supplies a
 * missing original Message-ID, and the report mail's own Message-ID and date are added. Any
 * exception from vmime gives nothing.
 */
#include "mailreports/report_parser.h"

#include "mailreports/plain_bounce.h"

#include <vmime/vmime.hpp>

#include <QRegularExpression>
#include <QStringDecoder>

namespace sendwerk::mailreports {

namespace {

// The parts of a report that matter, as found while walking the MIME tree.
struct ReportParts {
    // Each field is filled only by the first part of its type; later parts of the same type are
    // ignored.
    std::optional<QByteArray> deliveryStatus;
    std::optional<QByteArray> disposition;
    std::optional<QByteArray> returnedHeader;
    std::optional<QString> firstText;
};

// A part without Content-Type counts as text/plain. The type is lowered so the comparisons in walk
// ignore case.
QString mediaTypeOf(const vmime::bodyPart& part) {
    const auto type = part.getHeader()->findFieldValue<vmime::mediaType>(vmime::fields::CONTENT_TYPE);
    if (!type) return QStringLiteral("text/plain");
    return QString::fromStdString(type->getType() + '/' + type->getSubType()).toLower();
}

// extract yields the body with its transfer encoding, such as base64 or quoted-printable, undone.
QByteArray decodedContents(const vmime::bodyPart& part) {
    std::string out;
    vmime::utility::outputStreamStringAdapter stream(out);
    part.getBody()->getContents()->extract(stream);
    return QByteArray(out.data(), qsizetype(out.size()));
}

// Bytes that are not valid UTF-8 are read as Latin-1, which accepts every byte. The part's charset
// parameter is not consulted.
QString textOf(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

void walk(const vmime::bodyPart& part, ReportParts& found, int depth) {
    // A report nests its parts one or two levels deep; deeper trees are no report's.
    if (depth > 8) return;
    const QString type = mediaTypeOf(part);
    const auto body = part.getBody();
    // Containers are only descended into, in order, so the part kept for each type is the first in
    // document order.
    if (type.startsWith(u"multipart/")) {
        for (size_t i = 0; i < body->getPartCount(); ++i) walk(*body->getPartAt(i), found, depth + 1);
        return;
    }
    if (type == u"message/delivery-status" && !found.deliveryStatus) {
        found.deliveryStatus = decodedContents(part);
    } else if (type == u"message/disposition-notification" && !found.disposition) {
        found.disposition = decodedContents(part);
    } else if ((type == u"text/rfc822-headers" || type == u"message/rfc822" || type == u"message/rfc822-headers") &&
               !found.returnedHeader) {
        found.returnedHeader = decodedContents(part);
    } else if (type == u"text/plain" && !found.firstText) {
        found.firstText = textOf(decodedContents(part));
    }
}

QDateTime dateOf(const FieldGroup& header) {
    // RFC 2822 dates may carry a comment ("(UTC)"), which Qt's reader does not take.
    static const QRegularExpression comment(QStringLiteral("\\([^)]*\\)"));
    QString text = header.value("date");
    text.remove(comment);
    return QDateTime::fromString(text.simplified(), Qt::RFC2822Date);
}

// "smtp; 550 5.1.1 ..." as the server's words alone; the type names how to read them.
QString withoutType(const QString& typed) {
    // Example: in "smtp; 550 5.1.1 ..." the text before the semicolon holds no space, so "550
    // 5.1.1 ..." remains. In "connect to x: refused; later" the text before the semicolon holds
    // spaces, so the value stays whole. A semicolon at position 0 also keeps the whole value.
    const qsizetype semicolon = typed.indexOf(u';');
    if (semicolon > 0 && !typed.left(semicolon).contains(u' ')) return typed.mid(semicolon + 1).trimmed();
    return typed;
}

ReportedRecipient deliveryRecipient(const FieldGroup& group, const FieldGroup& perMessage) {
    ReportedRecipient r;
    r.finalRecipient = bareAddress(group.value("final-recipient"));
    r.originalRecipient = bareAddress(group.value("original-recipient"));
    // Only the first word of Action and Status is kept. Action is lowered so that eventOf sees one
    // case.
    r.action = group.value("action").section(u' ', 0, 0).toLower();
    r.status = group.value("status").section(u' ', 0, 0);
    r.diagnostic = withoutType(group.value("diagnostic-code"));
    r.remoteMta = group.value("remote-mta");
    if (r.remoteMta.isEmpty()) r.remoteMta = perMessage.value("reporting-mta");
    return r;
}

std::optional<FoundReport> deliveryReport(const QByteArray& fields) {
    const QList<FieldGroup> groups = fieldGroups(fields);
    // The first group describes the message as a whole, so fewer than two groups means there is no
    // recipient group.
    if (groups.size() < 2) return std::nullopt;
    FoundReport report;
    report.kind = ReportKind::Delivery;
    report.envid = groups.first().value("original-envelope-id");
    for (qsizetype i = 1; i < groups.size(); ++i) {
        const ReportedRecipient r = deliveryRecipient(groups[i], groups.first());
        // A recipient group counts only with an action and at least one address; if no group
        // counts, the part gives no report.
        if (!r.action.isEmpty() && (!r.finalRecipient.isEmpty() || !r.originalRecipient.isEmpty()))
            report.recipients.append(r);
    }
    if (report.recipients.isEmpty()) return std::nullopt;
    return report;
}

std::optional<FoundReport> dispositionReport(const QByteArray& fields) {
    const QList<FieldGroup> groups = fieldGroups(fields);
    if (groups.isEmpty()) return std::nullopt;
    const FieldGroup& group = groups.first();
    // "manual-action/MDN-sent-manually; displayed" or "...; deleted/error"
    const QString disposition = group.value("disposition");
    // Example: "manual-action/MDN-sent-manually; displayed" gives "displayed", and "...;
    // deleted/error" gives "deleted". A value without a semicolon gives an empty type and no
    // report.
    const QString type = disposition.section(u';', 1).section(u'/', 0, 0).trimmed().toLower();
    if (type.isEmpty()) return std::nullopt;
    ReportedRecipient r;
    r.finalRecipient = bareAddress(group.value("final-recipient"));
    r.originalRecipient = bareAddress(group.value("original-recipient"));
    r.action = type;
    // The whole Disposition value serves as the diagnostic; a read report sets no status.
    r.diagnostic = disposition;
    r.remoteMta = group.value("reporting-ua");
    FoundReport report;
    report.kind = ReportKind::Disposition;
    report.originalMessageId = bareMessageId(group.value("original-message-id"));
    report.recipients.append(r);
    return report;
}

}  // namespace

// Any one match is enough; this only decides what is worth fetching and parsing.
bool mayBeReport(const FieldGroup& header) {
    if (header.value("content-type").contains(QLatin1String("multipart/report"), Qt::CaseInsensitive)) return true;
    if (header.has("x-failed-recipients")) return true;
    static const QRegularExpression daemon(QStringLiteral("mailer-daemon|postmaster|mail delivery"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (daemon.match(header.value("from")).hasMatch()) return true;
    static const QRegularExpression subject(
        QStringLiteral("undeliver|returned mail|delivery status|delivery failure|failure notice|"
                       "mail delivery failed|unzustellbar|nicht zustellbar|delivery report"),
        QRegularExpression::CaseInsensitiveOption);
    return subject.match(header.value("subject")).hasMatch();
}

std::optional<FoundReport> parseReport(const QByteArray& mail) {
    const FieldGroup header = headerFields(mail);
    ReportParts parts;
    try {
        vmime::message message;
        message.parse(std::string(mail.constData(), size_t(mail.size())));
        walk(message, parts, 0);
    } catch (const std::exception&) {
        // A structure that vmime cannot take is no report that could be read.
        return std::nullopt;
    }
    std::optional<FoundReport> report;
    // Delivery status takes precedence over a disposition; each later reader runs only if the
    // earlier ones found nothing.
    if (parts.deliveryStatus) report = deliveryReport(*parts.deliveryStatus);
    if (!report && parts.disposition) report = dispositionReport(*parts.disposition);
    // Only an undeliverable or late mail is told in plain text; a read report never is.
    if (!report && mayBeReport(header)) report = parsePlainBounce(header, parts.firstText.value_or(QString()));
    if (!report) return std::nullopt;
    // An Original-Message-ID from a read report is kept; otherwise the returned header's
    // Message-ID names the reported mail.
    if (report->originalMessageId.isEmpty() && parts.returnedHeader)
        report->originalMessageId = bareMessageId(headerFields(*parts.returnedHeader).value("message-id"));
    report->reportMessageId = bareMessageId(header.value("message-id"));
    report->date = dateOf(header);
    return report;
}

}  // namespace sendwerk::mailreports
