// sendwerk-senden as an administrator runs it, every case in this process: the whole
// command (runCommand) on a data root built from scratch, on the virtual clock, with the
// in-process mail client, so the office's pauses cost nothing. One smoke run starts the
// built program in real time, with the real cmail and the loopback SMTP server.
#include "command.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include "dbf/table.h"
#include "mailserver/mail_server_fixture.h"
#include "mta/private_mail_system.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/file_system.h"
#include "queue/testing/fake_mail_client.h"
#include "support/memory_stream.h"
#include "support/temp_office.h"

namespace sendwerk {
namespace {

using testing::FakeMailClient;
using testing::MemoryStream;
using testing::PlannedAnswer;
using testing::TempOffice;

// Exit code and both output streams of one run; the code is -1 until a run fills it in.
struct Finished {
    int code = -1;
    QString out;
    QString err;
};

// While it lives, this process stands where the command is started in an office: the
// office's settings file in SENDWERK_CONFIG, its root as the current folder.
class StartedIn {
public:
    // Records whether SENDWERK_CONFIG was set at all, apart from its value, and the current
    // folder, before changing both. The destructor can then put back exactly what was there.
    StartedIn(const QString& settingsFile, const QString& folder)
        : hadConfig_(qEnvironmentVariableIsSet("SENDWERK_CONFIG")),
          config_(qgetenv("SENDWERK_CONFIG")),
          folder_(QDir::currentPath()) {
        // The path is encoded for the file system, so a root with non-ASCII characters reaches the
        // command unchanged.
        qputenv("SENDWERK_CONFIG", QFile::encodeName(settingsFile));
        QDir::setCurrent(folder);
    }
    // Unsets the variable when it was unset before, since an empty value would still count as set.
    ~StartedIn() {
        if (hadConfig_)
            qputenv("SENDWERK_CONFIG", config_);
        else
            qunsetenv("SENDWERK_CONFIG");
        QDir::setCurrent(folder_);
    }
    // Not copyable, because each copy would restore the environment and the folder once more.
    StartedIn(const StartedIn&) = delete;
    StartedIn& operator=(const StartedIn&) = delete;

private:
    bool hadConfig_;
    QByteArray config_;
    QString folder_;
};

// A data root for the command, mapped as drives C: and T: of its own settings file.
class HeadlessOffice {
public:
    HeadlessOffice() {
        writeSettings({});
        // Only the file's presence is checked at start; its content is not a table.
        office.write(QStringLiteral("t/ZUMA/mwstdat.dbf"), "server copy");
        office.makeFolder(QStringLiteral("c/ZUMA"));
        const QString settings = office.native(QStringLiteral("c/ZUMA/MWSTDAT"));
        EXPECT_TRUE(dbf::Table::create(settings,
                                       {{QStringLiteral("DATVER"), 'C', 40, 0}, {QStringLiteral("F10"), 'C', 10, 0}}));
        // Opened exclusively to add the single record; without that record the data root would be
        // empty, which the refusal test further down brings about by cutting the table.
        auto table = dbf::Table::open(settings, dbf::ShareMode::Exclusive);
        table.value()->appendBlank();
        // A drive path; the settings' [drives] map resolves C: to the c folder below this root.
        table.value()->put(QStringLiteral("DATVER"), "C:\\BUERO\\");
        table.value()->commit();
        for (const char* folder : {"c/BUERO/CMail/Ausgang/failure", "c/BUERO/CMail/Ausgang/quarantine"})
            office.makeFolder(QString::fromLatin1(folder));
        // Port 2525 is only written into the connection data; cases that reach a real server call
        // connectTo again with that server's port.
        connectTo(2525);
        // One address the runs can send to, and one that the failure case plans to refuse. Every
        // other recipient goes to quarantine.
        office.write(QStringLiteral("c/BUERO/CMail/WhiteList.mad"), "kunde@example.org,\r\nabgelehnt@example.org,\r\n");
    }

    // The settings file: the drive map and, when given, the CA file the mail client
    // trusts and more lines.
    void writeSettings(const QString& caFile, const QByteArray& more = {}) {
        // Paths go in as UTF-8. caFile adds a [mail] section, and `more` is appended as it stands,
        // so it may open sections of its own.
        QByteArray text = "[drives]\nC=" + office.native(QStringLiteral("c")).toUtf8() +
                          "\nT=" + office.native(QStringLiteral("t")).toUtf8() + "\n";
        if (!caFile.isEmpty()) text += "[mail]\ncafile=" + caFile.toUtf8() + "\n";
        text += more;
        office.write(QStringLiteral("sendwerk.conf"), text);
    }

    // The connection data: the loopback server on `port`, user "buero", password "geheim".
    void connectTo(int port) { connectTo(port, "buero", "geheim", "buero@example.org", "antwort@example.org"); }
    // The connection data: a server on 127.0.0.1:`port` with this account.
    void connectTo(int port, const QByteArray& user, const QByteArray& password, const QByteArray& from,
                   const QByteArray& replyTo) {
        // Six CRLF-ended lines in this order: host, user, password, port, sender, reply-to. The
        // incomplete-connection cases write fewer.
        office.write(QStringLiteral("c/BUERO/CMail/Verbindung.dat"), "127.0.0.1\r\n" + user + "\r\n" + password +
                                                                         "\r\n" + QByteArray::number(port) + "\r\n" +
                                                                         from + "\r\n" + replyTo + "\r\n");
    }
    // The office's mail client is the cmail of this build.
    bool useBuiltCmail() const {
        // A symbolic link at the name the command looks for, without .exe. It returns false when
        // the link cannot be made, for instance when the name already exists.
        return QFile::link(testing::binaryDir() + QStringLiteral("/tools/cmail/cmail"),
                           office.native(QStringLiteral("c/BUERO/CMail/cmail")));
    }

    // The folder is relative to CMail, so the subfolders are given as "Ausgang/failure" or
    // "Ausgang/quarantine".
    void order(const char* name, const QByteArray& content, const char* folder = "Ausgang") {
        office.write(QStringLiteral("c/BUERO/CMail/%1/%2").arg(QString::fromLatin1(folder), QString::fromLatin1(name)),
                     content);
    }

    // The command in this process, as if started in the office's root.
    Finished run(const QStringList& arguments = {}) {
        // Restored when run returns, so every call starts from the same environment and folder.
        const StartedIn startedIn(office.native(QStringLiteral("sendwerk.conf")), office.root());
        MemoryStream out;
        MemoryStream err;
        // The virtual clock and the fake client belong to the office, so planned answers and
        // recorded mails carry over from one run of the same office to the next.
        const int code = senden::runCommand(arguments, {clock, out.file(), err.file(), &client});
        return {code, out.text(), err.text()};
    }

    // The built program in a process of its own, on the real clock.
    Finished runProgram() {
        // The child inherits the test's environment plus SENDWERK_CONFIG and starts in the office
        // root. The clock is real, so the office's pauses are actually waited out.
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SENDWERK_CONFIG"), office.native(QStringLiteral("sendwerk.conf")));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(office.root());
        process.start(testing::binaryDir() + QStringLiteral("/tools/sendwerk-senden/sendwerk-senden"), {});
        // Two minutes bound a real-time run, so a hanging program fails the test instead of
        // blocking it.
        EXPECT_TRUE(process.waitForFinished(120000)) << process.errorString().toStdString();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Any mail the fake client recorded, an order mail or an error report, means the client was
    // started.
    bool clientWasStarted() const { return !client.orderMails().isEmpty() || !client.reportMails().isEmpty(); }

    // Every file below the root with its content's hash and its modification time.
    QMap<QString, QString> tree() const {
        // Folders carry only their time, and files their time plus a SHA-256 of the content.
        // Comparing two snapshots catches a write, a move, a new or removed entry, or a touched
        // time.
        QMap<QString, QString> files;
        QDirIterator it(office.root(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            // Milliseconds are kept, so a rewrite within the same second still changes the entry.
            QString state = info.lastModified().toString(Qt::ISODateWithMs);
            QFile file(info.filePath());
            if (info.isFile() && file.open(QIODevice::ReadOnly))
                state +=
                    QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
            // Keys are relative to the root, so two snapshots of one office compare path by path.
            files.insert(QDir(office.root()).relativeFilePath(info.filePath()), state);
        }
        return files;
    }

    // Declared first, because files and client below are built from it, and members are built in
    // declaration order.
    TempOffice office;
    VirtualClock clock;
    // The office's files as the client sees them, for the result files it writes.
    FileSystem files{PathResolver(
        {{QChar('C'), office.native(QStringLiteral("c"))}, {QChar('T'), office.native(QStringLiteral("t"))}})};
    // Built after clock and files, which it takes.
    FakeMailClient client{clock, files};
};

// What one successfully sent single order prints after the settings line: its order line, then the
// summary.
const char* const kSentOrderLines =
    "Brief_123456_2024-07-15.ausg: gesendet (kunde@example.org)\n"
    "1 Auftrag: 1 gesendet, 0 Fehler, 0 Quarantäne, 0 ohne Adresse\n";

// A sent order is moved below gesendet, into a folder for its number and its kind, with its result
// file beside it. It leaves the outbox, and the send log table exists.
void expectFiledAsSent(const HeadlessOffice& o) {
    EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/gesendet/123456/Brief/Brief_123456_2024-07-15.ausg")));
    EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/gesendet/123456/Brief/Brief_123456_2024-07-15.result")));
    EXPECT_FALSE(o.office.exists(QStringLiteral("c/BUERO/CMail/Ausgang/Brief_123456_2024-07-15.ausg")));
    EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/LOG_SENDWERK.DBF")));
}

TEST(SendCommand, SendsOneOrderAndFilesIt) {
    HeadlessOffice o;
    o.order("Brief_123456_2024-07-15.ausg", "kunde@example.org|||Ihre Unterlagen|||Guten Tag|||");
    // Started without arguments: a plain send round on the fake client, answered as accepted.
    const Finished run = o.run();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    expectFiledAsSent(o);
    ASSERT_EQ(o.client.orderMails().size(), 1);
    EXPECT_EQ(o.client.orderMails().first().value("-subject:"), "Ihre Unterlagen");
    EXPECT_EQ(o.client.orderMails().first().value("-to:"), "kunde@example.org");
    // stdout starts with the settings file the command read, followed by the order line and the
    // summary.
    EXPECT_EQ(run.out,
              "Einstellungen aus " + o.office.native(QStringLiteral("sendwerk.conf")) + "\n" + kSentOrderLines);
}

// The one run in real time: the built program starts the real cmail, which delivers over
// STARTTLS to the loopback server; the office's pauses make it take about ten seconds.
TEST(SendCommand, TheBuiltProgramSendsThroughTheRealMailClient) {
    // The certificates live in a temporary folder that goes at the end of the test. The server
    // demands the same login the default connection data names.
    QTemporaryDir certificateFolder;
    const testing::Certificates certificates = testing::makeCertificates(certificateFolder.path());
    testing::MailServer server(testing::tlsOptions(certificates) +
                               QStringList{"--user", "buero", "--password", "geheim"});
    HeadlessOffice o;
    o.connectTo(server.port());
    // The CA file goes into the settings, so the client can verify the loopback server's
    // certificate.
    o.writeSettings(certificates.caFile());
    // Without the link the program finds no client, and the run would stop with status 3.
    ASSERT_TRUE(o.useBuiltCmail());
    o.order("Brief_123456_2024-07-15.ausg", "kunde@example.org|||Ihre Unterlagen|||Guten Tag|||");

    const Finished run = o.runProgram();

    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "Einstellungen aus " + o.office.native(QStringLiteral("sendwerk.conf")) + "\n" + kSentOrderLines);
    expectFiledAsSent(o);
    // The server may record the message only after the program has exited, so the test waits
    // instead of reading at once.
    ASSERT_TRUE(server.waitForMessages(1));
    // Envelope 1 is the message just awaited; its recipients and TLS flag are what the server
    // recorded.
    EXPECT_EQ(server.envelope(1)["rcpt_tos"].toArray(), QJsonArray({"kunde@example.org"}));
    EXPECT_TRUE(server.envelope(1)["tls"].toBool());
    EXPECT_EQ(server.decoded(1)["headers"].toObject()["Subject"].toString(), "Ihre Unterlagen");
}

// The fast pace through the real client: every mail of the run over one login, RSET
// between them, and nothing of the session left in the outbox.
TEST(SendCommand, TheBuiltProgramSendsAFastRunOverOneConnection) {
    QTemporaryDir certificateFolder;
    const testing::Certificates certificates = testing::makeCertificates(certificateFolder.path());
    testing::MailServer server(testing::tlsOptions(certificates) +
                               QStringList{"--user", "buero", "--password", "geheim"});
    HeadlessOffice o;
    o.connectTo(server.port());
    o.writeSettings(certificates.caFile(), "[queue]\npace=fast\n");
    ASSERT_TRUE(o.useBuiltCmail());
    // Two single orders and a list of two recipients make four mails in all, which is why the
    // server is awaited for four messages.
    for (const char* name : {"Brief_100001_2024-07-15.ausg", "Brief_100002_2024-07-15.ausg"})
        o.order(name, "kunde@example.org|||Ihre Unterlagen|||Guten Tag|||");
    o.order("Liste_100003_2024-07-15.ausg", "{kunde@example.org,kunde@example.org}|||Liste|||Guten Tag|||");

    const Finished run = o.runProgram();

    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The summary counts orders, and the list counts once: three orders, all sent.
    EXPECT_TRUE(run.out.contains("3 Aufträge: 3 gesendet")) << run.out.toStdString();
    ASSERT_TRUE(server.waitForMessages(4));
    // Counted over every command the server received during the run.
    int logins = 0, resets = 0;
    for (const testing::ReceivedCommand& c : server.commands()) {
        logins += c.command == "AUTH" ? 1 : 0;
        resets += c.command == "RSET" ? 1 : 0;
    }
    EXPECT_EQ(logins, 1);
    // Three resets for four mails, one between each pair of consecutive mails in the single
    // session.
    EXPECT_EQ(resets, 3);
    // Only files directly in the outbox are listed, so the failure and quarantine subfolders don't
    // count.
    EXPECT_TRUE(QDir(o.office.native(QStringLiteral("c/BUERO/CMail/Ausgang"))).entryList(QDir::Files).isEmpty());
}

// A wrong password in the connection data, against a real Postfix: the run stops at the
// first order after one refused login, files nothing as failed, sends no error report
// through the same account, exits 6 and says why on stderr (the journal, under systemd).
TEST(SendCommand, TheBuiltProgramStopsAtARefusedLoginAndKeepsTheOutbox) {
    // Only the SMTP side is needed here.
    testing::MailSystemOptions options;
    options.imap = false;
    const testing::PrivateMailSystem mail(options);
    HeadlessOffice o;
    o.writeSettings(mail.caFile());
    // The login and the sender are the same account, and the password is wrong.
    o.connectTo(mail.smtpPort(), "buero@example.test", "falsch", "buero@example.test", "buero@example.test");
    o.office.write(QStringLiteral("c/BUERO/CMail/WhiteList.mad"), "kunde@example.test,\r\n");
    ASSERT_TRUE(o.useBuiltCmail());
    o.order("Brief_123456_2024-07-15.ausg", "kunde@example.test|||Ihre Unterlagen|||Guten Tag|||");
    o.order("Brief_123457_2024-07-15.ausg", "kunde@example.test|||Noch mehr|||Guten Tag|||");

    const Finished run = o.runProgram();

    EXPECT_EQ(run.code, 6) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Das Mail-Konto ist nicht nutzbar: Der Server 127.0.0.1:%1 hat die "
                                                "Anmeldung als buero@example.test abgelehnt (Benutzer oder Passwort "
                                                "falsch?)")
                                     .arg(mail.smtpPort())))
        << run.err.toStdString();
    // Both orders stay in the outbox: the first was not at fault, and the second was never tried.
    for (const char* name : {"Brief_123456_2024-07-15.ausg", "Brief_123457_2024-07-15.ausg"})
        EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/Ausgang/") + QString::fromLatin1(name))) << name;
    EXPECT_TRUE(
        QDir(o.office.native(QStringLiteral("c/BUERO/CMail/Ausgang/failure"))).entryList(QDir::Files).isEmpty());
    const auto log =
        dbf::Table::open(o.office.native(QStringLiteral("c/BUERO/CMail/LOG_SENDWERK")), dbf::ShareMode::Shared);
    ASSERT_TRUE(log.ok()) << log.cause().toStdString();
    // The record count is checked on an open table, so the log must exist even though it stays
    // empty.
    EXPECT_EQ(log.value()->recCount(), 0) << "no \"F\" record for an order that is not at fault";

    // Waits for the server's log line of the closed session before counting, so the counts below
    // see the whole session.
    ASSERT_TRUE(mail.waitForPostfixLog(QRegularExpression(QStringLiteral("auth=0/1 quit=1"))));
    EXPECT_EQ(mail.postfixLog().count(QStringLiteral("authentication failed")), 1) << mail.postfixLog().toStdString();
    EXPECT_EQ(mail.postfixLog().count(QStringLiteral("disconnect from")), 1) << "no second connection";
    EXPECT_EQ(mail.maildir(QStringLiteral("kunde@example.test")).count(), 0);
}

TEST(SendCommand, PanesAndQuietChooseWhatIsPrinted) {
    HeadlessOffice o;
    o.order("Brief_123456_2024-07-15.ausg", "fremd@example.org|||B|||T|||");
    // With --panes the command prints the panes instead of order lines. The stranger goes to
    // quarantine, and the status is 4.
    const Finished panes = o.run({"--panes"});
    EXPECT_EQ(panes.code, 4);
    EXPECT_TRUE(panes.out.contains("=== oMle1 Ausgang ===\n")) << panes.out.toStdString();
    EXPECT_TRUE(panes.out.contains("Brief_123456_2024-07-15.ausg - Adresse?\n")) << panes.out.toStdString();
    EXPECT_FALSE(panes.out.contains("Brief_123456_2024-07-15.ausg: Quarantäne")) << "no order lines beside the panes";

    // The order is moved back into the outbox by hand, so the quiet run has the same order to
    // quarantine again.
    QFile::rename(o.office.native(QStringLiteral("c/BUERO/CMail/Ausgang/quarantine/Brief_123456_2024-07-15.ausg")),
                  o.office.native(QStringLiteral("c/BUERO/CMail/Ausgang/Brief_123456_2024-07-15.ausg")));
    const Finished quiet = o.run({"--quiet"});
    EXPECT_EQ(quiet.code, 4);
    // Quiet leaves only the summary line.
    EXPECT_EQ(quiet.out, "1 Auftrag: 0 gesendet, 0 Fehler, 1 Quarantäne, 0 ohne Adresse\n");
}

// Cron mails whatever a job prints: quiet, a run that changed nothing says nothing.
TEST(SendCommand, QuietSaysNothingWhenNothingHappened) {
    HeadlessOffice o;
    // The short form of --quiet: with an empty outbox there is not even a summary, and nothing
    // goes to stderr.
    const Finished empty = o.run({"-q"});
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.out, "") << "an empty outbox";
    EXPECT_EQ(empty.err, "");

    o.order("Brief_100001_x.ausg", "kunde|||B|||T|||");  // on the whitelist, without "@"
    const Finished first = o.run({"--quiet"});
    EXPECT_EQ(first.code, 4);
    EXPECT_EQ(first.out, "1 Auftrag: 0 gesendet, 0 Fehler, 0 Quarantäne, 1 ohne Adresse\n") << "new: reported";
    // The same order without address, seen again, is not reported again. The status stays 4
    // because the order still waits.
    const Finished again = o.run({"--quiet"});
    EXPECT_EQ(again.code, 4) << "the order still waits";
    EXPECT_EQ(again.out, "") << "the same order without address, already reported";
    // One error report across both runs: the repeat sent none.
    EXPECT_EQ(o.client.reportMails().size(), 1);

    o.order("Brief_100002_x.ausg", "kunde@example.org|||B|||T|||");
    // A newly sent order makes the quiet run print again, and the summary also counts the older
    // order without address.
    const Finished sent = o.run({"--quiet"});
    EXPECT_EQ(sent.out, "2 Aufträge: 1 gesendet, 0 Fehler, 0 Quarantäne, 1 ohne Adresse\n") << "one was sent";
}

// The exit statuses a timer or cron job reads, one case each (0, all sent, is the
// first test's).
TEST(SendCommand, ExitStatusSaysHowTheRunEnded) {
    // Each case names its arrangement, the expected code and a part of stdout and stderr; an empty
    // part matches any output.
    const struct {
        const char* name;
        std::function<void(HeadlessOffice&)> arrange;
        int code;
        const char* out;  // part of stdout
        const char* err;  // part of stderr
    } cases[] = {
        {"one failed",
         [](HeadlessOffice& t) {
             t.order("Brief_100002_x.ausg", "abgelehnt@example.org|||B|||T|||");
             // One planned failure files the only order as Fehler, and the status is 4.
             t.client.plan(PlannedAnswer::failure());
         },
         4, "Brief_100002_x.ausg: Fehler (abgelehnt@example.org)\n1 Auftrag: 0 gesendet, 1 Fehler", ""},
        {"connection data incomplete",
         [](HeadlessOffice& t) {
             // Two of six values: the run stops before anything is sent, with status 5, and the
             // order stays.
             t.office.write(QStringLiteral("c/BUERO/CMail/Verbindung.dat"), "127.0.0.1\r\nbuero\r\n");
             t.order("Brief_100001_x.ausg", "kunde@example.org|||B|||T|||");
         },
         5, "1 Auftrag: 0 gesendet, 0 Fehler, 0 Quarantäne, 0 ohne Adresse, 1 bleibt im Ausgang\n",
         "Verbindungsdaten unvollständig: 2 von 6 Werten in CMail\\Verbindung.dat.\nEs wurde nichts gesendet."},
        {"client missing",
         [](HeadlessOffice& t) {
             // The missing program shows at the first send: the run ends with status 3, and the
             // order stays.
             t.client.plan(PlannedAnswer::missingProgram());
             t.order("Brief_100001_x.ausg", "kunde@example.org|||B|||T|||");
         },
         3, "Brief_100001_x.ausg: bleibt im Ausgang\n", "Das Mail-Programm C:\\BUERO\\CMail\\cmail.exe fehlt"},
        {"the account unusable",
         [](HeadlessOffice& t) {
             // account_failure marks the account, not the order, so both orders stay in the outbox
             // and the status is 6.
             t.client.plan(PlannedAnswer::text(
                 R"json({"status": "failure", "account_failure": true, "message": "Keine Verbindung zu 127.0.0.1:2525"})json"));
             t.order("Brief_100001_x.ausg", "kunde@example.org|||B|||T|||");
             t.order("Brief_100002_x.ausg", "kunde@example.org|||B|||T|||");
         },
         6,
         "Brief_100001_x.ausg: bleibt im Ausgang\nBrief_100002_x.ausg: bleibt im Ausgang\n2 Aufträge: 0 gesendet, 0 "
         "Fehler, 0 Quarantäne, 0 ohne Adresse, 2 bleiben im Ausgang\n",
         "Probleme beim Senden!\nUrsache:\nDas Mail-Konto ist nicht nutzbar: Keine Verbindung zu 127.0.0.1:2525\n"},
    };
    // A fresh office per case, so no plan or file of one case reaches the next.
    for (const auto& c : cases) {
        HeadlessOffice fresh;
        c.arrange(fresh);
        const Finished run = fresh.run();
        EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.out))) << c.name << "\n" << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << c.name << "\n" << run.err.toStdString();
    }
}

TEST(SendCommand, RefusesWhatItDoesNotKnowAndSendsNothing) {
    HeadlessOffice o;
    // One order waits in the outbox throughout, to show that no refused call touches it.
    o.order("Brief_123456_2024-07-15.ausg", "kunde@example.org|||B|||T|||");
    const struct {
        QStringList arguments;
        const char* err;
    } cases[] = {
        {{"--bogus"}, "unbekanntes Argument \"--bogus\""},
        {{"senden"}, "unbekanntes Argument \"senden\""},
        {{"--requeue"}, "--requeue braucht failure oder quarantine, nicht \"\""},
        {{"--requeue", "ausgang"}, "--requeue braucht failure oder quarantine"},
        {{"--list", "--dry-run"}, "\"--dry-run\" passt nicht"},
        {{"--quiet", "--panes"}, "\"--panes\" passt nicht"},
        {{"--list", "--quiet"}, "--panes und --quiet gelten nur für eine Sende-Runde"},
        {{"-x"}, "unbekanntes Argument \"-x\""},
        {{"-l", "-n"}, "\"-n\" passt nicht"},
        {{"--requeue", "failure", "-n", "--dry-run"}, "\"--dry-run\" passt nicht"},
    };
    // Every refusal exits 2 and writes its message right after the program's name, then the usage;
    // nothing goes to stdout.
    for (const auto& c : cases) {
        const Finished run = o.run(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.code, 2) << what;
        EXPECT_TRUE(run.err.startsWith("sendwerk-senden: " + QString::fromUtf8(c.err)))
            << what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("\nAufruf: sendwerk-senden")) << what;
        EXPECT_TRUE(run.out.isEmpty()) << what;
    }
    // After all ten refusals the client was never started, the order is still in the outbox and no
    // send log exists, so refusing comes before any start-up.
    EXPECT_FALSE(o.clientWasStarted());
    EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/Ausgang/Brief_123456_2024-07-15.ausg")));
    EXPECT_FALSE(o.office.exists(QStringLiteral("c/BUERO/CMail/LOG_SENDWERK.DBF")));
}

TEST(SendCommand, DryRunShowsChecksAndCallsAndChangesNothing) {
    HeadlessOffice o;
    // The first order has an attachment, and the second a list of a stranger and a whitelisted
    // address. The third holds a whitelist entry without "@", and the fourth sits in failure, so
    // the outbox holds three orders.
    o.order("Brief_100001_2024-07-15.ausg", "kunde@example.org|||Ihre Unterlagen|||Guten Tag|||C:\\BUERO\\a.pdf");
    o.order("Brief_100002_2024-07-15.ausg", "{fremd@example.org,kunde@example.org}|||B|||T|||");
    o.order("Brief_100003_2024-07-15.ausg", "kunde|||B|||T|||");  // on the list as part of an address
    o.order("Brief_100004_2024-07-15.ausg", "kunde@example.org|||B|||T|||", "Ausgang/failure");
    // Snapshot of every time and content, to show the dry run changes nothing at all.
    const QMap<QString, QString> before = o.tree();

    const Finished run = o.run({"--dry-run"});

    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(o.tree(), before) << "nothing written, moved or touched";
    EXPECT_FALSE(o.clientWasStarted());
    // The client's path as the command looks for it; no file is there, which brings the warning.
    const QString client = o.office.native(QStringLiteral("c/BUERO/CMail/cmail"));
    // The call shown for each mail to be sent. The password goes through file descriptor 0, and
    // the dry run shows where it comes from instead of its value.
    const QString call = "    " + client +
                         " -host:buero@127.0.0.1:2525 -password-fd:0 -starttls -to:kunde@example.org "
                         "-from:buero@example.org -reply-to:antwort@example.org ";
    const QString input = QStringLiteral(" < (Passwort aus CMail\\Verbindung.dat)\n");
    // section('\n', 1) drops the first line, the settings path. A value with a space is quoted
    // whole, as in '-subject:Ihre Unterlagen', while -subject:B is not, and an order without
    // attachment gives an empty -a:.
    EXPECT_EQ(
        run.out.section('\n', 1).toStdString(),
        ("Probelauf: 3 Aufträge im Ausgang; es wird nichts gesendet, verschoben oder geschrieben.\n"
         "ACHTUNG: das Mail-Programm fehlt: legen Sie " +
         client +
         " an (zum Beispiel als Verknüpfung auf /usr/bin/cmail); eine Sende-Runde bräche beim ersten Auftrag ab.\n"
         "Brief_100001_2024-07-15.ausg\n"
         "  kunde@example.org: wird gesendet\n" +
         call +
         "'-subject:Ihre Unterlagen' '-body:Guten Tag' -a:C:\\BUERO\\a.pdf -dsn:SFD -mdn "
         "-envid:sw-0-Brief_100001_2024-07-15+2Eausg "
         "-results:C:\\BUERO\\CMail\\Ausgang\\Brief_100001_2024-07-15.result" +
         input +
         "Brief_100002_2024-07-15.ausg\n"
         "  fremd@example.org: Quarantäne (nicht auf der Whitelist)\n"
         "  kunde@example.org: wird gesendet\n" +
         call +
         "-subject:B -body:T -a: -dsn:SFD -mdn -envid:sw-2-Brief_100002_2024-07-15+2Eausg "
         "-results:C:\\BUERO\\CMail\\Ausgang\\Brief_100002_2024-07-15.result" +
         input +
         "Brief_100003_2024-07-15.ausg\n"
         "  kunde: ohne Adresse (kein \"@\"), bleibt im Ausgang\n")
            .toStdString());
    // The password written by connectTo appears nowhere in the dry run's output.
    EXPECT_FALSE(run.out.contains("geheim"));
}

TEST(SendCommand, DryRunNamesTheMailClientItWouldStart) {
    HeadlessOffice o;
    o.order("Brief_100001_2024-07-15.ausg", "kunde@example.org|||B|||T|||");
    const QString client = o.office.native(QStringLiteral("c/BUERO/CMail/cmail"));
    // Owner-executable is enough for the dry run to find the client; it is never started.
    o.office.write(QStringLiteral("c/BUERO/CMail/cmail"), "#!/bin/sh\n");
    QFile::setPermissions(client, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const Finished run = o.run({"-n"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.contains("\nMail-Programm: " + client + "\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("    " + client + " -host:buero@127.0.0.1:2525 -password-fd:0 "))
        << run.out.toStdString();
    // The name is shown as it is on disk, with no .exe added, and without the warning given when
    // the client is not there.
    EXPECT_FALSE(run.out.contains("cmail.exe"));
    EXPECT_FALSE(run.out.contains("ACHTUNG"));
}

TEST(SendCommand, DryRunSaysWhenTheWhitelistIsMissing) {
    HeadlessOffice o;
    // Without the whitelist the dry run still exits 0 and only warns that every recipient would be
    // quarantined.
    QFile::remove(o.office.native(QStringLiteral("c/BUERO/CMail/WhiteList.mad")));
    o.order("Brief_100001_2024-07-15.ausg", "kunde@example.org|||B|||T|||");
    const Finished run = o.run({"--dry-run"});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(
        run.out.contains("ACHTUNG: C:\\BUERO\\CMail\\WhiteList.mad fehlt, jeder Empfänger käme in die Quarantäne.\n"))
        << run.out.toStdString();
}

TEST(SendCommand, ListShowsEveryFolderWithNameAgeSizeAndRecipients) {
    HeadlessOffice o;
    o.order("Brief_100001_2024-07-15.ausg", "kunde@example.org|||B|||T|||");
    // A list order's recipients are shown as written, even one without "@".
    o.order("Vorsorge_100002_2024-07-15.ausg", "{a@example.org,Notiz}|||B|||T|||");
    o.order("Brief_100003_2024-07-15.ausg", "fremd@example.org|||B|||T|||", "Ausgang/quarantine");
    const QMap<QString, QString> before = o.tree();

    const Finished run = o.run({"--list"});

    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(o.tree(), before);
    const QString c = o.office.native(QStringLiteral("c/BUERO/CMail/Ausgang"));
    // Ages match any count of seconds, since time has passed since writing. Sizes follow from the
    // content: 28 bytes for a single order here, 32 for the list. Each heading gives the data-root
    // path with backslashes, then the native path in parentheses.
    const QRegularExpression expected(QRegularExpression::anchoredPattern(
        "Einstellungen aus .*\n"
        "Tempo: office, ohne Grenze des Anbieters\n"
        "Ausgang C:\\\\BUERO\\\\CMail\\\\Ausgang\\\\ \\(" +
        QRegularExpression::escape(c) +
        "\\): 2 Aufträge\n"
        "  Brief_100001_2024-07-15.ausg  +[0-9]+ s +28 B  kunde@example.org\n"
        "  Vorsorge_100002_2024-07-15.ausg  +[0-9]+ s +32 B  a@example.org, Notiz\n"
        "Failure-Ordner C:\\\\BUERO\\\\CMail\\\\Ausgang\\\\failure\\\\ \\(.*/failure\\): 0 Aufträge\n"
        "Quarantine-Ordner C:\\\\BUERO\\\\CMail\\\\Ausgang\\\\quarantine\\\\ \\(.*/quarantine\\): 1 Auftrag\n"
        "  Brief_100003_2024-07-15.ausg  +[0-9]+ s +28 B  fremd@example.org\n"));
    EXPECT_TRUE(expected.match(run.out).hasMatch()) << run.out.toStdString();
}

TEST(SendCommand, ListNamesThePaceAndARunStopsAtTheHourlyLimit) {
    HeadlessOffice o;
    // interval=bald is not understood, so --list names it as ignored; perhour=1 allows one mail an
    // hour.
    o.writeSettings({}, "[queue]\npace=fast\nperhour=1\ninterval=bald\n");
    o.order("Brief_100001_2024-07-15.ausg", "kunde@example.org|||B|||T|||");
    o.order("Brief_100002_2024-07-15.ausg", "kunde@example.org|||B|||T|||");

    const Finished list = o.run({"--list"});
    EXPECT_TRUE(
        list.out.contains("\nTempo: fast, höchstens 1 Mails je Stunde (nicht verstanden, daher nicht "
                          "beachtet: [queue] interval=bald)\n"))
        << list.out.toStdString();

    // The run sends one mail and stops at the limit; the second order waits for the next run, and
    // reaching the limit exits 0.
    const Finished run = o.run();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.out.contains("Stundengrenze erreicht: 1 Mails in der letzten Stunde ([queue] perhour=1).\n"
                         "1 Aufträge bleiben im Ausgang; die nächste Runde sendet weiter, ab "))
        << run.out.toStdString();
    EXPECT_EQ(o.client.orderMails().size(), 1);
    EXPECT_TRUE(QFile::exists(o.office.native(QStringLiteral("c/BUERO/CMail/Ausgang/Brief_100002_2024-07-15.ausg"))));
}

TEST(SendCommand, RequeueBringsTheFolderBackIntoTheOutbox) {
    HeadlessOffice o;
    o.order("Brief_100001_2024-07-15.ausg", "kunde@example.org|||B|||T|||", "Ausgang/failure");
    o.order("Brief_100002_2024-07-15.ausg", "fremd@example.org|||B|||T|||", "Ausgang/quarantine");

    // Only the failure folder is named, so only its order is moved back, and the client is never
    // started.
    const Finished run = o.run({"--requeue", "failure"});

    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith("1 Auftrag aus C:\\BUERO\\CMail\\Ausgang\\failure\\ zurück in den Ausgang\n"))
        << run.out.toStdString();
    EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/Ausgang/Brief_100001_2024-07-15.ausg")));
    EXPECT_FALSE(o.office.exists(QStringLiteral("c/BUERO/CMail/Ausgang/failure/Brief_100001_2024-07-15.ausg")));
    EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/Ausgang/quarantine/Brief_100002_2024-07-15.ausg")))
        << "the other folder stays";
    EXPECT_FALSE(o.clientWasStarted());
}

TEST(SendCommand, RequeueWithDryRunShowsWhatWouldComeBackAndMovesNothing) {
    HeadlessOffice o;
    o.order("Brief_100001_2024-07-15.ausg", "kunde@example.org|||B|||T|||", "Ausgang/quarantine");
    o.order("Brief_100002_2024-07-15.ausg", "{a@example.org,fremd@example.org}|||B|||T|||", "Ausgang/quarantine");
    // It has the same name as the second quarantined order but lies in the outbox, so that order's
    // preview line carries the replacement note.
    o.order("Brief_100002_2024-07-15.ausg", "neu@example.org|||B|||T|||");
    const QMap<QString, QString> before = o.tree();
    // Both orders of the options, and the --requeue=quarantine spelling, give the same preview and
    // leave every file as it was.
    for (const QStringList& arguments :
         {QStringList{"--requeue", "quarantine", "--dry-run"}, QStringList{"-n", "--requeue=quarantine"}}) {
        const Finished run = o.run(arguments);
        const std::string what = arguments.join(' ').toStdString();
        EXPECT_EQ(run.code, 0) << what << run.err.toStdString();
        // The first line, the settings path, is dropped before comparing.
        EXPECT_EQ(run.out.section('\n', 1).toStdString(),
                  "Probelauf, es wird nichts verschoben: aus C:\\BUERO\\CMail\\Ausgang\\quarantine\\ kämen 2 "
                  "Aufträge zurück in den Ausgang.\n"
                  "  Brief_100001_2024-07-15.ausg  kunde@example.org\n"
                  "  Brief_100002_2024-07-15.ausg  a@example.org, fremd@example.org  (ersetzt den gleichnamigen "
                  "Auftrag im Ausgang)\n")
            << what;
        EXPECT_EQ(o.tree(), before) << what;
    }
    // The preview starts nothing that would create the send log.
    EXPECT_FALSE(o.office.exists(QStringLiteral("c/BUERO/CMail/LOG_SENDWERK.DBF"))) << "no start-up, no send log";
}

TEST(SendCommand, ShortOptionsDoWhatTheLongOnesDo) {
    // For each pair, a fresh office with one order; none of these options sends, so both runs see
    // the same queue and must print the same.
    const QStringList pairs[] = {{"-h", "--help"}, {"-V", "--version"}, {"-l", "--list"}, {"-n", "--dry-run"}};
    for (const QStringList& pair : pairs) {
        HeadlessOffice o;
        o.order("Brief_100001_2024-07-15.ausg", "kunde@example.org|||B|||T|||");
        const Finished shortForm = o.run({pair[0]});
        const Finished longForm = o.run({pair[1]});
        EXPECT_EQ(shortForm.code, 0) << pair[0].toStdString();
        EXPECT_EQ(shortForm.out, longForm.out) << pair[0].toStdString();
    }
    // -q is checked on its own because it sends, so its output is compared with the known summary
    // rather than with a second run.
    HeadlessOffice o;
    o.order("Brief_100001_2024-07-15.ausg", "kunde@example.org|||B|||T|||");
    const Finished quiet = o.run({"-q"});
    EXPECT_EQ(quiet.code, 0);
    EXPECT_EQ(quiet.out, "1 Auftrag: 1 gesendet, 0 Fehler, 0 Quarantäne, 0 ohne Adresse\n");
    EXPECT_TRUE(o.run({"-h"}).out.startsWith("Aufruf: sendwerk-senden")) << "the usage speaks German";
}

// A wrong drive map or data root: the command names the outbox it looked for instead
// of reporting an empty queue.
TEST(SendCommand, AMissingOutboxIsAnErrorNamingItsPath) {
    // A missing outbox refuses every task, the dry run, requeue and quiet included: status 1, and
    // no send log.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"--list"}, QStringList{"--dry-run"}, QStringList{"--requeue", "failure"},
          QStringList{"--requeue", "failure", "-n"}, QStringList{"-q"}}) {
        HeadlessOffice o;
        QDir(o.office.native(QStringLiteral("c/BUERO/CMail/Ausgang"))).removeRecursively();
        const Finished run = o.run(arguments);
        const std::string what = arguments.join(' ').toStdString();
        EXPECT_EQ(run.code, 1) << what;
        EXPECT_EQ(run.err, "sendwerk-senden: Den Ausgang C:\\BUERO\\CMail\\Ausgang\\ (" +
                               o.office.native(QStringLiteral("c/BUERO/CMail/Ausgang")) +
                               ") gibt es nicht; stimmen [drives] der Einstellungsdatei und DATVER in MWSTDAT.DBF?\n")
            << what;
        // No order count on stdout, where an empty queue would have printed one.
        EXPECT_FALSE(run.out.contains(QStringLiteral("Auftr"))) << what << run.out.toStdString();
        EXPECT_FALSE(o.office.exists(QStringLiteral("c/BUERO/CMail/LOG_SENDWERK.DBF"))) << what;
    }
}

// A settings table cut short has no record and gave the empty data root: the command
// then worked on an outbox in the folder it was started from and put a send log there.
// Every task refuses it, naming the table, and nothing there is touched.
TEST(SendCommand, ASettingsTableWithoutItsRecordIsRefused) {
    for (const QStringList& arguments : {QStringList{}, QStringList{"--list"}, QStringList{"--dry-run"}}) {
        HeadlessOffice o;
        const QString table = o.office.native(QStringLiteral("c/ZUMA/MWSTDAT.DBF"));
        // The file is cut after the 32-byte header, two 32-byte field descriptors, the terminator
        // byte and five bytes of the record, so no whole record is left.
        ASSERT_TRUE(QFile::resize(table, 32 + 2 * 32 + 1 + 5));  // cut within the record
        // An outbox in the start folder, as the empty data root would find it.
        o.office.makeFolder(QStringLiteral("CMail/Ausgang/failure"));
        o.office.makeFolder(QStringLiteral("CMail/Ausgang/quarantine"));
        o.office.write(QStringLiteral("CMail/Ausgang/Brief_123456_x.ausg"), "kunde@example.org|||B|||T");
        o.office.write(QStringLiteral("CMail/WhiteList.mad"), "kunde@example.org,\r\n");
        // The snapshot includes the outbox in the start folder, so any touch of it would show.
        const QMap<QString, QString> before = o.tree();
        const Finished run = o.run(arguments);
        const std::string what = arguments.join(' ').toStdString();
        EXPECT_EQ(run.code, 1) << what;
        EXPECT_EQ(run.err, "sendwerk-senden: Die Einstellungstabelle " + table +
                               " enthält keinen Datensatz und so kein Datenverzeichnis (Feld datver).\n")
            << what;
        EXPECT_EQ(o.tree(), before) << what;
        EXPECT_FALSE(o.clientWasStarted()) << what;
    }
}

// A key the program does not know leaves its setting at the default: said on stderr,
// also when quiet.
TEST(SendCommand, UnknownSettingsAreSaidEvenWhenQuiet) {
    HeadlessOffice o;
    QByteArray text = o.office.read(QStringLiteral("sendwerk.conf"));
    // reporto is no key of [mail], and [Druck] is no known section; both are named in a single
    // stderr line.
    o.office.write(QStringLiteral("sendwerk.conf"), text + "[mail]\nreporto=it@buero.example\n[Druck]\n");
    // Even quiet, the warning goes to stderr while stdout stays empty.
    const Finished run = o.run({"-q"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "sendwerk-senden: Einstellungen aus " + o.office.native(QStringLiteral("sendwerk.conf")) +
                           "; unbekannt und nicht beachtet: [mail] reporto, [Druck]\n");
}

TEST(SendCommand, RefusesToStartWithoutTheServer) {
    HeadlessOffice o;
    // Without the file on T:, the start is refused with status 1, naming the folder that was
    // searched.
    QFile::remove(o.office.native(QStringLiteral("t/ZUMA/mwstdat.dbf")));
    const Finished run = o.run();
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(
        run.err,
        "Keine Verbindung zum ZentralServer!\nVersuchen Sie es später nochmal!\n(Gesucht: mwstdat.dbf im Ordner " +
            o.office.native(QStringLiteral("t/ZUMA")) + ")\n");
}

TEST(SendCommand, ANamedSettingsFileThatIsMissingRefusesTheStart) {
    HeadlessOffice o;
    // SENDWERK_CONFIG still names the removed file, so the command refuses instead of running on
    // defaults.
    QFile::remove(o.office.native(QStringLiteral("sendwerk.conf")));
    o.order("Brief_123456_2024-07-15.ausg", "kunde@example.org");
    const Finished run = o.run();
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "sendwerk-senden: Die Einstellungsdatei " + o.office.native(QStringLiteral("sendwerk.conf")) +
                           " (SENDWERK_CONFIG) gibt es nicht.\n");
}

TEST(SendCommand, NeverRunsBesideARunningCopy) {
    HeadlessOffice o;
    // The window holds the dispatcher's lock for its whole run.
    const InstanceLock::Attempt held =
        InstanceLock::take(o.office.native(QStringLiteral("c/BUERO/CMail/Sendwerk.lock")));
    ASSERT_EQ(held.outcome, InstanceLock::Outcome::Taken) << held.cause.toStdString();
    o.order("Brief_123456_2024-07-15.ausg", "kunde@example.org");
    // The window sends meanwhile: nothing is wrong, and quiet, nothing is said.
    for (const QStringList& arguments : {QStringList{}, QStringList{"--requeue", "failure"}}) {
        const Finished run = o.run(arguments);
        // Status 75 for a run beside a running copy, both for sending and for requeue.
        EXPECT_EQ(run.code, 75) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err, "Sendwerk ist bereits geöffnet!\nBitte ggf. zuerst schließen!\n");
    }
    const Finished quiet = o.run({"--quiet"});
    EXPECT_EQ(quiet.code, 75);
    // Quiet, the lock leaves stdout and stderr empty, so cron sends no mail about it.
    EXPECT_EQ(quiet.out + quiet.err, "");
    EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/Ausgang/Brief_123456_2024-07-15.ausg")));
    EXPECT_EQ(o.run({"--list"}).code, 0) << "a look into the queue is fine beside the window";
}

// The loop closed against a real Postfix and Dovecot: the built program sends an order
// that is delivered and one to an unknown user that Postfix accepts and then bounces;
// the reports come back into the office's mailbox, and --reports records them, brings
// the bounced order back into the failure folder with the status in its line, records a
// read report the recipient's program sent, and leaves a report of a mail the office
// never sent in the inbox.
TEST(SendCommand, ReportsOfDeliveryBounceAndReadingComeBackIntoTheOfficesRecords) {
    testing::MailSystemOptions options;
    // The server accepts the unknown recipient and bounces it afterwards, so the send run itself
    // sees both orders as sent.
    options.unknownRecipient = testing::UnknownRecipient::BounceLater;
    const testing::PrivateMailSystem mail(options);
    const QString buero = QStringLiteral("buero@example.test");
    HeadlessOffice o;
    // A port other than 993: STARTTLS, as the settings' default says.
    o.writeSettings(mail.caFile(),
                    QStringLiteral("[reports]\nimap=%1:%2\n").arg(mail.imapHost()).arg(mail.imapPort()).toUtf8());
    o.connectTo(mail.smtpPort(), "buero@example.test", "geheim", "buero@example.test", "buero@example.test");
    // Both recipients are whitelisted, so neither goes to quarantine.
    o.office.write(QStringLiteral("c/BUERO/CMail/WhiteList.mad"), "kunde@example.test,\r\nnobody@example.test,\r\n");
    ASSERT_TRUE(o.useBuiltCmail());
    o.order("Brief_100001_2024-07-15.ausg", "kunde@example.test|||Ihre Unterlagen|||Guten Tag|||");
    o.order("Brief_100002_2024-07-15.ausg", "nobody@example.test|||Ihre Unterlagen|||Guten Tag|||");

    const Finished sent = o.runProgram();
    ASSERT_EQ(sent.code, 0) << sent.out.toStdString() << sent.err.toStdString();
    // Waits until the server has delivered or bounced everything, so the reports can arrive.
    ASSERT_TRUE(mail.waitForEmptyQueue());
    // The success report of the one and the bounce of the other (the run may have
    // handled them already when they came in time).
    const testing::Maildir inbox = mail.maildir(buero);
    const testing::Maildir handled = inbox.folder(QStringLiteral("Sendwerk-Berichte"));
    // Up to 200 waits of 100 ms each, about 20 seconds, for two reports across both folders.
    for (int waited = 0; inbox.count() + handled.count() < 2 && waited < 200; ++waited)
        mail.waitForMessages(buero, 2 - handled.count(), std::chrono::milliseconds(100));
    ASSERT_EQ(inbox.count() + handled.count(), 2);

    // The recipient's program sends a read report; another one speaks of a mail the office never sent.
    QByteArray delivered;
    // The last message in the recipient's maildir is the delivered order; the read report must
    // name its Message-ID.
    for (const QByteArray& m : mail.maildir(QStringLiteral("kunde@example.test")).messages()) delivered = m;
    const QRegularExpressionMatch id =
        QRegularExpression(QStringLiteral("Message-ID:\\s*(<[^>]+>)"), QRegularExpression::CaseInsensitiveOption)
            .match(QString::fromLatin1(delivered));
    ASSERT_TRUE(id.hasMatch()) << delivered.toStdString();
    // A read report whose Original-Message-ID matches the sent mail, delivered straight into the
    // office's inbox.
    ASSERT_TRUE(inbox.deliver(
        "From: kunde@example.test\r\nSubject: Gelesen: Ihre Unterlagen\r\n"
        "Message-ID: <mdn-1@example.test>\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/report; report-type=disposition-notification; boundary=\"M\"\r\n"
        "\r\n--M\r\nContent-Type: text/plain\r\n\r\nAngezeigt.\r\n"
        "--M\r\nContent-Type: message/disposition-notification\r\n\r\n"
        "Final-Recipient: rfc822;kunde@example.test\r\nOriginal-Message-ID: " +
        id.captured(1).toLatin1() + "\r\nDisposition: manual-action/MDN-sent-manually; displayed\r\n\r\n--M--\r\n"));
    // A bounce whose envelope id names an order this office never sent; it must stay in the inbox.
    const QByteArray foreign =
        "From: MAILER-DAEMON@example.test\r\nSubject: Undelivered Mail Returned to Sender\r\n"
        "Message-ID: <fremd-1@example.test>\r\n"
        "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n\r\n"
        "--B\r\nContent-Type: message/delivery-status\r\n\r\n"
        "Original-Envelope-Id: sw-0-Brief_999999_2024-07-15+2Eausg\r\n\r\n"
        "Final-Recipient: rfc822; kunde@example.test\r\nAction: failed\r\nStatus: 5.1.1\r\n"
        "\r\n--B--\r\n";
    ASSERT_TRUE(inbox.deliver(foreign));

    const Finished reports = o.run({"--reports"});
    EXPECT_EQ(reports.code, 0) << reports.out.toStdString() << reports.err.toStdString();
    // A report may be handled at the end of the send run or by --reports, so both outputs are
    // searched.
    const QString lines = sent.out + reports.out;
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Brief_100002_2024-07-15.ausg an nobody@example.test: unzustellbar 5.1.1")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Brief_100001_2024-07-15.ausg an kunde@example.test: gelesen")))
        << lines.toStdString();

    // The bounced order is back in the failure folder; its archive copy stays.
    EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/Ausgang/failure/Brief_100002_2024-07-15.ausg")));
    EXPECT_TRUE(o.office.exists(QStringLiteral("c/BUERO/CMail/gesendet/100002/Brief/Brief_100002_2024-07-15.ausg")));
    EXPECT_FALSE(o.office.exists(QStringLiteral("c/BUERO/CMail/Ausgang/failure/Brief_100001_2024-07-15.ausg")));

    // One row per handled report, keyed by order number and address.
    auto opened =
        dbf::Table::open(o.office.native(QStringLiteral("c/BUERO/CMail/ZUSTELLUNG.DBF")), dbf::ShareMode::Shared);
    ASSERT_TRUE(opened.ok()) << opened.cause().toStdString();
    dbf::Table& table = *opened.value();
    QStringList rows;
    for (table.goTop(); !table.eof(); table.skip())
        rows << QString::fromLatin1(
            table.text(QStringLiteral("AUFTRNR")) + ' ' + table.text(QStringLiteral("ADRESSE")) + ' ' +
            table.text(QStringLiteral("ERGEBNIS")) + ' ' + table.text(QStringLiteral("STATUS")));
    // Sorted, since the order of rows depends on when each report was handled.
    rows.sort();
    EXPECT_EQ(rows, QStringList({"100001 kunde@example.test gelesen ", "100001 kunde@example.test zugestellt 2.0.0",
                                 "100002 nobody@example.test unzustellbar 5.1.1"}));

    // Only the report of the foreign mail is left in the inbox; nothing was deleted.
    ASSERT_EQ(inbox.count(), 1);
    EXPECT_TRUE(inbox.message(1).contains("fremd-1@example.test"));
    // Three handled: the delivery report, the bounce and the read report.
    EXPECT_EQ(handled.count(), 3);
}

// A mailbox that cannot be reached is one line and changes nothing of the run.
TEST(SendCommand, AMailboxOutOfReachLeavesTheRunAsItWas) {
    HeadlessOffice o;
    // A port on loopback where no server of this test listens.
    o.writeSettings({}, "[reports]\nimap=127.0.0.1:1\n");
    o.order("Brief_123456_2024-07-15.ausg", "kunde@example.org|||Ihre Unterlagen|||Guten Tag|||");
    const Finished run = o.run();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    expectFiledAsSent(o);
    // The send run names the unreachable mailbox once and still exits 0, with the order filed as
    // sent.
    EXPECT_EQ(run.out.count(QStringLiteral("Postfach nicht erreichbar")), 1) << run.out.toStdString();

    const Finished reports = o.run({"--reports"});
    // --reports alone has nothing else to do, so the unreachable mailbox is its failure: status 7.
    EXPECT_EQ(reports.code, 7) << reports.out.toStdString();
    EXPECT_TRUE(reports.err.contains(QStringLiteral("Keine Verbindung zu 127.0.0.1:1"))) << reports.err.toStdString();
    // The settings without the [reports] line: --reports still ends with 7.
    o.writeSettings({});
    EXPECT_EQ(o.run({"--reports"}).code, 7);
}

}  // namespace
}  // namespace sendwerk
