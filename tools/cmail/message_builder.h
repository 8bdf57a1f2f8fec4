// Builds the mail that cmail hands to the server, as the exact bytes of DATA (before
// dot-stuffing): headers From, To, Reply-To, Subject, Date, Message-ID, MIME-Version and,
// when asked for, Disposition-Notification-To; a UTF-8 text/plain body in
// quoted-printable (7bit when it is plain ASCII); the attachment, if any, as base64
// with its file name and a content type from its extension.
//
// Guarantees: CR LF line ends only, and 7-bit ASCII (non-ASCII header text goes through
// RFC 2047, domains in their ASCII form) unless an address has umlauts before its "@":
// such an address stands in the headers as UTF-8 (RFC 6532), and the mail may then only
// go out with SMTPUTF8 (MailAddresses::needSmtpUtf8()).
#pragma once

#include "arguments.h"
#include "mail_address.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <string>

namespace sendwerk::cmail {

struct Attachment {
    QString fileName;  // as shown to the recipient
    QByteArray content;
};

struct BuiltMessage {
    std::string data;       // the message, CR LF line ends
    std::string messageId;  // with angle brackets, as in the header
};

// The content type for a file name, from its extension ("application/pdf" for ".pdf");
// application/octet-stream when the extension is not known.
QString contentTypeFor(const QString& fileName);

// A fresh Message-ID: random, with the sender's domain in its ASCII form (a made-up
// domain when it is empty), angle brackets included. An envelope id that fits a
// Message-ID (dsn_parameters.h) begins it, so that reports without the envelope id (a
// read report) still name the send.
std::string newMessageId(const QString& asciiDomain, const QString& envid = {});

// `attachment` may be null for a mail without attachment.
BuiltMessage buildMessage(const MailRequest& request, const MailAddresses& addresses, const Attachment* attachment,
                          const QDateTime& date, const std::string& messageId);

// Text with every lone CR or LF turned into CR LF.
QString withCrLf(const QString& text);

}  // namespace sendwerk::cmail
