/*
 * Decides what became of a mail client that an earlier run started: a result file on disk is read
 * and judged, a result still being written is awaited, and with neither nothing is returned.
 */
#include "queue/earlier_start.h"

#include "platform/file_system.h"
#include "queue/queue_context.h"
#include "state/screen.h"
#include "state/shared.h"

namespace sendwerk {

std::optional<MailResult> earlierClientResult(Shared& shared, QueueContext& context, const QString& cMailAusName,
                                              const QString& cMailResName, const OrderMail& mail) {
    const bool answered = context.files.fileExists(cMailResName);
    if (!answered && !context.files.beingWritten(cMailResName)) return std::nullopt;
    shared.screen.oMle30->setData(currentMailText(cMailAusName, mail));
    if (!answered) return awaitResult(context, cMailResName);
    const Result<QByteArray> result = context.files.read(cMailResName);
    // A result file that exists but cannot be read counts as no answer, not as a reason to send
    // again.
    if (!result) return MailResult{MailOutcome::NoAnswer};
    return judgeResult(*result);
}

}  // namespace sendwerk
