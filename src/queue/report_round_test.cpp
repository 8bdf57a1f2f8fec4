/*
 * Drives readDeliveryReports against a QueueOffice whose report mailbox is a ListedMailbox over
 * the fixture's inbox list. Most tests first send orders through Senden with the report opener
 * emptied, so the archive holds accepted result files. They then fill the inbox with reports built
 * from DeliveryNotice values and check the counts, the filed ids, the rows of ZUSTELLUNG.DBF, the
 * failure folder and the panes. Envelope ids and Message-IDs come from envelopeIdFor, so they
 * match what acceptedResult wrote for the same order and place.
 */
#include "queue/report_round.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "dbf/code_pages.h"
#include "dbf/table.h"
#include "dbf/testing/table_peers.h"
#include "platform/code_page.h"
#include "queue/envelope_id.h"
#include "queue/send_run.h"
#include "queue/testing/queue_office.h"

namespace sendwerk {
namespace {

using testing::PlannedAnswer;
using testing::QueueOffice;

// The account's inbox as a list; handled reports leave it, as the real one moves them.
class ListedMailbox final : public ReportMailbox {
public:
    // Works on the fixture's own lists through pointers; a null inbox makes reports fail with a
    // connection message.
    explicit ListedMailbox(QList<MailboxReport>* inbox, QStringList* filed) : inbox_(inbox), filed_(filed) {}
    Result<QList<MailboxReport>> reports() override {
        if (inbox_ == nullptr) return Failure{QStringLiteral("Keine Verbindung zu imap.example.org:993")};
        return *inbox_;
    }
    Result<> fileHandled(const QStringList& ids) override {
        *filed_ += ids;
        // Filed ids leave the list, so a later round in the same test sees only what was left.
        inbox_->removeIf([&](const MailboxReport& r) { return ids.contains(r.id); });
        return {};
    }

private:
    QList<MailboxReport>* inbox_;
    QStringList* filed_;
};

// One table row as text, in the column order table() reads.
struct DeliveryRow {
    QString auftrnr, formular, adresse, ergebnis, status, diagnose;
};

// What cmail writes for one accepted recipient: the address, the envelope id and the
// Message-ID that begins with it.
QByteArray acceptedResult(const QString& to, const QString& F, int n) {
    // The Message-ID begins with the envelope id, so bare() of it equals messageIdOf for the same
    // order and place.
    const QString envid = envelopeIdFor(F, n);
    return QStringLiteral(
               R"({"status": "accepted", "recipient": "%1", "envid": "%2", "message_id": "<%2.ab12.1@example.org>"})")
        .arg(to, envid)
        .toUtf8();
}

// Gives the Message-ID without angle brackets, matching what bare() makes of the result file's
// bracketed value.
QString messageIdOf(const QString& F, int n) { return envelopeIdFor(F, n) + QStringLiteral(".ab12.1@example.org"); }

class ReportRoundTest : public ::testing::Test {
protected:
    ReportRoundTest() {
        // Writes a whitelist naming both addresses the orders use.
        o.writeWhitelist("kunde@example.org,\r\nnobody@example.org,\r\n");
        // Each call builds a fresh ListedMailbox over the fixture's inbox and filed list, with no
        // inbox while reachable is false.
        o.context.openReportMailbox = [this](const ConnectionData&) -> std::unique_ptr<ReportMailbox> {
            return std::make_unique<ListedMailbox>(reachable ? &inbox : nullptr, &filed);
        };
    }

    // Sends Brief_100001_x.ausg to one recipient and Liste_100002_x.ausg to two; all
    // accepted, all in the archive with their result files.
    void sendOrders() {
        o.writeOrder(QStringLiteral("Brief_100001_x.ausg"), "kunde@example.org|||B|||T|||");
        o.writeOrder(QStringLiteral("Liste_100002_x.ausg"), "{kunde@example.org,nobody@example.org}|||B|||T|||");
        // Three planned answers for three mails: Brief at place 0 and Liste at places 1 and 2,
        // each naming its recipient and envelope id.
        o.client.plan({PlannedAnswer::text(acceptedResult("kunde@example.org", "Brief_100001_x.ausg", 0)),
                       PlannedAnswer::text(acceptedResult("kunde@example.org", "Liste_100002_x.ausg", 1)),
                       PlannedAnswer::text(acceptedResult("nobody@example.org", "Liste_100002_x.ausg", 2))});
        // The opener is emptied during the send, so any call of readDeliveryReports there returns
        // at once; it is restored afterwards for the test's own round.
        const auto opener = std::exchange(o.context.openReportMailbox, {});
        ASSERT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
        o.context.openReportMailbox = opener;
    }

    QList<DeliveryRow> table() const {
        // Opened shared; a table that cannot be opened gives no rows.
        auto opened =
            dbf::Table::open(o.office.native(QStringLiteral("ZUMA/CMail/ZUSTELLUNG.DBF")), dbf::ShareMode::Shared);
        if (!opened) return {};
        std::unique_ptr<dbf::Table> t = std::move(opened.value());
        EXPECT_EQ(t->codePage().mark(), 0x03);
        QList<DeliveryRow> rows;
        const auto text = [&](const char* name) { return decode1252(t->text(QString::fromLatin1(name))); };
        for (t->goTop(); !t->eof(); t->skip())
            rows.append({text("AUFTRNR"), text("FORMULAR"), text("ADRESSE"), text("ERGEBNIS"), text("STATUS"),
                         text("DIAGNOSE")});
        return rows;
    }

    QueueOffice o;
    QList<MailboxReport> inbox;
    QStringList filed;
    bool reachable = true;
};

MailboxReport report(const QString& id, DeliveryNotice notice) {
    // Each test report holds one notice, and its Message-ID is the id plus a host, so record keys
    // it by that Message-ID and not by the id.
    return MailboxReport{id, id + QStringLiteral("@mta.example.org"), QDateTime(), {std::move(notice)}};
}

TEST_F(ReportRoundTest, EachKindOfReportIsRecordedAndABounceComesBackAsThatRecipientsFailure) {
    sendOrders();
    DeliveryNotice delivered{
        DeliveryEvent::Delivered, envelopeIdFor("Brief_100001_x.ausg", 0), {}, "kunde@example.org"};
    delivered.status = QStringLiteral("2.0.0");
    DeliveryNotice bounced{DeliveryEvent::Failed, envelopeIdFor("Liste_100002_x.ausg", 2), {}, "nobody@example.org"};
    bounced.status = QStringLiteral("5.1.1");
    bounced.diagnostic = QStringLiteral("550 5.1.1 <nobody@example.org>: User unknown");
    // A read report names no envelope id: the Message-ID and the recipient.
    DeliveryNotice read{DeliveryEvent::Read, {}, messageIdOf("Liste_100002_x.ausg", 1), "Kunde@Example.org"};
    DeliveryNotice delayed{DeliveryEvent::Delayed, envelopeIdFor("Brief_100001_x.ausg", 0), {}, "kunde@example.org"};
    delayed.status = QStringLiteral("4.4.1");
    inbox = {report("r1", delivered), report("r2", bounced), report("r3", read), report("r4", delayed)};

    // Traced through trace: r1 and r4 by the envelope id of Brief place 0, r2 by that of Liste
    // place 2, and r3 by the Message-ID of Liste place 1, its recipient matched ignoring case.
    // Only r2 is Failed, so returned is 1.
    const ReportRound round = readDeliveryReports(o.shared, o.context, ConnectionData{});

    EXPECT_TRUE(round.reached);
    EXPECT_EQ(round.handled, 4);
    EXPECT_EQ(round.returned, 1);
    EXPECT_EQ(round.unmatched, 0);
    EXPECT_EQ(filed, QStringList({"r1", "r2", "r3", "r4"}));
    const QList<DeliveryRow> rows = table();
    // r1 and r4 speak of the same mail but have different Message-IDs, so their keys differ and
    // both get a row.
    ASSERT_EQ(rows.size(), 4);
    const struct {
        const char* auftrnr;
        const char* formular;
        const char* adresse;
        const char* ergebnis;
        const char* status;
    } expected[] = {{"100001", "Brief_100001_x", "kunde@example.org", "zugestellt", "2.0.0"},
                    {"100002", "Liste_100002_x-2", "nobody@example.org", "unzustellbar", "5.1.1"},
                    {"100002", "Liste_100002_x-1", "kunde@example.org", "gelesen", ""},
                    {"100001", "Brief_100001_x", "kunde@example.org", "verzögert", "4.4.1"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].auftrnr, QString::fromUtf8(expected[i].auftrnr)) << i;
        // Only the first 14 characters are compared, and "Liste_100002_x" is exactly 14, so
        // whatever follows in the stored form name is left open.
        EXPECT_TRUE(rows[i].formular.startsWith(QString::fromUtf8(expected[i].formular).left(14))) << i;
        EXPECT_EQ(rows[i].adresse, QString::fromUtf8(expected[i].adresse)) << i;
        EXPECT_EQ(rows[i].ergebnis, QString::fromUtf8(expected[i].ergebnis)) << i;
        EXPECT_EQ(rows[i].status, QString::fromUtf8(expected[i].status)) << i;
    }
    EXPECT_EQ(rows[1].diagnose, bounced.diagnostic);
    // A program nobody here wrote reads it as the send log is read: Windows-1252 by its mark.
    const QJsonObject peer =
        dbf::testing::dbfread(o.office.native(QStringLiteral("ZUMA/CMail/ZUSTELLUNG.DBF")), {"--by-mark"});
    EXPECT_EQ(peer["encoding"].toString(), "cp1252");
    ASSERT_EQ(peer["records"].toArray().size(), 4);
    // Record 3 is the delayed report and field 3 is its ERGEBNIS, read back with the umlaut
    // intact.
    EXPECT_EQ(peer["records"].toArray()[3].toArray()[3].toString(), QString::fromUtf8("verzögert"));

    // The bounced recipient's order is in the failure folder under its own name, its
    // result file beside it; the archive keeps its copy.
    EXPECT_EQ(o.filesIn(QStringLiteral("Ausgang/failure")),
              QStringList({"Liste_100002_x-2.ausg", "Liste_100002_x-2.result"}));
    EXPECT_TRUE(o.filesIn(QStringLiteral("gesendet/100002/Liste")).contains("Liste_100002_x-2.ausg"));
    // The line holds the name with its place, the address, the word, the status, and the
    // diagnostic in brackets before the folder words.
    EXPECT_TRUE(o.screen.outboxPane.data().contains(
        "Liste_100002_x.ausg-2 an nobody@example.org: unzustellbar 5.1.1 (550 5.1.1 <nobody@example.org>: User "
        "unknown) - zurück im Failure-Ordner"))
        << o.screen.outboxPane.data().toStdString();
    // The failure pane gets the line that returnToFailure adds under the failure heading.
    EXPECT_TRUE(o.screen.failurePane.data().contains("Liste_100002_x.ausg-2 - FEHLER 5.1.1"));
}

TEST_F(ReportRoundTest, ReportsOfMailsThisOfficeDidNotSendStayInTheInbox) {
    sendOrders();
    const QString otherMessage = QStringLiteral("0a1b2c.99@example.org");
    const struct Case {
        const char* why;
        DeliveryNotice notice;
    } cases[] = {
        {"an order never sent", {DeliveryEvent::Failed, envelopeIdFor("Brief_999999_x.ausg", 0), {}, "a@b.c"}},
        {"an id of another program", {DeliveryEvent::Failed, QStringLiteral("ABC123"), {}, "kunde@example.org"}},
        {"a place the order does not have",
         {DeliveryEvent::Failed, envelopeIdFor("Liste_100002_x.ausg", 3), {}, "x@y.z"}},
        {"a Message-ID of ours, another recipient",
         {DeliveryEvent::Read, {}, messageIdOf("Liste_100002_x.ausg", 1), "nobody@example.org"}},
        {"a Message-ID of another mail", {DeliveryEvent::Read, {}, otherMessage, "kunde@example.org"}},
        {"nothing to trace by", {DeliveryEvent::Failed, {}, {}, "kunde@example.org"}},
    };
    // The case text is the report id, so each report has its own id.
    for (const Case& c : cases) inbox.append(report(QString::fromUtf8(c.why), c.notice));
    const ReportRound round = readDeliveryReports(o.shared, o.context, ConnectionData{});
    // Each case is meant to fail a different step of trace: an order with nothing in the archive,
    // an envelope id that traces nothing, a place beyond the order's two, a Message-ID whose
    // result file names another address, a foreign Message-ID, and neither id given.
    EXPECT_EQ(round.unmatched, int(std::size(cases)));
    EXPECT_EQ(round.handled, 0);
    EXPECT_TRUE(filed.isEmpty());
    EXPECT_EQ(inbox.size(), int(std::size(cases)));
    // No notice was traced, so nothing was appended and table() finds no rows.
    EXPECT_TRUE(table().isEmpty());
    EXPECT_TRUE(o.filesIn(QStringLiteral("Ausgang/failure")).isEmpty());
}

TEST_F(ReportRoundTest, AReportReadAgainIsRecordedOnceAndABounceNeverOverwritesAFailure) {
    sendOrders();
    const DeliveryNotice bounced{
        DeliveryEvent::Failed, envelopeIdFor("Brief_100001_x.ausg", 0), {}, "kunde@example.org"};
    inbox = {report("r1", bounced)};
    const QList<MailboxReport> again = inbox;
    // The first round records the row and copies both the order and its result file into the
    // failure folder.
    readDeliveryReports(o.shared, o.context, ConnectionData{});
    ASSERT_EQ(o.filesIn(QStringLiteral("Ausgang/failure")).size(), 2);
    // The move failed the first time, say: the same report comes again.
    ASSERT_TRUE(
        o.files.writeWhole(QStringLiteral("C:\\ZUMA\\CMail\\Ausgang\\failure\\Brief_100001_x.ausg"), "korrigiert"));
    // Filing removed r1, so the inbox is set again to deliver the same report once more.
    inbox = again;
    const ReportRound round = readDeliveryReports(o.shared, o.context, ConnectionData{});
    // The key of r1 was loaded from the table, so record returns true without a new row or
    // returnToFailure: handled counts the report, and returned stays 0.
    EXPECT_EQ(round.handled, 1);
    EXPECT_EQ(round.returned, 0);
    EXPECT_EQ(table().size(), 1);
    EXPECT_EQ(o.files.read(QStringLiteral("C:\\ZUMA\\CMail\\Ausgang\\failure\\Brief_100001_x.ausg")).value(),
              "korrigiert");
}

TEST_F(ReportRoundTest, AMailboxOutOfReachIsOneLineAndTheRunGoesOn) {
    // The mailbox now comes without an inbox, so reading the reports fails.
    reachable = false;
    o.writeOrder(QStringLiteral("Brief_100001_x.ausg"), "kunde@example.org|||B|||T|||");
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::Completed);
    EXPECT_EQ(o.filesIn(QStringLiteral("gesendet/100001/Brief")).size(), 2);
    const QString pane = o.screen.outboxPane.data();
    // The fault is a single line, and the send still completes.
    EXPECT_EQ(pane.count(QStringLiteral("Postfach nicht erreichbar")), 1) << pane.toStdString();
    EXPECT_TRUE(pane.contains("alle Sendungen bearbeitet!"));
    // The table is opened only after the reports are read, so a failed read never creates
    // ZUSTELLUNG.DBF.
    EXPECT_FALSE(o.office.exists(QStringLiteral("ZUMA/CMail/ZUSTELLUNG.DBF")));
}

TEST_F(ReportRoundTest, ABounceFoundByARunWithAnEmptyOutboxEndsInTheClosingReportAndItsMail) {
    sendOrders();
    const int reportMailsBefore = int(o.client.reportMails().size());
    inbox = {report("r1", {DeliveryEvent::Failed, envelopeIdFor("Brief_100001_x.ausg", 0), {}, "kunde@example.org"})};
    // With nothing left in the outbox, the run still reads reports; the bounce returns
    // Brief_100001_x.ausg to the failure folder, which the closing report names and one more
    // report mail carries.
    EXPECT_EQ(Senden(o.shared, o.context), RunEnd::EmptyOutbox);
    const QString pane = o.screen.outboxPane.data();
    EXPECT_TRUE(pane.contains("Dateien im Failure-Ordner")) << pane.toStdString();
    EXPECT_EQ(o.client.reportMails().size(), reportMailsBefore + 1);
}

}  // namespace
}  // namespace sendwerk
