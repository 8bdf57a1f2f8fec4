// A send run that meets an account that cannot be used (a refused login, TLS refused,
// no server) ends there: no order is filed as failed, the outbox stays as it is, the
// operator reads the cause, and no error report goes through the same account.
#include "queue/account_failure.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "queue/send_run.h"
#include "queue/testing/queue_office.h"

namespace sendwerk {
namespace {

using testing::PlannedAnswer;
using testing::QueueOffice;

const QByteArray kLoginRefused =
    R"json({"status": "failure", "account_failure": true, "message": "Der Server 127.0.0.1:587 hat die Anmeldung als buero abgelehnt (Benutzer oder Passwort falsch?)", "step": "AUTH"})json";
const QString kCause =
    QStringLiteral("Der Server 127.0.0.1:587 hat die Anmeldung als buero abgelehnt (Benutzer oder Passwort falsch?)");

TEST(AccountFailure, EndsTheRunAndLeavesEveryOrderInTheOutbox) {
    QueueOffice o;
    o.writeWhitelist("ok@firma.de,\r\nauch@firma.de,\r\n");
    o.writeOrder(QStringLiteral("Brief_500001_x.ausg"), "ok@firma.de|||B|||T");
    o.writeOrder(QStringLiteral("Liste_500002_x.ausg"), "{auch@firma.de,ok@firma.de}|||B|||T");
    o.writeOrder(QStringLiteral("Brief_500003_x.ausg"), "ok@firma.de|||B|||T");
    o.client.plan({PlannedAnswer::accepted(), PlannedAnswer::text(kLoginRefused, 1)});

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::AccountFailure);

    // The first went out before; the one in flight (the second in the listing) and the
    // list after it wait, unlogged.
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")),
              QStringList({"Brief_500003_x.ausg", "Brief_500003_x.result", "Liste_500002_x.ausg"}));
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang/failure")).isEmpty());
    ASSERT_EQ(o.readSendLog().size(), 1);
    EXPECT_EQ(o.readSendLog()[0].art, "M");
    EXPECT_EQ(o.client.orderMails().size(), 2) << "no further login after the refused one";
    EXPECT_TRUE(o.client.reportMails().isEmpty()) << "it would go through the same account";

    const QString problem = accountProblemText(kCause);
    EXPECT_EQ(problem, "\r\nUrsache:\r\nDas Mail-Konto ist nicht nutzbar: " + kCause +
                           "\r\nKein Auftrag wurde als Fehler abgelegt: dieser und alle weiteren bleiben im Ausgang "
                           "und gehen mit einer späteren Sende-Runde hinaus, sobald das Konto wieder geht "
                           "(Verbindungsdaten: CMail\\Verbindung.dat). Keine Fehler-Mail, sie ginge über dasselbe "
                           "Konto.");
    ASSERT_EQ(o.dialogs.size(), 1);
    EXPECT_EQ(o.dialogs[0].text, "Probleme beim Senden!" + problem);
    EXPECT_EQ(o.dialogs[0].title, "Abschluss-Meldung:");
    EXPECT_TRUE(o.screen.outboxPane.data().endsWith("Sende-Runde abgebrochen!" + problem))
        << o.screen.outboxPane.data().toStdString();
    EXPECT_TRUE(o.screen.outboxPane.data().contains(QStringLiteral("Brief_500001_x.ausg - erledigt!")));
    EXPECT_EQ(o.shared.nAufSendung, 0);

    // Once the account works again, the next run sends what waited.
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang")).filter(QStringLiteral(".ausg")).isEmpty());
    EXPECT_EQ(o.readSendLog().size(), 4);
}

// The whitelist, the panes, the send log and the archive keep an address with umlauts
// as the order wrote it; only the mail client turns it into what the wire needs.
TEST(AccountFailure, AddressesWithUmlautsStayAsWritten) {
    QueueOffice o;
    const QByteArray written = "j\xFCrgen@m\xFCller-bau.example";  // Windows-1252
    o.writeWhitelist(written + ",\r\n");
    o.writeOrder(QStringLiteral("Brief_500004_x.ausg"), written + "|||B|||T");

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);

    ASSERT_EQ(o.client.orderMails().size(), 1);
    EXPECT_EQ(o.client.orderMails()[0].value("-to:"), written);
    ASSERT_EQ(o.readSendLog().size(), 1);
    EXPECT_EQ(o.readSendLog()[0].adresse, written);
    EXPECT_EQ(o.filesIn(QStringLiteral("gesendet/500004/Brief")),
              QStringList({"Brief_500004_x.ausg", "Brief_500004_x.result"}));
    EXPECT_TRUE(o.screen.outboxPane.data().contains(QStringLiteral("Brief_500004_x.ausg - erledigt!")));
}

}  // namespace
}  // namespace sendwerk
