// cmail against a real MTA: the private Postfix of tests/mta (STARTTLS with the test CA,
// Cyrus SASL logins, virtual Maildirs, no relaying), with SMTPUTF8, a size limit and the
// strict HELO check of reject_non_fqdn_helo_hostname switched on, as an office's provider
// might have them. What the loopback server of cmail_process_test cannot show: that the
// mails arrive, what Postfix logs about each connection.
#include "mta/private_mail_system.h"
#include "support/temp_office.h"
#include "testing/cmail_run.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sendwerk::testing {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

const QString buero = QStringLiteral("buero@example.test");
const QByteArray password = "geheim";

struct Sent {
    Finished run;
    QJsonObject result;
};

// One mail from buero as the dispatcher sends it (the password on standard input),
// with an attachment of `attachmentBytes` when not 0.
Sent sendThrough(const PrivateMailSystem& mail, const QByteArray& to, const QByteArray& withPassword = password,
                 int attachmentBytes = 0) {
    TempOffice office;
    office.write(QStringLiteral("sendwerk.conf"),
                 ("[drives]\nC=" + office.root() + "\n[mail]\ncafile=" + mail.caFile() + "\n").toUtf8());
    office.makeFolder(QStringLiteral("ZUMA"));
    QByteArray attachment = "-a:";
    if (attachmentBytes > 0) {
        QByteArray bytes(attachmentBytes, '\0');
        for (int i = 0; i < attachmentBytes; ++i) bytes[i] = char((i * 131 + 7) % 256);
        office.write(QStringLiteral("ZUMA/Plan.pdf"), bytes);
        attachment = "-a:C:\\ZUMA\\Plan.pdf";
    }
    const Pieces pieces{
        {"-host:" + buero.toUtf8() + "@" + mail.smtpHost().toUtf8() + ':' + QByteArray::number(mail.smtpPort()),
         "-password-fd:0", "-starttls", "-to:" + to, "-from:" + buero.toUtf8(), "-reply-to:" + buero.toUtf8(),
         "-subject:Bauplan M\xfcller", "-body:Guten Tag", attachment, "-dsn:SFD", "-mdn",
         "-results:C:\\ZUMA\\probe.result"}};
    Sent sent;
    sent.run = runCmailIn(office.root(), office.native(QStringLiteral("sendwerk.conf")), pieces.list, withPassword);
    sent.result = QJsonDocument::fromJson(office.read(QStringLiteral("ZUMA/probe.result"))).object();
    return sent;
}

std::string text(const QByteArray& bytes) { return bytes.toStdString(); }

// Postfix's line for the last connection that ended ("disconnect from ... commands=N").
QString lastDisconnect(const PrivateMailSystem& mail) {
    const QStringList lines = mail.postfixLog().split(u'\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].contains(QLatin1String("disconnect from"))) return lines[i];
    return {};
}

class CmailThroughPostfix : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        MailSystemOptions options;
        options.accounts = {{buero, QString::fromLatin1(password)},
                            {QString::fromUtf8("jürgen@example.test"), QString::fromLatin1(password)},
                            {QStringLiteral("info@xn--mller-bau-q9a.example"), QString::fromLatin1(password)}};
        options.smtputf8 = true;
        options.messageSizeLimit = 200000;
        options.strictHelo = true;
        options.imap = false;
        mail_ = new PrivateMailSystem(options);
    }
    static void TearDownTestSuite() {
        delete mail_;
        mail_ = nullptr;
    }
    static inline PrivateMailSystem* mail_ = nullptr;
};

// Delivered into the Maildirs under a strict HELO check: a domain with umlauts goes as
// its ASCII form, a local part with umlauts as UTF-8 with SMTPUTF8, neither as an
// encoded word in the headers.
TEST_F(CmailThroughPostfix, InternationalAddressesArrive) {
    const struct Case {
        const char* name;
        QByteArray to;  // Windows-1252, as the order has it
        QString mailbox;
        const char* toHeader;  // as the Maildir keeps it, with LF
        const char* received;  // how Postfix names the session it took the mail in
    } cases[] = {
        {"a domain with umlauts", "info@m\xfcller-bau.example", QStringLiteral("info@xn--mller-bau-q9a.example"),
         "To: info@xn--mller-bau-q9a.example\n", "with ESMTPSA"},
        {"umlauts before the @", "J\xfcrgen Meier <j\xfcrgen@example.test>", QString::fromUtf8("jürgen@example.test"),
         "To: =?UTF-8?B?SsO8cmdlbiBNZWllcg==?= <j\xc3\xbcrgen@example.test>\n", "with UTF8SMTPSA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = mail_->maildir(c.mailbox).count();
        const Sent sent = sendThrough(*mail_, c.to);
        ASSERT_EQ(sent.run.exitCode, 0) << text(sent.run.errorOutput);
        EXPECT_EQ(sent.result["status"].toString(), "accepted");
        ASSERT_TRUE(mail_->waitForMessages(c.mailbox, before + 1));
        const QByteArray delivered = mail_->maildir(c.mailbox).message(before + 1);
        EXPECT_THAT(text(delivered), AllOf(HasSubstr(c.toHeader), HasSubstr("Delivered-To: " + c.mailbox.toStdString()),
                                           HasSubstr(c.received), Not(HasSubstr("<=?"))))
            << text(delivered.left(1200));
    }
}

// One refused login, no second mechanism, and the connection ends with QUIT; the
// message says what happened, whole, without taking any of its words for the password.
TEST_F(CmailThroughPostfix, AWrongPasswordCostsOneLoginPerConnection) {
    const Sent sent = sendThrough(*mail_, "info@m\xfcller-bau.example", "falsch");
    EXPECT_EQ(sent.run.exitCode, 3) << text(sent.run.errorOutput);
    EXPECT_TRUE(sent.result["account_failure"].toBool());
    EXPECT_TRUE(sent.result["tls"].toBool()) << "the login was refused inside TLS";
    EXPECT_EQ(sent.result["step"].toString(), "AUTH");
    EXPECT_EQ(sent.result["reply_code"].toInt(), 535);
    EXPECT_EQ(sent.result["message"].toString(),
              QStringLiteral("Der Server 127.0.0.1:%1 hat die Anmeldung als buero@example.test abgelehnt (Benutzer "
                             "oder Passwort falsch?)")
                  .arg(mail_->smtpPort()));
    ASSERT_TRUE(mail_->waitForPostfixLog(QRegularExpression(QStringLiteral("auth=0/1 quit=1 commands=4/5"))))
        << mail_->postfixLog().toStdString();
    EXPECT_THAT(lastDisconnect(*mail_).toStdString(), HasSubstr("ehlo=2 starttls=1 auth=0/1 quit=1 commands=4/5"));
    EXPECT_EQ(mail_->postfixLog().count(QStringLiteral("SASL PLAIN authentication failed")), 1);
    EXPECT_FALSE(mail_->postfixLog().contains(QStringLiteral("SASL LOGIN authentication failed")));
}

// A mail above the server's SIZE is refused before MAIL FROM, with both sizes, and the
// upload never starts.
TEST_F(CmailThroughPostfix, AMailAboveTheSizeLimitIsRefusedBeforeTheUpload) {
    const Sent sent = sendThrough(*mail_, "info@m\xfcller-bau.example", password, 300000);
    EXPECT_EQ(sent.run.exitCode, 1) << text(sent.run.errorOutput);
    EXPECT_FALSE(sent.result["account_failure"].toBool());
    EXPECT_EQ(sent.result["step"].toString(), "SIZE");
    EXPECT_THAT(sent.result["message"].toString().toStdString(),
                AllOf(HasSubstr("Die Mail ist "), HasSubstr(" Bytes) groß, der Mail-Server"),
                      HasSubstr("nimmt höchstens 200,0 kB (200.000 Bytes) an; nichts gesendet")));
    ASSERT_TRUE(mail_->waitForPostfixLog(QRegularExpression(QStringLiteral("auth=1 quit=1 commands=5\\b"))))
        << mail_->postfixLog().toStdString();
    EXPECT_THAT(lastDisconnect(*mail_).toStdString(), Not(HasSubstr("mail=")));
}

// Without SMTPUTF8 a local part with umlauts cannot travel: that recipient fails before
// MAIL FROM, with a cause the operator understands.
TEST(CmailThroughPostfixWithoutSmtputf8, AnAddressWithUmlautsBeforeTheAtFailsBeforeMail) {
    MailSystemOptions options;
    options.accounts = {{buero, QString::fromLatin1(password)}};
    options.imap = false;
    const PrivateMailSystem mail(options);
    const Sent sent = sendThrough(mail, "j\xfcrgen@example.test");
    EXPECT_EQ(sent.run.exitCode, 1) << text(sent.run.errorOutput);
    EXPECT_FALSE(sent.result["account_failure"].toBool());
    EXPECT_EQ(sent.result["message"].toString(),
              QStringLiteral("Die Adresse jürgen@example.test hat Umlaute vor dem @; der Mail-Server 127.0.0.1:%1 "
                             "nimmt sie nicht an (er bietet kein SMTPUTF8)")
                  .arg(mail.smtpPort()));
    ASSERT_TRUE(mail.waitForPostfixLog(QRegularExpression(QStringLiteral("disconnect from"))));
    EXPECT_THAT(lastDisconnect(mail).toStdString(), AllOf(HasSubstr("auth=1 quit=1"), Not(HasSubstr("mail="))));
}

}  // namespace
}  // namespace sendwerk::testing
