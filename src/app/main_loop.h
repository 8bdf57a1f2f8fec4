// The event loop of the main window: takes each event from the application event
// queue, recomputes `cNextSenden`, applies the mouse and timer rules (the emergency
// stop, the folder indicators under the pointer, the send start of a click, the timed
// send run) and then the keyboard commands (Esc, Alt+F4, F1, Ctrl+E, Alt+H, Alt+L …),
// then hands the event to its window part; a key that was a command is not handed on,
// so Alt+L never types an "l" into a pane. It ends when it takes the quit event.
// Commands run to their end before the next event is taken, so input that arrives
// meanwhile waits in order; timer ticks wait for this loop even while another loop
// (the log window, an editor, a dialog) takes events, and the title says so.
// GUI thread only; the window, the shared state and the actions must outlive it.
#pragma once

#include <QObject>

#include <functional>

namespace sendwerk {

class Clock;
class EventQueue;
class MainActions;
class MainWindow;
struct Event;
struct Shared;

class MainLoop {
public:
    // `afterEvent` runs after each handed-on event (Main rethrows there what an event
    // handler raised); may be empty.
    MainLoop(Shared& shared, MainWindow& window, EventQueue& events, MainActions& actions, const Clock& clock,
             std::function<void()> afterEvent = {});

    // Runs until the quit event has been taken.
    void run();

private:
    enum class Next { HandOn, Skip };

    Next applyMouseAndTimerRules(const Event& e);
    Next applyKeyCommand(int keyCode);
    void openMarkedOrder(int keyCode);

    Shared& shared_;
    MainWindow& window_;
    EventQueue& events_;
    MainActions& actions_;
    const Clock& clock_;
    std::function<void()> afterEvent_;
    // The retry button whose folder was looked at since the pointer came over it: the
    // folder is listed once per entry, not at every pointer move. The pointer leaving
    // it, or an event that may change the folder (a click, a key, a tick), forgets it.
    const QObject* folderShownFor_ = nullptr;
};

}  // namespace sendwerk
