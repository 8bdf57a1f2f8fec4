/*
 * Builds the main window at the shared size: five text panes, each bound to a shared string, then
 * the buttons; after that the window is shown and kept on the screen. Each listing is fetched from
 * the actions into its bound string before its pane is made, so the pane's first refresh already
 * shows it. DlgResizer stores a changed size and posts a single Quit, so the caller's loop ends
 * and can rebuild the window at that size. The two indicator functions colour the failure and
 * quarantine buttons by whether those folders hold order files.
 */
#include "app/window_build.h"

#include <QScreen>

#include "app/button_set.h"
#include "app/layout.h"
#include "app/main_actions.h"
#include "app/main_window.h"
#include "platform/clock.h"
#include "state/shared.h"
#include "widgets/event_queue.h"
#include "widgets/geometry.h"
#include "widgets/magic_button.h"
#include "widgets/text_pane.h"

namespace sendwerk {

namespace {

// The pause given to the clock between the steps of building a pane; on a virtual clock it takes
// no real time.
constexpr double kStepPause = 0.01;

TextPane* makePane(MainWindow& window, const UpRect& base, QString& bound, Clock& clock) {
    auto* pane = new TextPane(&window);
    // The pane reads and writes the caller's string through the reference, so `bound` must outlive
    // the pane.
    pane->setDataLink({[&bound] { return bound; }, [&bound](const QString& text) { bound = text; }});
    pane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    window.place(*pane, base);
    clock.pause(kStepPause);
    pane->show();
    clock.pause(kStepPause);
    pane->refresh();
    clock.pause(kStepPause);
    return pane;
}

// Centred, a window still overlaps a panel, or its frame the screen's edge, when the
// frame is larger than the window itself; only a shown window knows its frame.
void keepOnScreen(QWidget& window) {
    // A window that is on no screen has no area to fit into.
    if (window.screen() == nullptr) return;
    const QRect frame = window.frameGeometry();
    const QPoint topLeft = topLeftWithin(frame, window.screen()->availableGeometry());
    // The frame corner and the widget position differ by the frame, so the window moves by the
    // frame's offset rather than being set to the corner itself.
    if (topLeft != frame.topLeft()) window.move(window.pos() + (topLeft - frame.topLeft()));
}

}  // namespace

// Shrinks the configured size to fit the available area and derives nX and nY as the size per
// thousand: 1200 × 750 gives nX 1.2 and nY 0.75.
void fitFirstBuildTo(Shared& shared, QSize available) {
    const QSize fitted = sizeWithin({shared.nXSize, shared.nYSize}, available);
    shared.nXSize = fitted.width();
    shared.nYSize = fitted.height();
    shared.nX = shared.nXSize / 1000.0;
    shared.nY = shared.nYSize / 1000.0;
}

std::unique_ptr<MainWindow> buildMainWindow(const WindowServices& s) {
    auto window = std::make_unique<MainWindow>(QSize(s.shared.nXSize, s.shared.nYSize));
    ScreenCenter(*window, true);

    // The pending pane and the current pane keep whatever their strings already hold; only the
    // outbox, failure and quarantine texts are fetched here.
    s.texts.cString = s.actions.mailAusgang();
    window->oMle1 = makePane(*window, pane_base::Outbox, s.texts.cString, s.clock);
    window->oMle20 = makePane(*window, pane_base::Pending, s.texts.cMessage20, s.clock);
    s.texts.cMessage1 = s.actions.sendeFehler(0);
    window->oMle2 = makePane(*window, pane_base::Failure, s.texts.cMessage1, s.clock);
    window->oMle30 = makePane(*window, pane_base::Current, s.texts.cMessage30, s.clock);
    s.texts.cMessage2 = s.actions.sendeFehler(2);
    window->oMle3 = makePane(*window, pane_base::Quarantine, s.texts.cMessage2, s.clock);

    makeButtons(*window, s.shared, s.actions, s.events);
    s.shared.screen = window->screenParts();

    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // The frame is known only once the window is shown, so the fit to the screen has to come after
    // show().
    keepOnScreen(*window);
    window->activateWindow();
    window->setFocus();
    // The outbox pane takes the focus last, after the window has been activated.
    window->oMle1->setFocus();
    return window;
}

// Does nothing unless needsRebuild finds a new size. Otherwise it stores the size, its
// per-thousand factors and nDauerlauf 1, and posts Quit only on the first request; `requested`
// stays true, so later calls for the same build post nothing more.
void DlgResizer(Shared& shared, EventQueue& events, QSize laidOut, QSize now, bool& requested) {
    if (!needsRebuild(laidOut, now)) return;
    shared.nXSize = now.width();
    shared.nYSize = now.height();
    shared.nX = shared.nXSize / 1000.0;
    shared.nY = shared.nYSize / 1000.0;
    shared.nDauerlauf = 1;
    if (!requested) events.postEvent(event::Quit, 0, 0, nullptr);
    requested = true;
}

void applyFailureIndicator(MainWindow& window, MainActions& actions) {
    // The button takes kFolderIndicator while the failure folder holds an order file; otherwise it
    // goes back to the default colour.
    window.oXbpBW1->setColorBG(actions.folderHoldsOrders(Folder::Failure) ? kFolderIndicator : kButtonDefaultColour);
}

void applyQuarantineIndicator(MainWindow& window, MainActions& actions) {
    window.oXbpBW2->setColorBG(actions.folderHoldsOrders(Folder::Quarantine) ? kFolderIndicator : kButtonDefaultColour);
}

}  // namespace sendwerk
