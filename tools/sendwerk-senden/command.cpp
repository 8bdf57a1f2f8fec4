#include "command.h"

#include <QDateTime>

#include <exception>

#include "console_screen.h"
#include "dbf/work_areas.h"
#include "dry_run.h"
#include "options.h"
#include "order_report.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process_starter.h"
#include "platform/program_info.h"
#include "platform/settings.h"
#include "queue/folders.h"
#include "queue/queue_context.h"
#include "queue/retry.h"
#include "queue/send_run.h"
#include "state/shared.h"
#include "queue/start_up.h"
#include "queue_listing.h"

namespace sendwerk::senden {

namespace {

void printLine(std::FILE* to, QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(to, "%s\n", text.toUtf8().constData());
    std::fflush(to);
}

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
    Services(const Settings& settings, const Options& options, const CommandContext& io)
        : resolver(PathResolver::fromSettings(settings)),
          realStarter(files, settings.editor),
          screen(options.output == Output::Panes ? io.out : nullptr, io.err),
          context{files,
                  areas,
                  io.clock,
                  io.starter ? *io.starter : realStarter,
                  screen.messageDialog(),
                  settings.orderTableFolder,
                  settings.errorReportAddress,
                  {},
                  settings.settleSeconds} {
        shared.screen = screen.parts();
    }
    ~Services() {
        areas.commitAll();
        areas.closeAll();
    }

    PathResolver resolver;
    FileSystem files{resolver};
    dbf::WorkAreas areas{resolver};
    PosixProcessStarter realStarter;
    ConsoleScreen screen;
    Shared shared;
    QueueContext context;
};

int sendOnce(Services& s, const Options& options, const CommandContext& io) {
    if (!startUpChecks(s.shared, s.context, headlessDialogs(io))) return 1;
    OrderReport report(s.files.list(orderPattern(s.shared.cDatver, Folder::Outbox)),
                       options.output == Output::OrderLines ? io.out : nullptr);
    s.context.recipientFiled = [&report](const OrderNames& names, ListPosition position, FilingOutcome outcome,
                                         const Recipient& recipient) {
        report.recipientFiled(names, position, outcome, recipient);
    };
    const RunEnd end = Senden(s.shared, s.context);
    report.finish();
    if (end == RunEnd::NoConnectionData) printLine(io.err, s.screen.outboxText().trimmed());
    printLine(io.out, report.summary());
    return report.exitStatus(end);
}

int requeue(Services& s, const Options& options, const CommandContext& io) {
    if (!startUpChecks(s.shared, s.context, headlessDialogs(io))) return 1;
    const QString pattern = orderPattern(s.shared.cDatver, options.requeueFrom);
    const qsizetype before = s.files.list(pattern).size();
    Wiederholen(s.shared, s.context, options.requeueFrom == Folder::Failure ? 0 : 2);
    const qsizetype left = s.files.list(pattern).size();
    printLine(io.out, QStringLiteral("%1 Aufträge aus %2 zurück in den Ausgang")
                          .arg(before - left)
                          .arg(folderPath(s.shared.cDatver, options.requeueFrom)));
    if (left == 0) return 0;
    printLine(io.err, QStringLiteral("%1 Aufträge blieben liegen:\n%2").arg(left).arg(s.screen.outboxText().trimmed()));
    return 2;
}

int run(const QStringList& arguments, const CommandContext& io) {
    const Options options = parseOptions(arguments);
    if (!options.refused.isEmpty()) {
        std::fprintf(io.err, "sendwerk-senden: %s\n%s", options.refused.toUtf8().constData(), kUsage);
        return 2;
    }
    if (options.task == Task::Help) {
        std::fputs(kUsage, io.out);
        return 0;
    }
    if (options.task == Task::Version) {
        printLine(io.out, versionLine("sendwerk-senden"));
        return 0;
    }

    const Result<Settings> loaded = Settings::load();
    if (!loaded.ok()) {
        printLine(io.err, QStringLiteral("sendwerk-senden: ") + loaded.cause());
        return 1;
    }
    const Settings& settings = loaded.value();
    // Without a file every office path fails; that is worth saying even when quiet.
    if (settings.file.isEmpty())
        printLine(io.err, QStringLiteral("sendwerk-senden: ") + settings.origin());
    else if (options.output != Output::Quiet)
        printLine(io.out, settings.origin());

    Services services(settings, options, io);
    switch (options.task) {
    case Task::List:
        readDataRoot(services.shared, services.context, headlessDialogs(io).tableOpen);
        std::fputs(
            queueListing(services.shared.cDatver, services.files, QDateTime::currentDateTime()).toUtf8().constData(),
            io.out);
        return 0;
    case Task::DryRun:
        readDataRoot(services.shared, services.context, headlessDialogs(io).tableOpen);
        std::fputs(dryRun(services.shared.cDatver, services.context).toUtf8().constData(), io.out);
        return 0;
    case Task::Requeue: return requeue(services, options, io);
    default: return sendOnce(services, options, io);
    }
}

}  // namespace

int runCommand(const QStringList& arguments, const CommandContext& context) {
    try {
        return run(arguments, context);
    } catch (const EndOfProgram&) {
        return 1;
    } catch (const std::exception& error) {
        printLine(context.err, QStringLiteral("sendwerk-senden: Programmabbruch: ") + QString::fromUtf8(error.what()));
        return 2;
    }
}

}  // namespace sendwerk::senden
