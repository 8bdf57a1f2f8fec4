// The two paces of a send run and the provider's limits, on the virtual clock.
#include "queue/send_run.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "queue/send_limits.h"
#include "queue/testing/queue_office.h"

namespace sendwerk {
namespace {

using testing::LogRecord;
using testing::PlannedAnswer;
using testing::QueueOffice;

const QueuePace kOffice{};
const QueuePace kFast{QueuePace::Pace::Fast};

// What a run did, without the times of day in it.
struct RunTrace {
    RunEnd end;
    QString outbox, failure, quarantine;
    QStringList sent, archived, failed, quarantined;
    QList<QByteArray> starts;  // the client's arguments, one line per mail
    QStringList records;       // "art adresse" per send log record
    int reports = 0;
    int sessions = 0;
    double seconds = 0;
};

QString withoutTimes(QString text) { return text.replace(QRegularExpression("\\d\\d:\\d\\d:\\d\\d"), "hh:mm:ss"); }

RunTrace runWith(const QueuePace& pace, const std::function<void(QueueOffice&)>& prepare) {
    QueueOffice o;
    o.context.pace = pace;
    o.writeWhitelist("ok@firma.de,\r\nrefuse@firma.de,\r\nauch@firma.de,\r\n");
    prepare(o);
    RunTrace t;
    t.end = Senden(o.shared, o.context);
    t.outbox = withoutTimes(o.screen.outboxPane.data());
    t.failure = o.screen.failurePane.data();
    t.quarantine = o.screen.quarantinePane.data();
    t.sent = o.filesIn(QStringLiteral("Ausgang"));
    t.archived =
        o.filesIn(QStringLiteral("gesendet/100001/Brief")) + o.filesIn(QStringLiteral("gesendet/100004/Liste"));
    t.failed = o.filesIn(QStringLiteral("Ausgang/failure"));
    t.quarantined = o.filesIn(QStringLiteral("Ausgang/quarantine"));
    for (const testing::ClientStart& start : o.client.orderMails()) t.starts.append(start.arguments.join(' '));
    for (const LogRecord& r : o.readSendLog()) t.records.append(r.art + ' ' + r.adresse);
    t.reports = int(o.client.reportMails().size());
    t.sessions = o.client.sessions();
    t.seconds = o.clock.pausedSeconds();
    return t;
}

void fourOrders(QueueOffice& o) {
    o.writeOrder(QStringLiteral("Brief_100001_x.ausg"), "ok@firma.de|||Betreff|||Text|||");
    o.writeOrder(QStringLiteral("Brief_100002_x.ausg"), "refuse@firma.de|||Betreff|||Text|||");
    o.writeOrder(QStringLiteral("Brief_100003_x.ausg"), "fremd@x.de|||Betreff|||Text|||");
    o.writeOrder(QStringLiteral("Liste_100004_x.ausg"), "{ok@firma.de,fremd@x.de,auch@firma.de}|||B|||T|||");
    o.client.plan(
        {PlannedAnswer::accepted(), PlannedAnswer::failure(3), PlannedAnswer::accepted(), PlannedAnswer::accepted(1)});
}

TEST(SendPace, BothPacesTakeTheSameStepsOnlyTheWaitsDiffer) {
    const RunTrace office = runWith(kOffice, fourOrders);
    const RunTrace fast = runWith(kFast, fourOrders);
    EXPECT_EQ(office.end, RunEnd::Completed);
    EXPECT_EQ(fast.end, office.end);
    EXPECT_EQ(fast.outbox, office.outbox);
    EXPECT_EQ(fast.failure, office.failure);
    EXPECT_EQ(fast.quarantine, office.quarantine);
    EXPECT_EQ(fast.sent, office.sent);
    EXPECT_EQ(fast.archived, office.archived);
    EXPECT_EQ(fast.failed, office.failed);
    EXPECT_EQ(fast.quarantined, office.quarantined);
    EXPECT_EQ(fast.starts, office.starts);
    EXPECT_EQ(fast.records, office.records);
    EXPECT_EQ(office.records, QStringList({"M ok@firma.de", "F refuse@firma.de", "Q fremd@x.de", "M ok@firma.de",
                                           "Q fremd@x.de", "M auch@firma.de"}));
    EXPECT_EQ(fast.reports, 1);
    EXPECT_EQ(office.reports, 1);
    // Office: the rules' pauses. Fast: the settle time, then each answer (at once,
    // after 3 s, at once, after 1 s), each within the session's next look for jobs
    // (hundredths of a second).
    // 13.5 + 12.5 (3 s of it the client) + 6 (a quarantine) + 19.5 (a list) + 5 after
    // the error report mail.
    EXPECT_DOUBLE_EQ(office.seconds, 56.5);
    EXPECT_NEAR(fast.seconds, 2 + 3 + 1, 0.1);
    EXPECT_EQ(fast.sessions, 1);
    EXPECT_EQ(office.sessions, 0);
}

TEST(SendPace, FastJudgesAMissingAnswerTheSameWay) {
    const struct {
        const char* name;
        PlannedAnswer answer;
        RunEnd end;
        double officeSeconds, fastSeconds;
    } cases[] = {
        // Office: 1 s after the pending list, the rest of the settle time (1 s), 1 s per
        // archive folder made (2), 2 s after the mail is shown, the looks at 5 and 15 s.
        // No answer: both look no longer than 15 s after the start.
        {"never", PlannedAnswer::never(), RunEnd::NoAnswer, 1 + 1 + 2 + 2 + 15, 2 + 15},
        // A result at 12 s: found by both.
        {"late", PlannedAnswer::accepted(12), RunEnd::Completed, 1 + 1 + 2 + 2 + 15 + 2.5, 2 + 12},
        // Ended without a result: fast knows at once, and says why, as office does.
        {"ended", PlannedAnswer::endsWithout(1, "kein Platz"), RunEnd::NoAnswer, 1 + 1 + 2 + 2 + 15, 2},
        // No client to start: neither waits.
        {"missing", PlannedAnswer::missingProgram(), RunEnd::NoClient, 1 + 1 + 2 + 2, 2},
    };
    for (const auto& c : cases) {
        for (const QueuePace& pace : {kOffice, kFast}) {
            QueueOffice o;
            o.context.pace = pace;
            o.writeWhitelist("ok@firma.de,\r\n");
            o.writeOrder(QStringLiteral("Brief_100001_x.ausg"), "ok@firma.de|||B|||T|||");
            o.client.plan(c.answer);
            const RunEnd end = Senden(o.shared, o.context);
            EXPECT_EQ(end, c.end) << c.name << pace.fast();
            // Fast: give or take the session's looks for jobs (hundredths of a second).
            EXPECT_NEAR(o.clock.pausedSeconds(), pace.fast() ? c.fastSeconds : c.officeSeconds,
                        pace.fast() ? 0.1 : 1e-9)
                << c.name << pace.fast();
            if (c.end != RunEnd::Completed) {
                EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")).first(), "Brief_100001_x.ausg") << c.name;
            }
            if (c.end == RunEnd::NoAnswer && std::string(c.name) == "ended") {
                EXPECT_TRUE(o.screen.outboxPane.data().contains("Status 1): kein Platz")) << c.name << pace.fast();
            }
        }
    }
}

TEST(SendPace, FastSessionTakesBackWhatAnEarlierRunLeftUntaken) {
    QueueOffice o;
    o.context.pace = kFast;
    o.writeWhitelist("ok@firma.de,\r\n");
    o.writeOrder(QStringLiteral("Brief_100001_x.ausg"), "ok@firma.de|||B|||T|||");
    // A job a killed run handed to a client that never took it.
    o.office.write(QStringLiteral("ZUMA/CMail/Ausgang/sitzung/Brief_100009_x.result.job"), "alt\n-to:ok@firma.de");
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    EXPECT_EQ(o.client.orderMails().size(), 1);
    EXPECT_EQ(o.client.orderMails().first().value("-to:"), "ok@firma.de");
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang")).isEmpty());
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang/sitzung")).isEmpty());
}

void threeOrders(QueueOffice& o, int first) {
    for (int i = first; i < first + 3; ++i)
        o.writeOrder(QStringLiteral("Brief_%1_x.ausg").arg(100000 + i), "ok@firma.de|||B|||T|||");
}

// What the pending pane shows while the office's pace runs, looked at every tenth of a
// second of the virtual clock; a run after it starts from its own list.
TEST(SendPace, TheOfficePaceEmptiesThePendingListAfterEachOrderAndShowsTheRest) {
    QueueOffice o;
    o.writeWhitelist("ok@firma.de,\r\nrefuse@firma.de,\r\nauch@firma.de,\r\n");
    fourOrders(o);
    QStringList seen;
    std::function<void()> look = [&] {
        const QString text = o.screen.pendingPane.data();
        if (seen.isEmpty() || seen.last() != text) seen.append(text);
        o.clock.after(0.1, look);
    };
    o.clock.after(0.1, look);
    ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    o.writeOrder(QStringLiteral("Brief_100005_x.ausg"), "ok@firma.de|||Betreff|||Text|||");
    o.client.plan({PlannedAnswer::accepted()});
    ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed);

    const QString head = QStringLiteral("Noch zu versendende E-Mails:\r\n");
    const QStringList expected(
        {head + "Brief_100001_x.ausg\r\nBrief_100002_x.ausg\r\nBrief_100003_x.ausg\r\n"
                "Liste_100004_x.ausg\r\n",
         QString(), head + "Brief_100002_x.ausg\r\nBrief_100003_x.ausg\r\nListe_100004_x.ausg\r\n", QString(),
         head + "Brief_100003_x.ausg\r\nListe_100004_x.ausg\r\n", head + "Liste_100004_x.ausg\r\n", QString(),
         head + "Brief_100005_x.ausg\r\n", QString()});
    EXPECT_EQ(seen.join(" | ").toStdString(), expected.join(" | ").toStdString());
}

TEST(SendLimits, HourlyLimitStopsTheRunCleanlyAndTheNextGoesOn) {
    for (const QueuePace::Pace speed : {QueuePace::Pace::Office, QueuePace::Pace::Fast}) {
        QueueOffice o;
        o.context.pace = {speed, 0, 2};
        o.writeWhitelist("ok@firma.de,\r\n");
        threeOrders(o, 1);
        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::HourLimit);
        EXPECT_EQ(o.client.orderMails().size(), 2);
        EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList({"Brief_100003_x.ausg"}));
        const QString pane = o.screen.outboxPane.data();
        EXPECT_TRUE(pane.contains("Brief_100003_x.ausg - wartet (Stundengrenze)")) << pane.toStdString();
        EXPECT_TRUE(
            pane.contains("Stundengrenze erreicht: 2 Mails in der letzten Stunde ([queue] perhour=2).\r\n"
                          "1 Aufträge bleiben im Ausgang; die nächste Runde sendet weiter, ab 10:00:"))
            << pane.toStdString();
        EXPECT_FALSE(pane.contains("alle Sendungen bearbeitet!"));
        EXPECT_EQ(o.context.hourLimitNote, pane.mid(pane.indexOf("Stundengrenze erreicht")));

        // The limit spans runs: within the hour nothing more goes out, then the rest.
        threeOrders(o, 4);
        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::HourLimit);
        EXPECT_EQ(o.client.orderMails().size(), 2);
        o.clock.pause(3600);
        EXPECT_EQ(Senden(o.shared, o.context), RunEnd::HourLimit);
        EXPECT_EQ(o.client.orderMails().size(), 4);
        EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang")), QStringList({"Brief_100005_x.ausg", "Brief_100006_x.ausg"}));
    }
}

TEST(SendLimits, IntervalSpacesTheStartsAcrossRuns) {
    QueueOffice o;
    o.context.pace = {QueuePace::Pace::Fast, 10.5, 0};
    o.writeWhitelist("ok@firma.de,\r\n");
    threeOrders(o, 1);
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    threeOrders(o, 4);
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    QStringList times;
    for (const LogRecord& r : o.readSendLog()) times.append(QString::fromLatin1(r.zeit));
    // Settle 2 s, then a start every 10.5 s (each mail answered at once, ended 0.01 s
    // later); the second run's settle time passes within the interval.
    EXPECT_EQ(times, QStringList({"09:00:02", "09:00:12", "09:00:23", "09:00:33", "09:00:44", "09:00:54"}));
}

TEST(SendLimits, HistoryKeepsOnlyTheLastHour) {
    QueueOffice o;
    o.context.pace = {QueuePace::Pace::Fast, 0, 100};
    const QString path = SendLimits::historyPath(o.shared.cDatver);
    const qint64 now = o.clock.now().toMSecsSinceEpoch();
    const QByteArray old = QByteArray::number(now - 2 * 3600 * 1000) + "\n";
    const QByteArray recent = QByteArray::number(now - 60 * 1000) + "\n";
    ASSERT_TRUE(o.files.writeWhole(path, old + old + recent + "kaputt\n").ok());
    SendLimits limits(o.context.pace, o.shared.cDatver, o.files, o.clock);
    EXPECT_EQ(*o.files.read(path), recent);
    EXPECT_TRUE(limits.awaitTurn());
    limits.started();
    EXPECT_EQ(*o.files.read(path), recent + QByteArray::number(now) + "\n");
    EXPECT_EQ(limits.nextFreeAt().toMSecsSinceEpoch(), now - 60 * 1000 + 3600 * 1000);
}

}  // namespace
}  // namespace sendwerk
