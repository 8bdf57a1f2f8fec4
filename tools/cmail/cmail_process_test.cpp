// cmail as the dispatcher runs it: a real process with Windows-1252 arguments, against
// the loopback SMTP server on 127.0.0.1, in a throw-away office mapped as drive C:.
#include "ehlo_name.h"
#include "mailserver/mail_server_fixture.h"
#include "platform/code_page.h"
#include "support/temp_office.h"
#include "testing/cmail_run.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

namespace sendwerk::testing {
namespace {

// The password holds ':' and '@', the characters that also separate user, password and host in the
// by-hand -host: form used in NoPasswordInTheProcessList, so that case has separators inside the
// password itself. Result files, error output and the process list are all searched for these
// exact bytes.
const QByteArray password = "ge:heim@1";
// The -results: path in the DOS form the order uses. With drive C mapped to the office root by
// writeSettings, it lands at resultRelative, the path the tests read back.
const QString resultDos = QStringLiteral("C:\\ZUMA\\CMail\\Ausgang\\Sterbefall_123456_2024-07-15.result");
const QString resultRelative = QStringLiteral("ZUMA/CMail/Ausgang/Sterbefall_123456_2024-07-15.result");

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    // Binding to port 0 on loopback lets the kernel pick a free port, and getsockname reads it
    // back. The socket is closed without listen, so a connection to that port is refused, which
    // the "port closed" case needs.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// A PDF header followed by `size` filler bytes; the default gives 9 + 20000 = 20009 bytes. Because
// 131 is odd, each run of 256 indices yields every byte value once (i=0 gives 7, i=1 gives 138).
// So CR, LF, NUL and bytes above 0x7f all have to pass through the base64 attachment.
QByteArray pdfBytes(int size = 20000) {
    QByteArray bytes = "%PDF-1.4\n";
    for (int i = 0; i < size; ++i) bytes.append(char((i * 131 + 7) % 256));
    return bytes;
}

// As the dispatcher calls it: the password comes through standard input.
Pieces orderPieces(int port) {
    // The order's arguments as bytes in Windows-1252. The body has CRLF line ends and a line
    // starting with '.', which SMTP must dot-stuff and which the tests expect back as ".Gruß". The
    // literal is split after \xfc (and after \xdf further below) so that the following 'b' or 'e'
    // is not read as more hex digits. -host: carries no password; -password-fd:0 takes it from
    // standard input.
    return Pieces{{
        "-host:buero@firma.test@127.0.0.1:" + QByteArray::number(port),
        "-password-fd:0",
        "-starttls",
        "-to:kunde@example.test",
        "-from:buero@firma.test",
        "-reply-to:antwort@firma.test",
        "-subject:Rechnung f\xfcr M\xfcller \x80 100",  // 1252: ü, €
        "-body:Sehr geehrte Frau M\xfcller,\r\nanbei die Rechnung \xfc"
        "ber 100 \x80.\r\n.Gru\xdf",
        "-a:C:\\ZUMA\\Anh\xe4nge\\Rechnung.pdf",  // 1252: ä
        "-dsn:SFD",
        "-mdn",
        "-envid:sw-0-Rechnung_123456_2024-07-15",
        "-results:" + resultDos.toLatin1(),
    }};
}

class CmailProcess : public ::testing::Test {
protected:
    // Places the attachment where -a:C:\ZUMA\Anhänge\Rechnung.pdf resolves under the mapped drive.
    // It also creates the outbox folder that -results: writes into; orderPieces only works once
    // both exist.
    void SetUp() override {
        office_.write(QString::fromUtf8("ZUMA/Anhänge/Rechnung.pdf"), pdfBytes());
        office_.makeFolder(QStringLiteral("ZUMA/CMail/Ausgang"));
        writeSettings(true);
    }

    // Maps drive C to the office root. When trustTestCa is false the cafile line is left out, so
    // cmail must reject the loopback server's test certificate, as the "CA nobody trusts" case
    // expects. The failure test rewrites the file for each case, so every case starts from the
    // settings it asks for.
    void writeSettings(bool trustTestCa) {
        QString text = "[drives]\nC=" + office_.root() + "\n";
        if (trustTestCa) text += "[mail]\ncafile=" + sharedCertificates().caFile() + "\n";
        office_.write(QStringLiteral("sendwerk.conf"), text.toUtf8());
    }

    static QStringList serverOptions(const QStringList& extra, bool otherHost = false) {
        return tlsOptions(sharedCertificates(), otherHost) +
               QStringList{"--user", "buero@firma.test", "--password", QString::fromLatin1(password)} + extra;
    }

    // `input`: what waits on standard input, by default the password as the dispatcher
    // hands it over.
    Finished runCmail(const std::vector<QByteArray>& pieces, std::optional<QByteArray> input = password,
                      std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        // Runs the built cmail binary to completion with the office root and the settings file.
        // `input` is what cmail reads on standard input, matching -password-fd:0. fileSizeLimit is
        // set only by the disk-full test.
        return runProgram(QFile::encodeName(binaryDir() + QStringLiteral("/tools/cmail/cmail")), pieces,
                          QFile::encodeName(office_.root()), QFile::encodeName(office_.native("sendwerk.conf")), input,
                          fileSizeLimit);
    }

    // Like runCmail, but returns with the process still running. The caller must kill and collect
    // it itself.
    Started startCmail(const std::vector<QByteArray>& pieces, std::optional<QByteArray> input) {
        return startProgram(QFile::encodeName(binaryDir() + QStringLiteral("/tools/cmail/cmail")), pieces,
                            QFile::encodeName(office_.root()), QFile::encodeName(office_.native("sendwerk.conf")),
                            input);
    }

    // Parses the result file at `relative`. A missing or malformed file yields an empty object, so
    // field checks fail rather than crash.
    QJsonObject result(const QString& relative = resultRelative) const {
        return QJsonDocument::fromJson(office_.read(relative)).object();
    }

    // What every run promises, whatever the outcome.
    void expectSafeResult(const Finished& run, const QString& relative = resultRelative) {
        // Reads the raw text rather than parsed JSON, so the password search covers every byte of
        // the file, not only its values.
        const QByteArray text = office_.read(relative);
        // ASSERT returns only from this helper; the calling test goes on with its own checks.
        ASSERT_FALSE(text.isEmpty()) << "no result file " << relative.toStdString();
        // Exactly one of the two status strings must appear: the != acts as exclusive or, so
        // neither or both fails. The match depends on the exact spacing "status": "…" in the
        // result file.
        EXPECT_TRUE(text.contains("\"status\": \"accepted\"") != text.contains("\"status\": \"failure\""))
            << text.toStdString();
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
        EXPECT_FALSE(run.errorOutput.contains(password)) << run.errorOutput.toStdString();
        // Every run, whether it succeeds or fails, leaves exactly one line on standard error.
        EXPECT_EQ(run.errorOutput.count('\n'), 1) << run.errorOutput.toStdString();
        // Every run must end within 12 s, stalled servers included.
        EXPECT_LT(run.milliseconds, 12000);
    }

    TempOffice office_;
};

TEST_F(CmailProcess, DeliversTheOrderMailWithEverythingItPromises) {
    MailServer server(serverOptions({}));
    const Finished run = runCmail(orderPieces(server.port()).list);
    expectSafeResult(run);
    // The exit code is checked before waiting for the message, so a failed send reports cmail's
    // error output rather than a timeout.
    ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
    ASSERT_TRUE(server.waitForMessages(1));

    // What the server saw in MAIL FROM and RCPT TO, with their parameters, as JSON from the
    // loopback server.
    const QJsonObject envelope = server.envelope(1);
    EXPECT_EQ(envelope["mail_from"].toString(), "buero@firma.test");
    // SIZE announces the mail's own size (the server's default limit is far above it).
    // The loopback server's SMTP library records the parameters in capitals.
    EXPECT_EQ(QJsonDocument(envelope["mail_options"].toArray()).toJson().toStdString(),
              QJsonDocument(QJsonArray({"SIZE=" + QString::number(server.message(1).size()), "RET=HDRS",
                                        "ENVID=SW-0-RECHNUNG_123456_2024-07-15"}))
                  .toJson()
                  .toStdString());
    // No full domain name here ("vm"), so the local end's address literal.
    EXPECT_EQ(envelope["helo"].toString().toStdString(),
              cmail::isFullDomainName(cmail::localHostName()) ? cmail::localHostName() : std::string("[127.0.0.1]"));
    // -dsn:SFD becomes NOTIFY=SUCCESS,FAILURE,DELAY, and ORCPT carries the recipient in RFC822
    // form, both in capitals as the server library records them.
    const QJsonObject recipient = envelope["recipients"].toArray().at(0).toObject();
    EXPECT_EQ(recipient["address"].toString(), "kunde@example.test");
    EXPECT_EQ(QJsonDocument(recipient["options"].toArray()).toJson().toStdString(),
              QJsonDocument(QJsonArray({"NOTIFY=SUCCESS,FAILURE,DELAY", "ORCPT=RFC822;KUNDE@EXAMPLE.TEST"}))
                  .toJson()
                  .toStdString());
    EXPECT_TRUE(envelope["tls"].toBool());
    EXPECT_EQ(envelope["auth_login"].toString(), "buero@firma.test");
    // With -starttls, no AUTH or MAIL may go over the connection before TLS is up.
    for (const ReceivedCommand& c : server.commands())
        EXPECT_TRUE(c.tls || (c.command != "AUTH" && c.command != "MAIL")) << c.command.toStdString();

    const QJsonObject mail = server.decoded(1);
    const QJsonObject headers = mail["headers"].toObject();
    // The Windows-1252 subject must decode on the server side to the same text in Unicode, with ü
    // and € intact.
    EXPECT_EQ(headers["Subject"].toString(), QString::fromUtf8("Rechnung für Müller € 100"));
    EXPECT_EQ(headers["From"].toString(), "buero@firma.test");
    EXPECT_EQ(headers["To"].toString(), "kunde@example.test");
    EXPECT_EQ(headers["Reply-To"].toString(), "antwort@firma.test");
    // -mdn asks for the read receipt to go to the -from address, not to the -reply-to one.
    EXPECT_EQ(headers["Disposition-Notification-To"].toString(), "buero@firma.test");
    EXPECT_EQ(headers["MIME-Version"].toString(), "1.0");
    EXPECT_FALSE(headers["Date"].toString().isEmpty());
    // The ".Gruß" line must come back unchanged, so the leading dot survives stuffing for DATA.
    // CRLF line ends must survive as well.
    EXPECT_EQ(mail["body"].toString().trimmed(),
              QString::fromUtf8("Sehr geehrte Frau Müller,\r\nanbei die Rechnung über 100 €.\r\n.Gruß"));
    // The Windows-1252 body is re-encoded as UTF-8 and sent quoted-printable, which keeps the raw
    // message 7-bit.
    EXPECT_EQ(mail["body_charset"].toString(), "utf-8");
    EXPECT_EQ(mail["body_encoding"].toString(), "quoted-printable");
    // defects lists what the server's MIME parser found wrong with the message; any entry fails
    // the test.
    EXPECT_TRUE(mail["defects"].toArray().isEmpty()) << QJsonDocument(mail).toJson().toStdString();
    const QJsonArray attachments = mail["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QJsonObject pdf = attachments.at(0).toObject();
    // The attachment's name is the last part of the DOS path, without the Anhänge folder.
    EXPECT_EQ(pdf["filename"].toString(), "Rechnung.pdf");
    EXPECT_EQ(pdf["content_type"].toString(), "application/pdf");
    EXPECT_EQ(pdf["encoding"].toString(), "base64");
    // Byte-for-byte equality with pdfBytes proves that the attachment, including its bytes above
    // 0x7f, passed through base64 unchanged.
    EXPECT_EQ(QByteArray::fromBase64(pdf["data"].toString().toLatin1()), pdfBytes());

    const QJsonObject r = result();
    EXPECT_EQ(r["recipient"].toString(), "kunde@example.test");
    // 250 is the server's reply to the end of DATA, copied into the result.
    EXPECT_EQ(r["reply_code"].toInt(), 250);
    EXPECT_TRUE(r["tls"].toBool());
    EXPECT_TRUE(r["dsn_requested"].toBool());
    EXPECT_TRUE(r["mdn_requested"].toBool());
    // A Message-ID that begins with the envelope id may be folded onto a line of its own.
    EXPECT_EQ(r["message_id"].toString(), headers["Message-ID"].toString().trimmed());
    EXPECT_EQ(r["envid"].toString(), "sw-0-Rechnung_123456_2024-07-15");
    // The Message-ID starts with the envid followed by a dot.
    EXPECT_TRUE(r["message_id"].toString().startsWith("<sw-0-Rechnung_123456_2024-07-15."))
        << r["message_id"].toString().toStdString();
    EXPECT_FALSE(r["timestamp"].toString().isEmpty());
}

// Accepted variants: each changes the order or the server a little.
TEST_F(CmailProcess, AcceptedVariants) {
    // The expected subject for the cases that keep -subject as orderPieces sets it.
    const QString subject = QString::fromUtf8("Rechnung für Müller € 100");
    // Each case names only what it changes. The defaults describe the unchanged order against a
    // plain server: one attachment, DSN requested, the standard result path and no SMTPUTF8.
    const struct Case {
        const char* name;
        QStringList server{};
        // A nullopt value removes the option, which is how the report-mail case drops -a:; any
        // other value replaces the whole argument.
        std::vector<std::pair<QByteArray, std::optional<QByteArray>>> changes{};
        QString subject;
        int attachments = 1;
        bool dsn = true;
        QString resultFile = resultRelative;
        QString rcpt = QStringLiteral("kunde@example.test");  // as the server got it
        QByteArray toLine = "To: kunde@example.test";         // as the header reads, raw
        bool smtputf8 = false;
    } cases[] = {
        {.name = "empty -a:", .changes = {{"-a", "-a:"}}, .subject = subject, .attachments = 0},
        {.name = "subject with blanks and quotes as one argument",
         .changes = {{"-subject", "-subject:Angebot \"M\xfcller & S\xf6hne\" \x96 10 % Rabatt  (zwei Blanks)"},
                     {"-a", "-a:"}},
         .subject = QString::fromUtf8("Angebot \"Müller & Söhne\" – 10 % Rabatt  (zwei Blanks)"),
         .attachments = 0},
        {.name = "DSN not offered", .server = {"--no-dsn"}, .subject = subject, .dsn = false},
        {.name = "SMTPUTF8 offered", .server = {"--smtputf8"}, .subject = subject},
        {.name = "report mail form: no -a:, bare result name",
         .changes = {{"-a", std::nullopt},
                     {"-reply-to", "-reply-to:buero@firma.test"},
                     {"-results", "-results:Fehlermail.result"}},
         .subject = subject,
         .attachments = 0,
         .resultFile = QStringLiteral("Fehlermail.result")},
        {.name = "a domain with umlauts goes in its ASCII form",
         .changes = {{"-to", "-to:Kunde M\xfcller <kunde@m\xfcller-bau.example>"}},
         .subject = subject,
         .rcpt = QStringLiteral("kunde@xn--mller-bau-q9a.example"),
         .toLine = "To: =?UTF-8?B?S3VuZGUgTcO8bGxlcg==?= <kunde@xn--mller-bau-q9a.example>"},
        {.name = "umlauts before the @ with SMTPUTF8",
         .server = {"--smtputf8"},
         .changes = {{"-to",
                      "-to:j\xfcrgen@stra\xdf"
                      "e.example"}},
         .subject = subject,
         .rcpt = QString::fromUtf8("jürgen@xn--strae-oqa.example"),
         .toLine = "To: j\xc3\xbcrgen@xn--strae-oqa.example",
         .smtputf8 = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server with its own port and message store, so message 1 is
        // always this case's mail.
        MailServer server(serverOptions(c.server));
        Pieces pieces = orderPieces(server.port());
        // The changes are applied in order on top of the unchanged order.
        for (const auto& [option, value] : c.changes) pieces.set(option, value);
        const Finished run = runCmail(pieces.list);
        expectSafeResult(run, c.resultFile);
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput.toStdString();
        ASSERT_TRUE(server.waitForMessages(1));

        // 8-bit only in the address that needs SMTPUTF8, never an encoded word in one.
        const QByteArray raw = server.message(1);
        // The To: line must appear whole between CRLFs, exactly as the case expects. That means
        // the ASCII form of an umlaut domain, an encoded word for a display name, or raw UTF-8
        // only where SMTPUTF8 is in use.
        EXPECT_TRUE(raw.contains("\r\n" + c.toLine + "\r\n")) << raw.left(600).toStdString();
        QByteArray rest = raw;
        // With the To: line cut out, every remaining byte must be 7-bit. So headers and body use
        // encodings, and only an SMTPUTF8 address may carry 8-bit bytes.
        rest.replace(c.toLine, "");
        for (const char ch : rest) ASSERT_LT(static_cast<unsigned char>(ch), 0x80u) << "8-bit byte in the message";
        const QJsonObject mail = server.decoded(1);
        EXPECT_EQ(mail["headers"].toObject()["Subject"].toString(), c.subject);
        EXPECT_EQ(mail["attachments"].toArray().size(), c.attachments);
        EXPECT_EQ(mail["body"].toString().trimmed(),
                  QString::fromUtf8("Sehr geehrte Frau Müller,\r\nanbei die Rechnung über 100 €.\r\n.Gruß"));

        const QJsonObject envelope = server.envelope(1);
        const QJsonObject recipient = envelope["recipients"].toArray().at(0).toObject();
        EXPECT_EQ(recipient["address"].toString(), c.rcpt);
        // SMTPUTF8 goes on MAIL FROM only when an address needs it. "SMTPUTF8 offered" keeps it
        // off, because the mere offer is not enough.
        EXPECT_EQ(envelope["mail_options"].toArray().contains(QStringLiteral("SMTPUTF8")), c.smtputf8);
        EXPECT_EQ(envelope["mail_options"].toArray().contains(QStringLiteral("RET=HDRS")), c.dsn);
        // When the server offers no DSN, recipients carry no NOTIFY or ORCPT, and the result must
        // hold a non-empty dsn_note. With DSN, dsn_note stays empty.
        EXPECT_EQ(recipient["options"].toArray().isEmpty(), !c.dsn);
        const QJsonObject r = result(c.resultFile);
        EXPECT_EQ(r["dsn_requested"].toBool(), c.dsn);
        EXPECT_EQ(r["dsn_note"].toString().isEmpty(), c.dsn) << r["dsn_note"].toString().toStdString();
        // The result names the recipient as the order wrote it.
        EXPECT_EQ(r["recipient"].toString(), decode1252(pieces.value("-to")));
    }
}

// Counts the commands with this verb that the server received; each bool match adds 0 or 1.
int countCommand(const MailServer& server, const QString& command) {
    int count = 0;
    for (const ReceivedCommand& c : server.commands()) count += c.command == command;
    return count;
}

// A failure of the account (exit 3, "account_failure": true) fails every mail of the
// account alike; a failure of the mail (exit 1) is this mail's own.
TEST_F(CmailProcess, FailuresAreReportedWithTheStepAndNoSecretLeaks) {
    // Each case sets up one way to fail and the result it must give. The defaults are a normal
    // server, the test CA trusted, the right password on standard input, exit code 1 and no
    // reply-code check.
    const struct Case {
        const char* name;
        QStringList server{};
        bool noServer = false;
        bool otherHost = false;
        bool trustTestCa = true;
        std::vector<std::pair<QByteArray, std::optional<QByteArray>>> changes{};
        QByteArray input = password;
        int exitCode = 1;
        const char* step = "";
        int replyCode = -1;  // -1: do not check
        QString says{};      // part of the message; PORT stands for the server's port
        bool whole = false;  // `says` is the whole message
        bool sawMail = false;
        // The session ends with QUIT; not after a broken TLS handshake, nor after vmime
        // gave up on a refused EHLO and HELO (it drops such a connection itself).
        bool quits = true;
    } cases[] = {
        // One refused login, one AUTH, the message exactly as written: the password is
        // "falsch", and nothing in the message is taken for it.
        {.name = "wrong password",
         .input = "falsch",
         .exitCode = 3,
         .step = "AUTH",
         .replyCode = 535,
         .says = QStringLiteral(
             "Der Server 127.0.0.1:PORT hat die Anmeldung als buero@firma.test abgelehnt (Benutzer oder Passwort "
             "falsch?)"),
         .whole = true},
        {.name = "wrong password that is a word of the message",
         .input = "Passwort",
         .exitCode = 3,
         .step = "AUTH",
         .replyCode = 535,
         .says = QStringLiteral(
             "Der Server 127.0.0.1:PORT hat die Anmeldung als buero@firma.test abgelehnt (Benutzer oder Passwort "
             "falsch?)"),
         .whole = true},
        {.name = "password never handed over",
         .changes = {{"-password-fd", "-password-fd:7"}},
         .exitCode = 3,
         .step = "arguments",
         .says = QStringLiteral("Passwort nicht von Deskriptor 7 gelesen: der Deskriptor ist nicht offen"),
         .whole = true},
        {.name = "recipient 550",
         .server = {"--reject550", "kunde@example.test"},
         .step = "RCPT",
         .replyCode = 550,
         .says = QStringLiteral("abgelehnt"),
         .sawMail = true},
        {.name = "recipient 450",
         .server = {"--reject450", "kunde@example.test"},
         .step = "RCPT",
         .replyCode = 450,
         .says = QStringLiteral("abgelehnt"),
         .sawMail = true},
        {.name = "no STARTTLS while required",
         .server = {"--no-starttls"},
         .exitCode = 3,
         .step = "STARTTLS",
         .says = QStringLiteral("STARTTLS")},
        {.name = "certificate for another host",
         .otherHost = true,
         .exitCode = 3,
         .step = "STARTTLS",
         .says = QStringLiteral("anderen Host"),
         .quits = false},
        {.name = "certificate from a CA nobody trusts",
         .trustTestCa = false,
         .exitCode = 3,
         .step = "STARTTLS",
         .says = QStringLiteral("nicht vertrauenswürdig"),
         .quits = false},
        {.name = "port closed",
         .noServer = true,
         .exitCode = 3,
         .step = "connect",
         .replyCode = 0,
         .says = "Keine Verbindung"},
        {.name = "EHLO and HELO refused",
         .server = {"--refuse-ehlo"},
         .exitCode = 3,
         .step = "EHLO",
         .replyCode = 550,
         .says = QStringLiteral("Der Server 127.0.0.1:PORT hat die Begrüßung EHLO "),
         .quits = false},
        {.name = "the name in EHLO refused only at RCPT",
         .server = {"--refuse-helo-at-rcpt"},
         .exitCode = 3,
         .step = "RCPT",
         .replyCode = 504,
         .says = QStringLiteral("Der Server 127.0.0.1:PORT lehnt den Namen ab, mit dem cmail sich meldet (EHLO "),
         .sawMail = true},
        {.name = "sender domain without an ASCII form",
         .changes = {{"-from", "-from:buero@m\xfcller_bau.example"}},
         .exitCode = 3,
         .step = "address",
         .says = QString::fromUtf8("Absender: Ungültige Adresse \"buero@müller_bau.example\"")},
        {.name = "recipient domain without an ASCII form",
         .changes = {{"-to", "-to:kunde@m\xfcller_bau.example"}},
         .step = "address",
         .says = QString::fromUtf8("Empfänger: Ungültige Adresse \"kunde@müller_bau.example\"")},
        {.name = "recipient with umlauts before the @, no SMTPUTF8",
         .changes = {{"-to", "-to:j\xfcrgen@example.test"}},
         .step = "MAIL",
         .says = QString::fromUtf8("Die Adresse jürgen@example.test hat Umlaute vor dem @; der Mail-Server "
                                   "127.0.0.1:PORT nimmt sie nicht an (er bietet kein SMTPUTF8)"),
         .whole = true},
        {.name = "sender with umlauts before the @, no SMTPUTF8",
         .changes = {{"-from", "-from:b\xfcro@firma.test"}},
         .exitCode = 3,
         .step = "MAIL",
         .says = QString::fromUtf8("Die Adresse büro@firma.test hat Umlaute vor dem @")},
        {.name = "larger than the server takes",
         .server = {"--size-limit", "20000"},
         .step = "SIZE",
         .says = QString::fromUtf8("der Mail-Server 127.0.0.1:PORT nimmt höchstens 20,0 kB (20.000 Bytes) an; "
                                   "nichts gesendet")},
        {.name = "missing attachment",
         .changes = {{"-a", "-a:C:\\ZUMA\\Anh\xe4nge\\fehlt.pdf"}},
         .step = "attachment",
         .replyCode = 0,
         .says = QString::fromUtf8("C:\\ZUMA\\Anhänge\\fehlt.pdf")},
        {.name = "bad arguments",
         .changes = {{"-to", std::nullopt}},
         .exitCode = 2,
         .step = "arguments",
         .replyCode = 0,
         .says = QStringLiteral("-to:")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the office, so the previous case's result is removed first; otherwise
        // expectSafeResult could read that file instead of this run's.
        QFile::remove(office_.native(resultRelative));
        writeSettings(c.trustTestCa);
        std::unique_ptr<MailServer> server;
        // unique_ptr lets the "port closed" case run with no server at all; closedPort then
        // supplies a port where the connection is refused.
        if (!c.noServer) server = std::make_unique<MailServer>(serverOptions(c.server, c.otherHost));
        const int port = server ? server->port() : closedPort();
        Pieces pieces = orderPieces(port);
        for (const auto& [option, value] : c.changes) pieces.set(option, value);
        const Finished run = runCmail(pieces.list, c.input);
        expectSafeResult(run);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errorOutput.toStdString();

        const QJsonObject r = result();
        EXPECT_EQ(r["step"].toString(), c.step);
        // account_failure must be set exactly when the exit code is 3, and be clear for exits 1
        // and 2.
        EXPECT_EQ(r["account_failure"].toBool(), c.exitCode == 3);
        if (c.replyCode >= 0) {
            EXPECT_EQ(r["reply_code"].toInt(), c.replyCode);
        }
        const QString says = QString(c.says).replace(QStringLiteral("PORT"), QString::number(port));
        if (c.whole) {
            EXPECT_EQ(r["message"].toString(), says);
        } else {
            EXPECT_TRUE(r["message"].toString().contains(says)) << r["message"].toString().toStdString();
        }
        if (server) {
            // No failure may leave a delivered message behind.
            EXPECT_EQ(server->messageCount(), 0);
            // A second login attempt on the connection would show up as a second AUTH; the
            // wrong-password cases must stop after one.
            EXPECT_LE(countCommand(*server, "AUTH"), 1) << "one login per connection";
            // sawMail marks failures that come after MAIL was sent, such as a refused RCPT. Every
            // other case must fail before MAIL.
            EXPECT_EQ(countCommand(*server, "MAIL") > 0, c.sawMail);
            for (const ReceivedCommand& command : server->commands())
                EXPECT_TRUE(command.tls || command.command != "AUTH") << "AUTH in clear";
            const std::vector<ReceivedCommand> seen = server->commands();
            // A session in which the server saw no command is not checked for QUIT.
            if (!seen.empty() && c.quits) {
                EXPECT_EQ(seen.back().command.toStdString(), "QUIT");
            }
        }
    }
}

// The disk is full before the mail goes out: the server would accept it and the result
// could not be written, so the dispatcher, seeing no answer, sent it again in every run.
TEST_F(CmailProcess, WithoutRoomForItsResultItSendsNothingAndSaysSo) {
    MailServer server(serverOptions({}));
    // A 100-byte file-size limit leaves no room for the result file, while the server itself would
    // accept the mail.
    const Finished run = runCmail(orderPieces(server.port()).list, password, rlim_t{100});
    EXPECT_EQ(run.exitCode, 1) << run.errorOutput.toStdString();
    EXPECT_TRUE(run.errorOutput.contains("nichts gesendet")) << run.errorOutput.toStdString();
    EXPECT_FALSE(run.errorOutput.contains(password));
    EXPECT_EQ(server.messageCount(), 0);
    // The server received no command at all, so cmail finds out that it cannot write its result
    // before it connects.
    EXPECT_TRUE(server.commands().empty()) << "cmail connected";
    // Neither the result nor a temporary file for it may be left in the outbox.
    EXPECT_EQ(QDir(office_.native("ZUMA/CMail/Ausgang")).entryList(QDir::Files), QStringList())
        << "no result and no temporary file";
}

// While cmail runs (here: waiting for a server that never greets), any local user can
// read its arguments. As the dispatcher calls it, they never held the password; given by
// hand in -host:, it is masked.
TEST_F(CmailProcess, NoPasswordInTheProcessList) {
    // A listener that accepts connections but never sends a greeting. cmail stays blocked inside
    // its session while the test reads its arguments.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 2), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // The port the kernel chose when the socket was bound to port 0, read back by getsockname.
    const QByteArray port = QByteArray::number(ntohs(address.sin_port));

    // `shows` is what /proc must display. In the first case that is -password-fd:0. In the second
    // it is -host: with the password replaced by as many '*' as it has characters, nine for
    // "ge:heim@1".
    const struct Case {
        const char* name;
        QByteArray host;
        bool throughInput;
        QByteArray shows;
    } cases[] = {
        {"through standard input", "-host:buero@firma.test@127.0.0.1:" + port, true, "-password-fd:0"},
        {"by hand in -host:", "-host:buero@firma.test:" + password + "@127.0.0.1:" + port, false,
         "-host:buero@firma.test:" + QByteArray(password.size(), '*') + "@127.0.0.1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -host is replaced on the next line, so the port given here is never used.
        Pieces pieces = orderPieces(0);
        pieces.set("-host", c.host);
        // With the password inline, -password-fd is dropped and no input is given, so nothing
        // waits on standard input.
        if (!c.throughInput) pieces.set("-password-fd", std::nullopt);
        QElapsedTimer clock;
        clock.start();
        const Started cmail = startCmail(pieces.list, c.throughInput ? std::optional(password) : std::nullopt);

        // Its connection comes long after the masking, which is the first thing it does.
        pollfd connection{listener, POLLIN, 0};
        // Waiting for the connection orders the read: cmail masks its arguments before it
        // connects, so from this point /proc shows the masked form.
        ASSERT_EQ(poll(&connection, 1, 10000), 1) << "cmail did not connect";
        const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        // /proc/<pid>/cmdline holds the process's current arguments, separated by NUL bytes,
        // including any overwrite cmail made in place.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(cmail.pid));
        ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
        const QByteArray shown = cmdline.readAll();
        // SIGKILL ends cmail's wait for a greeting; collect then reaps it. The accepted peer is
        // closed only after that.
        kill(cmail.pid, SIGKILL);
        collect(cmail, clock);
        close(peer);

        EXPECT_FALSE(shown.contains(password)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.shows)) << shown.toStdString();
        // Masking may touch only the password; the other arguments must stay readable.
        EXPECT_TRUE(shown.contains("-to:kunde@example.test")) << "the other arguments stay readable";
    }
    close(listener);
}

// One stall scenario: the server flag, the step and the message text the result must show, whether
// delivery is uncertain, and the exit code.
struct StallCase {
    const char* name;
    const char* option;
    const char* step;
    bool uncertain;
    const char* says;
    int exitCode;  // 3: no answer before the login is the account's failure
};

// gtest uses this to print a parameter in test output, showing the case name instead of raw bytes.
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

// Runs the process fixture once per StallCase, so each case gets a fresh office and the same
// helpers.
class CmailStall : public CmailProcess, public ::testing::WithParamInterface<StallCase> {};

// The server never answers. A shortened budget (3 s, of which the network gets 2.5 s)
// takes the same paths as the whole one without waiting its 10 s.
TEST_P(CmailStall, StillGetsAResultInTime) {
    const StallCase& c = GetParam();
    MailServer server(serverOptions({c.option}));
    // set returns the changed Pieces, so .list yields the arguments with -budget:3 added.
    const Finished run = runCmail(orderPieces(server.port()).set("-budget", "-budget:3").list);
    expectSafeResult(run);
    // Ending well under 10 s shows the shortened budget was honoured rather than the full one.
    EXPECT_LT(run.milliseconds, 10000) << "the whole budget was waited for";
    EXPECT_EQ(run.exitCode, c.exitCode);
    const QJsonObject r = result();
    EXPECT_EQ(r["status"].toString(), "failure");
    EXPECT_EQ(r["account_failure"].toBool(), c.exitCode == 3);
    EXPECT_EQ(r["step"].toString(), c.step);
    // Only the stall after DATA leaves open whether the server kept the mail. That case alone
    // marks delivery uncertain, and it exits 1 as the mail's own failure.
    EXPECT_EQ(r["delivery_uncertain"].toBool(), c.uncertain);
    EXPECT_TRUE(r["message"].toString().contains(QString::fromUtf8(c.says))) << r["message"].toString().toStdString();
}

// Two stalls are tested. The one after EHLO comes before the login, so it is an account failure at
// step STARTTLS. The one after DATA is a mail failure with uncertain delivery. The lambda names
// each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Server, CmailStall,
    ::testing::Values(StallCase{"AfterEhlo", "--stall-after-ehlo", "STARTTLS", false, "Zeitbudget", 3},
                      StallCase{"AfterData", "--stall-after-data", "end of DATA", true, "ungewiss", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sendwerk::testing
