// The account's mailbox as the queue sees it when it reads the reports of delivery and
// reading back: a list of the reports found in the inbox, and a way to move the handled
// ones into a folder of their own. The queue knows no mail protocol; the programs pass
// in an opener (QueueContext::openReportMailbox) that builds the real reader
// (tools/mailreports), and the tests one of their own.
//
// A mailbox never deletes a mail: moving a report out of the inbox is its only change,
// and mails that are no report, or are not handed back as handled, stay where they are.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/result.h"

namespace sendwerk {

// What a report says happened to one recipient's mail.
enum class DeliveryEvent {
    Delivered,  // delivered into the recipient's mailbox
    Relayed,    // handed on to where no report comes from (relayed, expanded)
    Failed,     // undeliverable: the order comes back into the failure folder
    Delayed,    // still being tried: only recorded
    Read,       // the reader's program showed it
    Deleted,    // the reader deleted it unread
    Other,      // the reader's program handled it without showing it (dispatched, processed)
};

struct DeliveryNotice {
    DeliveryEvent event = DeliveryEvent::Other;
    QString envid{};              // the envelope id the report names; may be empty
    QString messageId{};          // of the mail reported on, without angle brackets; may be empty
    QString recipient{};          // the final recipient as the report names it
    QString originalRecipient{};  // the address as it was given (ORCPT); may be empty
    QString status{};             // the enhanced status code, "5.1.1"; may be empty
    QString diagnostic{};         // the remote server's words
};

struct MailboxReport {
    QString id;         // names the mail in its mailbox for fileHandled()
    QString messageId;  // the report's own Message-ID, without angle brackets; may be empty
    QDateTime date;     // the report's date; invalid when it has none
    QList<DeliveryNotice> notices;
};

class ReportMailbox {
public:
    virtual ~ReportMailbox() = default;
    // The reports in the inbox; a failure says in German why the mailbox cannot be read.
    virtual Result<QList<MailboxReport>> reports() = 0;
    // Moves these reports (their ids) out of the inbox into the folder of handled
    // reports, creating it when it is missing.
    virtual Result<> fileHandled(const QStringList& ids) = 0;
};

}  // namespace sendwerk
