/*
 * Tests the client's call pieces in both forms, the judgement of result texts, and the timing and
 * outcomes of sendOrderMail against a QueueOffice whose client plays a planned answer and whose
 * clock records paused seconds. Each case builds a fresh QueueOffice, so no file, start or pause
 * carries over from one case to the next.
 */
#include "queue/mail_client.h"

#include <gtest/gtest.h>

#include "queue/testing/queue_office.h"

namespace sendwerk {
namespace {

using testing::PlannedAnswer;
using testing::QueueOffice;

// The expectations show host H, user "user", port 587, sender S and reply address B; the third
// value is the password that must never appear in an argument.
const ConnectionData kConnection{"H", "user", "pw", "587", "S", "B"};

const QString kOrderPath = QStringLiteral("C:\\ZUMA\\CMail\\Ausgang\\A_123456_x.ausg");
const QString kResultPath = QStringLiteral("C:\\ZUMA\\CMail\\Ausgang\\A_123456_x.result");

// One order mail of A_123456_x.ausg with this subject and text.
MailResult sendOne(QueueOffice& o, const QByteArray& subject = "B", const QByteArray& body = "T") {
    // Empty attachment and no envelope id; the result path is the Latin-1 form of kResultPath, so
    // awaitResult reads the same file the planned client writes.
    const OrderMail mail{"r@x", subject, body, "", kResultPath.toLatin1()};
    return sendOrderMail(o.shared, o.context, kConnection, kOrderPath, kResultPath, mail);
}

TEST(MailClient, ParameterStringOfTheOfficeExample) {
    const OrderMail mail{"R", "Betreff", "Text", "C:\\a.pdf", "X.result"};
    // Whole quoting puts one pair of quotes around option and value together; the options without
    // a value stay bare.
    EXPECT_EQ(orderParameterString(kConnection, mail),
              QByteArray("-host:user@H:587 -password-fd:0") +
                  " -starttls -to:R -from:S -reply-to:B \"-subject:Betreff\" \"-body:Text\" -a:C:\\a.pdf "
                  "-dsn:SFD -mdn \"-results:X.result\"");
}

TEST(MailClient, TheEnvelopeIdFollowsTheReadReport) {
    // Recipient index 3 of A_123456_x.ausg; the expected id shows the dot of the name written as
    // +2E, placed between "-mdn" and the results option.
    const OrderMail mail = orderMailFor(kResultPath, MailOrder{}, "r@x", QStringLiteral("A_123456_x.ausg"), 3);
    EXPECT_TRUE(
        orderParameterString(kConnection, mail).contains("-dsn:SFD -mdn -envid:sw-3-A_123456_x+2Eausg \"-results:"))
        << orderParameterString(kConnection, mail).toStdString();
}

TEST(MailClient, EmptyAttachmentKeepsTheOption) {
    const OrderMail mail{"R", "B", "T", "", "X.result"};
    // The engaged but empty attachment leaves a bare "-a:" between the body and the receipt
    // options.
    EXPECT_TRUE(orderParameterString(kConnection, mail).contains("\"-body:T\" -a: -dsn:SFD"));
}

TEST(MailClient, ArgumentVectorKeepsBlanksInsideOneArgument) {
    // The blanks in the subject and the attachment path, and the CR LF in the body, stay inside
    // single arguments without any quotes.
    const OrderMail mail{"r@x", "Ihre Unterlagen", "Sehr geehrte\r\nDamen", "C:\\PDF\\V 1.pdf", "C:\\ZUMA\\X.result"};
    const QList<QByteArray> expected = {"-host:user@H:587",
                                        "-password-fd:0",
                                        "-starttls",
                                        "-to:r@x",
                                        "-from:S",
                                        "-reply-to:B",
                                        "-subject:Ihre Unterlagen",
                                        "-body:Sehr geehrte\r\nDamen",
                                        "-a:C:\\PDF\\V 1.pdf",
                                        "-dsn:SFD",
                                        "-mdn",
                                        "-results:C:\\ZUMA\\X.result"};
    EXPECT_EQ(orderArguments(kConnection, mail), expected);
}

TEST(MailClient, ReportMailQuotesOnlyTheValuesAndRepliesToTheSender) {
    // Report mails use ValueOnly quoting, reply to the sender S rather than B, and have no "-a:"
    // option.
    const ReportMail mail{"op@x", "F E H L E R - Meldung von CMail", "A C H T U N G :", "Fehlermail.result"};
    EXPECT_EQ(reportParameterString(kConnection, mail),
              "-host:user@H:587 -password-fd:0 -starttls -to:op@x -from:S -reply-to:S "
              "-subject:\"F E H L E R - Meldung von CMail\" "
              "-body:\"A C H T U N G :\" -dsn:SFD -mdn -results:\"Fehlermail.result\"");
    const QList<QByteArray> expected = {"-host:user@H:587",
                                        "-password-fd:0",
                                        "-starttls",
                                        "-to:op@x",
                                        "-from:S",
                                        "-reply-to:S",
                                        "-subject:F E H L E R - Meldung von CMail",
                                        "-body:A C H T U N G :",
                                        "-dsn:SFD",
                                        "-mdn",
                                        "-results:Fehlermail.result"};
    EXPECT_EQ(reportArguments(kConnection, mail), expected);
}

TEST(MailClient, ResultMarkers) {
    // The third case nests a failure marker inside an accepted one: any occurrence counts, and
    // failure is tested first, so it wins.
    const struct {
        QByteArray text;
        MailOutcome outcome;
    } cases[] = {
        {R"({"status": "accepted"})", MailOutcome::Accepted},
        {R"({"status": "failure"})", MailOutcome::Failure},
        {R"({"status": "accepted", "x": {"status": "failure"}})", MailOutcome::Failure},
        {R"({"status":  "accepted"})", MailOutcome::Neither},
        {R"({"status": "Accepted"})", MailOutcome::Neither},
        {"", MailOutcome::Neither},
    };
    for (const auto& c : cases) EXPECT_EQ(judgeResultText(c.text), c.outcome) << c.text.toStdString();
}

// The result file is looked for at 5 and at 15 seconds after the start, never later.
TEST(MailClient, ResultFileLookedForAtFiveAndFifteenSeconds) {
    // The seconds count every pause: 2 for the pane plus 5 when the result is there at the first
    // look (7 in all), or plus 15 when it is not (17). An answer at 4 s is found at 5 s and one at
    // 12 s at 15 s; one at 16 s comes too late and gives NoAnswer after 17.
    const struct {
        const char* name;
        PlannedAnswer answer;
        MailOutcome outcome;
        double seconds;  // from showing the mail to the judgement
    } cases[] = {
        {"accepted at once", PlannedAnswer::accepted(0), MailOutcome::Accepted, 7},
        {"accepted at 4 s", PlannedAnswer::accepted(4), MailOutcome::Accepted, 7},
        {"failure at 4 s", PlannedAnswer::failure(4), MailOutcome::Failure, 7},
        {"both markers", PlannedAnswer::text(R"("status": "accepted" "status": "failure")", 1), MailOutcome::Failure,
         7},
        {"neither", PlannedAnswer::text(R"({"status": "queued"})", 1), MailOutcome::Neither, 7},
        {"two blanks", PlannedAnswer::text(R"({"status":  "accepted"})", 1), MailOutcome::Neither, 7},
        {"accepted at 12 s", PlannedAnswer::accepted(12), MailOutcome::Accepted, 17},
        {"accepted at 16 s", PlannedAnswer::accepted(16), MailOutcome::NoAnswer, 17},
        {"never", PlannedAnswer::never(), MailOutcome::NoAnswer, 17},
    };
    for (const auto& c : cases) {
        QueueOffice o(false);
        o.client.plan(c.answer);
        const double before = o.clock.pausedSeconds();
        EXPECT_EQ(sendOne(o).outcome, c.outcome) << c.name;
        EXPECT_DOUBLE_EQ(o.clock.pausedSeconds() - before, c.seconds) << c.name;
        ASSERT_EQ(o.client.orderMails().size(), 1) << c.name;
        EXPECT_EQ(o.client.orderMails()[0].program, "C:\\ZUMA\\CMail\\cmail.exe");
    }
}

// A result file left from an earlier attempt used to be found at the 5-second check
// while the new client still ran, so a failed send was judged by it. It is moved aside
// before the start; only the new client's result counts.
TEST(MailClient, AResultFileFromAnEarlierAttemptIsMovedAsideAndNeverJudged) {
    const struct {
        const char* name;
        QByteArray earlier;
        PlannedAnswer answer;
        MailOutcome outcome;
    } cases[] = {
        {"earlier accepted, new one late", testing::kAccepted, PlannedAnswer::failure(12), MailOutcome::Failure},
        {"earlier failure, new one never", testing::kFailure, PlannedAnswer::never(), MailOutcome::NoAnswer},
    };
    for (const auto& c : cases) {
        QueueOffice o(false);
        // A stale result and an older ".alt" are written first; afterwards ".alt" holds the stale
        // result, which shows that the older file was replaced and that only the new client's
        // answer was judged.
        o.writeOrder(QStringLiteral("A_123456_x.result"), c.earlier);
        o.writeOrder(QStringLiteral("A_123456_x.result.alt"), "older still");
        o.client.plan(c.answer);
        EXPECT_EQ(sendOne(o).outcome, c.outcome) << c.name;
        EXPECT_EQ(o.office.read(QStringLiteral("ZUMA/CMail/Ausgang/A_123456_x.result.alt")), c.earlier) << c.name;
    }
}

// A call that cannot be made for this order is told apart from a client that does not
// answer and from one that is missing: the run must not stop at such an order for ever.
TEST(MailClient, ACallThatCannotBeMadeSaysWhy) {
    // The explicit length 8 in the NUL case keeps the bytes after "Be" in the subject; without it
    // the array would end at the NUL.
    const struct {
        const char* name;
        QByteArray subject;
        QByteArray body;
        PlannedAnswer answer;
        MailOutcome outcome;
        const char* cause;
    } cases[] = {
        {"NUL byte in the subject", QByteArray("Be\0treff", 8), "T", PlannedAnswer::accepted(), MailOutcome::CannotCall,
         "NUL-Zeichen"},
        {"text beyond 128 KiB", "B", QByteArray(128 * 1024, 'T'), PlannedAnswer::accepted(), MailOutcome::CannotCall,
         "länger als 128 KiB"},
        {"program missing", "B", "T", PlannedAnswer::missingProgram(), MailOutcome::NotStarted, ""},
    };
    for (const auto& c : cases) {
        QueueOffice o(false);
        o.client.plan(c.answer);
        const MailResult sent = sendOne(o, c.subject, c.body);
        EXPECT_EQ(sent.outcome, c.outcome) << c.name;
        EXPECT_TRUE(sent.cause.contains(QString::fromUtf8(c.cause))) << c.name << ": " << sent.cause.toStdString();
        // Only the pane's 2 seconds are paused: neither a refused call nor a missing program
        // reaches the wait for a result.
        EXPECT_DOUBLE_EQ(o.clock.pausedSeconds(), 2) << c.name << ": no wait for a result that cannot come";
    }
}

// Every local user can read arguments in the process list: the password goes to the
// client through its standard input, for order mails and report mails alike.
TEST(MailClient, ThePasswordTravelsOnStandardInputOnly) {
    QueueOffice o(false);
    // One accepted order mail and one report mail are sent, and both recorded starts are checked
    // the same way.
    ASSERT_EQ(sendOne(o).outcome, MailOutcome::Accepted);
    sendReportMail(o.shared, o.context, kConnection, {"op@x", "S", "T", "Fehlermail.result"});
    ASSERT_EQ(o.client.orderMails().size(), 1);
    ASSERT_EQ(o.client.reportMails().size(), 1);
    for (const testing::ClientStart& start : {o.client.orderMails()[0], o.client.reportMails()[0]}) {
        // The password arrives as standard input and in no argument, not even inside "-host:".
        EXPECT_EQ(start.input, kConnection.cSend_PW);
        EXPECT_EQ(start.value("-host:"), "user@H:587");
        EXPECT_TRUE(start.arguments.contains("-password-fd:0"));
        for (const QByteArray& argument : start.arguments)
            EXPECT_FALSE(argument.contains(kConnection.cSend_PW)) << argument.toStdString();
    }
}

// A failure that the client marks as the account's is told apart, with its cause; any
// other failure, or a result that is not JSON, stays a failure of the mail.
TEST(MailClient, AFailureOfTheAccountIsToldApart) {
    // A failure with account_failure true becomes AccountFailure carrying the message, or a fixed
    // German text when there is none. A false or absent flag, or text that is not JSON, stays
    // Failure. An accepted result ignores the flag, because only failures are examined.
    const struct {
        const char* name;
        QByteArray result;
        MailOutcome outcome;
        const char* cause;
    } cases[] = {
        {"login refused",
         R"({"status": "failure", "account_failure": true, "message": "Anmeldung abgelehnt", "step": "AUTH"})",
         MailOutcome::AccountFailure, "Anmeldung abgelehnt"},
        {"without a message", R"({"status": "failure", "account_failure": true})", MailOutcome::AccountFailure,
         "Das Mail-Programm nennt keinen Grund."},
        {"recipient refused", R"({"status": "failure", "account_failure": false, "message": "550"})",
         MailOutcome::Failure, ""},
        {"an older client", R"({"status": "failure", "message": "x"})", MailOutcome::Failure, ""},
        {"no JSON", R"("status": "failure" "account_failure": true)", MailOutcome::Failure, ""},
        {"accepted", R"({"status": "accepted", "account_failure": true})", MailOutcome::Accepted, ""},
    };
    for (const auto& c : cases) {
        QueueOffice o(false);
        o.client.plan(PlannedAnswer::text(c.result));
        const MailResult sent = sendOne(o);
        EXPECT_EQ(sent.outcome, c.outcome) << c.name;
        EXPECT_EQ(sent.cause, QString::fromUtf8(c.cause)) << c.name;
    }
}

TEST(MailClient, CurrentMailPaneShowsTheOrderDecodedForDisplay) {
    // The literal is split after the hex escapes so that "e" is not read as part of the last
    // escape; the expected pane text shows these Windows-1252 bytes decoded.
    const OrderMail mail{"r@x",
                         "Gr\xFC\xDF"
                         "e",
                         "Text", "C:\\a.pdf", "x.result"};
    // Each label is followed by CR LF, and the order path by " : " and two CR LFs.
    EXPECT_EQ(
        currentMailText(QStringLiteral("C:\\ZUMA\\CMail\\Ausgang\\A_123456_x.ausg"), mail),
        QStringLiteral("Diese E-Mail wird jetzt gesendet:\r\nC:\\ZUMA\\CMail\\Ausgang\\A_123456_x.ausg : \r\n\r\n"
                       "Diese Mail geht an: \r\nr@x\r\nBetreff: \r\nGrüße\r\nText: \r\nText\r\nAnhang: \r\nC:\\a.pdf"));
}

}  // namespace
}  // namespace sendwerk
