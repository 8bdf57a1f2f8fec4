// The send run under faults found by fault injection: a kill at any step, a client call
// that cannot be made, orders that cannot be filed, a producer still writing its order,
// temporary files that a crash left behind. Each case is a small office on the virtual
// clock; a kill is a traced child held at its n-th file-changing system call.
#include "queue/send_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <functional>
#include <vector>

#include "platform/code_page.h"
#include "platform/reserved_file.h"
#include "platform/temporary_files.h"
#include "queue/order_journal.h"
#include "queue/testing/queue_office.h"
#include "support/traced_child.h"

namespace sendwerk {
namespace {

using testing::LogRecord;
using testing::PlannedAnswer;
using testing::QueueOffice;

const QByteArray kWhitelist = "ok@firma.de,\r\n";
const QString F = QStringLiteral("Brief_700001_x.ausg");

QStringList temporariesIn(const QueueOffice& o) {
    QStringList found;
    for (QDirIterator it(o.office.root(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        if (isTemporarySibling(QFileInfo(it.next()).fileName())) found.append(it.filePath());
    return found;
}

// Killed at any write, rename, erase or sync of a run, the office used to keep a filed
// order without its record (for ever) or a blank record, and a restart mailed the order
// in flight again, even after its record was written and its copy archived: a list
// order to every recipient again. Whatever the kill left, the order is in the outbox or
// filed with its records, and the restart goes on where the run stopped: at most the
// one recipient in flight gets its mail twice, each recipient is filed once, and no
// temporary file, journal or set-aside result is left.
TEST(SendRunFaults, AKillAtAnyStepLosesNothingAndSendsAtMostTheRecipientInFlightAgain) {
    const QString list = QStringLiteral("Liste_700002_x.ausg");
    const struct {
        const char* name;
        QString order;
        QByteArray content;
        // Where each recipient ends: the file below ZUMA/CMail, its letter, mailed or not.
        struct Filed {
            QByteArray recipient;
            QString file;
            const char* art;
            bool mailed;
        };
        QList<Filed> filed;
    } cases[] = {
        {"single", F, "ok@firma.de|||B|||T|||", {{"ok@firma.de", "gesendet/700001/Brief/" + F, "M", true}}},
        {"list",
         list,
         "{ok@firma.de,refuse@firma.de,fremd@x.de,auch@firma.de}|||B|||T|||",
         {{"ok@firma.de", QStringLiteral("gesendet/700002/Liste/Liste_700002_x-1.ausg"), "M", true},
          {"refuse@firma.de", QStringLiteral("Ausgang/failure/Liste_700002_x-2.ausg"), "F", true},
          {"fremd@x.de", QStringLiteral("Ausgang/quarantine/Liste_700002_x-3.ausg"), "Q", false},
          {"auch@firma.de", QStringLiteral("gesendet/700002/Liste/Liste_700002_x-4.ausg"), "M", true}}},
    };
    for (const auto& c : cases) {
        int kill = 1;
        for (;; ++kill) {
            SCOPED_TRACE(std::string(c.name) + ", killed at step " + std::to_string(kill));
            QueueOffice o;
            o.writeWhitelist("ok@firma.de,\r\nrefuse@firma.de,\r\nauch@firma.de,\r\n");
            o.writeOrder(c.order, c.content);
            o.client.answerFor("refuse@firma.de", PlannedAnswer::failure());
            const QString ledger = o.office.native(QStringLiteral("mails.ledger"));
            o.client.keepLedger(ledger);
            sendwerk::testing::TracedChild run(
                [&] { return Senden(o.shared, o.context) == RunEnd::Completed ? 0 : 1; });
            if (!run.stopAtCall(sendwerk::testing::fileChangingCalls(), kill)) {
                EXPECT_EQ(run.finish(), 0);
                break;
            }
            run.kill();
            const bool inOutbox = o.filesIn(QStringLiteral("Ausgang")).contains(c.order);
            bool someFiled = false;
            for (const auto& f : c.filed)
                someFiled = someFiled || o.office.exists(QStringLiteral("ZUMA/CMail/") + f.file);
            EXPECT_TRUE(inOutbox || someFiled) << "order lost";
            for (const LogRecord& r : o.readSendLog()) EXPECT_FALSE(r.art.isEmpty()) << "blank record";

            // The restart: start-up's clean-up, then the next run.
            const RunEnd end = Senden(o.shared, o.context);
            EXPECT_TRUE(end == RunEnd::Completed || end == RunEnd::EmptyOutbox);
            EXPECT_FALSE(o.filesIn(QStringLiteral("Ausgang")).contains(c.order));
            const QList<LogRecord> log = o.readSendLog();
            const std::map<QByteArray, int> mails = testing::FakeMailClient::mailsPerRecipient(ledger);
            int extraMails = 0;
            for (const auto& f : c.filed) {
                EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/") + f.file), c.content) << f.file.toStdString();
                int records = 0;
                for (const LogRecord& r : log) records += r.adresse == f.recipient && r.art == f.art ? 1 : 0;
                // Two only when the kill came between the record and its note in the journal.
                EXPECT_TRUE(records == 1 || records == 2) << records << " records of " << f.recipient.toStdString();
                int sent = 0;
                for (const auto& [line, count] : mails) sent += line.endsWith(' ' + f.recipient) ? count : 0;
                EXPECT_EQ(sent > 0, f.mailed) << f.recipient.toStdString();
                extraMails += std::max(0, sent - 1);
            }
            EXPECT_LE(extraMails, 1) << "sent again beyond the recipient in flight";
            EXPECT_EQ(temporariesIn(o), QStringList());
            EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList()) << "journal or set-aside result left";
        }
        EXPECT_GT(kill, 10) << "the run made fewer file changes than a log record and three copies";
    }
}

// An order whose client call cannot be made showed as "no answer" and ended every run
// at itself. It is filed as a failure, with the cause, and the run goes on.
TEST(SendRunFaults, AnOrderTheClientCannotTakeIsFiledAsAFailureAndTheRunGoesOn) {
    const struct {
        const char* name;
        QByteArray order;
        PlannedAnswer answer;
        const char* cause;
    } cases[] = {
        {"NUL byte in the subject", QByteArray("ok@firma.de|||Be\0treff|||T|||", 29), PlannedAnswer::accepted(),
         "NUL-Zeichen"},
        {"text beyond 128 KiB", "ok@firma.de|||B|||" + QByteArray(130 * 1024, 'T') + "|||", PlannedAnswer::accepted(),
         "länger als 128 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QueueOffice o;
        o.writeWhitelist(kWhitelist);
        o.writeOrder(F, c.order);
        o.writeOrder(QStringLiteral("Brief_700002_x.ausg"), "ok@firma.de|||B|||T|||");
        o.client.plan(c.answer);
        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);

        EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang/failure")), QStringList({F}));
        EXPECT_EQ(o.filesIn(QStringLiteral("gesendet/700002/Brief")).size(), 2) << "the next order went out";
        const QList<LogRecord> log = o.readSendLog();
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0].art, "F");
        EXPECT_EQ(log[1].art, "M");
        const QString line = F + QStringLiteral(" - Fehler! (Mail-Programm nicht aufzurufen: ");
        EXPECT_TRUE(o.screen.outboxPane.data().contains(line)) << o.screen.outboxPane.data().toStdString();
        EXPECT_TRUE(o.screen.outboxPane.data().contains(QString::fromUtf8(c.cause)));
        ASSERT_EQ(o.client.reportMails().size(), 1);
        EXPECT_TRUE(decode1252(o.client.reportMails()[0].value("-body:")).contains(QString::fromUtf8(c.cause)));
    }
}

// An order that reached its end but could not be filed stayed in the outbox: a mail
// that went out was sent and logged again in every run, a quarantine logged again. It
// is set aside in the outbox, named in the closing report, and handled once.
TEST(SendRunFaults, AnOrderThatCannotBeFiledIsHandledOnce) {
    const struct {
        const char* name;
        QByteArray recipient;
        PlannedAnswer answer;
        const char* toBreak;  // below ZUMA/CMail
        bool folderInPlace;   // a folder where the filed order goes, else a plain file instead of the folder
        const char* art;
        int mails;
    } cases[] = {
        {"accepted, archive copy impossible", "ok@firma.de", PlannedAnswer::accepted(),
         "gesendet/700001/Brief/Brief_700001_x.ausg", true, "M", 1},
        {"refused, failure folder unusable", "ok@firma.de", PlannedAnswer::failure(), "Ausgang/failure", false, "F", 1},
        {"quarantined, quarantine folder unusable", "fremd@x.de", PlannedAnswer::accepted(), "Ausgang/quarantine",
         false, "Q", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QueueOffice o;
        o.writeWhitelist(kWhitelist);
        const QString broken = o.office.native(QStringLiteral("ZUMA/CMail/") + c.toBreak);
        QDir(broken).removeRecursively();
        if (c.folderInPlace)
            o.office.makeFolder(QStringLiteral("ZUMA/CMail/") + c.toBreak);
        else
            o.office.write(QStringLiteral("ZUMA/CMail/") + c.toBreak, "no folder");
        o.writeOrder(F, c.recipient + "|||B|||T|||");
        o.client.plan({c.answer, c.answer});

        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
        EXPECT_TRUE(o.screen.outboxPane.data().contains(QStringLiteral("Erledigt, aber nicht abgelegt")))
            << o.screen.outboxPane.data().toStdString();
        ASSERT_EQ(o.client.reportMails().size(), 1) << "the error report names it";
        EXPECT_TRUE(
            decode1252(o.client.reportMails()[0].value("-body:")).contains(F + QStringLiteral(".ablagefehler")));
        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::EmptyOutbox) << "the next run does not take it again";

        EXPECT_EQ(o.client.orderMails().size(), c.mails);
        const QList<LogRecord> log = o.readSendLog();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0].art, c.art);
        EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/Ausgang/") + F + ".ablagefehler"),
                  c.recipient + "|||B|||T|||");
    }
}

// The archive folders were made without looking whether that worked, and the mail went
// out all the same, although it could not be filed. An order whose archive cannot be
// made is not mailed: it stays in the outbox with the cause, and the run goes on.
TEST(SendRunFaults, AnOrderWhoseArchiveCannotBeMadeIsNotMailed) {
    QueueOffice o;
    o.writeWhitelist(kWhitelist);
    o.office.write(QStringLiteral("ZUMA/CMail/gesendet/700001"), "no folder");
    o.writeOrder(F, "ok@firma.de|||B|||T|||");
    o.writeOrder(QStringLiteral("Brief_700002_x.ausg"), "fremd@x.de|||B|||T|||");

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    EXPECT_TRUE(o.client.orderMails().isEmpty());
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang")).contains(F));
    const QString pane = o.screen.outboxPane.data();
    EXPECT_TRUE(pane.contains(F + QStringLiteral(" - Ablagefehler! (Ordner "))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(QStringLiteral("gesendet/700001"))) << pane.toStdString();
    ASSERT_EQ(o.readSendLog().size(), 1) << "the next order was handled";
    EXPECT_EQ(o.readSendLog()[0].art, "Q");
}

// An order table that could not be read (missing, damaged, its index or memo file cut
// short) ended the whole run at the first order that needed a placeholder, run after
// run, and the orders behind it were never sent. That order now stays in the outbox with
// the cause on its line, and the run goes on; a list goes on with its other recipients
// and, once the table is mended, the next run mails only the recipient still open.
TEST(SendRunFaults, AnOrderTableThatCannotBeReadKeepsOnlyItsOrderWaiting) {
    const struct {
        const char* name;
        std::function<void(QueueOffice&)> damage;
        const char* cause;
    } cases[] = {
        {"no order table", [](QueueOffice& o) { QFile::remove(o.office.native(QStringLiteral("ZUMA/best.DBF"))); },
         "best"},
        {"table cut short in its header",
         [](QueueOffice& o) { QFile::resize(o.office.native(QStringLiteral("ZUMA/best.DBF")), 40); }, "best"},
        {"no index", [](QueueOffice& o) { QFile::remove(o.office.native(QStringLiteral("ZUMA/xauftrnr.ntx"))); },
         "xauftrnr"},
        {"index cut short",
         [](QueueOffice& o) { QFile::resize(o.office.native(QStringLiteral("ZUMA/xauftrnr.ntx")), 100); }, "xauftrnr"},
        {"memo file cut short",
         [](QueueOffice& o) { QFile::resize(o.office.native(QStringLiteral("ZUMA/best.DBT")), 100); }, "best"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QueueOffice o;
        o.writeWhitelist("ok@firma.de,\r\nemail\r\n");
        o.writeOrderTable({{700001, "kunde@x.de", "Email: notiz@x.de\r\n" + QByteArray(600, 'n')}});
        const QString list = QStringLiteral("Liste_700001_x.ausg");
        o.writeOrder(list, "{ok@firma.de,Email}|||B|||T|||");
        o.writeOrder(F, "Email|||B|||T|||");
        o.writeOrder(QStringLiteral("Brief_700003_x.ausg"), "ok@firma.de|||B|||T|||");
        const QByteArray table = o.office.read(QStringLiteral("ZUMA/best.DBF"));
        const QByteArray memo = o.office.read(QStringLiteral("ZUMA/best.DBT"));
        const QByteArray index = o.office.read(QStringLiteral("ZUMA/xauftrnr.ntx"));
        c.damage(o);

        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
        const QString pane = o.screen.outboxPane.data();
        EXPECT_TRUE(pane.contains(F + QStringLiteral(" - Auftragstabelle? (Die Auftragstabelle ist nicht zu lesen: ")))
            << pane.toStdString();
        EXPECT_TRUE(pane.contains(QString::fromLatin1(c.cause))) << pane.toStdString();
        EXPECT_TRUE(pane.contains(list + QStringLiteral("-2 Auftragstabelle? ("))) << pane.toStdString();
        EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")).filter(QStringLiteral(".ausg")),
                  QStringList({F, list, list + QStringLiteral(".journal")}).filter(QStringLiteral(".ausg")));
        ASSERT_EQ(o.client.orderMails().size(), 2) << "the list's first recipient and the order behind";
        EXPECT_EQ(o.readSendLog().size(), 2);

        // The table mended: the next run mails what is still open, and only that.
        o.office.write(QStringLiteral("ZUMA/best.DBF"), table);
        o.office.write(QStringLiteral("ZUMA/best.DBT"), memo);
        o.office.write(QStringLiteral("ZUMA/xauftrnr.ntx"), index);
        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
        ASSERT_EQ(o.client.orderMails().size(), 4);
        EXPECT_EQ(o.client.orderMails()[2].value("-to:"), "kunde@x.de");
        EXPECT_EQ(o.client.orderMails()[3].value("-to:"), "kunde@x.de");
        EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList());
        EXPECT_EQ(o.filesIn(QStringLiteral("gesendet/700001/Liste")).filter(QStringLiteral(".ausg")),
                  QStringList({"Liste_700001_x-1.ausg", "Liste_700001_x-2.ausg"}));
    }
}

// The office's programs write orders in place. A run that listed one while it was
// being written sent a partial text and erased the file. An order that changes within
// the settle time after the listing waits for the next run, which sends it whole.
TEST(SendRunFaults, AnOrderStillBeingWrittenWaitsForTheNextRun) {
    const struct {
        double settle;
        double producerAfter;  // seconds after the start of the run
    } cases[] = {{2, 0.5}, {2, 1.9}, {5, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.producerAfter);
        QueueOffice o;
        o.context.settleSeconds = c.settle;
        o.writeWhitelist(kWhitelist);
        o.writeOrder(F, "ok@firma.de|||Betr");
        o.clock.after(c.producerAfter, [&] { o.writeOrder(F, "ok@firma.de|||Betreff|||Text|||"); });

        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
        EXPECT_TRUE(o.client.orderMails().isEmpty());
        EXPECT_TRUE(o.screen.outboxPane.data().contains(F + QStringLiteral(" - wird noch geschrieben")));
        EXPECT_TRUE(o.readSendLog().isEmpty());

        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
        ASSERT_EQ(o.client.orderMails().size(), 1);
        EXPECT_EQ(o.client.orderMails()[0].value("-subject:"), "Betreff");
        EXPECT_EQ(o.client.orderMails()[0].value("-body:"), "Text");
    }
}

// A producer that paused longer than the settle time had its order taken half-written:
// the mail went out cut off ("Sehr gee", no attachment) and was marked sent. An order
// that a process of this machine still holds open for writing is not taken; once the
// producer has closed it, the next run sends it whole.
TEST(SendRunFaults, AnOrderHeldOpenForWritingIsNotTaken) {
    QueueOffice o;
    o.writeWhitelist(kWhitelist);
    o.writeOrder(F, "ok@firma.de|||Betreff|||Sehr gee");
    QFile producer(o.office.native(QStringLiteral("ZUMA/CMail/Ausgang/") + F));
    ASSERT_TRUE(producer.open(QIODevice::WriteOnly | QIODevice::Append));

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    EXPECT_TRUE(o.client.orderMails().isEmpty()) << "taken half-written";
    EXPECT_TRUE(o.screen.outboxPane.data().contains(F + QStringLiteral(" - wird noch geschrieben")));
    EXPECT_TRUE(o.readSendLog().isEmpty());

    producer.write("hrte Damen und Herren|||C:\\ZUMA\\x.pdf");
    producer.close();
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    ASSERT_EQ(o.client.orderMails().size(), 1);
    EXPECT_EQ(o.client.orderMails()[0].value("-body:"), "Sehr geehrte Damen und Herren");
    EXPECT_EQ(o.client.orderMails()[0].value("-a:"), "C:\\ZUMA\\x.pdf");
}

// A producer that wrote on after the order was read (closing the file in between) had
// its last bytes erased with the order, while the archive held the complete order that
// was never mailed. The archive holds exactly what was mailed, and an order that changed
// after the reading stays in the outbox, set aside with all its bytes and named.
TEST(SendRunFaults, BytesThatArriveAfterTheReadingAreNeitherArchivedNorErased) {
    const QByteArray read = "ok@firma.de|||Betreff|||Sehr gee";
    const QByteArray later = read + "hrte Damen und Herren|||C:\\ZUMA\\x.pdf";
    QueueOffice o;
    o.writeWhitelist(kWhitelist);
    o.writeOrder(F, read);
    // While the mail client works on the mail, the producer writes the rest.
    o.client.plan(PlannedAnswer::accepted(1));
    o.clock.after(6, [&] {
        QFile producer(o.office.native(QStringLiteral("ZUMA/CMail/Ausgang/") + F));
        ASSERT_TRUE(producer.open(QIODevice::WriteOnly | QIODevice::Append));
        producer.write(later.mid(read.size()));
    });

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    ASSERT_EQ(o.client.orderMails().size(), 1);
    EXPECT_EQ(o.client.orderMails()[0].value("-body:"), "Sehr gee");
    EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/gesendet/700001/Brief/") + F), read) << "what was mailed";
    EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/Ausgang/") + F + ".ablagefehler"), later) << "nothing lost";
    const QString pane = o.screen.outboxPane.data();
    EXPECT_TRUE(pane.contains(QStringLiteral("hat sich nach dem Lesen geändert"))) << pane.toStdString();
    EXPECT_TRUE(pane.contains(QStringLiteral("Erledigt, aber nicht abgelegt"))) << pane.toStdString();
    ASSERT_EQ(o.readSendLog().size(), 1);
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::EmptyOutbox) << "not mailed again";
}

// A restart removed the result reservation of a mail client that was still at work (a
// killed run's client goes on detached), so the mail the server accepted got no result,
// and the restart sent it again. The restart leaves a held reservation alone and waits
// for its result, as for a client started now, instead of mailing again.
TEST(SendRunFaults, ARestartWaitsForTheClientOfTheKilledRunInsteadOfMailingAgain) {
    QueueOffice o;
    o.writeWhitelist(kWhitelist);
    const QByteArray order = "ok@firma.de|||B|||T|||";
    o.writeOrder(F, order);
    // What the killed run left: the journal says the client was started for the
    // recipient, and the client holds its result reservation.
    OrderJournal journal = OrderJournal::open(o.files, QStringLiteral("C:\\ZUMA\\CMail\\Ausgang\\") + F, order);
    ASSERT_TRUE(journal.sending(0, "ok@firma.de"));
    const QString result = o.office.native(QStringLiteral("ZUMA/CMail/Ausgang/Brief_700001_x.result"));
    Result<std::unique_ptr<ReservedFile>> reservation = ReservedFile::reserve(result, 4096);
    ASSERT_TRUE(reservation) << reservation.cause().toStdString();
    bool committed = false;
    o.clock.after(8, [&] { committed = (*reservation)->commit(testing::kAccepted).ok(); });

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    EXPECT_TRUE(committed) << "the reservation was removed under the client";
    EXPECT_TRUE(o.client.orderMails().isEmpty()) << "mailed again";
    EXPECT_EQ(o.filesIn(QStringLiteral("gesendet/700001/Brief")),
              QStringList({F, QStringLiteral("Brief_700001_x.result")}));
    ASSERT_EQ(o.readSendLog().size(), 1);
    EXPECT_EQ(o.readSendLog()[0].art, "M");
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList());
}

// A mail client that could not reserve its result (a full disk) said so on its standard
// error, which nobody saw, and the run reported "Keine Rückmeldung vom Mail-Server",
// sending the operator to the wrong machine. The run names the client's own cause on
// the order's line, in the message and in the error report mail.
TEST(SendRunFaults, AClientThatEndsWithoutAResultIsReportedWithItsCause) {
    QueueOffice o;
    o.writeWhitelist(kWhitelist);
    o.writeOrder(F, "ok@firma.de|||B|||T|||");
    o.client.plan(PlannedAnswer::endsWithout(
        1,
        "cmail: Ergebnisdatei C:\\ZUMA\\CMail\\Ausgang\\Brief_700001_x.result nicht anzulegen (kein Platz "
        "mehr auf dem Datentr\xC3\xA4ger); nichts gesendet\n"));

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::NoAnswer);
    const QString cause = QStringLiteral(
        "Das Mail-Programm endete ohne Ergebnis (Status 1): cmail: Ergebnisdatei "
        "C:\\ZUMA\\CMail\\Ausgang\\Brief_700001_x.result nicht anzulegen (kein Platz mehr auf dem Datenträger); "
        "nichts gesendet");
    EXPECT_TRUE(o.screen.outboxPane.data().contains(F + QStringLiteral(" - nicht gesendet! (") + cause + ')'))
        << o.screen.outboxPane.data().toStdString();
    ASSERT_EQ(o.dialogs.size(), 1);
    EXPECT_EQ(o.dialogs[0].text, QStringLiteral("Probleme beim Senden!\r\nUrsache:\r\n") + cause);
    ASSERT_EQ(o.client.reportMails().size(), 1);
    EXPECT_TRUE(decode1252(o.client.reportMails()[0].value("-body:")).contains(cause));
    EXPECT_FALSE(decode1252(o.client.reportMails()[0].value("-body:")).contains(QStringLiteral("Mail-Server")));
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang")).contains(F));
    EXPECT_TRUE(o.readSendLog().isEmpty());
}

// Temporary files of interrupted copies stayed in the archive and the failure folder
// for ever. The run removes the program's own (and only those: not the reservation of a
// mail client at work) and the journal of an order that has left, and says so.
TEST(SendRunFaults, LeftoversOfInterruptedCopiesAreRemovedAndNamed) {
    QueueOffice o;
    const QStringList ours = {QStringLiteral("gesendet/123456/Brief/Brief_123456_x.ausg.~0123abcd"),
                              QStringLiteral("Ausgang/failure/Brief_123457_x.result.~deadbeef"),
                              QStringLiteral("Ausgang/Brief_123458_x.result.~00000000"),
                              QStringLiteral("Fehlermail.result.~0badcafe"),
                              QStringLiteral("Ausgang/Brief_123459_x.ausg.journal")};
    const QStringList others = {QStringLiteral("Ausgang/failure/notiz.~txt"),
                                QStringLiteral("Ausgang/Brief_123458_x.ausg.~DEADBEEF"),
                                QStringLiteral("gesendet/123456/Brief/Brief_123456_x.ausg")};
    for (const QString& name : ours + others) o.office.write(QStringLiteral("ZUMA/CMail/") + name, "x");
    // A mail client at work (an order's, an error report's) holds the reservation of its
    // result: not a leftover.
    const QStringList liveResults = {QStringLiteral("Ausgang\\Brief_123461_x.result"),
                                     QStringLiteral("Fehlermail.result")};
    std::vector<std::unique_ptr<ReservedFile>> live;
    for (const QString& result : liveResults) {
        Result<std::unique_ptr<ReservedFile>> reserved =
            ReservedFile::reserve(o.files.native(QStringLiteral("C:\\ZUMA\\CMail\\") + result), 4096);
        ASSERT_TRUE(reserved) << reserved.cause().toStdString();
        live.push_back(std::move(*reserved));
    }

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::EmptyOutbox);
    for (const QString& name : ours)
        EXPECT_FALSE(o.office.exists(QStringLiteral("ZUMA/CMail/") + name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(o.office.exists(QStringLiteral("ZUMA/CMail/") + name)) << name.toStdString();
    for (const QString& result : liveResults)
        EXPECT_TRUE(o.files.beingWritten(QStringLiteral("C:\\ZUMA\\CMail\\") + result))
            << "the live reservation was removed: " << result.toStdString();
    const QString pane = o.screen.outboxPane.data();
    EXPECT_TRUE(pane.startsWith(
        QStringLiteral("\r\nMailAusgang ist leer\r\n\r\nReste abgebrochener Schreibvorgänge entfernt:")))
        << pane.toStdString();
    EXPECT_TRUE(
        pane.contains(QStringLiteral("C:\\ZUMA\\CMail\\gesendet\\123456\\Brief\\Brief_123456_x.ausg.~0123abcd")));
    EXPECT_EQ(pane.count(QStringLiteral(".~")), 4);
    EXPECT_TRUE(pane.contains(QStringLiteral("Brief_123459_x.ausg.journal")));

    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::EmptyOutbox);
    EXPECT_EQ(o.screen.outboxPane.data(), QStringLiteral("\r\nMailAusgang ist leer")) << "named once";
}

}  // namespace
}  // namespace sendwerk
