/*
 * Gives the main loop and window one object for their actions. Each method either calls a queue
 * function with the shared state and queue context, or calls a callback injected at construction.
 * The queue context's file system, clock and starter come from the caller, and the context must
 * outlive this object.
 */
#include "app/queue_actions.h"

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/process_starter.h"
#include "queue/folders.h"
#include "queue/listings.h"
#include "queue/queue_context.h"
#include "queue/retry.h"
#include "queue/send_run.h"
#include "state/shared.h"

namespace sendwerk {

QueueActions::QueueActions(Shared& shared, QueueContext& context, Tone tone, std::function<void()> keepPainting,
                           std::function<void()> notAus, TextEditorOpener textEditor, std::function<void()> logBrowser,
                           std::function<void()> deliveryBrowser)
    : shared_(shared),
      context_(context),
      tone_(std::move(tone)),
      keepPainting_(std::move(keepPainting)),
      notAus_(std::move(notAus)),
      textEditor_(std::move(textEditor)),
      logBrowser_(std::move(logBrowser)),
      deliveryBrowser_(std::move(deliveryBrowser)) {}

void QueueActions::senden() { Senden(shared_, context_); }

void QueueActions::wiederholen(int nFQ) { Wiederholen(shared_, context_, nFQ); }

QString QueueActions::mailAusgang() { return MailAusgang(shared_.cDatver, context_.files, context_.clock); }

QString QueueActions::sendeFehler(int nFQ) { return SendeFehler(shared_.cDatver, context_.files, nFQ); }

bool QueueActions::folderHoldsOrders(Folder folder) {
    // True when the folder's order file pattern lists at least one file.
    return !context_.files.list(orderPattern(shared_.cDatver, folder)).isEmpty();
}

void QueueActions::runNotepad(const QString& dosPath) {
    // The DOS path is passed as code-page 1252 bytes. The call waits for Notepad to end and
    // repaints meanwhile.
    context_.starter.runAndWait(QStringLiteral("Notepad.exe"), {encode1252(dosPath).bytes}, keepPainting_);
}

void QueueActions::openTextEditor(const QString& dosPath, const QString& title) { textEditor_(dosPath, title); }

void QueueActions::openLogBrowser() {
    // The log and delivery browsers may be left unset; then the call does nothing.
    if (logBrowser_) logBrowser_();
}

QString QueueActions::pace() { return context_.pace.titleText(); }
void QueueActions::openDeliveryBrowser() {
    if (deliveryBrowser_) deliveryBrowser_();
}

void QueueActions::tone() {
    // Without a tone callback, nothing sounds.
    if (tone_) tone_(1000, 9 / 18.2);
}

void QueueActions::notAus() { notAus_(); }

}  // namespace sendwerk
