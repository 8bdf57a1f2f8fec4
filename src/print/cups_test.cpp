// The default-printer path for real: a CUPS scheduler of the test's own (its own
// configuration, spool and socket in a temporary folder, no network port, nothing of the
// machine's printing touched) with a file printer as its default destination. The
// printer's backend is a small script of the test that keeps every job as a file.
#include "print/printout.h"

#include "platform/settings.h"
#include "state/shared.h"
#include "support/folder_watch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

namespace sendwerk {
namespace {

// The scheduler and its admin tools live in sbin, which a plain user's PATH may lack.
QString tool(const QString& name) {
    // A bare name is searched on PATH. Only when that finds nothing are /usr/sbin and /sbin
    // searched. An empty result makes the later start fail.
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}) : found;
}

// Makes a real connection attempt, so this is true only once the scheduler listens on the socket.
// A socket file that exists but does not yet listen refuses the connection. The descriptor is
// closed either way.
bool accepts(const QString& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    // address starts zeroed and the copy stops one byte short of sun_path, so the path always
    // keeps a terminating zero. A path that is too long is cut off.
    std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof address.sun_path - 1));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Owns a temporary folder tree, a cupsd running in the foreground on a socket inside that tree,
// and environment variables that point this process's CUPS clients at it.
class PrivateScheduler {
public:
    // root_ can read dir_'s path here because dir_ is declared before root_ and is therefore
    // constructed first.
    PrivateScheduler() : root_(dir_.path()) {
        for (const char* folder : {"spool", "tmp", "cache", "state", "log", "out", "client", "home", "bin/backend"})
            QDir(root_).mkpath(QString::fromLatin1(folder));
        // Filters and backends start through the scheduler's helpers.
        for (const char* part : {"daemon", "filter", "notifier", "monitor", "cgi-bin"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(part), path("bin/") + QLatin1String(part));
        // The scheduler listens only on the socket in the tree, with no TCP port, browsing or
        // sharing. The location and the default policy allow every request, so lpadmin and
        // cupsreject run without authentication.
        write("cupsd.conf", "Listen " + path("cups.sock").toUtf8() +
                                "\nBrowsing No\nBrowseLocalProtocols none\nDefaultShared No\nWebInterface No\n"
                                "LogLevel info\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        // Each folder the scheduler writes to points into the temporary tree. ServerRoot with an
        // empty folder is the root itself, followed by a slash.
        QByteArray files;
        for (const auto& [key, folder] : {std::pair{"ServerRoot", ""},
                                          {"RequestRoot", "spool"},
                                          {"TempDir", "tmp"},
                                          {"CacheDir", "cache"},
                                          {"StateDir", "state"},
                                          {"ServerBin", "bin"}})
            files += QByteArray(key) + ' ' + path(QString::fromLatin1(folder)).toUtf8() + '\n';
        // The logs go to log/, where error_log is what log() reads back and what awaitInFolders
        // watches at start-up.
        for (const auto& [key, file] : {std::pair{"AccessLog", "log/access_log"},
                                        {"ErrorLog", "log/error_log"},
                                        {"PageLog", "log/page_log"},
                                        {"Printcap", "printcap"}})
            files += QByteArray(key) + ' ' + path(QString::fromLatin1(file)).toUtf8() + '\n';
        // Only the shared data comes from the installed CUPS.
        files += "DataDir /usr/share/cups\n";
        write("cups-files.conf", files);
        // The printer: each job lands complete as out/job-N.
        write("bin/backend/sendwerkout",
              "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct sendwerkout \"Unknown\" \"Sendwerk test\"'; exit 0; }\n"
              "out=" +
                  path("out/job-").toUtf8() +
                  "$1\nif [ -n \"$6\" ]; then cat \"$6\" > $out.part; else cat > $out.part; fi\nmv $out.part $out\n");
        ::chmod(QFile::encodeName(path("bin/backend/sendwerkout")).constData(), 0700);

        // This process and its children talk to this scheduler only, and read no client
        // settings or default printer of the machine or the user.
        qputenv("CUPS_SERVER", QFile::encodeName(path("cups.sock")));
        // An empty client folder and an empty HOME mean no client.conf or personal lpoptions can
        // redirect lp or choose another default.
        qputenv("CUPS_SERVERROOT", QFile::encodeName(path("client")));
        qputenv("HOME", QFile::encodeName(path("home")));
        // Either variable would otherwise override the server's default destination that the tests
        // set with lpadmin -d.
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");

        // The scheduler's messages go straight to the test's own output.
        cupsd_.setProcessChannelMode(QProcess::ForwardedChannels);
        // -f keeps cupsd in the foreground as the QProcess's own child, so terminate() in the
        // destructor reaches it. -c and -s name the two files written above.
        cupsd_.start(tool(QStringLiteral("cupsd")), {"-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")});
        // The socket appears before it listens; the log says when it does.
        started_ = cupsd_.waitForStarted(10000) &&
                   testing::awaitInFolders(
                       {root_, path("log")}, [this] { return accepts(path("cups.sock")); }, std::chrono::seconds(30));
    }
    // Sends SIGTERM, falls back to SIGKILL after 20 seconds, and the last wait reaps whichever
    // ended it.
    ~PrivateScheduler() {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(20000)) cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }

    // False when cupsd did not start within 10 seconds or did not accept connections within 30.
    // SetUp turns this into a test failure that shows the error log.
    bool started() const { return started_; }
    // path("") yields the root followed by a slash.
    QString path(const QString& relative) const { return root_ + QLatin1Char('/') + relative; }
    // Empty when the scheduler never wrote an error log, for example when the program itself did
    // not start.
    QString log() const {
        QFile file(path("log/error_log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Runs a CUPS command against this scheduler.
    bool admin(const QString& program, const QStringList& arguments) const {
        // Merged channels make a failure message carry both standard output and standard error.
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool(program), arguments);
        // A timeout counts as a failure just as a non-zero exit does. ADD_FAILURE is non-fatal, so
        // callers that must stop wrap the call in ASSERT_TRUE.
        const bool ok = process.waitForFinished(30000) && process.exitCode() == 0;
        if (!ok) ADD_FAILURE() << program.toStdString() << ": " << process.readAll().toStdString();
        return ok;
    }
    // No printers, no jobs: each test starts from here.
    void reset() const {
        // lpstat -e prints one destination name per line. Failures of lpstat itself are not
        // checked: no output simply means nothing to remove.
        QProcess list;
        list.start(tool(QStringLiteral("lpstat")), {"-e"});
        list.waitForFinished(30000);
        const QStringList printers = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& printer : printers) admin(QStringLiteral("lpadmin"), {"-x", printer.trimmed()});
        // Removing the kept jobs ensures awaitJob sees only the job of the current test.
        for (const QString& job : QDir(path("out")).entryList(QDir::Files)) QFile::remove(path("out/") + job);
    }
    // -E enables the queue and makes it accept jobs, and -v sends its jobs to the test backend.
    // The second call, which makes it the server default, runs only when the first succeeded.
    bool addDefaultPrinter(const QString& name) const {
        return admin(QStringLiteral("lpadmin"), {"-p", name, "-E", "-v", "sendwerkout:/"}) &&
               admin(QStringLiteral("lpadmin"), {"-d", name});
    }

    // The first job that arrives within the limit; empty when none did.
    QByteArray awaitJob() const {
        // Stays empty after 60 seconds without a finished job, and also when the file cannot be
        // opened, because the predicate still returns true then.
        QByteArray job;
        testing::awaitInFolders(
            {path("out")},
            [this, &job] {
                // The backend writes job-N.part and renames it to job-N, so a name without ".part"
                // is a complete job. After reset() it is normally the only file.
                const QStringList jobs = QDir(path("out")).entryList({"job-*"}, QDir::Files);
                for (const QString& name : jobs) {
                    if (name.endsWith(QLatin1String(".part"))) continue;
                    QFile file(path("out/") + name);
                    if (file.open(QIODevice::ReadOnly)) job = file.readAll();
                    return true;
                }
                return false;
            },
            std::chrono::seconds(60));
        return job;
    }

private:
    // A failed open records a fatal failure and returns from this function only. The constructor
    // carries on with the next file.
    void write(const QString& relative, const QByteArray& bytes) const {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(bytes);
    }

    // Declared first, so it is built before root_ reads its path and removed, with everything in
    // it, after cupsd_ is gone.
    QTemporaryDir dir_;
    QString root_;
    QProcess cupsd_;
    bool started_ = false;
};

// Writes the job to folder/job.pdf, replacing any earlier one, and returns pdftotext's layout
// text. The result is empty when the file cannot be written or pdftotext produces nothing.
QString textOfPdf(const QByteArray& pdf, const QString& folder) {
    QFile file(folder + QStringLiteral("/job.pdf"));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(pdf);
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {"-layout", file.fileName(), "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One scheduler for the whole suite: the client library keeps its connection for the
// process, so it must not move to another socket between tests.
class CupsScheduler : public ::testing::Test {
protected:
    // The scheduler is made once for the suite. A failed start is not fatal here but surfaces in
    // every SetUp with the error log.
    static void SetUpTestSuite() { cups_ = new PrivateScheduler; }
    static void TearDownTestSuite() {
        delete cups_;
        cups_ = nullptr;
    }
    // Each test starts with no printers and no kept jobs, whatever the previous test added.
    void SetUp() override {
        ASSERT_TRUE(cups_->started()) << cups_->log().toStdString();
        cups_->reset();
    }
    static PrivateScheduler* cups_;
};
PrivateScheduler* CupsScheduler::cups_ = nullptr;

// Collects every report instead of printing it. The report lambda captures this, so a Desk must
// stay where it was built.
struct Desk {
    explicit Desk(const Settings& settings) : printing(settings) {
        printing.report = [this](const QString& cause) { reports.append(cause); };
    }
    Shared shared;
    Printing printing;
    QStringList reports;
};

// Empty settings mean the page printer is the default printer. The CR LF splits the text into two
// lines, and both must come back from the PDF, umlauts included.
TEST_F(CupsScheduler, PagePrintoutGoesToTheDefaultPrinter) {
    PrivateScheduler& cups = *cups_;
    ASSERT_TRUE(cups.addDefaultPrinter(QStringLiteral("buero")));

    Desk desk{Settings{}};  // pageprinter empty: the default printer
    printPages(desk.shared, desk.printing, QStringLiteral("Sehr geehrte Damen und Herren,\r\nMüller & Söhne grüßen."));
    ASSERT_TRUE(desk.reports.isEmpty()) << desk.reports.join(u'|').toStdString();

    const QByteArray job = cups.awaitJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << cups.log().toStdString();
    const QString text = textOfPdf(job, cups.path("tmp"));
    EXPECT_TRUE(text.contains(QStringLiteral("Sehr geehrte Damen und Herren,"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Müller & Söhne grüßen."))) << text.toStdString();
}

// The expected bytes start with two line breaks and ten blanks, matching Sage's row 2 and column
// 10. The literal is split after "\xE1" because a hex escape would otherwise swallow the following
// 'e'.
TEST_F(CupsScheduler, TextPrintoutThroughLpArrivesByteForByte) {
    PrivateScheduler& cups = *cups_;
    ASSERT_TRUE(cups.addDefaultPrinter(QStringLiteral("zeilendrucker")));

    Settings settings;
    settings.textPrinter = QStringLiteral("|lp -s");
    Desk desk(settings);
    printText(desk.shared, desk.printing, QStringLiteral("Grüße\r\nZeile 2"));
    ASSERT_TRUE(desk.reports.isEmpty()) << desk.reports.join(u'|').toStdString();
    EXPECT_EQ(cups.awaitJob(), QByteArray("\r\n\r\n          Gr\x81\xE1"
                                          "e\r\nZeile 2"));
}

// reset() removed every printer, so there is no default. The printout must give exactly one
// report, not one per step.
TEST_F(CupsScheduler, NoDefaultPrinterIsReportedOnce) {
    Desk desk{Settings{}};
    printPages(desk.shared, desk.printing, QStringLiteral("ins Leere"));
    ASSERT_EQ(desk.reports.size(), 1);
    EXPECT_TRUE(desk.reports[0].contains(QStringLiteral("kein Standarddrucker"))) << desk.reports[0].toStdString();
}

// cupsreject keeps the queue but makes it refuse jobs. The single report must name that queue.
TEST_F(CupsScheduler, AQueueThatRefusesJobsIsReportedOnce) {
    PrivateScheduler& cups = *cups_;
    ASSERT_TRUE(cups.addDefaultPrinter(QStringLiteral("abweisend")));
    ASSERT_TRUE(cups.admin(QStringLiteral("cupsreject"), {"abweisend"}));
    Desk desk{Settings{}};
    printPages(desk.shared, desk.printing, QStringLiteral("abgewiesen"));
    ASSERT_EQ(desk.reports.size(), 1);
    EXPECT_TRUE(desk.reports[0].contains(QStringLiteral("abweisend"))) << desk.reports[0].toStdString();
}

}  // namespace
}  // namespace sendwerk
