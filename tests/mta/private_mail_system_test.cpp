// The private Postfix and Dovecot hold what the mail tests rely on: driven by the real
// cmail as the dispatcher starts it, and by plain Python clients (mail_probe.py) for what
// cmail does not show (the EHLO keywords, the IMAP side).
#include "mta/private_mail_system.h"

#include "support/temp_office.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace sendwerk::testing {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

const QString buero = QStringLiteral("buero@example.test");
const QString kunde = QStringLiteral("kunde@example.test");
// A colon and an at sign, as a login line and a passwd-file would split them.
const QString password = QStringLiteral("ge:heim@1");

// Replaces the default accounts with buero and kunde, both using the password with ':' and '@',
// and keeps every other option as it was passed.
MailSystemOptions withAccounts(MailSystemOptions options = {}) {
    options.accounts = {{buero, password}, {kunde, password}};
    return options;
}

// exitCode stays -1 and result stays empty when cmail times out; errorOutput is then empty too.
struct CmailRun {
    int exitCode = -1;
    QJsonObject result;
    QByteArray errorOutput;
};

// One mail from buero through cmail, over STARTTLS with a login, asking for every report.
CmailRun sendWithCmail(const PrivateMailSystem& mail, const QString& to, const QString& subject,
                       const QString& withPassword = password) {
    // Each run gets its own office folder holding a config that maps drive C to that folder and
    // names the mail system's CA file.
    TempOffice office;
    office.write(QStringLiteral("sendwerk.conf"),
                 ("[drives]\nC=" + office.root() + "\n[mail]\ncafile=" + mail.caFile() + "\n").toUtf8());
    QProcess cmail;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SENDWERK_CONFIG"), office.native(QStringLiteral("sendwerk.conf")));
    cmail.setProcessEnvironment(environment);
    cmail.setWorkingDirectory(office.root());
    // -host packs login:password@host:port, with the password inserted as it is, including its ':'
    // and '@'; every other option is fixed, so all tests send the same kind of mail.
    cmail.start(binaryDir() + QStringLiteral("/tools/cmail/cmail"),
                {QStringLiteral("-host:%1:%2@%3:%4").arg(buero, withPassword, mail.smtpHost()).arg(mail.smtpPort()),
                 "-starttls", "-to:" + to, "-from:" + buero, "-reply-to:" + buero, "-subject:" + subject,
                 "-body:Guten Tag", "-a:", "-dsn:SFD", "-results:probe.result"});
    CmailRun run;
    // On a 30 s timeout the run is returned with nothing filled in.
    if (!cmail.waitForFinished(30000)) return run;
    // A crash counts as -1, just as a timeout does.
    run.exitCode = cmail.exitStatus() == QProcess::NormalExit ? cmail.exitCode() : -1;
    // A missing or malformed probe.result gives an empty object, so the tests' lookups yield empty
    // values rather than throwing.
    run.result = QJsonDocument::fromJson(office.read(QStringLiteral("probe.result"))).object();
    run.errorOutput = cmail.readAllStandardError();
    return run;
}

// Runs mail_probe.py with the given arguments and returns the JSON it prints. A timeout or
// non-zero exit records a non-fatal failure with its standard error and returns an empty object,
// so the calling test goes on and its checks fail on the missing fields.
QJsonObject probe(const QStringList& arguments) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{sourceDir() + QStringLiteral("/tests/mta/mail_probe.py")} + arguments);
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "mail_probe.py " << arguments.join(' ').toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QJsonObject probeSmtp(const PrivateMailSystem& mail, const QString& helo, const QString& to) {
    // Arguments in order: host, port, CA file, HELO name, login, password, sender, recipient;
    // buero logs in and sends to `to`.
    return probe(
        {"smtp", mail.smtpHost(), QString::number(mail.smtpPort()), mail.caFile(), helo, buero, password, buero, to});
}

QJsonObject probeImap(const PrivateMailSystem& mail, const QString& mode, const QString& login,
                      const QString& withPassword) {
    // Only "imaps" goes to the IMAPS port; any other mode, "clear" included, uses the STARTTLS
    // port.
    const int port = mode == QLatin1String("imaps") ? mail.imapsPort() : mail.imapPort();
    return probe({"imap", mail.imapHost(), QString::number(port), mode, mail.caFile(), login, withPassword});
}

// A missing or non-array value gives an empty vector.
std::vector<std::string> strings(const QJsonValue& list) {
    std::vector<std::string> out;
    for (const QJsonValue& v : list.toArray()) out.push_back(v.toString().toStdString());
    return out;
}

std::string text(const QByteArray& bytes) { return bytes.toStdString(); }

// Most tests share one system with both servers; each looks only at its own mails.
class PrivateMailSystemTest : public ::testing::Test {
protected:
    // Made once before the suite's first test and deleted after its last, so its start and stop
    // are paid once.
    static void SetUpTestSuite() { shared_ = new PrivateMailSystem(withAccounts()); }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    static inline PrivateMailSystem* shared_ = nullptr;
};

TEST_F(PrivateMailSystemTest, DeliversAMailSentWithStartTlsAndLoginAndReportsItsDelivery) {
    const PrivateMailSystem& mail = *shared_;
    // Counted before sending, so the report is message before + 1 even when earlier tests of the
    // suite left mails in buero's Maildir.
    const int before = mail.maildir(buero).count();
    const CmailRun run = sendWithCmail(mail, kunde, QStringLiteral("Rechnung 4711"));
    ASSERT_EQ(run.exitCode, 0) << text(run.errorOutput);
    EXPECT_EQ(run.result["status"].toString(), "accepted");
    EXPECT_TRUE(run.result["tls"].toBool());
    EXPECT_TRUE(run.result["dsn_requested"].toBool());

    ASSERT_TRUE(mail.waitForEmptyQueue());
    QByteArray delivered;
    // Searched by subject because kunde's Maildir may hold mails from other tests; the last match
    // wins.
    for (const QByteArray& message : mail.maildir(kunde).messages())
        if (message.contains("Subject: Rechnung 4711")) delivered = message;
    // The ESMTPSA in the Received line shows the mail came in over TLS with a login.
    EXPECT_THAT(text(delivered), AllOf(HasSubstr("Delivered-To: kunde@example.test"), HasSubstr("Guten Tag"),
                                       HasSubstr("with ESMTPSA")));
    // The report reaches the sender's own Maildir.
    ASSERT_TRUE(mail.waitForMessages(buero, before + 1));
    EXPECT_THAT(text(mail.maildir(buero).message(before + 1)),
                AllOf(HasSubstr("Subject: Successful Mail Delivery Report"),
                      HasSubstr("Final-Recipient: rfc822; kunde@example.test"), HasSubstr("Action: delivered"),
                      HasSubstr("Status: 2.0.0"), HasSubstr("Subject: Rechnung 4711")));
    // Waited for rather than read at once, because the log line arrives a moment after the event.
    EXPECT_TRUE(mail.waitForPostfixLog(QRegularExpression(R"(sasl_method=\w+, sasl_username=buero@example\.test)")));
    EXPECT_THAT(mail.postfixLog().toStdString(), HasSubstr("TLS connection established"));
}

TEST_F(PrivateMailSystemTest, RefusesAWrongPasswordAnUnknownUserAndRelaying) {
    const PrivateMailSystem& mail = *shared_;
    const struct Case {
        const char* name;
        QString to;
        QString password;
        const char* step;
        int replyCode;
        const char* status;  // enhanced status code in the reply
        int exitCode;        // cmail's: 3 for a failure of the account, 1 of this mail
    } cases[] = {
        {"wrong password", kunde, QStringLiteral("falsch"), "AUTH", 535, "5.7.8", 3},
        {"unknown user of a served domain", QStringLiteral("niemand@example.test"), password, "RCPT", 550, "5.1.1", 1},
        {"any other domain", QStringLiteral("kunde@elsewhere.example"), password, "RCPT", 554, "5.7.1", 1},
    };
    // The sum over both Maildirs must not change: no refused mail and no bounce reaches either
    // account.
    const int before = mail.maildir(buero).count() + mail.maildir(kunde).count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CmailRun run = sendWithCmail(mail, c.to, QStringLiteral("Abgelehnt"), c.password);
        EXPECT_EQ(run.exitCode, c.exitCode) << text(run.errorOutput);
        EXPECT_EQ(run.result["step"].toString(), c.step);
        EXPECT_EQ(run.result["reply_code"].toInt(), c.replyCode);
        EXPECT_THAT(run.result["reply_text"].toString().toStdString(), HasSubstr(c.status));
    }
    // The first pattern comes from the wrong-password case; the second matches a disconnect line
    // of a session in which no AUTH succeeded.
    EXPECT_TRUE(mail.waitForPostfixLog(QRegularExpression(R"(SASL \w+ authentication failed.*buero@example\.test)")));
    EXPECT_TRUE(mail.waitForPostfixLog(QRegularExpression(R"(disconnect from .* auth=0/\d)")));
    ASSERT_TRUE(mail.waitForEmptyQueue());
    // Compared only after the queue is empty, so a late bounce would have raised the count.
    EXPECT_EQ(mail.maildir(buero).count() + mail.maildir(kunde).count(), before);
}

TEST_F(PrivateMailSystemTest, ImapShowsTheDeliveredMailOnlyInsideTls) {
    const PrivateMailSystem& mail = *shared_;
    // This test sends its own mail, so it does not depend on the order of the suite's tests;
    // because the send asks for reports, it also puts the delivery report into buero's Maildir,
    // which the imaps case for buero looks for.
    ASSERT_EQ(sendWithCmail(mail, kunde, QStringLiteral("Lieferschein 815")).exitCode, 0);
    ASSERT_TRUE(mail.waitForEmptyQueue());

    const struct Case {
        const char* mode;
        QString login;
        QString password;
        const char* login_reply;  // "OK" or part of the refusal
        const char* subject;      // one of the subjects listed, when logged in
    } cases[] = {
        {"starttls", kunde, password, "OK", "Lieferschein 815"},
        {"imaps", buero, password, "OK", "Successful Mail Delivery Report"},
        {"clear", kunde, password, "Plaintext authentication disallowed", nullptr},
        {"imaps", kunde, QStringLiteral("falsch"), "AUTHENTICATIONFAILED", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.login.toStdString() + " " + c.password.toStdString());
        const QJsonObject seen = probeImap(mail, QString::fromLatin1(c.mode), c.login, c.password);
        EXPECT_THAT(seen["login"].toString().toStdString(), HasSubstr(c.login_reply));
        if (c.subject) {
            EXPECT_THAT(strings(seen["subjects"]), Contains(c.subject));
        }
        // Only the clear session is checked for capabilities: before TLS, Dovecot must offer
        // LOGINDISABLED and no AUTH=PLAIN.
        if (QLatin1String(c.mode) == QLatin1String("clear")) {
            EXPECT_THAT(strings(seen["capabilities"]), AllOf(Contains("LOGINDISABLED"), Not(Contains("AUTH=PLAIN"))));
        }
    }
    // Dovecot took no connection for secure without TLS.
    EXPECT_THAT(mail.dovecotLog().toStdString(),
                AllOf(HasSubstr("Login: user=<kunde@example.test>"), Not(HasSubstr("secured"))));
}

// Each case starts a system of its own without Dovecot, since the options differ per case and only
// SMTP is probed. In the middle case, the bare HELO name "buero" is refused at RCPT with 504; the
// third case shows that a full domain name passes the same check.
TEST(PrivateMailSystem, OffersWhatItsOptionsSay) {
    const struct Case {
        const char* name;
        MailSystemOptions options;
        const char* helo;
        bool smtputf8;
        const char* size;
        int rcptCode;
    } cases[] = {
        {"as it comes", withAccounts({.imap = false}), "buero", false, "SIZE 10240000", 250},
        {"SMTPUTF8, a size limit and a strict HELO",
         withAccounts({.smtputf8 = true, .messageSizeLimit = 200000, .strictHelo = true, .imap = false}), "buero", true,
         "SIZE 200000", 504},
        {"a full domain name passes the strict HELO", withAccounts({.strictHelo = true, .imap = false}),
         "pc1.example.test", false, "SIZE 10240000", 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Constructed inside the loop, so each system stops at the end of its iteration, before
        // the next one starts.
        const PrivateMailSystem mail(c.options);
        const QJsonObject seen = probeSmtp(mail, QString::fromLatin1(c.helo), kunde);
        // No login before STARTTLS, whatever the options.
        EXPECT_THAT(strings(seen["clear"]), AllOf(Contains("STARTTLS"), Not(Contains(HasSubstr("AUTH")))));
        const std::vector<std::string> tls = strings(seen["tls"]);
        EXPECT_THAT(tls, AllOf(Contains("AUTH PLAIN LOGIN"), Contains("DSN"), Contains(c.size)));
        // SMTPUTF8 must be offered exactly when the options ask for it.
        EXPECT_EQ(std::find(tls.begin(), tls.end(), "SMTPUTF8") != tls.end(), c.smtputf8);
        // auth and rcpt are pairs of reply code and reply text; 235 is a successful AUTH.
        EXPECT_EQ(seen["auth"].toArray().at(0).toInt(), 235);
        EXPECT_EQ(seen["rcpt"].toArray().at(0).toInt(), c.rcptCode)
            << seen["rcpt"].toArray().at(1).toString().toStdString();
    }
}

TEST(PrivateMailSystem, AcceptsAnUnknownUserFirstAndBouncesWhenAskedTo) {
    // With BounceLater, RCPT accepts the unknown user with 250, and the bounce becomes message 1
    // of buero's Maildir, since this system is fresh.
    const PrivateMailSystem mail(withAccounts({.unknownRecipient = UnknownRecipient::BounceLater, .imap = false}));
    const CmailRun run = sendWithCmail(mail, QStringLiteral("niemand@example.test"), QStringLiteral("Mahnung 12"));
    ASSERT_EQ(run.exitCode, 0) << text(run.errorOutput);
    EXPECT_EQ(run.result["reply_code"].toInt(), 250);

    ASSERT_TRUE(mail.waitForMessages(buero, 1));
    EXPECT_THAT(text(mail.maildir(buero).message(1)),
                AllOf(HasSubstr("Subject: Undelivered Mail Returned to Sender"),
                      HasSubstr("Final-Recipient: rfc822; niemand@example.test"), HasSubstr("Action: failed"),
                      HasSubstr("Status: 5.1.1"), HasSubstr("Subject: Mahnung 12")));
    EXPECT_TRUE(mail.waitForEmptyQueue());
}

TEST(PrivateMailSystem, SaysWhyItDoesNotStart) {
    try {
        // An address without '@' is refused by private_mta.sh configure; the exception carries its
        // standard error, which quotes the address and names the expected form.
        const PrivateMailSystem mail({.accounts = {{QStringLiteral("buero"), password}}, .imap = false});
        FAIL() << "started with an account without a domain";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr("'buero'"), HasSubstr("name@domain.tld")));
    }
}

}  // namespace
}  // namespace sendwerk::testing
