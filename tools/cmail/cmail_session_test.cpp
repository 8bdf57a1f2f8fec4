// cmail's session ("-session:"): the mails of a run over one connection, handed in as
// job files, against the loopback SMTP server.
#include "mailserver/mail_server_fixture.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/mail_job.h"
#include "support/folder_watch.h"
#include "support/temp_office.h"
#include "testing/cmail_run.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace sendwerk::testing {
namespace {

// The password and the session key are written to cmail's standard input in that order, each
// ending in a newline.
const QByteArray kPassword = "geheim";
// Every job file carries a key, and the session sends only jobs whose key equals this one.
const QByteArray kToken = "0123456789abcdef";
// The outbox in DOS form; the trailing backslash lets job and result names be appended directly.
const QString kOutbox = QStringLiteral("C:\\ZUMA\\CMail\\Ausgang\\");

class CmailSession : public ::testing::Test {
protected:
    // Drive C maps to the office root and the test CA is trusted. The outbox is created before any
    // session starts watching it.
    CmailSession() {
        office_.makeFolder(QStringLiteral("ZUMA/CMail/Ausgang"));
        office_.write(
            QStringLiteral("sendwerk.conf"),
            ("[drives]\nC=" + office_.root() + "\n[mail]\ncafile=" + sharedCertificates().caFile() + "\n").toUtf8());
    }

    MailServer server(const QStringList& extra = {}) {
        return MailServer(tlsOptions(sharedCertificates()) +
                          QStringList{"--user", "buero@firma.test", "--password", QString::fromLatin1(kPassword)} +
                          extra);
    }

    // The session's own -host: names the server's port. The jobs name port 1 and their mails still
    // arrive, so the session's connection is what carries them.
    Started start(int port) {
        return startProgram(
            QFile::encodeName(binaryDir() + QStringLiteral("/tools/cmail/cmail")),
            {"-session:" + kOutbox.toLatin1(), "-host:buero@firma.test@127.0.0.1:" + QByteArray::number(port),
             "-password-fd:0", "-starttls"},
            QFile::encodeName(office_.root()), QFile::encodeName(office_.native("sendwerk.conf")),
            kPassword + '\n' + kToken + '\n');
    }

    // A job as the dispatcher writes it: the one-mail call's arguments.
    void job(const QString& name, const QByteArray& to, const QByteArray& token = kToken) {
        // The one-mail arguments as the dispatcher would pass them. -results: names where the
        // session files this job's result.
        const QList<QByteArray> arguments = {"-host:buero@firma.test@127.0.0.1:1",
                                             "-password-fd:0",
                                             "-starttls",
                                             "-to:" + to,
                                             "-from:buero@firma.test",
                                             "-subject:Rechnung " + name.toLatin1(),
                                             "-body:Guten Tag",
                                             "-a:",
                                             "-results:" + (kOutbox + name).toLatin1() + ".result"};
        // The job file takes its result's name plus kMailJobSuffix (Fremd_4.result.job below) and
        // holds the key and the arguments.
        ASSERT_TRUE(files_.writeWhole(kOutbox + name + ".result" + kMailJobSuffix, mailJobBytes(token, arguments)));
    }
    // The end marker holds the session's key and no arguments; after it, the session finishes and
    // collect can reap it.
    void end() { ASSERT_TRUE(files_.writeWhole(kOutbox + kMailJobEndName, mailJobBytes(kToken, {}))); }

    // The result of the job `name`, once it is there.
    QByteArray result(const QString& name) {
        const QString path = office_.native("ZUMA/CMail/Ausgang/" + name + ".result");
        // Waits up to 15 s for the result file. If it never appears, the empty read makes the
        // caller's contains check fail.
        awaitInFolders(
            {office_.native("ZUMA/CMail/Ausgang")}, [&] { return QFile::exists(path); }, std::chrono::seconds(15));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static int countOf(const MailServer& server, const char* command) {
        int count = 0;
        for (const ReceivedCommand& c : server.commands()) count += c.command == QLatin1String(command) ? 1 : 0;
        return count;
    }

    TempOffice office_;
    FileSystem files_{PathResolver(office_.drives())};
};

TEST_F(CmailSession, SendsTheJobsOverOneConnectionAndAFailureStaysItsMails) {
    MailServer smtp = server({"--reject550", "fehlt@example.test"});
    QElapsedTimer clock;
    clock.start();
    const Started session = start(smtp.port());
    job("Brief_1", "kunde@example.test");
    // Each result is awaited before the next job is written, so the server sees the jobs in this
    // order.
    EXPECT_TRUE(result("Brief_1").contains("\"status\": \"accepted\""));
    job("Brief_2", "fehlt@example.test");
    EXPECT_TRUE(result("Brief_2").contains("\"status\": \"failure\""));
    job("Brief_3", "kunde@example.test");
    EXPECT_TRUE(result("Brief_3").contains("\"status\": \"accepted\""));
    // A job without the session's key is not sent.
    job("Fremd_4", "kunde@example.test", "falsch");
    end();
    const Finished finished = collect(session, clock);
    EXPECT_EQ(finished.exitCode, 0) << finished.errorOutput.toStdString();
    EXPECT_TRUE(finished.errorOutput.contains("ohne den Schlüssel dieser Sitzung, nicht gesendet"))
        << finished.errorOutput.toStdString();
    EXPECT_FALSE(QFile::exists(office_.native("ZUMA/CMail/Ausgang/Fremd_4.result")));
    // Left for the session whose key it holds (the dispatcher removes what none took).
    EXPECT_EQ(files_.list(kOutbox + "*.job"), QStringList{"Fremd_4.result.job"});
    EXPECT_EQ(smtp.messageCount(), 2);
    EXPECT_EQ(countOf(smtp, "AUTH"), 1);
    // Three mails over one connection are separated by two RSETs, and a single AUTH and a single
    // QUIT show that no reconnect happened.
    EXPECT_EQ(countOf(smtp, "RSET"), 2);
    EXPECT_EQ(countOf(smtp, "QUIT"), 1);
}

// The recipients of a list share their result file's name, so the next job lies under
// the name of the last as soon as its result is filed away.
TEST_F(CmailSession, JobsOfTheSameNameFollowOneAnother) {
    MailServer smtp = server();
    QElapsedTimer clock;
    clock.start();
    const Started session = start(smtp.port());
    // The same result name is reused for all 20 jobs.
    const QString result = office_.native("ZUMA/CMail/Ausgang/Liste_1.result");
    for (int n = 1; n <= 20; ++n) {
        job(QStringLiteral("Liste_1"), "kunde@example.test");
        ASSERT_TRUE(this->result(QStringLiteral("Liste_1")).contains("\"status\": \"accepted\"")) << n;
        // Moving the result aside lets the next job's result be awaited under the same name;
        // otherwise the wait would return the old file at once.
        ASSERT_TRUE(QFile::rename(result, result + '-' + QString::number(n))) << n;
    }
    end();
    EXPECT_EQ(collect(session, clock).exitCode, 0);
    EXPECT_EQ(smtp.messageCount(), 20);
}

TEST_F(CmailSession, ConnectsAgainWhenTheServerClosed) {
    // The server closes after each message, so every one of the three mails needs a new connection
    // with its own login, which makes three AUTHs.
    MailServer smtp = server({"--close-after", "1"});
    QElapsedTimer clock;
    clock.start();
    const Started session = start(smtp.port());
    for (const char* name : {"Brief_1", "Brief_2", "Brief_3"}) {
        job(QString::fromLatin1(name), "kunde@example.test");
        const QByteArray text = result(QString::fromLatin1(name));
        EXPECT_TRUE(text.contains("\"status\": \"accepted\"")) << name << text.toStdString();
    }
    end();
    EXPECT_EQ(collect(session, clock).exitCode, 0);
    EXPECT_EQ(smtp.messageCount(), 3);
    EXPECT_EQ(countOf(smtp, "AUTH"), 3);
}

}  // namespace
}  // namespace sendwerk::testing
