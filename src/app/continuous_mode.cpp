/*
 * Carries out continuous mode's steps on the window: the click announcement, the timed send run
 * with its colours and title, the waiting notice, the halt and the tick timer. The send button's
 * background shows a run starting and ending, and the retry buttons show whether their panes list
 * orders.
 */
#include "app/continuous_mode.h"

#include "app/main_actions.h"
#include "app/main_window.h"
#include "app/send_schedule.h"
#include "app/tick_timer.h"
#include "platform/clock.h"
#include "state/colour_numbers.h"
#include "state/shared.h"
#include "widgets/event_queue.h"
#include "widgets/magic_button.h"
#include "widgets/text_pane.h"

namespace sendwerk {

namespace {

// Any ".ausg" in the pane's text counts as an order in that folder.
int indicatorFor(TextPane& pane) {
    return pane.data().contains(QStringLiteral(".ausg")) ? kFolderIndicator : kButtonDefaultColour;
}

}  // namespace

void announceSendStart(Shared& shared, MainWindow& window, const QString& pace) {
    window.oXbpBS->setColorBG(kSendingColour);
    window.setWindowTitle(titleAfterClick(shared.cNextSenden, pace));
}

void timedSendRun(Shared& shared, MainWindow& window, MainActions& actions, const Clock& clock) {
    // The time and the announced next run are taken before the run, because senden() may take long
    // and the loop recomputes cNextSenden on every event.
    const QDateTime takenAt = clock.now();
    const QString announced = shared.cNextSenden;
    window.oXbpBS->setColorBG(kSendingColour);
    actions.tone();
    actions.senden();
    window.oXbpBS->setColorBG(kSentColour);
    window.oXbpBW1->setColorBG(indicatorFor(*window.oMle2));
    window.oXbpBW2->setColorBG(indicatorFor(*window.oMle3));
    // After a run longer than the period the announced time has passed; the tick that
    // came meanwhile starts the next run at once.
    const bool overran = takenAt.secsTo(clock.now()) >= kTimerPeriod.count();
    // For example, a tick at 10:00:00 whose run ends at 10:02:10 has overrun, so the next time is
    // reckoned from 10:02:10.
    window.setWindowTitle(titleAfterTimedRun(overran ? nextSendTime(clock.now().time()) : announced, actions.pace()));
}

void showWaitingRun(const Shared& shared, MainWindow& window) {
    // Only in continuous mode and while no end is pending.
    if (shared.nDauerlauf != 1 || shared.nBeenden != 0) return;
    window.setWindowTitle(titleWhileRunWaits(shared.nAufSendung == 1));
}

void haltContinuousMode(Shared& shared, MainWindow& window) {
    shared.nDauerlauf = 0;
    window.setWindowTitle(mainWindowTitle());
}

void startSendTimer(TickTimer& timer, EventQueue& events) {
    timer.start(kTimerPeriod, [&events] { events.postUnlessWaiting(event::TimerTick); });
}

}  // namespace sendwerk
