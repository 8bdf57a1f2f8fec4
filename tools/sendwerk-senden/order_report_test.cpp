// The headless run's report on the queue's own office (virtual clock, in-process client):
// how orders are counted, what the summary says and which exit status a run earns.
#include "order_report.h"

#include <gtest/gtest.h>

#include <functional>

#include "queue/folders.h"
#include "queue/testing/queue_office.h"
#include "support/memory_stream.h"

namespace sendwerk::senden {
namespace {

using testing::MemoryStream;
using testing::PlannedAnswer;
using testing::QueueOffice;

// What one run through the report gives back: how Senden ended, the printed order lines, the
// summary and the exit status. Each case compares all four.
struct Reported {
    RunEnd end;
    QString lines;
    QString summary;
    int status;
};

// Lists the outbox before Senden moves anything, so orders that no recipient outcome reaches still
// count as left in the outbox. The queue's callback forwards every filed recipient to the report.
Reported runWithReport(QueueOffice& o) {
    MemoryStream lines;
    Reported reported{};
    // Sent orders leave the outbox during the run, so the list must be taken here, before Senden;
    // taken afterwards, it could no longer hold every order of the run.
    OrderReport report(o.files.list(orderPattern(o.shared.cDatver, Folder::Outbox)), lines.file());
    // Every recipient the queue files reaches the report with the order's names, its place in a
    // list and its outcome.
    o.context.recipientFiled = [&report](const OrderNames& names, ListPosition position, FilingOutcome outcome,
                                         const Recipient& r) { report.recipientFiled(names, position, outcome, r); };
    reported.end = Senden(o.shared, o.context);
    // finish comes after Senden returns, because only then are the unreached and cut-short orders
    // known. Summary and exit status are read after it, so they count those orders too.
    report.finish();
    reported.summary = report.summary();
    // The status depends on how the run ended as well as on the counted orders: a NoAnswer end
    // gives 3 even when one order was sent.
    reported.status = report.exitStatus(reported.end);
    reported.lines = lines.text();
    return reported;
}

// Each case writes its orders, plans the client's answers where needed, and checks the run's end,
// the order lines, the summary and the exit status.
TEST(OrderReport, CountsEachOrderByItsWorstRecipient) {
    const struct {
        const char* name;
        std::function<void(QueueOffice&)> arrange;
        RunEnd end;
        const char* lines;
        const char* summary;
        int status;
    } cases[] = {
        {"all sent",
         [](QueueOffice& o) { o.writeOrder(QStringLiteral("Brief_100001_x.ausg"), "ok@firma.de|||B|||T|||"); },
         RunEnd::Completed, "Brief_100001_x.ausg: gesendet (ok@firma.de)\n",
         "1 Auftrag: 1 gesendet, 0 Fehler, 0 Quarantäne, 0 ohne Adresse", 0},
        {"a list with one stranger",
         [](QueueOffice& o) {
             // In this list order the whitelisted recipient is sent and the stranger is
             // quarantined. The order counts by its worst recipient, so it is Quarantäne, and the
             // run exits 4.
             o.writeOrder(QStringLiteral("Brief_100002_x.ausg"), "{ok@firma.de,fremd@x.de}|||B|||T|||");
         },
         RunEnd::Completed, "Brief_100002_x.ausg: Quarantäne (ok@firma.de gesendet, fremd@x.de Quarantäne)\n",
         "1 Auftrag: 0 gesendet, 0 Fehler, 1 Quarantäne, 0 ohne Adresse", 4},
        {"failure outranks quarantine",
         [](QueueOffice& o) {
             // The stranger is quarantined without the client being asked. The one planned failure
             // therefore meets the second recipient, and Fehler outranks the earlier Quarantäne.
             o.writeOrder(QStringLiteral("Brief_100003_x.ausg"), "{fremd@x.de,ok@firma.de}|||B|||T|||");
             o.client.plan({PlannedAnswer::failure()});
         },
         RunEnd::Completed, "Brief_100003_x.ausg: Fehler (fremd@x.de Quarantäne, ok@firma.de Fehler)\n",
         "1 Auftrag: 0 gesendet, 1 Fehler, 0 Quarantäne, 0 ohne Adresse", 4},
        {"no address and an unreadable order",
         [](QueueOffice& o) {
             // A bare domain is on the whitelist but has no "@". It is therefore filed as without
             // address, not quarantined.
             o.writeOrder(QStringLiteral("Brief_100004_x.ausg"), "firma.de|||B|||T|||");
             // An empty order file yields no recipient outcome. The report knows of it only from
             // the listing taken before the run, and counts it as left in the outbox.
             o.writeOrder(QStringLiteral("Brief_100005_x.ausg"), "");
         },
         RunEnd::Completed, "Brief_100004_x.ausg: ohne Adresse (firma.de)\nBrief_100005_x.ausg: bleibt im Ausgang\n",
         "2 Aufträge: 0 gesendet, 0 Fehler, 0 Quarantäne, 1 ohne Adresse, 1 bleibt im Ausgang", 4},
        {"no answer stops the run",
         [](QueueOffice& o) {
             o.writeOrder(QStringLiteral("Brief_100006_x.ausg"), "ok@firma.de|||B|||T|||");
             o.writeOrder(QStringLiteral("Brief_100007_x.ausg"), "ok@firma.de|||B|||T|||");
             // The first mail is accepted and the second never answered. The run ends with
             // NoAnswer, the second order stays in the outbox, and the exit status is 3.
             o.client.plan({PlannedAnswer::accepted(), PlannedAnswer::never()});
         },
         RunEnd::NoAnswer, "Brief_100006_x.ausg: gesendet (ok@firma.de)\nBrief_100007_x.ausg: bleibt im Ausgang\n",
         "2 Aufträge: 1 gesendet, 0 Fehler, 0 Quarantäne, 0 ohne Adresse, 1 bleibt im Ausgang", 3},
        {"no answer in the middle of a list",
         [](QueueOffice& o) {
             // Both list recipients are the same address, and the second never answers. The order
             // is printed with its one sent recipient but counts as left in the outbox, not as
             // sent.
             o.writeOrder(QStringLiteral("Brief_100010_x.ausg"), "{ok@firma.de,ok@firma.de}|||B|||T|||");
             o.client.plan({PlannedAnswer::accepted(), PlannedAnswer::never()});
         },
         RunEnd::NoAnswer, "Brief_100010_x.ausg: bleibt im Ausgang (ok@firma.de gesendet)\n",
         "1 Auftrag: 0 gesendet, 0 Fehler, 0 Quarantäne, 0 ohne Adresse, 1 bleibt im Ausgang", 3},
        {"the client is missing",
         [](QueueOffice& o) {
             o.writeOrder(QStringLiteral("Brief_100008_x.ausg"), "ok@firma.de|||B|||T|||");
             // The missing program shows at the first call. The run ends with NoClient before any
             // recipient is filed, so the order stays and the exit status is 3.
             o.client.plan({PlannedAnswer::missingProgram()});
         },
         RunEnd::NoClient, "Brief_100008_x.ausg: bleibt im Ausgang\n",
         "1 Auftrag: 0 gesendet, 0 Fehler, 0 Quarantäne, 0 ohne Adresse, 1 bleibt im Ausgang", 3},
        {"incomplete connection data",
         [](QueueOffice& o) {
             // A connection file with a single value ends the run with NoConnectionData before
             // anything is sent, and the exit status is 5.
             o.office.write(QStringLiteral("ZUMA/CMail/Verbindung.dat"), "smtp.example.org\r\n");
             o.writeOrder(QStringLiteral("Brief_100009_x.ausg"), "ok@firma.de|||B|||T|||");
         },
         RunEnd::NoConnectionData, "Brief_100009_x.ausg: bleibt im Ausgang\n",
         "1 Auftrag: 0 gesendet, 0 Fehler, 0 Quarantäne, 0 ohne Adresse, 1 bleibt im Ausgang", 5},
        {"an empty outbox", [](QueueOffice&) {}, RunEnd::EmptyOutbox, "",
         "0 Aufträge: 0 gesendet, 0 Fehler, 0 Quarantäne, 0 ohne Adresse", 0},
    };
    // Each case gets a fresh office, so no file or planned answer of one case reaches the next.
    for (const auto& c : cases) {
        QueueOffice o;
        // The whitelist holds one address and one bare domain; the strangers of the cases match
        // neither.
        o.writeWhitelist("ok@firma.de,\r\nfirma.de\r\n");
        c.arrange(o);
        const Reported reported = runWithReport(o);
        EXPECT_EQ(reported.end, c.end) << c.name;
        EXPECT_EQ(reported.lines.toStdString(), c.lines) << c.name;
        EXPECT_EQ(reported.summary.toStdString(), c.summary) << c.name;
        EXPECT_EQ(reported.status, c.status) << c.name;
    }
}

}  // namespace
}  // namespace sendwerk::senden
