// What a report in the account's mailbox says, as the reader found it: a delivery status
// notification (RFC 3464, or a bounce of the older plain-text kinds), or a disposition
// notification (a read report, RFC 8098). Addresses stand without their type ("rfc822;")
// and angle brackets; Message-IDs without their angle brackets. Plain data.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace sendwerk::mailreports {

// What the report says about one recipient.
struct ReportedRecipient {
    QString finalRecipient;
    QString originalRecipient;
    // A delivery report's action (failed, delayed, delivered, relayed, expanded); a read
    // report's disposition type (displayed, deleted, dispatched, processed, failed).
    QString action;
    QString status;      // the enhanced status code, "5.1.1"; empty when none is given
    QString diagnostic;  // the remote server's words (Diagnostic-Code), or the disposition
    QString remoteMta;
};

enum class ReportKind { Delivery, Disposition };

struct FoundReport {
    ReportKind kind = ReportKind::Delivery;
    // False for a bounce recognised by its text (no multipart/report), whose fields are
    // read from that text.
    bool standard = true;
    QString envid;              // Original-Envelope-Id
    QString originalMessageId;  // of the mail reported on: Original-Message-ID or the returned headers
    QString reportMessageId;    // the report's own Message-ID
    QDateTime date;             // the report's Date; invalid when it has none
    QList<ReportedRecipient> recipients;
};

}  // namespace sendwerk::mailreports
