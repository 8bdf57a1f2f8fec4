/*
 * Runs the sendwerk-senden command line. runCommand wraps run, which parses options, answers help
 * and version at once, loads the settings, builds one Services object that lives for the whole
 * command, and dispatches to listing, dry run, requeue, report reading or a send run. Tasks that
 * only look pass through lookUp (data root and outbox); tasks that change the queue pass through
 * startUp, which adds the start-up checks. No dialog waits for an operator: each question is
 * printed and answered no, and every path ends in an exit status.
 */
#include "command.h"

#include <QDateTime>

#include <exception>
#include <optional>

#include "console_screen.h"
#include "dbf/work_areas.h"
#include "dry_run.h"
#include "exit_status.h"
#include "options.h"
#include "order_count.h"
#include "order_report.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/office_text.h"
#include "platform/process_starter.h"
#include "platform/program_lookup.h"
#include "platform/program_info.h"
#include "platform/settings.h"
#include "queue/folders.h"
#include "queue/queue_context.h"
#include "queue/retry.h"
#include "queue/send_run.h"
#include "state/shared.h"
#include "queue/start_up.h"
#include "mailreports/mailbox_opener.h"
#include "queue/report_round.h"
#include "queue_listing.h"
#include "requeue_preview.h"

namespace sendwerk::senden {

namespace {

// CRLF becomes LF, and each line is flushed at once so that out and err keep their order when both
// go to one log.
void printLine(std::FILE* to, QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(to, "%s\n", text.toUtf8().constData());
    std::fflush(to);
}

// Messages go to err, and each yes/no question is printed and answered no. Waiting uses the
// context's clock. Ending the program prints why and throws EndOfProgram, which runCommand turns
// into StartRefused.
StartUpDialogs headlessDialogs(const CommandContext& io) {
    StartUpDialogs dialogs;
    std::FILE* err = io.err;
    dialogs.message = [err](const QString& text) { printLine(err, text); };
    dialogs.tableOpen.askYesNo = [err](const QString& message, const QString& title) {
        printLine(err,
                  title + QStringLiteral("\n") + message + QStringLiteral("\nsendwerk-senden: ohne Bediener: NEIN"));
        return false;
    };
    Clock& clock = io.clock;
    dialogs.tableOpen.waitForKey = [&clock](double seconds) { clock.pause(seconds); };
    dialogs.tableOpen.endProgram = [err] {
        printLine(err,
                  QStringLiteral("sendwerk-senden: Programmabbruch, die Einstellungstabelle ist nicht zu öffnen."));
        throw EndOfProgram{};
    };
    return dialogs;
}

// Everything a task works with, alive for the whole command.
struct Services {
    // Members are built in declaration order, not in this list's order: resolver first, then files
    // and areas from it, then the starters and screen, and context last, so that every reference
    // context takes refers to a built member. io.starter, when set, replaces the real starter, and
    // the screen gets an out stream only for Panes output.
    Services(const Settings& settings, const Options& options, const CommandContext& io)
        : resolver(PathResolver::fromSettings(settings)),
          realStarter(files, settings.editor),
          programs(files, settings.editor),
          screen(options.output == Output::Panes ? io.out : nullptr, io.err),
          context{files,
                  areas,
                  io.clock,
                  io.starter ? *io.starter : realStarter,
                  screen.messageDialog(),
                  settings.orderTableFolder,
                  settings.errorReportAddress,
                  {},
                  settings.settleSeconds,
                  settings.queuePace} {
        shared.screen = screen.parts();
        // An empty opener means no report mailbox is configured, which readReports checks before
        // reading.
        context.openReportMailbox = mailreports::mailboxOpener(settings);
    }
    // Whatever task ran, the work areas are committed and then closed, also when an exception
    // leaves run.
    ~Services() {
        areas.commitAll();
        areas.closeAll();
    }

    PathResolver resolver;
    FileSystem files{resolver};
    dbf::WorkAreas areas{resolver};
    PosixProcessStarter realStarter;
    ProgramLookup programs;  // what the dry run names as the mail client
    ConsoleScreen screen;
    Shared shared;
    QueueContext context;
};

// A data root whose outbox folder is missing is a wrong drive map or settings table:
// saying so beats reporting an empty queue.
std::optional<QString> missingOutbox(const Services& s) {
    const QString outbox = folderPath(s.shared.cDatver, Folder::Outbox);
    if (s.files.folderExists(outbox)) return std::nullopt;
    // An empty native path means the drive is not mapped; the message then says so in place of a
    // path.
    const QString native = s.files.native(outbox);
    return QStringLiteral(
               "sendwerk-senden: Den Ausgang %1 (%2) gibt es nicht; stimmen [drives] der Einstellungsdatei und "
               "DATVER in MWSTDAT.DBF?")
        .arg(outbox, native.isEmpty() ? QStringLiteral("Laufwerk nicht zugeordnet") : native);
}

// For the tasks that only look: the data root and its outbox. The exit status to end
// with, or nothing to go on.
std::optional<int> lookUp(Services& s, const CommandContext& io) {
    // When the settings table will not open, the headless dialogs answer no to going on.
    if (const Result<> read = readDataRoot(s.shared, s.context, headlessDialogs(io).tableOpen); !read) {
        printLine(io.err, QStringLiteral("sendwerk-senden: ") + read.cause());
        return exit_status::StartRefused;
    }
    if (const std::optional<QString> missing = missingOutbox(s)) {
        printLine(io.err, *missing);
        return exit_status::StartRefused;
    }
    return std::nullopt;
}

// For the tasks that change the queue: also the start-up checks, which hold the queue
// for this run. A copy that holds it already (the window, sending) is no fault: quiet,
// that ends without a word, so cron has nothing to mail.
std::optional<int> startUp(Services& s, const Options& options, const CommandContext& io) {
    if (const std::optional<int> refused = lookUp(s, io)) return refused;
    StartUpDialogs dialogs = headlessDialogs(io);
    QString copyRunning;
    // startUpChecks reports another running copy only through this callback. After a failed check,
    // an empty text means a real refusal; a filled one gives CopyRunning, printed unless output is
    // Quiet.
    dialogs.copyRunning = [&copyRunning](const QString& text) { copyRunning = text; };
    if (startUpChecks(s.shared, s.context, dialogs)) return std::nullopt;
    if (copyRunning.isEmpty()) return exit_status::StartRefused;
    if (options.output != Output::Quiet) printLine(io.err, copyRunning);
    return exit_status::CopyRunning;
}

// Which pace and limits a run takes, and what of the settings was not understood.
QString paceLine(const QueuePace& pace) {
    QString line = pace.description();
    if (!pace.unreadable.isEmpty())
        line += QStringLiteral(" (nicht verstanden, daher nicht beachtet: ") +
                pace.unreadable.join(QStringLiteral(", ")) + ')';
    return line;
}

int sendOnce(Services& s, const Options& options, const CommandContext& io) {
    if (const std::optional<int> refused = startUp(s, options, io)) return *refused;
    // The report starts from the outbox orders as they were before the run; per-order lines go to
    // out only for OrderLines output.
    OrderReport report(s.files.list(orderPattern(s.shared.cDatver, Folder::Outbox)),
                       options.output == Output::OrderLines ? io.out : nullptr);
    s.context.recipientFiled = [&report](const OrderNames& names, ListPosition position, FilingOutcome outcome,
                                         const Recipient& recipient) {
        report.recipientFiled(names, position, outcome, recipient);
    };
    if (options.output == Output::OrderLines)
        s.context.reportLine = [&io](const QString& line) { printLine(io.out, line); };
    const RunEnd end = Senden(s.shared, s.context);
    // The report is finished after the run, before its summary and exit status are used.
    report.finish();
    if (end == RunEnd::NoConnectionData) printLine(io.err, s.screen.outboxText().trimmed());
    // Cron mails every line: quiet, a run that sent, filed and reported nothing new
    // (an empty outbox, orders still waiting as they were) says nothing.
    const bool nothingHappened = end == RunEnd::EmptyOutbox || (end == RunEnd::Completed && !report.filedAny() &&
                                                                s.context.errorReport != ErrorReport::Sent);
    if (options.output != Output::Quiet || !nothingHappened) printLine(io.out, report.summary());
    if (end == RunEnd::HourLimit)
        printLine(io.out, QString(s.context.hourLimitNote).replace(CRLF, QStringLiteral("\n")));
    // The exit status follows from both how the run ended and what the report counted.
    return report.exitStatus(end);
}

// On demand: one round of reports, a line for each.
int readReports(Services& s, const Options& options, const CommandContext& io, const Settings& settings) {
    if (const std::optional<int> refused = startUp(s, options, io)) return *refused;
    if (!s.context.openReportMailbox) {
        printLine(io.err, QStringLiteral("sendwerk-senden: kein Postfach für Berichte: [reports] imap= fehlt in %1")
                              .arg(settings.file.isEmpty() ? QStringLiteral("den Einstellungen") : settings.file));
        return exit_status::ReportsUnread;
    }
    // Reading reports needs the connection data of the data root; without it, the shortfall is
    // printed.
    const ConnectionRead connection = readConnectionData(s.shared.cDatver, s.files);
    if (!connection.data) {
        printLine(io.err, QStringLiteral("sendwerk-senden: ") + connection.shortfall());
        return exit_status::NoConnectionData;
    }
    s.context.reportLine = [&io](const QString& line) { printLine(io.out, line); };
    const ReportRound round = readDeliveryReports(s.shared, s.context, *connection.data);
    // The lines for each report have already gone to out through reportLine; only a fault changes
    // the exit status.
    if (!round.fault.isEmpty()) {
        printLine(io.err, QStringLiteral("sendwerk-senden: ") + round.fault);
        return exit_status::ReportsUnread;
    }
    return exit_status::Done;
}

int requeue(Services& s, const Options& options, const CommandContext& io) {
    // The preview only looks, so it passes through lookUp instead of the start-up checks that hold
    // the queue.
    if (options.preview) {
        if (const std::optional<int> refused = lookUp(s, io)) return *refused;
        std::fputs(requeuePreview(s.shared.cDatver, s.files, options.requeueFrom).toUtf8().constData(), io.out);
        return exit_status::Done;
    }
    if (const std::optional<int> refused = startUp(s, options, io)) return *refused;
    const QString pattern = orderPattern(s.shared.cDatver, options.requeueFrom);
    // Counting the source folder's orders before and after gives how many went back. Example: 5
    // before and 2 left prints 3, then lists the 2 that stayed and ends with BadCall.
    const qsizetype before = s.files.list(pattern).size();
    Wiederholen(s.shared, s.context, options.requeueFrom == Folder::Failure ? 0 : 2);
    const qsizetype left = s.files.list(pattern).size();
    // Quiet output stays silent only when the folder held no orders.
    if (options.output != Output::Quiet || before > 0)
        printLine(io.out, QStringLiteral("%1 aus %2 zurück in den Ausgang")
                              .arg(orderCount(before - left), folderPath(s.shared.cDatver, options.requeueFrom)));
    if (left == 0) return exit_status::Done;
    printLine(io.err, QStringLiteral("%1 %2 liegen:\n%3")
                          .arg(orderCount(left), left == 1 ? QStringLiteral("blieb") : QStringLiteral("blieben"),
                               s.screen.outboxText().trimmed()));
    return exit_status::BadCall;
}

int run(const QStringList& arguments, const CommandContext& io) {
    const Options options = parseOptions(arguments);
    // Refused options print the reason and the usage before any settings are loaded.
    if (!options.refused.isEmpty()) {
        std::fprintf(io.err, "sendwerk-senden: %s\n%s", options.refused.toUtf8().constData(), kUsage);
        return exit_status::BadCall;
    }
    if (options.task == Task::Help) {
        std::fputs(kUsage, io.out);
        return exit_status::Done;
    }
    if (options.task == Task::Version) {
        printLine(io.out, versionLine("sendwerk-senden"));
        return exit_status::Done;
    }

    const Result<Settings> loaded = Settings::load();
    if (!loaded.ok()) {
        printLine(io.err, QStringLiteral("sendwerk-senden: ") + loaded.cause());
        return exit_status::StartRefused;
    }
    const Settings& settings = loaded.value();
    // Without a file every office path fails, and a key not understood leaves a setting
    // at its default: both are worth saying even when quiet.
    if (settings.file.isEmpty() || !settings.unknown.isEmpty())
        printLine(io.err, QStringLiteral("sendwerk-senden: ") + settings.origin());
    else if (options.output != Output::Quiet)
        printLine(io.out, settings.origin());

    // Services is built only once settings have loaded; its destructor commits and closes the work
    // areas on every return below.
    Services services(settings, options, io);
    // List and DryRun only look; Requeue and Reports have their own functions; any other task is a
    // send run.
    switch (options.task) {
    case Task::List:
        if (const std::optional<int> refused = lookUp(services, io)) return *refused;
        printLine(io.out, paceLine(settings.queuePace));
        std::fputs(
            queueListing(services.shared.cDatver, services.files, QDateTime::currentDateTime()).toUtf8().constData(),
            io.out);
        return exit_status::Done;
    case Task::DryRun: {
        if (const std::optional<int> refused = lookUp(services, io)) return *refused;
        // The dry run names the program for each command through the programs lookup held by
        // services.
        const ProgramFinder findProgram = [&services](const QString& dos) { return services.programs.commandFor(dos); };
        std::fputs(dryRun(services.shared.cDatver, services.context, findProgram).toUtf8().constData(), io.out);
        return exit_status::Done;
    }
    case Task::Requeue: return requeue(services, options, io);
    case Task::Reports: return readReports(services, options, io, settings);
    default: return sendOnce(services, options, io);
    }
}

}  // namespace

// EndOfProgram comes from the headless endProgram dialog, which has already printed why, so it
// ends as StartRefused without another message. Any other standard exception prints its text and
// ends as BadCall.
int runCommand(const QStringList& arguments, const CommandContext& context) {
    try {
        return run(arguments, context);
    } catch (const EndOfProgram&) {
        return exit_status::StartRefused;
    } catch (const std::exception& error) {
        printLine(context.err, QStringLiteral("sendwerk-senden: Programmabbruch: ") + QString::fromUtf8(error.what()));
        return exit_status::BadCall;
    }
}

}  // namespace sendwerk::senden
