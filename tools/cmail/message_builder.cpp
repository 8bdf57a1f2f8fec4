/*
 * Assembles the DATA bytes of one mail. vmime builds the text part, the optional base64
 * attachment, Date, Message-ID and the MIME structure; From, To, Reply-To, Subject and
 * Disposition-Notification-To are written by cmail's own field writers and put ahead of everything
 * vmime generates. The caller first gets an id from newMessageId, records it, and then hands that
 * same id to buildMessage. withCrLf normalises the body's line ends before it becomes the text
 * part, and contentTypeFor picks the attachment's media type.
 */
#include "message_builder.h"

#include "dsn_parameters.h"
#include "header_encoding.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <vmime/vmime.hpp>

namespace sendwerk::cmail {

namespace {

// One shared charset object, used both for the text part and for the attachment's file name.
const vmime::charset utf8Charset(vmime::charsets::UTF_8);

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

vmime::datetime toVmime(const QDateTime& date) {
    // Converting to local time first keeps the date fields and the offset in the same zone.
    const QDateTime local = date.toLocalTime();
    // offsetFromUtc is in seconds and vmime's datetime takes minutes, so an offset of +7200 s
    // becomes 120.
    const int offsetMinutes = local.offsetFromUtc() / 60;
    return vmime::datetime(local.date().year(), local.date().month(), local.date().day(), local.time().hour(),
                           local.time().minute(), local.time().second(), offsetMinutes);
}

void addAttachment(vmime::messageBuilder& builder, const Attachment& attachment) {
    // Handed over already encoded: vmime's own base64 encoder costs more than all the
    // rest of a send.
    const QByteArray base64 = attachment.content.toBase64();
    std::string lines;
    // Each full 76-character line adds two bytes of CR LF, which is 1/38 per character, plus room
    // for a last, partial line. Example: 4096 bytes give 5464 base64 characters in 72 lines, so
    // 5608 bytes are needed and 5609 are reserved.
    lines.reserve(size_t(base64.size() + base64.size() / 38 + 2));
    // The last slice takes only what is left; 5464 characters end in a line of 68.
    for (qsizetype i = 0; i < base64.size(); i += 76)
        lines.append(base64.constData() + i, size_t(std::min<qsizetype>(76, base64.size() - i))).append("\r\n");
    auto content =
        vmime::make_shared<vmime::stringContentHandler>(lines, vmime::encoding(vmime::encodingTypes::BASE64));
    auto part = vmime::make_shared<vmime::defaultAttachment>(
        content, vmime::encoding(vmime::encodingTypes::BASE64),
        vmime::mediaType(utf8(contentTypeFor(attachment.fileName))), vmime::text(),
        vmime::word(utf8(attachment.fileName), utf8Charset));
    builder.appendAttachment(part);
}

}  // namespace

// Matching is on the suffix after the last dot, lower-cased, so "A.PDF" finds "pdf". A name
// without a dot has an empty suffix and gets application/octet-stream.
QString contentTypeFor(const QString& fileName) {
    static const struct {
        const char* extension;
        const char* type;
    } known[] = {
        {"pdf", "application/pdf"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"xml", "application/xml"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"zip", "application/zip"},
        {"doc", "application/msword"},
        {"xls", "application/vnd.ms-excel"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"odt", "application/vnd.oasis.opendocument.text"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    };
    const QString extension = QFileInfo(fileName).suffix().toLower();
    for (const auto& entry : known) {
        if (extension == QLatin1String(entry.extension)) return QString::fromLatin1(entry.type);
    }
    return QStringLiteral("application/octet-stream");
}

std::string newMessageId(const QString& asciiDomain, const QString& envid) {
    const QString domain = asciiDomain.isEmpty() ? QStringLiteral("cmail.invalid") : asciiDomain;
    QByteArray random(16, '\0');
    // Four 32-bit values fill exactly the 16 bytes, which become 32 hex characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), 4);
    // An empty or unfitting envid adds nothing, giving the shape <HEX32.SECONDS@domain>; a fitting
    // one gives <ENVID.HEX32.SECONDS@domain>.
    const std::string start = fitsMessageId(envid) ? envid.toStdString() + '.' : std::string();
    return '<' + start + random.toHex().toStdString() + '.' +
           QString::number(QDateTime::currentSecsSinceEpoch()).toStdString() + '@' + utf8(domain) + '>';
}

// A CR directly followed by LF is copied as one CR LF. Otherwise every CR and every LF becomes CR
// LF, so "a\rb\nc\r\nd" turns into three CR LF line ends, and "\r\r\n" into two.
QString withCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else if (c == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

BuiltMessage buildMessage(const MailRequest& request, const MailAddresses& addresses, const Attachment* attachment,
                          const QDateTime& date, const std::string& messageId) {
    vmime::messageBuilder builder;
    // The builder insists on a sender and a recipient; the address fields are written by
    // addressField() instead, so these stand in and are removed again below.
    const vmime::mailbox standIn(vmime::emailAddress("cmail", "invalid"));
    builder.setExpeditor(standIn);
    vmime::addressList to;
    to.appendAddress(vmime::make_shared<vmime::mailbox>(standIn));
    builder.setRecipients(to);

    builder.constructTextPart(vmime::mediaType(vmime::mediaTypes::TEXT, vmime::mediaTypes::TEXT_PLAIN));
    // Needs the constructTextPart call just above to have created the part.
    auto& textPart = *builder.getTextPart();
    textPart.setCharset(utf8Charset);
    textPart.setText(vmime::make_shared<vmime::stringContentHandler>(utf8(withCrLf(request.body))));
    // A null attachment leaves the message as a plain text part only.
    if (attachment) addAttachment(builder, *attachment);

    const vmime::shared_ptr<vmime::message> message = builder.construct();
    const auto header = message->getHeader();
    // The builder produced these fields from its own data; dropping them leaves only the fields
    // written into built.data below.
    for (const char* field : {vmime::fields::FROM, vmime::fields::TO, vmime::fields::SUBJECT})
        header->removeAllFields(field);
    header->Date()->setValue(toVmime(date));
    vmime::messageId id;
    // messageId arrives with angle brackets and is parsed so that the header carries the same id
    // the report records.
    id.parse(messageId);
    header->MessageId()->setValue(id);

    // vmime writes no header text of ours: raw UTF-8 only ever stands in an address.
    vmime::generationContext context;
    context.setInternationalizedEmailSupport(false);
    BuiltMessage built;
    built.messageId = messageId;
    // These fields are in built.data before vmime writes anything, so they come first in the
    // header.
    built.data = addressField("From", addresses.from) + addressField("To", addresses.to);
    if (addresses.replyTo) built.data += addressField("Reply-To", *addresses.replyTo);
    built.data += unstructuredField("Subject", request.subject);
    // Read receipts are asked for at the sender's address.
    if (request.mdn) built.data += addressField("Disposition-Notification-To", addresses.from);
    // vmime's generated header and body are written into built.data after the fields already
    // there.
    vmime::utility::outputStreamStringAdapter out(built.data);
    message->generate(context, out);
    return built;
}

}  // namespace sendwerk::cmail
