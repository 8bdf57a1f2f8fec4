/*
 * Tests the IMAP report reader against a private mail system and against a scripted server. Mails
 * go straight into the account's maildir, are read back over IMAP, and the maildir counts show
 * what the reader moved. The cases cover IMAPS and STARTTLS, accounts that cannot be used, a
 * server offering no STARTTLS, and a large inbox with oversized and broken reports.
 */
#include "mailreports/imap_mailbox.h"

#include "mta/private_mail_system.h"

#include "support/temp_office.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sendwerk::mailreports {
namespace {

using testing::PrivateMailSystem;

const QString kBuero = QStringLiteral("buero@example.test");
const QString kPassword = QStringLiteral("geheim");

QByteArray deliveryReport(int n, const char* action = "delivered", const char* status = "2.0.0") {
    return "From: MAILER-DAEMON@example.test (Mail Delivery System)\r\n"
           "Subject: Successful Mail Delivery Report\r\n"
           "Message-Id: <report-" +
           QByteArray::number(n) +
           "@example.test>\r\n"
           "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n\r\n"
           "--B\r\nContent-Type: text/plain\r\n\r\nReport.\r\n"
           "--B\r\nContent-Type: message/delivery-status\r\n\r\n"
           "Reporting-MTA: dns; example.test\r\nOriginal-Envelope-Id: sw-0-Brief_" +
           QByteArray::number(100000 + n) +
           "_x+2Eausg\r\n\r\n"
           "Final-Recipient: rfc822; kunde@example.test\r\nAction: " +
           action + "\r\nStatus: " + status + "\r\n\r\n--B--\r\n";
}

// Carries no report markers, so the reader must pass it by.
const QByteArray kOrdinaryMail = "From: kunde@example.test\r\nSubject: Re: Rechnung\r\n\r\nDanke.\r\n";

// The account's inbox, filled by the test as a delivery would fill it.
class Inbox {
public:
    Inbox(const PrivateMailSystem& mail, const QString& address) : maildir_(mail.maildir(address)) {}
    void put(const QByteArray& mail) { ASSERT_TRUE(maildir_.deliver(mail)); }
    // Mails in a folder of the account: "" the inbox, else the folder's name.
    int countIn(const QString& folder = {}) const {
        // An empty name counts the inbox; any other counts that folder of the account.
        return folder.isEmpty() ? maildir_.count() : maildir_.folder(folder).count();
    }

private:
    testing::Maildir maildir_;
};

ReportsServer serverOf(const PrivateMailSystem& mail, bool imaps, const QString& password = kPassword,
                       bool trustTestCa = true) {
    ReportsServer server;
    // The port follows the mode: the IMAPS port for imaps, the plain port for STARTTLS.
    server.account = {kBuero, password, mail.imapHost(), imaps ? mail.imapsPort() : mail.imapPort()};
    server.imaps = imaps;
    // With no CA file only the default trust store is left, which does not know the test CA.
    server.caFile = trustTestCa ? mail.caFile() : QString();
    return server;
}

TEST(ImapMailbox, ReadsTheReportsOverImapsAndStartTlsAndMovesOnlyTheHandledOnes) {
    // Both TLS modes run the same steps, each on a fresh mail system.
    for (const bool imaps : {true, false}) {
        SCOPED_TRACE(imaps ? "imaps" : "starttls");
        PrivateMailSystem mail;
        Inbox inbox(mail, kBuero);
        inbox.put(deliveryReport(1));
        inbox.put(kOrdinaryMail);
        inbox.put(deliveryReport(2, "failed", "5.1.1"));

        ImapReportMailbox mailbox(serverOf(mail, imaps));
        const Result<QList<MailboxReport>> reports = mailbox.reports();
        ASSERT_TRUE(reports) << reports.cause().toStdString();
        // Three mails give two reports; the ordinary mail is not one.
        ASSERT_EQ(reports->size(), 2);
        EXPECT_EQ(reports->at(0).messageId, "report-1@example.test");
        // The second entry is report 2, delivered as failed with 5.1.1.
        EXPECT_EQ(reports->at(1).notices.value(0).event, DeliveryEvent::Failed);
        EXPECT_EQ(reports->at(1).notices.value(0).envid, "sw-0-Brief_100002_x+2Eausg");
        // Reading changes nothing: no mail moved, none marked as seen.
        EXPECT_EQ(inbox.countIn(), 3);

        // Only the failed report is filed; report 1 stays in the inbox.
        const Result<> filed = mailbox.fileHandled({reports->at(1).id});
        ASSERT_TRUE(filed) << filed.cause().toStdString();
        EXPECT_EQ(inbox.countIn(), 2);
        EXPECT_EQ(inbox.countIn(QString::fromLatin1(kReportsFolder)), 1);
        // The folder is there now; a second round uses it.
        ImapReportMailbox again(serverOf(mail, imaps));
        ASSERT_EQ(again.reports().value().size(), 1);
        // reports() is called twice on the same object; the second call reuses the open
        // connection.
        ASSERT_TRUE(again.fileHandled({again.reports().value().at(0).id}));
        EXPECT_EQ(inbox.countIn(), 1);
        EXPECT_EQ(inbox.countIn(QString::fromLatin1(kReportsFolder)), 2);
        // The Dovecot log proves that a real login took place.
        EXPECT_TRUE(mail.dovecotLog().contains("Login: user=<buero@example.test>"));
    }
}

// The login never goes out unprotected or to a server that cannot be trusted; what
// fails is said in German and names the server.
TEST(ImapMailbox, AnAccountThatCannotBeUsedIsAClearCause) {
    PrivateMailSystem mail;
    // Each case names the fragment its cause must contain; every cause must also name the host.
    const struct Case {
        const char* name;
        ReportsServer server;
        const char* cause;
    } cases[] = {
        {"wrong password", serverOf(mail, true, QStringLiteral("falsch")), "Anmeldung"},
        {"certificate of an unknown CA", serverOf(mail, true, kPassword, false), "ertifikat"},
        {"TLS expected on the plain port",
         [&] {
             ReportsServer s = serverOf(mail, true);
             // imaps stays true while the port is the plain one, so a TLS handshake meets a
             // plaintext server.
             s.account.port = mail.imapPort();
             return s;
         }(),
         "TLS"},
        {"nobody listening",
         [&] {
             ReportsServer s = serverOf(mail, false);
             // Port 1 has no listener, so connecting fails before any TLS.
             s.account.port = 1;
             return s;
         }(),
         "Keine Verbindung"},
    };
    for (const Case& c : cases) {
        ImapReportMailbox mailbox(c.server);
        const Result<QList<MailboxReport>> reports = mailbox.reports();
        ASSERT_FALSE(reports) << c.name;
        EXPECT_TRUE(reports.cause().contains(QString::fromLatin1(c.cause)))
            << c.name << ": " << reports.cause().toStdString();
        EXPECT_TRUE(reports.cause().contains(mail.imapHost())) << c.name << ": " << reports.cause().toStdString();
    }
    // No case may reach a successful login.
    EXPECT_FALSE(mail.dovecotLog().contains("Login: user=<buero@example.test>"));
}

// A server that offers no STARTTLS on its plain port gets no login: the reader stops
// after the greeting and the capabilities, as the SMTP side does.
TEST(ImapMailbox, AServerWithoutStartTlsNeverSeesALogin) {
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("received.log"));
    QProcess server;
    // The script prints its port on the first line of its output and logs every line it receives
    // into the given file.
    server.start(QStringLiteral("/usr/bin/python3"),
                 {testing::sourceDir() + QStringLiteral("/tests/mta/imap_without_starttls.py"), log});
    // Waits up to 10 s for the port line.
    ASSERT_TRUE(server.waitForReadyRead(10000)) << server.readAllStandardError().toStdString();
    const int port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);

    ReportsServer plain;
    plain.account = {kBuero, kPassword, QStringLiteral("127.0.0.1"), port};
    plain.imaps = false;
    ImapReportMailbox mailbox(plain);
    const Result<QList<MailboxReport>> reports = mailbox.reports();
    // The server is stopped before its log is read.
    server.kill();
    server.waitForFinished();

    ASSERT_FALSE(reports);
    EXPECT_TRUE(reports.cause().contains(QStringLiteral("STARTTLS"))) << reports.cause().toStdString();
    QFile received(log);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    // Upper-cased so that "login" or "Login" would match as well.
    const QByteArray lines = received.readAll().toUpper();
    EXPECT_FALSE(lines.contains("LOGIN")) << lines.toStdString();
    EXPECT_FALSE(lines.contains("AUTHENTICATE")) << lines.toStdString();
    EXPECT_FALSE(lines.contains(kPassword.toUpper().toLatin1())) << lines.toStdString();
}

// A mailbox of 5,000 mails, a report of 50 MB and reports that cannot be read: the
// readable reports are found, nothing else is touched.
TEST(ImapMailbox, ABigMailboxABigReportAndBrokenOnes) {
    PrivateMailSystem mail;
    Inbox inbox(mail, kBuero);
    // Of the 4990 mails, those at i = 0, 500, …, 4500 are reports: 10 in all.
    for (int i = 0; i < 4990; ++i) inbox.put(i % 500 == 0 ? deliveryReport(i) : kOrdinaryMail);
    QByteArray big = deliveryReport(9999, "failed", "5.2.2");
    // The closing boundary is removed so that a 50 MB part can follow; the status part lies well
    // within the 1 MiB read.
    big.chop(QByteArray("--B--\r\n").size());
    big += "--B\r\nContent-Type: message/rfc822\r\n\r\nSubject: gross\r\n\r\n" + QByteArray(50 * 1024 * 1024, 'x') +
           "\r\n--B--\r\n";
    inbox.put(big);
    // The boundary "NIE" never appears, so this report cannot be read.
    inbox.put("From: MAILER-DAEMON@x\r\nContent-Type: multipart/report; boundary=\"NIE\"\r\n\r\nText\r\n");
    // Looks like a bounce but names no recipient and has no X-Failed-Recipients header.
    inbox.put("From: MAILER-DAEMON@x\r\nSubject: Undelivered Mail\r\n\r\n\x01\x02\xff\r\n");
    ASSERT_EQ(inbox.countIn(), 4993);

    ImapReportMailbox mailbox(serverOf(mail, true));
    const Result<QList<MailboxReport>> reports = mailbox.reports();
    ASSERT_TRUE(reports) << reports.cause().toStdString();
    // 10 small reports plus the large one; the two broken mails are not counted.
    EXPECT_EQ(reports->size(), 11);
    // The large report arrived last, and its status from the first MiB is still found.
    EXPECT_EQ(reports->last().notices.value(0).status, "5.2.2");
    // Reading moved nothing in the inbox.
    EXPECT_EQ(inbox.countIn(), 4993);
}

}  // namespace
}  // namespace sendwerk::mailreports
