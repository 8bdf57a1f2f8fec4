// One round of reading the reports back: every report in the account's mailbox
// (queue/report_mailbox.h) is traced to the recipient's mail it speaks of, by its
// envelope id (queue/envelope_id.h), else by the returned Message-ID and the recipient,
// and then only when the archive holds that mail's result file: a report of a mail this
// office did not send is no report of ours and stays in the inbox. Each traced report
// gets a record in the delivery table (queue/delivery_table.h), recorded once even when
// it is read again, and is moved into the mailbox's folder of handled reports. A report
// of an undeliverable mail brings the order back into the failure folder from its
// archive copy, under the name the failure of that one recipient would have had; the
// archive copy stays (a copy, never a move, and never over an order that is there).
//
// Guarantees: a mailbox that cannot be reached or read is one line in the outbox pane
// and nothing else; a report that cannot be recorded (the table stays locked) is left in
// the inbox for the next round. Never throws for a report's content. GUI thread.
#pragma once

#include <QString>
#include <QStringList>

namespace sendwerk {

struct Shared;
struct QueueContext;
struct ConnectionData;

struct ReportRound {
    bool reached = false;  // the mailbox was read
    QStringList lines;     // one German line per report handled, then a closing one
    int handled = 0;       // reports traced and recorded (or recorded before)
    int returned = 0;      // orders brought back into the failure folder
    int unmatched = 0;     // reports left in the inbox
    QString fault;         // why the mailbox could not be read or the table written; empty when it could
};

// Reads the reports through context.openReportMailbox (nothing when it is empty) and
// appends the lines to the outbox pane.
ReportRound readDeliveryReports(Shared& shared, QueueContext& context, const ConnectionData& connection);

}  // namespace sendwerk
