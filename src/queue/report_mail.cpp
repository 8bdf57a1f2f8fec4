/*
 * Sends the two kinds of error report mail through the mail client: sendReport builds a mail to
 * the context's error report address in code page 1252, with a fixed warning line before the text
 * and the result file under the data root. The two public functions differ only in subject and in
 * whether an opening sentence precedes the text.
 */
#include "queue/report_mail.h"

#include "platform/code_page.h"
#include "platform/office_text.h"
#include "queue/mail_client.h"
#include "queue/queue_context.h"
#include "state/shared.h"

namespace sendwerk {

namespace {

void sendReport(const Shared& shared, QueueContext& context, const ConnectionData& connection, const char* subject,
                const QString& text) {
    ReportMail mail;
    mail.recipient = encode1252(context.errorReportAddress).bytes;
    mail.subject = subject;
    // Body layout: the warning line, CR LF, then the text.
    mail.body = encode1252(QStringLiteral("A C H T U N G :") + CRLF + text).bytes;
    // Under the data root, beside the mail client: never in whatever folder the program
    // was started from.
    mail.resultPath = encode1252(shared.cDatver + QStringLiteral("CMail\\Fehlermail.result")).bytes;
    sendReportMail(shared, context, connection, mail);
}

}  // namespace

void sendSendwerkErrorReport(const Shared& shared, QueueContext& context, const ConnectionData& connection,
                             const QString& reportText) {
    // Adds a sentence saying the errors could not be corrected automatically; the mail client
    // report goes in without it.
    sendReport(shared, context, connection, "F E H L E R - Meldung von Sendwerk",
               QStringLiteral("Beim Senden einer Mail sind folgende nicht automatisch korrigierbare Fehler passiert!") +
                   CRLF + reportText);
}

void sendMailClientErrorReport(const Shared& shared, QueueContext& context, const ConnectionData& connection,
                               const QString& problemText) {
    sendReport(shared, context, connection, "F E H L E R - Meldung von CMail", problemText);
}

}  // namespace sendwerk
