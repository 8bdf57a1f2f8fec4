/*
 * Drives the outbox send run end to end against a QueueOffice fixture. Each test writes order
 * files into a temporary office tree and plans the answers the fake mail client will give. It then
 * calls Senden and checks the returned RunEnd, the pane texts, the button colours, the folders the
 * files end up in, the send log records, and the client starts recorded for orders and error
 * reports. Time comes from a fake clock, so every run is stamped from 09:00:00 and every pause
 * adds to pausedSeconds. The shared nAufSendung counter is the run guard and must be back at zero
 * after every ending, including a thrown error.
 */
#include "queue/send_run.h"

#include "queue/send_log.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

#include "dbf/table.h"
#include "platform/code_page.h"
#include "queue/report_mail.h"
#include "queue/retry.h"
#include "queue/testing/queue_office.h"

namespace sendwerk {
namespace {

using testing::LogRecord;
using testing::PlannedAnswer;
using testing::QueueOffice;
using testing::TempOffice;

// Whitelist content with CRLF-separated entries: two addresses with a trailing comma and one bare
// name without an at sign. The tests rely on the ok and refuse entries being allowed, while any
// unlisted address is quarantined.
const QByteArray kWhitelist = "ok@firma.de,\r\nrefuse@firma.de,\r\nherr meier\r\n";

// Builds the expected head of the outbox pane for a run begun at the given clock time: a blank
// line, the heading, the time line, one CRLF-led line per name, then a closing CRLF.
QString listing(const char* time, const QStringList& names) {
    QString text = QStringLiteral("\r\nMailAusgang\r\nDiese Mails sind zu versenden um ") + QString::fromLatin1(time) +
                   QStringLiteral(" Uhr:");
    for (const QString& name : names) text += QStringLiteral("\r\n") + name;
    return text + QStringLiteral("\r\n");
}

// Each test gets a fresh QueueOffice with the whitelist already written, so a test only adds
// orders and plans client answers.
class SendRun : public ::testing::Test {
protected:
    SendRun() { o.writeWhitelist(kWhitelist); }
    QueueOffice o;
};

// With no order files the run returns at once: nothing is mailed, no error report goes out and the
// guard stays at zero.
TEST_F(SendRun, EmptyOutbox) {
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::EmptyOutbox);
    EXPECT_EQ(o.screen.outboxPane.data(), "\r\nMailAusgang ist leer");
    EXPECT_TRUE(o.client.orderMails().isEmpty());
    EXPECT_TRUE(o.client.reportMails().isEmpty());
    EXPECT_EQ(o.shared.nAufSendung, 0);
    EXPECT_EQ(o.screen.sendButton.colorBG(), 6);
}

TEST_F(SendRun, GuardRefusesASecondRun) {
    o.writeOrder(QStringLiteral("Brief_100001_x.ausg"), "ok@firma.de");
    // A counter of 1 stands for a run already in progress. Colour 5 is set so the test can show
    // that the refused run leaves the button, the pane and the outbox untouched.
    o.shared.nAufSendung = 1;
    o.screen.sendButton.setColorBG(5);
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Busy);
    EXPECT_EQ(o.screen.outboxPane.data(), "");
    EXPECT_EQ(o.screen.sendButton.colorBG(), 5);
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList({"Brief_100001_x.ausg"}));
    EXPECT_TRUE(o.client.orderMails().isEmpty());
}

TEST_F(SendRun, ThreeSingleOrdersAcceptedFailureQuarantine) {
    // The subject holds non-ASCII bytes, which are expected to reach the client's subject argument
    // unchanged.
    o.writeOrder(QStringLiteral("Brief_100001_x.ausg"),
                 "ok@firma.de|||Gr\xFC\xDF"
                 "e|||Text|||");
    o.writeOrder(QStringLiteral("Brief_100002_x.ausg"), "refuse@firma.de|||B|||T|||");
    o.writeOrder(QStringLiteral("Brief_100003_x.ausg"), "fremd@x.de|||B|||T|||");
    // Only two answers are planned because the third order is quarantined before any client start:
    // the first answer accepts, the second fails.
    o.client.plan({PlannedAnswer::accepted(), PlannedAnswer::failure(3)});
    // The panes are pre-filled with old text and empty-folder notices, to show that the run
    // replaces their content rather than appending to it.
    o.screen.outboxPane.setData(QStringLiteral("alt"));
    o.screen.failurePane.setData(QStringLiteral("\r\nFailure-Ordner ist leer."));
    o.screen.quarantinePane.setData(QStringLiteral("\r\nQuarantine-Ordner ist leer."));

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);

    // Expected report: one outcome line per order, then the closing line, then one ABER block per
    // non-empty problem folder. The same text is also the tail of the error-report body checked
    // below.
    const QString report = listing("09:00:00", {"Brief_100001_x.ausg - erledigt!", "Brief_100002_x.ausg - Fehler!",
                                                "Brief_100003_x.ausg - Adresse?"}) +
                           "\r\n\r\nAbschluss-Meldung um 09:00:32 Uhr:\r\nalle Sendungen bearbeitet!"
                           "\r\n\r\nABER:\r\nDateien im Failure-Ordner.\r\nACHTUNG:\r\nFehler im "
                           "Failure-Ordner:\r\nBrief_100002_x.ausg - Fehler"
                           "\r\n\r\nABER:\r\nDateien im Quarantine-Ordner.\r\nACHTUNG:\r\nFehler im "
                           "Quarantine-Ordner:\r\nBrief_100003_x.ausg - Adresse?";
    EXPECT_EQ(o.screen.outboxPane.data(), report);
    EXPECT_EQ(o.screen.failurePane.data(), "Fehler im Failure-Ordner:\r\nBrief_100002_x.ausg - FEHLER");
    EXPECT_EQ(o.screen.quarantinePane.data(), "Fehler im Quarantine-Ordner:\r\nBrief_100003_x.ausg - FEHLER");
    EXPECT_EQ(o.screen.retryFailureButton.colorBG(), 7);
    EXPECT_EQ(o.screen.retryQuarantineButton.colorBG(), 7);
    EXPECT_EQ(o.screen.sendButton.colorBG(), 6);
    EXPECT_EQ(o.shared.nAufSendung, 0);

    // Only the accepted and the refused order start the client for an order; the quarantined one
    // never does.
    ASSERT_EQ(o.client.orderMails().size(), 2);
    EXPECT_EQ(o.client.orderMails()[0].value("-subject:"),
              "Gr\xFC\xDF"
              "e");
    EXPECT_EQ(o.client.orderMails()[1].value("-to:"), "refuse@firma.de");
    ASSERT_EQ(o.client.reportMails().size(), 1);
    const testing::ClientStart& mail = o.client.reportMails()[0];
    EXPECT_EQ(mail.value("-to:"), kDefaultErrorReportAddress);
    EXPECT_EQ(mail.value("-subject:"), "F E H L E R - Meldung von Sendwerk");
    EXPECT_EQ(
        decode1252(mail.value("-body:")),
        "A C H T U N G :\r\nBeim Senden einer Mail sind folgende nicht automatisch korrigierbare Fehler passiert!\r\n" +
            report);
    EXPECT_EQ(mail.value("-reply-to:"), "buero@example.org");
    // Under the data root, never in the folder the program was started from.
    EXPECT_EQ(mail.value("-results:"), "C:\\ZUMA\\CMail\\Fehlermail.result");
    // The log stamps trace the 32 s. The first outcome comes at 11 s, the second at 23 s, and the
    // quarantine at 29 s, whose 3 s pause gives 32, the closing time. The 5 s after the report
    // mail brings the total to 37.
    EXPECT_DOUBLE_EQ(o.clock.pausedSeconds(),
                     37);  // 32 for the orders (1 of them settle time), 5 after the report mail

    // Files move by outcome. Brief_100001_x.ausg and its result file go to gesendet/100001/Brief.
    // The refused order goes with its result into failure, and the quarantined order goes there
    // alone.
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang")).isEmpty());
    EXPECT_EQ(o.filesIn(QStringLiteral("gesendet/100001/Brief")),
              QStringList({"Brief_100001_x.ausg", "Brief_100001_x.result"}));
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang/failure")),
              QStringList({"Brief_100002_x.ausg", "Brief_100002_x.result"}));
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang/quarantine")), QStringList({"Brief_100003_x.ausg"}));

    // There is one record per order, in processing order. The expected table pairs kind M with the
    // mailed order, F with the refused one and Q with the quarantined one.
    const QList<LogRecord> log = o.readSendLog();
    ASSERT_EQ(log.size(), 3);
    const struct {
        const char *auftrnr, *art, *zeit, *adresse;
        // Each record is written as soon as the outcome is known (the quarantine's before
        // its pause of 3 s).
    } expected[] = {{"100001", "M", "09:00:11", "ok@firma.de"},
                    {"100002", "F", "09:00:23", "refuse@firma.de"},
                    {"100003", "Q", "09:00:29", "fremd@x.de"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i].auftrnr, expected[i].auftrnr) << i;
        EXPECT_EQ(log[i].art, expected[i].art) << i;
        EXPECT_EQ(log[i].datum, "15.07.24") << i;
        EXPECT_EQ(log[i].zeit, expected[i].zeit) << i;
        EXPECT_EQ(log[i].formular, "Brief_10000" + QByteArray::number(i + 1) + "_x.ausg") << i;
        EXPECT_EQ(log[i].adresse, expected[i].adresse) << i;
    }

    // Retry both folders; the next run mails the refused order again and quarantines
    // the other once more.
    Wiederholen(o.shared, o.context);
    // Without a third argument the failure folder is retried; with 2, the quarantine folder. The
    // order of the two pane blocks below shows this. Both calls move their files back into the
    // outbox and reset the retry buttons to colour 0.
    Wiederholen(o.shared, o.context, 2);
    EXPECT_TRUE(
        o.screen.outboxPane.data().endsWith("\r\nzurück aus dem Failure-Ordner:\r\nBrief_100002_x.ausg\r\n\r\nzurück "
                                            "aus dem Quarantine-Ordner:\r\nBrief_100003_x.ausg"));
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList({"Brief_100002_x.ausg", "Brief_100003_x.ausg"}));
    EXPECT_EQ(o.screen.retryFailureButton.colorBG(), 0);
    EXPECT_EQ(o.screen.retryQuarantineButton.colorBG(), 0);
    // One accepted answer suffices, because the retried quarantine order is quarantined again
    // without a client start. The log therefore grows by two, to five records.
    o.client.plan(PlannedAnswer::accepted());
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang/quarantine")), QStringList({"Brief_100003_x.ausg"}));
    EXPECT_EQ(o.filesIn(QStringLiteral("gesendet/100002/Brief")),
              QStringList({"Brief_100002_x.ausg", "Brief_100002_x.result"}));
    EXPECT_EQ(o.readSendLog().size(), 5);
}

// One order file with a braced, comma-separated recipient list is split into numbered parts, one
// per recipient, each judged on its own.
TEST_F(SendRun, ListOfThreeRecipientsAcceptedFailureQuarantine) {
    const QString F = QStringLiteral("Brief_200001_x.ausg");
    // The fourth field names an attachment under the data root. The accepted part is stored with a
    // copy of that file under its numbered name.
    const QByteArray order = "{ok@firma.de,refuse@firma.de,fremd@x.de}|||B|||T|||C:\\ZUMA\\PDF\\v.pdf";
    o.writeOrder(F, order);
    o.office.write(QStringLiteral("ZUMA/PDF/v.pdf"), "%PDF");
    o.client.plan({PlannedAnswer::accepted(), PlannedAnswer::failure()});

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);

    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang")).isEmpty());
    EXPECT_EQ(o.filesIn(QStringLiteral("gesendet/200001/Brief")),
              QStringList({"Brief_200001_x-1.ausg", "Brief_200001_x-1.pdf", "Brief_200001_x-1.result"}));
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang/failure")),
              QStringList({"Brief_200001_x-2.ausg", "Brief_200001_x-2.result"}));
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang/quarantine")), QStringList({"Brief_200001_x-3.ausg"}));
    // The quarantined part keeps the whole original content, all three recipients included, not
    // only its own address.
    EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/Ausgang/quarantine/Brief_200001_x-3.ausg")), order);
    // In the pane, a numbered part prints as the full name followed by -N. In the folders, the
    // file names carry -N before the extension.
    EXPECT_TRUE(o.screen.outboxPane.data().startsWith(listing(
        "09:00:00",
        {"Brief_200001_x.ausg-1 erledigt!\r\nBrief_200001_x.ausg-2 Fehler!\r\nBrief_200001_x.ausg-3 Adresse?"})))
        << o.screen.outboxPane.data().toStdString();
    EXPECT_EQ(o.screen.failurePane.data(), "Fehler im Failure-Ordner:\r\nBrief_200001_x.ausg-2 FEHLER");
    EXPECT_EQ(o.screen.quarantinePane.data(), "Fehler im Quarantine-Ordner:\r\nBrief_200001_x.ausg-3 Adresse?");

    const QList<LogRecord> log = o.readSendLog();
    ASSERT_EQ(log.size(), 3);
    const char* arts[] = {"M", "F", "Q"};
    const char* addresses[] = {"ok@firma.de", "refuse@firma.de", "fremd@x.de"};
    // All three records keep the original file name and order number; only the kind and the
    // address differ.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i].auftrnr, "200001");
        EXPECT_EQ(log[i].formular, "Brief_200001_x.ausg");
        EXPECT_EQ(log[i].art, arts[i]);
        EXPECT_EQ(log[i].adresse, addresses[i]);
    }
}

// Orders that reach no end state stay in the outbox with a mark in the pane, and the run goes on
// to the next file. An empty brace list gets no mark. A bare name is marked @Fehler, with its part
// number when it stands in a list. An empty file and a name without an order number each get their
// own mark.
TEST_F(SendRun, OrdersThatReachNoEndStateStayInTheOutbox) {
    const struct {
        const char* name;
        QByteArray content;
        const char* mark;  // in the outbox pane, after the name
    } cases[] = {
        {"Brief_300001_x.ausg", "{}", ""},
        {"Brief_300002_x.ausg", "Herr Meier|||B", " - @Fehler!"},
        {"Brief_300003_x.ausg", "{Herr Meier}|||B", "-1 @Fehler!"},
        {"Brief_300004_x.ausg", "", " - Datei ohne Inhalt!"},
        {"ohneNummer.ausg", "ok@firma.de", " - Dateiname?"},
        {"Brief_300005_x.ausg", "ok@firma.de|||B", " - erledigt!"},  // the run goes on to it
    };
    for (const auto& c : cases) o.writeOrder(QString::fromLatin1(c.name), c.content);
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    for (const auto& c : cases) {
        EXPECT_TRUE(
            o.screen.outboxPane.data().contains(QStringLiteral("\r\n") + c.name + c.mark + QStringLiteral("\r\n")))
            << c.name;
        // Only the mailed order leaves the outbox; every other case is expected to still be there.
        EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")).contains(QString::fromLatin1(c.name)),
                  QByteArray(c.mark) != " - erledigt!")
            << c.name;
    }
    ASSERT_EQ(o.client.orderMails().size(), 1);
    EXPECT_EQ(o.client.orderMails()[0].value("-to:"), "ok@firma.de");
    // Only the mailed order writes a log record; the ones left waiting write none.
    ASSERT_EQ(o.readSendLog().size(), 1);
    EXPECT_EQ(o.readSendLog()[0].auftrnr, "300005");
    // The orders without an address wait in the outbox: the closing report and its mail
    // name them.
    EXPECT_TRUE(o.screen.outboxPane.data().endsWith(
        "\r\n\r\nAbschluss-Meldung um 09:00:29 Uhr:\r\nalle Sendungen bearbeitet!\r\n\r\nABER:\r\n"
        "Ohne Adresse (bleiben im Ausgang, werden bei jedem Lauf erneut geprüft):\r\nBrief_300002_x.ausg\r\n"
        "Brief_300003_x.ausg"))
        << o.screen.outboxPane.data().toStdString();
    // The addressless orders alone are enough to send an error report.
    EXPECT_EQ(o.client.reportMails().size(), 1);
}

// Three identical orders are queued but only two answers are planned. The run is expected to stop
// at the second order, so the third is never started.
TEST_F(SendRun, NoAnswerForTheSecondOrderEndsTheRun) {
    for (const char* name : {"Brief_400001_x.ausg", "Brief_400002_x.ausg", "Brief_400003_x.ausg"})
        o.writeOrder(QString::fromLatin1(name), "ok@firma.de|||B|||T");
    o.client.plan({PlannedAnswer::accepted(4), PlannedAnswer::accepted(16)});

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::NoAnswer);

    EXPECT_EQ(o.filesIn(QStringLiteral("gesendet/400001/Brief")),
              QStringList({"Brief_400001_x.ausg", "Brief_400001_x.result"}));
    // The late result file lands after the judgement; the order itself is untouched.
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang")).contains(QStringLiteral("Brief_400002_x.ausg")));
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang")).contains(QStringLiteral("Brief_400003_x.ausg")));
    EXPECT_EQ(o.readSendLog().size(), 1);
    // The pending pane lists the orders still waiting, and the current pane still names the one
    // that got no answer.
    EXPECT_EQ(o.screen.pendingPane.data(),
              "Noch zu versendende E-Mails:\r\nBrief_400002_x.ausg\r\nBrief_400003_x.ausg\r\n");
    EXPECT_TRUE(o.screen.currentPane.data().contains(QStringLiteral("Brief_400002_x.ausg : ")));
    // Orders not finished appear in the listing without an outcome mark, and no closing block
    // follows.
    EXPECT_EQ(o.screen.outboxPane.data(),
              listing("09:00:00", {"Brief_400001_x.ausg - erledigt!", "Brief_400002_x.ausg", "Brief_400003_x.ausg"}));

    ASSERT_EQ(o.client.reportMails().size(), 1);
    // The no-answer report has its own subject and a short body without the order listing.
    EXPECT_EQ(o.client.reportMails()[0].value("-subject:"), "F E H L E R - Meldung von CMail");
    EXPECT_EQ(o.client.reportMails()[0].value("-results:"), "C:\\ZUMA\\CMail\\Fehlermail.result");
    EXPECT_EQ(decode1252(o.client.reportMails()[0].value("-body:")),
              "A C H T U N G :\r\n\r\nVermutlich:\r\nKeine Rückmeldung vom Mail-Server.");
    // A single 500 by 500 dialog titled as the closing report is shown.
    ASSERT_EQ(o.dialogs.size(), 1);
    EXPECT_EQ(o.dialogs[0].text, "Probleme beim Senden!\r\nVermutlich:\r\nKeine Rückmeldung vom Mail-Server.");
    EXPECT_EQ(o.dialogs[0].title, "Abschluss-Meldung:");
    EXPECT_EQ(o.dialogs[0].width, 500);
    EXPECT_EQ(o.dialogs[0].height, 500);
    EXPECT_EQ(o.shared.nAufSendung, 0);
    EXPECT_EQ(o.screen.sendButton.colorBG(), 6);
}

// When the client program cannot be started, the run ends after the first attempt. The dialog
// names the program path and its native path and does not blame the mail server.
TEST_F(SendRun, AMissingMailClientIsNamedAndNotWaitedFor) {
    o.writeOrder(QStringLiteral("Brief_400001_x.ausg"), "ok@firma.de|||B|||T");
    o.writeOrder(QStringLiteral("Brief_400002_x.ausg"), "ok@firma.de|||B|||T");
    o.client.plan({PlannedAnswer::missingProgram()});

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::NoClient);

    // Both orders stay in the outbox, including the one whose start failed, and nothing is logged.
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList({"Brief_400001_x.ausg", "Brief_400002_x.ausg"}));
    EXPECT_TRUE(o.readSendLog().isEmpty());
    const QString problem = "Das Mail-Programm C:\\ZUMA\\CMail\\cmail.exe fehlt oder lässt sich nicht starten (" +
                            o.office.native(QStringLiteral("ZUMA/CMail/cmail.exe")) + ").";
    ASSERT_EQ(o.dialogs.size(), 1);
    EXPECT_EQ(o.dialogs[0].text, "Probleme beim Senden!\r\nUrsache:\r\n" + problem);
    EXPECT_FALSE(o.dialogs[0].text.contains(QStringLiteral("Mail-Server")));
    EXPECT_DOUBLE_EQ(o.clock.pausedSeconds(), 6)
        << "the pauses up to the start (1 of them the settle time); none waits for a result";
    EXPECT_EQ(o.shared.nAufSendung, 0);
}

// With the whitelist deleted, the run still completes, but every recipient is quarantined. The
// pane warns about the missing file instead of reading like an empty folder.
TEST_F(SendRun, AMissingWhitelistIsSaidInTheOutboxPane) {
    QFile::remove(o.office.native(QStringLiteral("ZUMA/CMail/WhiteList.mad")));
    o.writeOrder(QStringLiteral("Brief_700001_x.ausg"), "ok@firma.de|||B|||T");

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);

    const QString pane = o.screen.outboxPane.data();
    EXPECT_TRUE(
        pane.contains("ACHTUNG: C:\\ZUMA\\CMail\\WhiteList.mad fehlt, jeder Empfänger kommt in die Quarantäne!"))
        << pane.toStdString();
    EXPECT_FALSE(pane.contains(QStringLiteral("leer"), Qt::CaseInsensitive)) << "the word of an empty folder";
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang/quarantine")), QStringList({"Brief_700001_x.ausg"}));
    EXPECT_TRUE(o.client.orderMails().isEmpty());
}

// Connection data that cannot be used: the pane says why, and nothing is sent. A file
// that cannot be read is named as such, not as one without values.
TEST(SendRunConnection, ConnectionDataThatCannotBeUsedSendsNothing) {
    // Each case builds its own QueueOffice, because one case replaces the connection file with a
    // folder. A shared fixture would carry that into the next case.
    const struct {
        const char* what;
        std::function<void(const TempOffice&)> prepare;
        QString pane;
    } cases[] = {
        {"two of six values",
         [](const TempOffice& office) {
             // Two lines where six values are expected; the pane must report both the count found
             // and the count needed.
             office.write(QStringLiteral("ZUMA/CMail/Verbindung.dat"), "smtp.example.org\r\nbuero\r\n");
         },
         "\r\nVerbindungsdaten unvollständig: 2 von 6 Werten in CMail\\Verbindung.dat.\r\nEs wurde nichts gesendet."},
        {"a folder of the name",
         [](const TempOffice& office) {
             QFile::remove(office.native(QStringLiteral("ZUMA/CMail/Verbindung.dat")));
             // A folder with the file's name cannot be read as a file, so the pane must say
             // unreadable rather than incomplete. Only the start of the message is compared.
             office.makeFolder(QStringLiteral("ZUMA/CMail/Verbindung.dat"));
         },
         "\r\nVerbindungsdaten nicht lesbar: "},
    };
    for (const auto& c : cases) {
        QueueOffice fresh;
        c.prepare(fresh.office);
        fresh.writeOrder(QStringLiteral("Brief_500001_x.ausg"), "ok@firma.de");
        EXPECT_EQ(Senden(fresh.shared, fresh.context), RunEnd::NoConnectionData) << c.what;
        EXPECT_TRUE(fresh.screen.outboxPane.data().startsWith(c.pane))
            << c.what << ": " << fresh.screen.outboxPane.data().toStdString();
        EXPECT_TRUE(fresh.client.orderMails().isEmpty()) << c.what;
        // The order stays in the outbox and the guard is released even though no mail was sent.
        EXPECT_EQ(fresh.filesIn(QStringLiteral("Ausgang")), QStringList({"Brief_500001_x.ausg"})) << c.what;
        EXPECT_EQ(fresh.shared.nAufSendung, 0) << c.what;
    }
}

TEST_F(SendRun, ErrorReportsGoToTheConfiguredAddress) {
    // A configured error-report address replaces the default one. Its non-ASCII character must
    // reach the client as a single Windows-1252 byte.
    o.context.errorReportAddress = QStringLiteral("it@b\u00FCro.example");
    o.writeOrder(QStringLiteral("Brief_600001_x.ausg"), "fremd@x.de|||B|||T|||");
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    ASSERT_EQ(o.client.reportMails().size(), 1);
    EXPECT_EQ(o.client.reportMails()[0].value("-to:"), "it@b\xFCro.example") << "as Windows-1252, like every argument";
}

// A runtime error (here the send log is not open) ends the run in the error report, and
// the guard is released; the order stays in the outbox.
TEST_F(SendRun, ARuntimeErrorReleasesTheGuard) {
    // Selecting the send-log work area and closing it makes the log write fail, which throws a
    // DbfError out of Senden.
    o.areas.select(kSendLogArea);
    o.areas.close();
    o.writeOrder(QStringLiteral("Brief_600001_x.ausg"), "ok@firma.de");
    EXPECT_THROW(Senden(o.shared, o.context), dbf::DbfError);
    // The guard is back at zero despite the exception, so a later run is not refused as busy.
    EXPECT_EQ(o.shared.nAufSendung, 0);
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang")).contains(QStringLiteral("Brief_600001_x.ausg")));
}

}  // namespace
}  // namespace sendwerk
