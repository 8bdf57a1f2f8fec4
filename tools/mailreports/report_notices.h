// A report as the reader found it (found_report.h) in the shape the queue traces and
// records (queue/report_mailbox.h): one notice per recipient, the action or disposition
// as what happened. Pure; never throws.
#pragma once

#include "mailreports/found_report.h"
#include "queue/report_mailbox.h"

namespace sendwerk::mailreports {

DeliveryEvent eventOf(ReportKind kind, const QString& action);

// `id` names the mail in its mailbox.
MailboxReport mailboxReport(const QString& id, const FoundReport& report);

}  // namespace sendwerk::mailreports
