// Continuous mode on the main window: the send start shown on a click of the send
// button (the click rule), the timed send run of a timer tick (the timer rule), the
// halt, and the timer that posts the tick every 120 seconds from the latest window
// build. The title never shows a next-run time that has passed: a tick that must wait
// (a send run, the log window, an editor or a dialog keeps the main loop busy) changes
// it to say that the run follows, a run longer than the timer's period counts the next
// time from its end, and the halt takes the announcement away.
// GUI thread only, except that the timer's action runs on the timer thread and only
// posts into the event queue.
#pragma once

#include <QString>

#include <chrono>

namespace sendwerk {

class Clock;
class EventQueue;
class MainActions;
class MainWindow;
class TickTimer;
struct Shared;

inline constexpr std::chrono::seconds kTimerPeriod{120};

// Send button background 5 and the title with "nächste Sendung um: " + cNextSenden and
// the pace of the runs (MainActions::pace()).
void announceSendStart(Shared& shared, MainWindow& window, const QString& pace);

// Background 5, the tone, Senden(), background 6, the retry buttons by the panes'
// texts, the title with "nächste Sendung: " + cNextSenden (as taken with the tick), or
// two minutes from the run's end when the run outlasted the timer's period.
void timedSendRun(Shared& shared, MainWindow& window, MainActions& actions, const Clock& clock);

// A tick waits while the main loop is busy: in continuous mode the title says that the
// run follows as soon as the run or the open window ends.
void showWaitingRun(const Shared& shared, MainWindow& window);

// The halt button and Alt+H: continuous mode off, the title without a next run.
void haltContinuousMode(Shared& shared, MainWindow& window);

// (Re)starts the one timer: from now on a tick every kTimerPeriod; a tick is not posted
// while the last one still waits.
void startSendTimer(TickTimer& timer, EventQueue& events);

}  // namespace sendwerk
