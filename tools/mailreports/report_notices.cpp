/*
 * Turns a parsed report into the queue's mailbox shape. mailboxReport copies the report mail's own
 * id and date, then makes one notice per recipient. Each notice carries the report's envelope id
 * and original Message-ID, and an event that eventOf derives from the report kind and the
 * recipient's action.
 */
#include "mailreports/report_notices.h"

namespace sendwerk::mailreports {

DeliveryEvent eventOf(ReportKind kind, const QString& action) {
    const QString a = action.toLower();
    if (kind == ReportKind::Disposition) {
        if (a == u"displayed") return DeliveryEvent::Read;
        if (a == u"deleted") return DeliveryEvent::Deleted;
        return DeliveryEvent::Other;
    }
    if (a == u"failed") return DeliveryEvent::Failed;
    if (a == u"delayed") return DeliveryEvent::Delayed;
    if (a == u"delivered") return DeliveryEvent::Delivered;
    // Any other delivery action, such as relayed or expanded, counts as relayed.
    return DeliveryEvent::Relayed;
}

MailboxReport mailboxReport(const QString& id, const FoundReport& report) {
    MailboxReport out{id, report.reportMessageId, report.date, {}};
    for (const ReportedRecipient& r : report.recipients) {
        DeliveryNotice notice;
        notice.event = eventOf(report.kind, r.action);
        notice.envid = report.envid;
        notice.messageId = report.originalMessageId;
        // The final recipient is preferred; when it is empty, the original recipient stands in.
        notice.recipient = r.finalRecipient.isEmpty() ? r.originalRecipient : r.finalRecipient;
        notice.originalRecipient = r.originalRecipient;
        notice.status = r.status;
        notice.diagnostic = r.diagnostic;
        out.notices.append(notice);
    }
    return out;
}

}  // namespace sendwerk::mailreports
