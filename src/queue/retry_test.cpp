/*
 * Tests Wiederholen, which moves orders from the failure or quarantine folder back into the outbox
 * and reports the outcome in the panes. Each test builds a QueueOffice and seeds folder files and
 * pane text. It then runs one or more retries and checks the files left in each folder, the outbox
 * pane text, the folder pane and the button colour. As the tests use it, nFQ of 0 or omitted
 * selects the failure folder and 2 the quarantine folder.
 */
#include "queue/retry.h"

#include <gtest/gtest.h>

#include "queue/testing/queue_office.h"
#include "support/ordinary_user.h"

#include <QFile>

#include <sys/stat.h>

namespace sendwerk {
namespace {

using testing::QueueOffice;

// Two orders and a result file for one of them, so a retry also shows the .result being erased.
void fillFailureFolder(const QueueOffice& o) {
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/failure/a.ausg"), "A");
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/failure/a.result"), "R");
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/failure/b.ausg"), "B");
}

TEST(Retry, FailureFolderGoesBackToTheOutbox) {
    QueueOffice o(false);
    fillFailureFolder(o);
    // Pane text that contains "leer" is replaced, so the report starts with ACHTUNG and the
    // heading.
    o.screen.outboxPane.setData(QStringLiteral("\r\nMailAusgang ist leer.\r\n"));
    o.screen.retryFailureButton.setColorBG(7);
    EXPECT_TRUE(Wiederholen(o.shared, o.context));
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList({"a.ausg", "b.ausg"}));
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang/failure")).isEmpty());
    EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/Ausgang/a.ausg")), "A");
    EXPECT_EQ(o.screen.outboxPane.data(), "ACHTUNG\r\nzurück aus dem Failure-Ordner:\r\na.ausg\r\nb.ausg");
    EXPECT_EQ(o.screen.failurePane.data(), "\r\nFailure-Ordner ist geleert.");
    // All orders came back, so the button goes from 7 to the default colour, which is 0 here.
    EXPECT_EQ(o.screen.retryFailureButton.colorBG(), 0);
}

TEST(Retry, SecondRetryAppendsAndQuarantineAddsItsHeading) {
    QueueOffice o(false);
    // Text of only blanks and line breaks also counts as empty and starts the ACHTUNG report.
    o.screen.outboxPane.setData(QStringLiteral("   \r\n"));
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/failure/a.ausg"), "A");
    Wiederholen(o.shared, o.context);
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/failure/c.ausg"), "C");
    Wiederholen(o.shared, o.context, 0);
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/quarantine/q-2.ausg"), "Q");
    o.screen.retryQuarantineButton.setColorBG(7);
    Wiederholen(o.shared, o.context, 2);
    // Trace: the first retry leaves "…a.ausg". The second adds CRLF at its start, and because "aus
    // dem Failure-Ordner:" is already there it adds only CRLF and c.ausg, which gives the blank
    // line. The quarantine heading is missing, so it comes with its own blank line before it.
    EXPECT_EQ(o.screen.outboxPane.data(),
              "ACHTUNG\r\nzurück aus dem Failure-Ordner:\r\na.ausg\r\n\r\nc.ausg\r\n"
              "\r\nzurück aus dem Quarantine-Ordner:\r\nq-2.ausg");
    EXPECT_EQ(o.screen.quarantinePane.data(), "\r\nQuarantine-Ordner ist geleert.");
    EXPECT_EQ(o.screen.retryQuarantineButton.colorBG(), 0);
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList({"a.ausg", "c.ausg", "q-2.ausg"}));
}

TEST(Retry, EmptyFolderStillSetsThePaneAndTheButton) {
    // Both folders are tested, each in a fresh office.
    for (int nFQ : {0, 2}) {
        QueueOffice o(false);
        o.screen.outboxPane.setData(QStringLiteral("bericht"));
        o.screen.retryFailureButton.setColorBG(7);
        o.screen.retryQuarantineButton.setColorBG(7);
        EXPECT_TRUE(Wiederholen(o.shared, o.context, nFQ));
        // With no orders, the pane gains only the CRLF added at the start, and allBack stays true.
        EXPECT_EQ(o.screen.outboxPane.data(), "bericht\r\n");
        EXPECT_EQ((nFQ ? o.screen.quarantinePane : o.screen.failurePane).data(),
                  nFQ ? "\r\nQuarantine-Ordner ist geleert." : "\r\nFailure-Ordner ist geleert.");
        EXPECT_EQ((nFQ ? o.screen.retryQuarantineButton : o.screen.retryFailureButton).colorBG(), 0);
    }
}

// A copy that cannot be made (here a folder of the same name is in the way) leaves the
// order in its folder, says so in the outbox pane and keeps the folder indicator.
TEST(Retry, FailedCopyLeavesTheOrderInItsFolder) {
    QueueOffice o(false);
    fillFailureFolder(o);
    // A folder named a.ausg in the outbox makes the move of a.ausg fail.
    o.office.makeFolder(QStringLiteral("ZUMA/CMail/Ausgang/a.ausg"));
    o.screen.outboxPane.setData(QStringLiteral("\r\nMailAusgang ist leer.\r\n"));
    o.screen.retryFailureButton.setColorBG(7);
    EXPECT_TRUE(Wiederholen(o.shared, o.context));
    // a.result stays as well, because the .result is erased only after its order has moved.
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang/failure")), QStringList({"a.ausg", "a.result"}));
    EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/Ausgang/failure/a.ausg")), "A");
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList({"b.ausg"}));
    EXPECT_TRUE(o.screen.outboxPane.data().startsWith(
        QStringLiteral("ACHTUNG\r\nzurück aus dem Failure-Ordner:\r\na.ausg - nicht zurückgeholt! (")))
        << o.screen.outboxPane.data().toStdString();
    EXPECT_TRUE(o.screen.outboxPane.data().endsWith(QStringLiteral(")\r\nb.ausg")));
    // Not all orders came back, so the failure pane shows the SendeFehler listing and the button
    // keeps 7.
    EXPECT_EQ(o.screen.failurePane.data(), "\r\nACHTUNG:\r\nFehler im Failure-Ordner:\r\na.ausg - Fehler");
    EXPECT_EQ(o.screen.retryFailureButton.colorBG(), 7);
}

// A retry copied the order into the outbox and then erased it from its folder; when the
// erase failed (a folder that may not be changed) the order waited in both places and
// was mailed again at every retry, while the pane said the folder was emptied. An order
// that cannot leave its folder now stays there alone, named in the pane.
TEST(Retry, AnOrderThatCannotLeaveItsFolderStaysThereAlone) {
    for (const int nFQ : {0, 2}) {
        SCOPED_TRACE(nFQ);
        QueueOffice o(false);
        const QString folder = nFQ ? QStringLiteral("Ausgang/quarantine") : QStringLiteral("Ausgang/failure");
        o.office.write(QStringLiteral("ZUMA/CMail/") + folder + QStringLiteral("/a.ausg"), "A");
        ::chmod(QFile::encodeName(o.office.native(QStringLiteral("ZUMA/CMail/Ausgang"))).constData(), 0777);
        ::chmod(QFile::encodeName(o.office.native(QStringLiteral("ZUMA/CMail/") + folder)).constData(), 0555);
        // Beforehand the outbox is made writable for all and the order's folder read-only, so only
        // leaving the folder can fail. The retry runs as an ordinary user so the permissions
        // apply, and the lambda returns 0 only when the pane names a.ausg and the folder pane does
        // not say "geleert".
        const int status = testing::asOrdinaryUser(o.office, [&] {
            Wiederholen(o.shared, o.context, nFQ);
            const QString pane = o.screen.outboxPane.data();
            if (!pane.contains(QStringLiteral("a.ausg - nicht zurückgeholt! ("))) return 1;
            return (nFQ ? o.screen.quarantinePane : o.screen.failurePane).data().contains("geleert") ? 2 : 0;
        });
        ::chmod(QFile::encodeName(o.office.native(QStringLiteral("ZUMA/CMail/") + folder)).constData(), 0755);
        // Write access to the folder was restored before these checks.
        EXPECT_EQ(status, 0) << "1: the pane does not name the order, 2: the folder pane says it was emptied";
        EXPECT_EQ(o.filesIn(folder), QStringList({"a.ausg"}));
        EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList()) << "not in the outbox as well";
    }
}

// An order of the same name that waits in the outbox is never replaced by a retry.
TEST(Retry, AWaitingOrderOfTheSameNameIsNotReplaced) {
    QueueOffice o(false);
    fillFailureFolder(o);
    // An order named a.ausg already waits in the outbox; moves never replace it, so that a.ausg
    // stays in the failure folder while b.ausg comes back.
    o.writeOrder(QStringLiteral("a.ausg"), "neu");
    Wiederholen(o.shared, o.context);
    // The waiting order keeps its content, and the failure copy keeps its own.
    EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/Ausgang/a.ausg")), "neu");
    EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/Ausgang/failure/a.ausg")), "A");
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList({"a.ausg", "b.ausg"}));
    EXPECT_TRUE(o.screen.outboxPane.data().contains(QStringLiteral("a.ausg - nicht zurückgeholt! (")));
}

}  // namespace
}  // namespace sendwerk
