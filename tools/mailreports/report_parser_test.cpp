/*
 * Checks parseReport end to end on whole mails built as byte strings: standard delivery reports
 * from postfixReport, a read report, and two plain-text bounces. One table test compares each
 * result's kind, standard flag, envelope id, original Message-ID and recipient fields. Another
 * checks the report's own id and date, and the notices that mailboxReport and eventOf make for the
 * queue. The last two feed mails that must give nothing, and a report cut off inside its returned
 * copy that must still be read.
 */
#include "mailreports/report_parser.h"

#include "mailreports/report_notices.h"

#include <gtest/gtest.h>

namespace sendwerk::mailreports {
namespace {

// A delivery status notification as Postfix writes it: the per-message group with the
// envelope id, one group per recipient, the returned header.
QByteArray postfixReport(const char* action, const char* status, const char* diagnostic) {
    // Only the Action, Status and Diagnostic-Code values vary, so every mail built here has the
    // same envelope id, recipient and returned Message-ID. The Date carries a comment in
    // parentheses, which dateOf removes before reading it.
    return QByteArray(
               "Return-Path: <>\r\n"
               "From: MAILER-DAEMON@mx.example.test (Mail Delivery System)\r\n"
               "Subject: Undelivered Mail Returned to Sender\r\n"
               "To: buero@example.test\r\n"
               "Date: Mon, 15 Jul 2024 10:11:12 +0200 (CEST)\r\n"
               "Message-Id: <20240715081112.ABC@mx.example.test>\r\n"
               "MIME-Version: 1.0\r\n"
               "Content-Type: multipart/report; report-type=delivery-status;\r\n"
               "\tboundary=\"B1\"\r\n"
               "\r\n"
               "--B1\r\n"
               "Content-Type: text/plain; charset=us-ascii\r\n"
               "\r\n"
               "This is the mail system at host mx.example.test.\r\n"
               "\r\n"
               "--B1\r\n"
               "Content-Type: message/delivery-status\r\n"
               "\r\n"
               "Reporting-MTA: dns; mx.example.test\r\n"
               "Original-Envelope-Id: sw-2-Liste_100002_x+2Eausg\r\n"
               "Arrival-Date: Mon, 15 Jul 2024 10:11:11 +0200 (CEST)\r\n"
               "\r\n"
               "Final-Recipient: rfc822; nobody@example.test\r\n"
               "Original-Recipient: rfc822;nobody@example.test\r\n"
               "Action: ") +
           action + "\r\nStatus: " + status +
           "\r\n"
           "Diagnostic-Code: " +
           diagnostic +
           "\r\n"
           "\r\n"
           "--B1\r\n"
           "Content-Type: text/rfc822-headers\r\n"
           "\r\n"
           "From: buero@example.test\r\n"
           "Message-ID: <sw-2-Liste_100002_x+2Eausg.ab12.1721030400@example.test>\r\n"
           "Subject: Rechnung\r\n"
           "\r\n"
           "--B1--\r\n";
}

// A read report with no returned header: the reported mail is named only by Original-Message-ID,
// and the Disposition line's type after the semicolon gives the action "displayed".
const QByteArray kReadReport =
    "From: kunde@example.test\r\n"
    "Subject: Gelesen: Rechnung\r\n"
    "Message-ID: <mdn-1@kunde.example.test>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/report; report-type=disposition-notification; boundary=\"M\"\r\n"
    "\r\n"
    "--M\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "Ihre Nachricht wurde angezeigt.\r\n"
    "--M\r\n"
    "Content-Type: message/disposition-notification\r\n"
    "\r\n"
    "Reporting-UA: kunde.example.test; Leseprogramm\r\n"
    "Final-Recipient: rfc822;kunde@example.test\r\n"
    "Original-Message-ID: <sw-0-Brief_100001_x+2Eausg.ab.1@example.test>\r\n"
    "Disposition: manual-action/MDN-sent-manually; displayed\r\n"
    "\r\n"
    "--M--\r\n";

// Two failed addresses, each followed by indented server words. The first holds the enhanced code
// 5.1.1; the second holds none, so its expected status is 5.0.0. The expected original id is the
// Message-ID below the copy line.
const QByteArray kEximBounce =
    "From: Mail Delivery System <Mailer-Daemon@mx.example.org>\r\n"
    "To: buero@example.test\r\n"
    "Subject: Mail delivery failed: returning message to sender\r\n"
    "X-Failed-Recipients: weg@example.org\r\n"
    "Message-Id: <E1x@mx.example.org>\r\n"
    "\r\n"
    "This message was created automatically by mail delivery software.\r\n"
    "\r\n"
    "A message that you sent could not be delivered to one or more of its\r\n"
    "recipients. This is a permanent error. The following address(es) failed:\r\n"
    "\r\n"
    "  weg@example.org\r\n"
    "    SMTP error from remote mail server after RCPT TO:<weg@example.org>:\r\n"
    "    550 5.1.1 <weg@example.org>: Recipient address rejected\r\n"
    "  voll@example.org\r\n"
    "    mailbox is full: retry timeout exceeded\r\n"
    "\r\n"
    "------ This is a copy of the message, including all the headers. ------\r\n"
    "\r\n"
    "Return-path: <buero@example.test>\r\n"
    "Message-ID: <sw-0-Brief_100001_x+2Eausg.cd.2@example.test>\r\n"
    "Subject: Rechnung\r\n"
    "\r\n"
    "Sehr geehrte Damen und Herren\r\n";

// The address appears as "<address>:" with the server's words beneath. The only code sits inside
// "(#5.1.1)", and 5.1.1 is the status expected from it.
const QByteArray kQmailBounce =
    "From: MAILER-DAEMON@mail.example.net\r\n"
    "Subject: failure notice\r\n"
    "\r\n"
    "Hi. This is the qmail-send program at mail.example.net.\r\n"
    "I'm afraid I wasn't able to deliver your message to the following addresses.\r\n"
    "This is a permanent error; I've given up. Sorry it didn't work out.\r\n"
    "\r\n"
    "<niemand@example.net>:\r\n"
    "Sorry, no mailbox here by that name. (#5.1.1)\r\n"
    "\r\n"
    "--- Below this line is a copy of the message.\r\n"
    "\r\n"
    "Message-ID: <sw-1-Liste_100002_x+2Eausg.ef.3@example.test>\r\n"
    "\r\n"
    "Text\r\n";

// standard is expected true for the MIME reports and false for the plain-text bounces. envid is
// empty where the mail carries none.
struct Expected {
    ReportKind kind;
    bool standard;
    const char* envid;
    const char* originalMessageId;
    QList<QStringList> recipients;  // final recipient, action, status, diagnostic
};

TEST(ReportParser, ReadsTheShapesReportsComeIn) {
    // The expected diagnostics show withoutType at work: "smtp; 550 ..." loses its "smtp;" prefix
    // and the second case loses its typed prefix. A plain bounce's server words spread over two
    // lines are joined with one space into a single diagnostic.
    const struct Case {
        const char* name;
        QByteArray mail;
        Expected expected;
    } cases[] = {
        {"Postfix bounce",
         postfixReport("failed", "5.1.1", "smtp; 550 5.1.1 <nobody@example.test>: User unknown"),
         {ReportKind::Delivery,
          true,
          "sw-2-Liste_100002_x+2Eausg",
          "sw-2-Liste_100002_x+2Eausg.ab12.1721030400@example.test",
          {{"nobody@example.test", "failed", "5.1.1", "550 5.1.1 <nobody@example.test>: User unknown"}}}},
        {"Postfix success",
         postfixReport("delivered", "2.0.0", "X-Postfix; delivery via local: delivered to maildir"),
         {ReportKind::Delivery,
          true,
          "sw-2-Liste_100002_x+2Eausg",
          "sw-2-Liste_100002_x+2Eausg.ab12.1721030400@example.test",
          {{"nobody@example.test", "delivered", "2.0.0", "delivery via local: delivered to maildir"}}}},
        {"delay",
         postfixReport("delayed", "4.4.1", "connect to mx.example.test: Connection refused"),
         {ReportKind::Delivery,
          true,
          "sw-2-Liste_100002_x+2Eausg",
          "sw-2-Liste_100002_x+2Eausg.ab12.1721030400@example.test",
          {{"nobody@example.test", "delayed", "4.4.1", "connect to mx.example.test: Connection refused"}}}},
        {"read report",
         kReadReport,
         {ReportKind::Disposition,
          true,
          "",
          "sw-0-Brief_100001_x+2Eausg.ab.1@example.test",
          {{"kunde@example.test", "displayed", "", "manual-action/MDN-sent-manually; displayed"}}}},
        {"Exim bounce",
         kEximBounce,
         {ReportKind::Delivery,
          false,
          "",
          "sw-0-Brief_100001_x+2Eausg.cd.2@example.test",
          {{"weg@example.org", "failed", "5.1.1",
            "SMTP error from remote mail server after RCPT TO:<weg@example.org>: 550 5.1.1 <weg@example.org>: "
            "Recipient address rejected"},
           {"voll@example.org", "failed", "5.0.0", "mailbox is full: retry timeout exceeded"}}}},
        {"qmail bounce",
         kQmailBounce,
         {ReportKind::Delivery,
          false,
          "",
          "sw-1-Liste_100002_x+2Eausg.ef.3@example.test",
          {{"niemand@example.net", "failed", "5.1.1", "Sorry, no mailbox here by that name. (#5.1.1)"}}}},
    };
    // Every case runs in one loop. An ASSERT stops the whole test at the first case with no report
    // or a wrong recipient count, and the streamed name tells which case that was.
    for (const Case& c : cases) {
        const std::optional<FoundReport> report = parseReport(c.mail);
        ASSERT_TRUE(report) << c.name;
        EXPECT_EQ(report->kind, c.expected.kind) << c.name;
        EXPECT_EQ(report->standard, c.expected.standard) << c.name;
        EXPECT_EQ(report->envid, QString::fromLatin1(c.expected.envid)) << c.name;
        EXPECT_EQ(report->originalMessageId, QString::fromLatin1(c.expected.originalMessageId)) << c.name;
        ASSERT_EQ(report->recipients.size(), c.expected.recipients.size()) << c.name;
        for (qsizetype i = 0; i < report->recipients.size(); ++i) {
            const ReportedRecipient& r = report->recipients[i];
            const QStringList& e = c.expected.recipients[i];
            EXPECT_EQ(QStringList({r.finalRecipient, r.action, r.status, r.diagnostic}), e) << c.name << " " << i;
        }
    }
}

TEST(ReportParser, TheReportsOwnIdAndDateAndWhatHappenedForTheQueue) {
    const std::optional<FoundReport> report =
        parseReport(postfixReport("failed", "5.1.1", "smtp; 550 5.1.1 <nobody@example.test>: User unknown"));
    ASSERT_TRUE(report);
    // The angle brackets are stripped, and the header's spelling Message-Id still matches.
    EXPECT_EQ(report->reportMessageId, "20240715081112.ABC@mx.example.test");
    // The +0200 offset is kept, so local 10:11:12 compares equal to 08:11:12 UTC.
    EXPECT_EQ(report->date.toUTC(), QDateTime(QDate(2024, 7, 15), QTime(8, 11, 12), Qt::UTC));
    // One recipient gives one notice: action failed maps to Failed, and the envelope id and
    // original recipient are carried over.
    const MailboxReport forQueue = mailboxReport(QStringLiteral("17"), *report);
    ASSERT_EQ(forQueue.notices.size(), 1);
    EXPECT_EQ(forQueue.notices[0].event, DeliveryEvent::Failed);
    EXPECT_EQ(forQueue.notices[0].envid, "sw-2-Liste_100002_x+2Eausg");
    EXPECT_EQ(forQueue.notices[0].originalRecipient, "nobody@example.test");

    // eventOf lowers the action, so "Delayed" still maps. relayed and expanded both fall through
    // to Relayed, and a disposition other than displayed or deleted is Other.
    const struct {
        ReportKind kind;
        const char* action;
        DeliveryEvent event;
    } events[] = {{ReportKind::Delivery, "delivered", DeliveryEvent::Delivered},
                  {ReportKind::Delivery, "relayed", DeliveryEvent::Relayed},
                  {ReportKind::Delivery, "expanded", DeliveryEvent::Relayed},
                  {ReportKind::Delivery, "Delayed", DeliveryEvent::Delayed},
                  {ReportKind::Disposition, "displayed", DeliveryEvent::Read},
                  {ReportKind::Disposition, "deleted", DeliveryEvent::Deleted},
                  {ReportKind::Disposition, "processed", DeliveryEvent::Other}};
    for (const auto& e : events) EXPECT_EQ(eventOf(e.kind, QString::fromLatin1(e.action)), e.event) << e.action;
}

// Mail that is no report, or a report that cannot be read, gives nothing and never throws.
TEST(ReportParser, WhatIsNoReadableReportGivesNothing) {
    // Builds 40 nested multiparts, each part under boundary Dn declaring boundary Dn+1. walk skips
    // everything past depth 8, so no report part is found.
    QByteArray deep = "Content-Type: multipart/report; boundary=\"D0\"\r\n\r\n";
    for (int i = 1; i < 40; ++i)
        deep += "--D" + QByteArray::number(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=\"D" +
                QByteArray::number(i) + "\"\r\n\r\n";
    // The cases fail at different steps. The empty mail and the customer's answer match nothing in
    // mayBeReport. A report with only the per-message group has fewer than two groups. A recipient
    // without Action is dropped. A Disposition without a semicolon gives an empty type.
    const struct Case {
        const char* name;
        QByteArray mail;
    } cases[] = {
        {"empty", ""},
        {"a customer's answer", "From: kunde@example.test\r\nSubject: Re: Rechnung\r\n\r\nDanke!\r\n"},
        {"a report without recipients",
         "From: MAILER-DAEMON@x\r\nContent-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n\r\n"
         "--B\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; x\r\n\r\n--B--\r\n"},
        {"a recipient without action",
         "Content-Type: multipart/report; boundary=\"B\"\r\n\r\n--B\r\nContent-Type: message/delivery-status\r\n\r\n"
         "Reporting-MTA: dns; x\r\n\r\nFinal-Recipient: rfc822; a@b\r\n\r\n--B--\r\n"},
        {"a disposition without its type",
         "Content-Type: multipart/report; boundary=\"B\"\r\n\r\n--B\r\nContent-Type: "
         "message/disposition-notification\r\n\r\nDisposition: manual-action\r\n\r\n--B--\r\n"},
        {"a boundary that never comes", "Content-Type: multipart/report; boundary=\"NIE\"\r\n\r\nText\r\n"},
        {"bytes that are no mail", QByteArray("\x00\xff\xfe:\r\n\r\n\x01\x02", 10)},
        {"a bounce's subject and no list", "From: MAILER-DAEMON@x\r\nSubject: Undelivered Mail\r\n\r\nSorry.\r\n"},
        {"parts nested 40 deep", deep},
    };
    // Each case checks that the result is empty; an exception escaping parseReport would fail the
    // test as well.
    for (const Case& c : cases) EXPECT_FALSE(parseReport(c.mail)) << c.name;
}

// The reader fetches only a report's beginning; a report cut anywhere in its returned
// copy is still read.
TEST(ReportParser, AReportCutShortInItsReturnedCopyIsStillRead) {
    // The returned copy becomes message/rfc822, the closing boundary is removed and 3 MiB of x are
    // appended. Only the first MiB is parsed, so the mail ends inside an unterminated part, yet
    // the delivery-status part before it still gives status 5.1.1.
    QByteArray mail = postfixReport("failed", "5.1.1", "smtp; 550 5.1.1 User unknown");
    mail.replace("Content-Type: text/rfc822-headers", "Content-Type: message/rfc822");
    mail.chop(QByteArray("--B1--\r\n").size());
    mail += QByteArray(3 * 1024 * 1024, 'x');
    const std::optional<FoundReport> report = parseReport(mail.left(1024 * 1024));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->recipients.value(0).status, "5.1.1");
}

}  // namespace
}  // namespace sendwerk::mailreports
