// cmail: sends one mail as the dispatcher's parameter string asks and writes the result
// file the dispatcher waits for. Exit status 0 accepted, 1 failure, 2 bad arguments,
// 3 failure of the account (result_file's "account_failure"); a result file is written
// in every case where "-results:" could be read, within the time budget; when its space
// cannot be reserved first (disk full), nothing is sent. One line on stderr says what
// happened; nothing secret goes anywhere. The dispatcher hands the password over a pipe
// ("-password-fd:0"); given in "-host:" by hand, it is masked in the process list as
// soon as the program runs.
#include "arguments.h"
#include "ehlo_name.h"
#include "job_folder.h"
#include "mail_address.h"
#include "message_builder.h"
#include "password_input.h"
#include "progress.h"
#include "result_file.h"
#include "send_report.h"
#include "smtp_session.h"
#include "time_budget.h"
#include "watchdog.h"

#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/program_info.h"
#include "platform/settings.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sendwerk::cmail {

namespace {

enum ExitStatus { accepted = 0, failure = 1, badArguments = 2, accountFailure = 3 };

constexpr const char* usage =
    "usage: cmail -host:USER[:PASSWORD]@HOST:PORT [-password-fd:N] -to:ADDRESS -from:ADDRESS\n"
    "             -results:RESULTFILE [-reply-to:ADDRESS] [-subject:TEXT] [-body:TEXT]\n"
    "             [-a:ATTACHMENT] [-starttls] [-dsn:SFD] [-envid:ID] [-mdn] [-budget:SECONDS]\n"
    "       cmail -session:FOLDER -host:USER@HOST:PORT -password-fd:N [-starttls]\n"
    "       cmail --help | --version\n"
    "Sends one mail and writes its result file (JSON, \"status\": \"accepted\" or \"failure\")\n"
    "within 12 seconds, or within -budget:SECONDS (1 to 12) when that is shorter. Arguments\n"
    "are Windows-1252; RESULTFILE and ATTACHMENT are DOS paths resolved through the drive\n"
    "map of the settings file (see sendwerk.conf(5)). -password-fd:N reads the password\n"
    "from descriptor N (0: standard input) up to the first line break, instead of -host:.\n"
    "-envid:ID names the send in its delivery reports (xtext, at most 100 characters) and\n"
    "begins the Message-ID when it can, so read reports name it too.\n"
    "Exit status: 0 accepted, 1 failure, 2 bad arguments, 3 failure of the account (no\n"
    "connection, TLS refused or untrusted, login refused, a sender the server refuses).\n"
    "-session:FOLDER sends the mail jobs the dispatcher writes into FOLDER (*.job: the\n"
    "session's key from the second line of descriptor N, then one mail's arguments) over\n"
    "one connection, each with its own result file and budget, until a job without\n"
    "arguments or 30 seconds without a job.\n";

void printSummary(const QString& line) { std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData()); }

// Reads the attachment named by the DOS path; returns an error text naming the path
// when it cannot be read.
QString loadAttachment(const FileSystem& fileSystem, const QString& dosPath, Attachment& into) {
    const QString native = fileSystem.native(dosPath);
    if (native.isEmpty()) return QStringLiteral("Anhang %1: Laufwerk nicht zugeordnet").arg(dosPath);
    QFile file(QFileInfo(native).absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Anhang nicht gefunden oder nicht lesbar: %1 (%2: %3)")
            .arg(dosPath, file.fileName(), file.errorString());
    into.content = file.readAll();
    into.fileName = QFileInfo(native).fileName();
    return {};
}

SendReport startingReport(const MailRequest& request) {
    SendReport report;
    report.step = QLatin1String(step::arguments);
    report.recipient = request.to;
    report.server = request.account.address();
    report.dsnAsked = request.dsn.any();
    report.mdnRequested = request.mdn;
    report.envid = request.envid;
    report.timestamp = QDateTime::currentDateTime();
    return report;
}

int statusOf(const SendReport& report) {
    if (report.accepted) return accepted;
    return report.accountFailure ? accountFailure : failure;
}

int finish(ResultFile& resultFile, SendReport report, int status) {
    report.timestamp = QDateTime::currentDateTime();
    const Result<> written = resultFile.write(report);
    printSummary(summaryLine(report));
    if (!written) {
        printSummary(
            QStringLiteral("cmail: Ergebnisdatei %1 nicht geschrieben: %2").arg(resultFile.dosPath(), written.cause()));
        return status == accepted ? failure : status;
    }
    return status;
}

// The connection of a session, kept from one mail to the next; none for a single mail.
using KeptConnection = std::unique_ptr<SmtpSession>;

// One mail of `request` within `budget`, from its result file's reservation to its
// result. `password` (from the descriptor, or the session's) is the account's when
// given. With `kept`, the mail goes over that connection (opened, or opened again when
// the server closed it, and RSET between two mails) and the connection stays; without,
// over one of its own, closed at the end. `reserved` runs once the result's space is
// taken, before anything goes out.
int sendMail(MailRequest request, const QStringList& argumentErrors, const TimeBudget& budget, const Settings& settings,
             const FileSystem& fileSystem, KeptConnection* kept, const std::function<void()>& reserved = {}) {
    if (request.results.isEmpty()) {
        printSummary(QStringLiteral("cmail: -results: fehlt, kein Ergebnis geschrieben; ") + argumentErrors.join("; "));
        return badArguments;
    }
    ResultFile resultFile(fileSystem, request.results);
    // Nothing goes out unless its result can be written afterwards.
    if (const Result<> reservation = resultFile.reserve(); !reservation) {
        printSummary(QStringLiteral("cmail: Ergebnisdatei %1 nicht anzulegen (%2); nichts gesendet")
                         .arg(request.results, reservation.cause()));
        return failure;
    }
    if (reserved) reserved();
    Progress progress(startingReport(request));
    // From here on a result is written in time, whatever hangs: reading a huge
    // attachment from a slow share counts against the budget too.
    Watchdog watchdog(budget.hardEnd(), [&] {
        SendReport late = progress.snapshot();
        if (!late.accepted) {
            late.deliveryUncertain = late.step == QLatin1String(step::dataEnd);
            late.accountFailure = late.accountFailure || inConnectionPhase(late.step);
            late.message =
                late.deliveryUncertain
                    ? QStringLiteral("Zustellung ungewiss: keine Antwort auf das Ende der Daten im Zeitbudget")
                    : QStringLiteral("Zeitbudget überschritten beim Schritt ") + late.step;
        }
        return finish(resultFile, late, statusOf(late));
    });
    const auto failBeforeSending = [&](const char* failedStep, const QString& why, int status) {
        progress.update([&](SendReport& r) {
            r.step = QLatin1String(failedStep);
            r.message = why;
            r.accountFailure = status == accountFailure;
        });
        return finish(resultFile, progress.snapshot(), status);
    };

    if (!argumentErrors.isEmpty())
        return failBeforeSending(step::arguments,
                                 QStringLiteral("Ungültige Argumente: ") + argumentErrors.join(QStringLiteral("; ")),
                                 badArguments);

    // A password that does not arrive keeps every mail of the account from going out.
    if (request.passwordFd >= 0) {
        const Result<QString> password = readPassword(request.passwordFd, budget.networkEnd());
        if (!password) return failBeforeSending(step::arguments, password.cause(), accountFailure);
        request.account.password = *password;
    }

    // Sender and reply address come from the account's connection data, the recipient
    // from the order.
    MailAddresses addresses;
    const Result<MailAddress> from = mailAddress(request.from);
    if (!from) return failBeforeSending(step::address, QStringLiteral("Absender: ") + from.cause(), accountFailure);
    addresses.from = *from;
    if (!request.replyTo.isEmpty()) {
        const Result<MailAddress> replyTo = mailAddress(request.replyTo);
        if (!replyTo)
            return failBeforeSending(step::address, QStringLiteral("Antwortadresse: ") + replyTo.cause(),
                                     accountFailure);
        addresses.replyTo = *replyTo;
    }
    const Result<MailAddress> to = mailAddress(request.to);
    if (!to) return failBeforeSending(step::address, QStringLiteral("Empfänger: ") + to.cause(), failure);
    addresses.to = *to;

    Attachment attachment;
    if (!request.attachment.isEmpty()) {
        const QString error = loadAttachment(fileSystem, request.attachment, attachment);
        if (!error.isEmpty()) return failBeforeSending(step::attachment, error, failure);
    }

    BuiltMessage message;
    try {
        const std::string messageId = newMessageId(addresses.from.asciiDomain, request.envid);
        progress.update([&](SendReport& r) { r.messageId = messageId; });
        message = buildMessage(request, addresses, request.attachment.isEmpty() ? nullptr : &attachment,
                               QDateTime::currentDateTime(), messageId);
    } catch (const std::exception& e) {
        return failBeforeSending(step::arguments,
                                 QStringLiteral("Mail nicht aufgebaut: ") + QString::fromUtf8(e.what()), badArguments);
    }

    KeptConnection own;
    KeptConnection& connection = kept ? *kept : own;
    bool open = false;
    if (connection) {
        connection->nextMail(request, budget, progress);
        // The server may have closed the connection meanwhile (an idle limit, a limit
        // of mails per connection): then a new one.
        open = connection->reset() || connection->open();
    } else {
        connection = std::make_unique<SmtpSession>(request, settings.caFile, budget, progress);
        open = connection->open();
    }
    if (open) connection->transfer(message, addresses);
    const SendReport outcome = progress.snapshot();
    const int status = finish(resultFile, outcome, statusOf(outcome));
    // A connection that failed for the account is not kept: the next mail tries anew.
    if (!kept || !open) connection.reset();
    return status;
}

// "-session:FOLDER": the mails of a run over one connection, each handed in as a job
// (job_folder.h), each with its own time budget and result file, as if it had been a
// call of its own. Ends with a job that says so, or after kSessionIdle without a job
// (a dispatcher that went away); exit status 0, or that of the password's failure.
constexpr std::chrono::seconds kSessionIdle{30};

int runSession(const ParsedArguments& parsed, const TimeBudget& budget, const Settings& settings,
               const FileSystem& fileSystem) {
    const MailRequest& session = parsed.request;
    if (session.passwordFd < 0) {
        printSummary(QStringLiteral("cmail: -session: braucht -password-fd: (Passwort und Sitzungsschlüssel)"));
        return badArguments;
    }
    const Result<SessionSecrets> secrets = readSessionSecrets(session.passwordFd, budget.networkEnd());
    if (!secrets) {
        printSummary(QStringLiteral("cmail: ") + secrets.cause());
        return accountFailure;
    }
    JobFolder jobs(fileSystem, session.session, secrets->token);
    KeptConnection connection;
    for (;;) {
        const std::optional<MailJob> job = jobs.next(kSessionIdle);
        if (!job) break;
        if (job->arguments.isEmpty()) {
            jobs.taken(*job);
            break;
        }
        const TimeBudget::Clock::time_point start = TimeBudget::Clock::now();
        ParsedArguments mail = parseArguments({job->arguments.cbegin(), job->arguments.cend()});
        // The account is the session's, with the password it was given.
        mail.request.account = session.account;
        mail.request.account.password = secrets->password;
        mail.request.passwordFd = -1;
        const TimeBudget mailBudget(
            start, mail.request.budget ? std::chrono::milliseconds(*mail.request.budget) : TimeBudget::whole);
        bool taken = false;
        sendMail(mail.request, mail.errors, mailBudget, settings, fileSystem, &connection, [&] {
            jobs.taken(*job);
            taken = true;
        });
        // Also a job whose result could not be reserved goes: it would come up again.
        // One that was taken is not erased again: under its name may lie the next job
        // by now (the recipients of a list share their result file's name).
        if (!taken) jobs.taken(*job);
    }
    if (connection) connection->close();
    return accepted;
}

int run(const std::vector<QByteArray>& arguments) {
    const TimeBudget::Clock::time_point start = TimeBudget::Clock::now();
    const ParsedArguments parsed = parseArguments(arguments);
    const MailRequest& request = parsed.request;
    const TimeBudget budget(start, request.budget ? std::chrono::milliseconds(*request.budget) : TimeBudget::whole);

    const Result<Settings> loaded = Settings::load();
    if (!loaded.ok()) {
        // Without the drive map the result file's DOS path leads nowhere.
        printSummary(QStringLiteral("cmail: ") + loaded.cause() + QStringLiteral(" Kein Ergebnis geschrieben."));
        return badArguments;
    }
    const Settings& settings = loaded.value();
    const FileSystem fileSystem(PathResolver::fromSettings(settings));
    installEhloName();
    if (request.session.isEmpty()) return sendMail(request, parsed.errors, budget, settings, fileSystem, nullptr);
    return runSession(parsed, budget, settings, fileSystem);
}

}  // namespace

}  // namespace sendwerk::cmail

int main(int argc, char** argv) {
    // Before anything else, a password given by hand in "-host:" leaves the argument
    // memory that the process list shows (/proc/PID/cmdline, ps) to every local user.
    // It stood there from the start until here, so this narrows the window; it does not
    // close it, which is why the dispatcher hands it over through "-password-fd:".
    std::vector<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
        const sendwerk::cmail::ByteSpan secret = sendwerk::cmail::passwordSpan(arguments.back());
        std::memset(argv[i] + secret.start, '*', size_t(secret.length));
    }
    if (sendwerk::answersHelpOrVersion(argc, argv, "cmail", sendwerk::cmail::usage)) return 0;
    // A file size limit must show as a write error that cmail reports, not end it.
    std::signal(SIGXFSZ, SIG_IGN);
    return sendwerk::cmail::run(arguments);
}
