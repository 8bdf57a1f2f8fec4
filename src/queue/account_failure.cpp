/*
 * Recognises a mail-client result that blames the account and turns its cause into the run's
 * closing report. accountFailureCause reads the result JSON and yields a cause only for a failure
 * flagged as the account's. A caller that gets a cause passes it to reportAccountFailure, which
 * builds the problem text once through accountProblemText and shows the same text in the outbox
 * pane and in the dialog.
 */
#include "queue/account_failure.h"

#include "platform/clock.h"
#include "platform/office_text.h"
#include "queue/queue_context.h"
#include "state/screen.h"
#include "state/shared.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace sendwerk {

std::optional<QString> accountFailureCause(const QByteArray& resultText) {
    // Text that is not a JSON object gives an empty object here, so it falls through to nullopt
    // like any result that is not an account failure.
    const QJsonObject result = QJsonDocument::fromJson(resultText).object();
    if (result.value(QStringLiteral("status")).toString() != QLatin1String("failure") ||
        !result.value(QStringLiteral("account_failure")).toBool())
        return std::nullopt;
    const QString cause = result.value(QStringLiteral("message")).toString().trimmed();
    // A missing or blank message still yields a cause, so the report never ends on an empty
    // reason.
    return cause.isEmpty() ? QStringLiteral("Das Mail-Programm nennt keinen Grund.") : cause;
}

QString accountProblemText(const QString& cause) {
    return CRLF + QStringLiteral("Ursache:") + CRLF + QStringLiteral("Das Mail-Konto ist nicht nutzbar: ") + cause +
           CRLF +
           QStringLiteral(
               "Kein Auftrag wurde als Fehler abgelegt: dieser und alle weiteren bleiben im Ausgang "
               "und gehen mit einer späteren Sende-Runde hinaus, sobald das Konto wieder geht "
               "(Verbindungsdaten: CMail\\Verbindung.dat). Keine Fehler-Mail, sie ginge über "
               "dasselbe Konto.");
}

void reportAccountFailure(Shared& shared, QueueContext& context, const QString& cause) {
    const QString problem = accountProblemText(cause);
    shared.screen.oMle1->setData(shared.screen.oMle1->data() + CRLF + CRLF + QStringLiteral("Abschluss-Meldung um ") +
                                 context.clock.timeText() + QStringLiteral(" Uhr:") + CRLF +
                                 QStringLiteral("Sende-Runde abgebrochen!") + problem);
    // When no dialog callback is set, only the outbox pane carries the report.
    if (context.messageDialog)
        context.messageDialog(QStringLiteral("Probleme beim Senden!") + problem, QStringLiteral("Abschluss-Meldung:"),
                              500, 500);
}

}  // namespace sendwerk
