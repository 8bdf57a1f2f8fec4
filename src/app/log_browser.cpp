#include "app/log_browser.h"

#include "dbf/work_areas.h"
#include "queue/delivery_table.h"
#include "queue/send_log.h"
#include "state/shared.h"
#include "widgets/event_queue.h"

#include <QFileInfo>

namespace sendwerk {

namespace {

void endInOrder(Shared& shared, EventQueue& events) {
    shared.nDauerlauf = 0;
    shared.nBeenden = 1;
    events.postEvent(event::Quit, 0, 0, nullptr);
}

}  // namespace

void showSendLog(Shared& shared, BrowserContext& context, const MessageBox& message) {
    const QString file = sendLogFile(shared.cDatver);
    // The program's fixed work areas (1, 9 and 28) lie at or below the send log's: the
    // browser takes one above them, so a send run running meanwhile never closes it.
    const Result<void> shown = EditBrowX(context, kSendLogArea + 1, file);
    if (!shown) {
        if (message) message(cannotOpenMessage(file, shown.cause()));
        endInOrder(shared, context.events);
        return;
    }
    if (shared.nBeenden == 1) endInOrder(shared, context.events);
}

void showDeliveryTable(Shared& shared, BrowserContext& context, const MessageBox& message) {
    const QString file = deliveryTableFile(shared.cDatver);
    const QString native = context.areas.resolver().native(file);
    if (native.isEmpty() || !QFileInfo::exists(native)) {
        if (message)
            message(
                QStringLiteral("Noch keine Zustell- oder Leseberichte erfasst:\r\n%1 gibt es noch nicht.").arg(file));
        return;
    }
    // Above the send log's browser: both may be open, and a send run meanwhile uses
    // work area 27 for the same table without closing the browser's.
    const Result<void> shown = EditBrowX(context, kSendLogArea + 2, file);
    if (!shown && message) message(cannotOpenMessage(file, shown.cause()));
    if (shared.nBeenden == 1) endInOrder(shared, context.events);
}

}  // namespace sendwerk
