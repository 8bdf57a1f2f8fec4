/*
 * Starts the program and runs it. runProgram loads the settings, builds Services and runs Main
 * inside an error report whose cleanup closes the tables. Main scales the layout to the desktop,
 * shows the startup window, runs the start-up checks, and then either runs a configuration mode
 * chosen by the keys held at start or builds the queue actions for the main window. runMainWindow
 * builds the window, wires its close box, resize and tick notice, runs MainLoop, and tears
 * everything down in order. It builds the window again as long as the loop leaves nDauerlauf at 1.
 */
#include "app/program.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/continuous_mode.h"
#include "app/desktop_dialogs.h"
#include "app/error_report.h"
#include "app/log_browser.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/pane_dump.h"
#include "app/queue_actions.h"
#include "app/startup_window.h"
#include "app/tick_timer.h"
#include "app/window_build.h"
#include "browse/entry_settings.h"
#include "config/configuration_modes.h"
#include "config/editor_printing.h"
#include "config/message_dialog.h"
#include "config/text_editor.h"
#include "dbf/work_areas.h"
#include "mailreports/mailbox_opener.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/process_starter.h"
#include "platform/settings.h"
#include "print/printout.h"
#include "queue/queue_context.h"
#include "state/shared.h"
#include "queue/start_up.h"
#include "widgets/event_queue.h"
#include "widgets/tone.h"

namespace sendwerk {

namespace {

// Everything Main works with, alive for the whole run.
struct Services {
    explicit Services(Settings read) : settings(std::move(read)) {
        // This runs after every member is built, so the settings it reads are already in place.
        queue.openReportMailbox = mailreports::mailboxOpener(settings);
    }

    // Members are built in the order they are declared, and later ones read earlier ones: the
    // resolver uses settings, files and areas use the resolver, and queue uses files, areas, clock
    // and starter. Reordering them would read unbuilt members.
    Settings settings;
    PathResolver resolver = PathResolver::fromSettings(settings);
    FileSystem files{resolver};
    dbf::WorkAreas areas{resolver};
    RealClock clock;
    PosixProcessStarter starter{files, settings.editor};
    EventQueue events;
    DesktopTone tone;
    // std::ref hands over a reference wrapper, so the entry settings play this same tone object.
    EntrySettings entry{events, std::ref(tone)};
    QueueContext queue{files,
                       areas,
                       clock,
                       starter,
                       {},
                       settings.orderTableFolder,
                       settings.errorReportAddress,
                       {},
                       settings.settleSeconds,
                       settings.queuePace};
    Shared shared;
    Printing printing{settings};
    BoundTexts texts;
    TickTimer timer;
    // Set while the main window is up: a tick that waits shows in its title.
    std::function<void()> tickWaitingNotice;

    // Between the steps of a pause, a printout or a waited-for program: the windows
    // repaint (no input is delivered), and a tick that came meanwhile shows in the title.
    std::function<void()> whileBusy() {
        return [this] {
            // Only repainting is done here; input events stay queued for the loop.
            events.keepPainting();
            if (tickWaitingNotice) tickWaitingNotice();
        };
    }
};

void closeAllTables(dbf::WorkAreas& areas) {
    areas.commitAll();
    areas.closeAll();
    // Work area 1 is selected again after every table is closed.
    areas.select(1);
}

[[noreturn]] void NotAus(dbf::WorkAreas& areas) {
    closeAllTables(areas);
    // Flushes every C stream before std::_Exit, because _Exit ends the process without destructors
    // or atexit handlers.
    std::fflush(nullptr);
    std::_Exit(0);
}

void runMainWindow(Services& s, GuardedApplication& app, QueueActions& actions) {
    do {
        auto window = buildMainWindow({s.shared, s.texts, actions, s.events, s.clock});
        s.queue.messageDialog = messageDialogFor({s.events, s.clock}, window.get());
        // The close box waits its turn in the queue like any input, so it never stops
        // the program in the middle of filing an order; the loop then runs NotAus.
        window->closeRequested = [&s, target = window.get()] { s.events.postEvent(event::CloseRequest, 0, 0, target); };
        bool rebuildRequested = false;
        window->resized = [&s, &window, &rebuildRequested](QSize now) {
            // Each size change passes both the size the parts were laid out for and the new one,
            // and may set `rebuildRequested`.
            DlgResizer(s.shared, s.events, window->laidOutSize(), now, rebuildRequested);
        };
        // Every build starts with continuous mode off.
        s.shared.nDauerlauf = 0;
        s.tickWaitingNotice = [&s, target = window.get()] {
            // The notice appears only while a tick waits in the queue.
            if (s.events.isWaiting(event::TimerTick)) showWaitingRun(s.shared, *target);
        };
        startSendTimer(s.timer, s.events);
        applyFailureIndicator(*window, actions);
        applyQuarantineIndicator(*window, actions);

        MainLoop(s.shared, *window, s.events, actions, s.clock, [&app] { app.rethrowPending(); }).run();

        // The callbacks that capture the window are cleared before the window is destroyed.
        s.tickWaitingNotice = nullptr;
        // The panes are dumped only when the window is not about to be built again.
        if (s.shared.nDauerlauf != 1) dumpPanesIfAsked(*window);
        window->resized = nullptr;
        window->setWindowModality(Qt::NonModal);
        s.queue.messageDialog = nullptr;
        // The shared state only borrows the window's parts, so its view of them is cleared before
        // window.reset() frees them.
        s.shared.screen = {};
        window.reset();
    } while (s.shared.nDauerlauf == 1);
}

void Main(Services& s, GuardedApplication& app) {
    const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
    // The ratio of the desktop to 800×600. For example, a 1600×1200 desktop gives 2.0 for both nH
    // and nV.
    s.shared.nH = desktop.width() / 800.0;
    s.shared.nV = desktop.height() / 600.0;
    fitFirstBuildTo(s.shared, QGuiApplication::primaryScreen()->availableGeometry().size());
    s.clock.setIdleHook(s.whileBusy());
    const MessageBox message = messageBoxOn(s.events);
    s.printing.report = message;
    s.printing.whileWaiting = s.whileBusy();

    auto startup = showStartupWindow(s.shared);
    // If the start-up checks fail, Main returns before the main window is built.
    if (!startUpChecks(s.shared, s.queue, {message, tableOpenDialogsOn(s.events, s.clock)})) return;
    // The startup window stays up three more seconds, repainting through the idle hook, before it
    // is closed.
    s.clock.pause(3);
    startup.reset();

    const EditorEnvironment editor{{s.events, s.clock},
                                   s.files,
                                   message,
                                   editorPrintingFor(s.shared, s.printing),
                                   tableOpenDialogsOn(s.events, s.clock).askYesNo};
    // Modifier keys held at start pick a configuration mode. The program then closes the tables
    // and ends without the main window.
    if (const StartMode mode = startModeFor(QGuiApplication::queryKeyboardModifiers()); mode != StartMode::Normal) {
        runConfigurationMode(mode, s.shared.cDatver, editor);
        closeAllTables(s.areas);
        return;
    }

    BrowserContext browser{s.events, s.areas, s.entry, [&app] { app.rethrowPending(); }};
    // The actions hold the emergency stop, the editor and both browsers. All are bound to objects
    // that outlive runMainWindow.
    QueueActions actions(
        s.shared, s.queue, std::ref(s.tone), s.whileBusy(), [&s] { NotAus(s.areas); }, textEditorFor(editor),
        [&s, &browser, message] { showSendLog(s.shared, browser, message); },
        [&s, &browser, message] { showDeliveryTable(s.shared, browser, message); });
    runMainWindow(s, app, actions);
    closeAllTables(s.areas);
}

// For whoever started the program from a terminal or reads the desktop's log.
void tellTerminal(const QString& line) {
    std::fprintf(stderr, "sendwerk: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

}  // namespace

int runProgram(GuardedApplication& app) {
    const Result<Settings> settings = Settings::load();
    // On failure, default Settings still let Services build the event queue that the message box
    // needs.
    Services services(settings.ok() ? settings.value() : Settings{});
    if (!settings.ok()) {
        // Without its drive map the program would only report missing folders.
        tellTerminal(settings.cause());
        messageBoxOn(services.events)(settings.cause());
        return 1;
    }
    tellTerminal(settings->origin());
    const auto body = [&] {
        try {
            Main(services, app);
        } catch (const EndOfProgram&) {
            // The table-open retry was given up: nothing was written, nothing to close.
        }
    };
    // Main runs under the error report, whose cleanup closes the tables. A given-up table-open
    // retry ends Main without an error.
    return runWithErrorReport(body, messageBoxOn(services.events), [&] { closeAllTables(services.areas); });
}

}  // namespace sendwerk
