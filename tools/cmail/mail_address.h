// The addresses of one mail as SMTP needs them. The office writes them as it knows them
// ("Jürgen Müller <jürgen@müller-bau.de>"); on the wire the domain goes in its ASCII
// form (IDNA, mailaccount/domain_name.h), while the local part stays as written: one
// with umlauts can only travel with SMTPUTF8 (RFC 6531), and then as UTF-8 in the
// envelope and in the headers (RFC 6532), never as an encoded word.
//
// Guarantees: mailAddress() refuses, with a German cause naming the address, what
// cannot go into an envelope: no "@", an empty local part or domain, blanks or angle
// brackets in the bare address, a domain that has no ASCII form.
#pragma once

#include "platform/result.h"

#include <QString>

#include <optional>

namespace sendwerk::cmail {

// An address as written: "a@b.de", "Büro <a@b.de>" or "\"Büro, Nord\" <a@b.de>".
struct Address {
    QString name;   // display name, empty when none
    QString email;  // the bare address
};
Address splitAddress(const QString& text);

struct MailAddress {
    QString written;      // as the order or the connection data have it
    QString name;         // display name, empty when none
    QString localPart;    // as written
    QString asciiDomain;  // the domain in its ASCII form

    QString envelope() const { return localPart + u'@' + asciiDomain; }
    bool needsSmtpUtf8() const;
};

Result<MailAddress> mailAddress(const QString& written);

// The addresses of one mail; `replyTo` only when one was given.
struct MailAddresses {
    MailAddress from;
    MailAddress to;
    std::optional<MailAddress> replyTo;

    // Some address holds a local part that only SMTPUTF8 carries.
    bool needSmtpUtf8() const;
};

}  // namespace sendwerk::cmail
