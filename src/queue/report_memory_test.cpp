/*
 * Tests the report memory through whole send runs of the test office: runs where the waiting
 * problem orders change or stay, an order without address reported once and then forgotten, memory
 * files that cannot be read or written, and the lines ProblemOrders builds. The count of report
 * mails the test mail client received shows whether a run mailed.
 */
#include "queue/report_memory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include "platform/code_page.h"
#include "queue/retry.h"
#include "queue/send_run.h"
#include "queue/testing/queue_office.h"

namespace sendwerk {
namespace {

using testing::PlannedAnswer;
using testing::QueueOffice;

// Cut after "um " so the match does not depend on the time of the remembered report.
const QString kLeftOut = QStringLiteral(
    "Keine neue Fehler-Meldung per Mail: es warten dieselben Aufträge wie bei "
    "der Meldung vom 15.07.24 um ");

QString memoryFileOf(const QueueOffice& o) { return o.office.native(QStringLiteral("ZUMA/CMail/Fehlermail.gemeldet")); }

class ReportMemory : public ::testing::Test {
protected:
    // "herr meier" passes the whitelist and then has no "@": an order without address.
    ReportMemory() { o.writeWhitelist("ok@firma.de,\r\nrefuse@firma.de,\r\nherr meier\r\n"); }

    qsizetype reportsSoFar() const { return o.client.reportMails().size(); }

    QueueOffice o;
};

// Run after run in the timer's rhythm: the mail goes out when the waiting problem orders
// changed (new, gone or written anew), and the pane says when it was left out.
TEST_F(ReportMemory, TheReportGoesOutOnlyWhenTheWaitingProblemOrdersChanged) {
    struct Step {
        const char* name;
        std::function<void()> before;
        ErrorReport expected;
    };
    // The steps share one office, so each starts from the set the previous run left; the retry
    // writes the quarantined order anew, so its new change time makes a changed set.
    const Step steps[] = {
        {"a first order quarantined",
         [&] { o.writeOrder(QStringLiteral("Brief_100001_x.ausg"), "fremd@x.de|||B|||T"); }, ErrorReport::Sent},
        {"a good order sent, the quarantined one still waiting",
         [&] { o.writeOrder(QStringLiteral("Brief_100002_x.ausg"), "ok@firma.de|||B|||T"); }, ErrorReport::LeftOut},
        {"an order refused by the server: a new failure",
         [&] {
             o.writeOrder(QStringLiteral("Brief_100003_x.ausg"), "refuse@firma.de|||B|||T");
             // The planned failure answer makes the server refuse this order, so it lands in the
             // failure folder as a new problem order.
             o.client.plan(PlannedAnswer::failure());
         },
         ErrorReport::Sent},
        {"nothing new", [&] { o.writeOrder(QStringLiteral("Brief_100004_x.ausg"), "ok@firma.de|||B|||T"); },
         ErrorReport::LeftOut},
        {"the failed order taken away by hand",
         [&] {
             // Removing the failed order shrinks the set, which counts as a change and sends a
             // report although nothing new failed.
             QFile::remove(o.office.native(QStringLiteral("ZUMA/CMail/Ausgang/failure/Brief_100003_x.ausg")));
             o.writeOrder(QStringLiteral("Brief_100005_x.ausg"), "ok@firma.de|||B|||T");
         },
         ErrorReport::Sent},
        {"the quarantined order retried and quarantined again", [&] { Wiederholen(o.shared, o.context, 2); },
         ErrorReport::Sent},
        {"the same once more", [&] { o.writeOrder(QStringLiteral("Brief_100006_x.ausg"), "ok@firma.de|||B|||T"); },
         ErrorReport::LeftOut},
    };
    for (const Step& step : steps) {
        const qsizetype before = reportsSoFar();
        step.before();
        ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed) << step.name;
        EXPECT_EQ(o.context.errorReport, step.expected) << step.name;
        const bool sent = step.expected == ErrorReport::Sent;
        EXPECT_EQ(reportsSoFar(), before + (sent ? 1 : 0)) << step.name;
        // The left-out note is expected in the pane exactly for the runs that sent no mail.
        EXPECT_EQ(o.screen.outboxPane.data().contains(kLeftOut), !sent) << step.name << "\n"
                                                                        << o.screen.outboxPane.data().toStdString();
    }
}

TEST_F(ReportMemory, AnOrderWithoutAddressIsReportedOnceAndForgottenWhenItIsSent) {
    // "Herr Meier" passes the whitelist but has no "@", so the order stays in the outbox without
    // an address.
    o.writeOrder(QStringLiteral("Brief_200001_x.ausg"), "Herr Meier|||B|||T");
    ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    ASSERT_EQ(reportsSoFar(), 1);
    EXPECT_TRUE(decode1252(o.client.reportMails()[0].value("-body:"))
                    .endsWith("\r\n\r\nABER:\r\nOhne Adresse (bleiben im Ausgang, werden bei jedem Lauf erneut "
                              "geprüft):\r\nBrief_200001_x.ausg"));

    // Handled again (it may have got its address meanwhile), but not reported again.
    ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    EXPECT_EQ(o.context.errorReport, ErrorReport::LeftOut);
    EXPECT_EQ(reportsSoFar(), 1);
    EXPECT_TRUE(o.screen.outboxPane.data().contains(QStringLiteral("Brief_200001_x.ausg - @Fehler!")));

    // The office corrects the order: it goes out, nothing waits, the memory goes.
    o.writeOrder(QStringLiteral("Brief_200001_x.ausg"), "ok@firma.de|||B|||T");
    ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    // With the order sent nothing waits, so no report is needed and the memory file is removed.
    EXPECT_EQ(o.context.errorReport, ErrorReport::NotNeeded);
    EXPECT_FALSE(QFile::exists(memoryFileOf(o)));

    // The same name without an address later on is news again.
    o.writeOrder(QStringLiteral("Brief_200001_x.ausg"), "Herr Meier|||B|||T");
    ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    EXPECT_EQ(o.context.errorReport, ErrorReport::Sent);
}

TEST(ReportMemoryFile, OneThatCannotBeReadOrWrittenNeverSuppressesAReport) {
    struct Case {
        const char* name;
        std::function<void(QueueOffice&)> spoil;
        bool notedInPane;
    };
    // The damaged file fails the header test and is then overwritten, so no pane note; the folder
    // can be neither read nor replaced, so the pane notes the report is not remembered.
    const Case cases[] = {
        {"damaged",
         [](QueueOffice& o) { o.office.write(QStringLiteral("ZUMA/CMail/Fehlermail.gemeldet"), "\x01\x02 Unsinn"); },
         false},
        // A folder in the file's place: it can be neither read nor replaced.
        {"not writable", [](QueueOffice& o) { QDir().mkpath(memoryFileOf(o)); }, true},
    };
    for (const Case& c : cases) {
        QueueOffice o;
        o.writeWhitelist("ok@firma.de,\r\n");
        o.writeOrder(QStringLiteral("Brief_300001_x.ausg"), "fremd@x.de|||B|||T");
        ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed) << c.name;
        // The file is removed first so that the folder can be created in its place.
        QFile::remove(memoryFileOf(o));
        c.spoil(o);
        // The quarantined order still waits, so an intact memory would have left this second mail
        // out.
        o.writeOrder(QStringLiteral("Brief_300002_x.ausg"), "ok@firma.de|||B|||T");
        ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed) << c.name;
        EXPECT_EQ(o.context.errorReport, ErrorReport::Sent) << c.name;
        EXPECT_EQ(o.client.reportMails().size(), 2) << c.name;
        EXPECT_EQ(o.screen.outboxPane.data().contains(QStringLiteral("Die Fehler-Meldung ist nicht vermerkt")),
                  c.notedInPane)
            << c.name;
    }
}

TEST(ProblemOrders, NameFolderFileAndItsStampAndLeaveOutWhatIsGone) {
    QueueOffice o;
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/failure/Brief_1_x.ausg"), "a");
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/quarantine/Brief_2_x.ausg"), "bb");
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/Brief_3_x.ausg.ablagefehler"), "ccc");
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/Brief_4_x.ausg"), "dddd");
    const ProblemOrders waiting =
        ProblemOrders::waiting(QStringLiteral("C:\\ZUMA\\"), o.files, {"Brief_4_x.ausg", "Brief_gone_x.ausg"});
    QStringList shown;
    // Only path and size are compared, since the change time differs from run to run.
    for (const QString& line : waiting.lines()) shown << line.section(QLatin1Char(' '), 0, 1);
    EXPECT_EQ(shown, (QStringList{"CMail\\Ausgang\\Brief_3_x.ausg.ablagefehler 3", "CMail\\Ausgang\\Brief_4_x.ausg 4",
                                  "CMail\\Ausgang\\failure\\Brief_1_x.ausg 1",
                                  "CMail\\Ausgang\\quarantine\\Brief_2_x.ausg 2"}));
}

}  // namespace
}  // namespace sendwerk
