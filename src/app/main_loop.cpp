/*
 * Runs the main window's own event loop. Each event first gets the mouse and timer rules, then the
 * command keys, then the window's close request; only what none of these takes is handed to the
 * widgets. While one event is handled, timer ticks are held back, so a send run never starts
 * inside another command. cNextSenden is recomputed from the clock before every event, so each
 * announcement counts from the moment it is made.
 */
#include "app/main_loop.h"

#include "app/continuous_mode.h"
#include "app/main_actions.h"
#include "app/main_window.h"
#include "app/send_schedule.h"
#include "app/window_build.h"
#include "platform/clock.h"
#include "state/shared.h"
#include "widgets/event_queue.h"
#include "widgets/key_codes.h"
#include "widgets/magic_button.h"
#include "widgets/presentation.h"
#include "widgets/text_pane.h"

namespace sendwerk {

namespace {

const QString kEditorTitle = QStringLiteral("E-Mail-Daten eingeben/ändern");

}  // namespace

MainLoop::MainLoop(Shared& shared, MainWindow& window, EventQueue& events, MainActions& actions, const Clock& clock,
                   std::function<void()> afterEvent)
    : shared_(shared),
      window_(window),
      events_(events),
      actions_(actions),
      clock_(clock),
      afterEvent_(std::move(afterEvent)) {}

void MainLoop::run() {
    int number = 0;
    // The Quit event is still handled in full before the loop stops.
    while (number != event::Quit) {
        const Event e = events_.nextEvent();
        number = e.number;
        // A tick that comes while this event is handled waits for this loop, also while
        // a window opened by the command takes events of its own.
        const EventQueue::HoldBack ticksWait(events_, event::TimerTick, [this] { showWaitingRun(shared_, window_); });
        shared_.cNextSenden = nextSendTime(clock_.now().time());
        if (applyMouseAndTimerRules(e) == Next::Skip) continue;
        if (e.number == event::Keyboard && applyKeyCommand(static_cast<int>(e.mp1)) == Next::Skip) continue;
        if (e.number == event::CloseRequest && e.isFor(&window_)) {
            // The window's close routine: the emergency stop.
            shared_.nDauerlauf = 0;
            actions_.notAus();
            continue;
        }
        events_.handEvent(e);
        if (afterEvent_) afterEvent_();
    }
}

MainLoop::Next MainLoop::applyMouseAndTimerRules(const Event& e) {
    // The emergency stop takes a press on its button or Alt+C, and ends continuous mode before
    // notAus().
    if ((e.number == event::LeftButtonDown && e.isFor(window_.oXbpBna)) ||
        (e.number == event::Keyboard && e.mp1 == key::AltC)) {
        shared_.nDauerlauf = 0;
        actions_.notAus();
        return Next::Skip;
    }
    // Set only for mouse moves over one of the two retry buttons; every other event gives nullptr.
    const QObject* retryButton = e.number != event::MouseMove ? nullptr
                                 : e.isFor(window_.oXbpBW1)   ? window_.oXbpBW1
                                 : e.isFor(window_.oXbpBW2)   ? window_.oXbpBW2
                                                              : nullptr;
    const bool leaving = e.native && e.native->type() == QEvent::Leave;
    if (retryButton && !leaving) {
        // folderShownFor_ keeps repeated moves over the same button from listing its folder again;
        // moving to the other retry button lists that one's folder.
        if (folderShownFor_ != retryButton) {
            folderShownFor_ = retryButton;
            if (retryButton == window_.oXbpBW1)
                applyFailureIndicator(window_, actions_);
            else
                applyQuarantineIndicator(window_, actions_);
        }
        return Next::Skip;
    }
    // Moves elsewhere and input without a number of its own change no folder.
    if (leaving || (e.number != event::MouseMove && e.number != event::NativeInput)) folderShownFor_ = nullptr;
    // A leave event on a retry button is still swallowed, after the reset.
    if (retryButton) return Next::Skip;
    if (e.number == event::MouseMove && e.isFor(window_.oXbpBH)) return Next::Skip;
    // The click rule needs no send in progress and no end pending; the tick rule needs continuous
    // mode and no send in progress. In both cases the event is then handed on.
    if (e.number == event::LeftClick && e.isFor(window_.oXbpBS) && shared_.nAufSendung == 0 && shared_.nBeenden == 0) {
        announceSendStart(shared_, window_, actions_.pace());
    } else if (e.number == event::TimerTick && shared_.nDauerlauf == 1 && shared_.nAufSendung == 0) {
        timedSendRun(shared_, window_, actions_, clock_);
    }
    return Next::HandOn;
}

// The command keys are not handed on: Alt with a letter would type the letter into the
// focused pane.
MainLoop::Next MainLoop::applyKeyCommand(int keyCode) {
    switch (keyCode) {
    // Escape and Alt+F4 end in order: continuous mode off, end marked, Quit posted.
    case key::Escape:
    case key::AltF4:
        shared_.nDauerlauf = 0;
        shared_.nBeenden = 1;
        events_.postEvent(event::Quit, 0, 0, nullptr);
        break;
    case key::F1: actions_.openTextEditor(shared_.cDatver + QStringLiteral("CMail\\F1.txt"), kEditorTitle); break;
    case key::CtrlF1: actions_.runNotepad(shared_.cDatver + QStringLiteral("CMail\\F1.txt")); break;
    case key::CtrlE:
    case key::CtrlN: openMarkedOrder(keyCode); break;
    case key::AltH:
        haltContinuousMode(shared_, window_);
        // Besides the halt itself, Alt+H resets the halt button's background and active colour.
        window_.oXbpBH->setColorBG(kButtonDefaultColour);
        applyPresentation(*window_.oXbpBH, {{presentation::ActiveColour, 0}});
        break;
    case key::AltL: actions_.openLogBrowser(); break;
    case key::AltZ: actions_.openDeliveryBrowser(); break;
    // Left to the program: the report panes are not saved anywhere.
    case key::AltW:
    case key::CtrlW: break;
    default: return Next::HandOn;
    }
    return Next::Skip;
}

void MainLoop::openMarkedOrder(int keyCode) {
    // Works only when a failure or quarantine pane has the focus; the marked text is taken as the
    // file name within that pane's folder.
    const QWidget* focus = window_.focusWidget();
    TextPane* pane = nullptr;
    Folder folder;
    if (focus == window_.oMle2) {
        pane = window_.oMle2;
        folder = Folder::Failure;
    } else if (focus == window_.oMle3) {
        pane = window_.oMle3;
        folder = Folder::Quarantine;
    } else {
        return;
    }
    const QString path = folderPath(shared_.cDatver, folder) + pane->markedText();
    if (keyCode == key::CtrlE)
        actions_.openTextEditor(path, kEditorTitle);
    else
        actions_.runNotepad(path);
}

}  // namespace sendwerk
