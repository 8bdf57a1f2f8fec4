// Recognises a report among the mails of the account's mailbox and reads what it says.
//
// A delivery status notification is a multipart/report with a message/delivery-status
// part (RFC 3464: the envelope id in the part's first field group, one group per
// recipient); a read report one with a message/disposition-notification part (RFC 8098).
// The Message-ID of the mail reported on comes from the notification's
// Original-Message-ID or from the returned header (text/rfc822-headers, message/rfc822).
// Bounces of the older plain-text kinds (Exim's "The following address(es) failed", with
// X-Failed-Recipients; qmail's "Hi. This is the qmail-send program") are read from their
// text (plain_bounce.h).
//
// Guarantees: never throws; a mail that is no report, or whose report cannot be read
// (a malformed MIME structure, a report part without any recipient), gives nothing. The
// mail may be cut short (the reader fetches only its beginning): what lies in the part
// that came is read.
#pragma once

#include "mailreports/field_groups.h"
#include "mailreports/found_report.h"

#include <QByteArray>

#include <optional>

namespace sendwerk::mailreports {

// From its header alone, whether a mail may be a report and is worth fetching: a
// multipart/report, an X-Failed-Recipients field, a sender such as MAILER-DAEMON or
// postmaster, or a subject that bounces use.
bool mayBeReport(const FieldGroup& header);

// The report in a whole mail (or its beginning).
std::optional<FoundReport> parseReport(const QByteArray& mail);

}  // namespace sendwerk::mailreports
