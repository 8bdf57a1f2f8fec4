/*
 * Tests for MainLoop. Each test queues events on a BuiltWindow fixture, either as posted event
 * numbers or as real Qt input through QTest, then runs the loop until a queued quit. It then
 * checks the fake actions' call log, the shared counters (nDauerlauf, nBeenden, nAufSendung), the
 * button colours and the window title. The fake actions' hooks (duringSenden, whileOpen) run test
 * code in the middle of a command, which stands for input or timer ticks that arrive while a run
 * or a nested loop is busy. runOwnLoopUntilQuit plays that nested loop on the same queue.
 */
#include "app/main_loop.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/send_schedule.h"
#include "app/window_test_support.h"
#include "widgets/key_codes.h"
#include "widgets/magic_button.h"
#include "widgets/text_pane.h"

namespace sendwerk {
namespace {

using testing::BuiltWindow;

// Runs the loop over what is queued; the test queues the quit that ends it.
struct LoopRun : BuiltWindow {
    // The second event parameter is always 0 here. Tests that need a pane or button as the
    // receiver pass it as `target`.
    void post(int number, qint64 mp1 = 0, QObject* target = nullptr) { events.postEvent(number, mp1, 0, target); }
    // Each call builds a new MainLoop, so nothing the loop remembers, such as the retry button it
    // last listed, carries over from one run to the next.
    void run() { MainLoop(shared, *window, events, actions, clock).run(); }
    void runUntilQuit() {
        // The quit is queued behind everything the test queued, so every earlier event is taken
        // before the loop ends.
        post(event::Quit);
        run();
    }
};

// The editor title that F1 and Ctrl+E pass along, as it appears in the fake call log.
const QString kTitle = QStringLiteral("E-Mail-Daten eingeben/ändern");

// Only the quit is taken here, yet cNextSenden is still set. The fixture clock stands at 10:03:30,
// and the next run comes two minutes later: 10:05:30.
TEST(MainLoop, EveryEventSetsTheNextRunTime) {
    LoopRun r;
    r.runUntilQuit();
    EXPECT_EQ(r.shared.cNextSenden, QStringLiteral("10:05:30"));
}

TEST(MainLoop, EndKeysEndTheLoopInOrder) {
    for (const int code : {key::Escape, key::AltF4}) {
        LoopRun r;
        r.post(event::Keyboard, code, r.window->oMle1);
        // No quit is queued by the test; the loop can only end because the key itself posted one.
        r.run();  // ends through the quit event the key posts
        // Both keys set the end flag, switch continuous mode off and call no action.
        EXPECT_EQ(r.shared.nBeenden, 1) << code;
        EXPECT_EQ(r.shared.nDauerlauf, 0) << code;
        EXPECT_TRUE(r.actions.calls.isEmpty()) << code;
    }
}

TEST(MainLoop, KeyCommands) {
    struct Case {
        const char* name;
        int code;
        // Index 1 of `panes` is null, so no case uses focus 1.
        int focus;  // 0 outbox, 2 failure, 3 quarantine pane
        QStringList calls;
    };
    const QString root = QStringLiteral("C:\\ZUMA\\CMail\\");
    const Case cases[] = {
        {"F1", key::F1, 0, {"editor " + root + "F1.txt | " + kTitle}},
        {"Ctrl+F1", key::CtrlF1, 0, {"notepad " + root + "F1.txt"}},
        {"Alt+L", key::AltL, 0, {"browser"}},
        {"Alt+Z", key::AltZ, 0, {"delivery browser"}},
        {"Alt+C", key::AltC, 0, {"NotAus"}},
        {"Ctrl+E in failure pane", key::CtrlE, 2, {"editor " + root + "Ausgang\\failure\\A_123456_x.ausg | " + kTitle}},
        {"Ctrl+N in quarantine pane", key::CtrlN, 3, {"notepad " + root + "Ausgang\\quarantine\\A_123456_x.ausg"}},
        {"Ctrl+E in outbox pane", key::CtrlE, 0, {}},
        {"Ctrl+N in outbox pane", key::CtrlN, 0, {}},
        {"Ctrl+W", key::CtrlW, 2, {}},
        {"Alt+W", key::AltW, 2, {}},
    };
    for (const Case& c : cases) {
        LoopRun r;
        TextPane* panes[] = {r.window->oMle1, nullptr, r.window->oMle2, r.window->oMle3};
        TextPane* focus = panes[c.focus];
        // "ACHTUNG:\n" is 9 characters and the file name "A_123456_x.ausg" is 15. Selecting from 9
        // to 24 therefore marks exactly the file name, which Ctrl+E and Ctrl+N expect to find in
        // the path they open.
        focus->setPlainText(QStringLiteral("ACHTUNG:\nA_123456_x.ausg - Fehler"));
        QTextCursor cursor = focus->textCursor();
        cursor.setPosition(9);
        cursor.setPosition(24, QTextCursor::KeepAnchor);
        focus->setTextCursor(cursor);
        focus->setFocus();
        // The cases expect a path only from the failure and quarantine panes. In the outbox pane,
        // and for Ctrl+W and Alt+W, no action is called.
        r.post(event::Keyboard, c.code, focus);
        r.runUntilQuit();
        EXPECT_EQ(r.actions.calls, c.calls) << c.name;
    }
}

TEST(MainLoop, AltHHaltsAndResetsTheHaltButton) {
    LoopRun r;
    r.shared.nDauerlauf = 1;
    // Colour 3 is set first so the test can see Alt+H reset the button to 0, both its shown colour
    // and its `activeColour` property.
    r.window->oXbpBH->setColorBG(3);
    r.post(event::Keyboard, key::AltH, r.window->oMle1);
    r.runUntilQuit();
    EXPECT_EQ(r.shared.nDauerlauf, 0);
    EXPECT_EQ(r.window->oXbpBH->colorBG(), 0);
    EXPECT_EQ(r.window->oXbpBH->property("activeColour").toInt(), 0);
}

TEST(MainLoop, PressOnTheEmergencyStopButton) {
    LoopRun r;
    r.shared.nDauerlauf = 1;
    // A press is enough, with no release: it calls the emergency stop and clears continuous mode.
    QTest::mousePress(r.window->oXbpBna, Qt::LeftButton);
    r.runUntilQuit();
    EXPECT_EQ(r.actions.calls, QStringList{"NotAus"});
    EXPECT_EQ(r.shared.nDauerlauf, 0);
}

TEST(MainLoop, RetryButtonListsItsFolderOncePerEntry) {
    LoopRun r;
    // Look-ups made while the window was built are subtracted, so only those caused by the loop
    // are counted.
    const int atBuild = r.actions.folderLookUps;
    // Fifty moves over the same button produce a single folder look-up.
    for (int move = 0; move < 50; ++move) r.post(event::MouseMove, move, r.window->oXbpBW1);
    r.runUntilQuit();
    EXPECT_EQ(r.actions.folderLookUps - atBuild, 1);
    // Out and in again, or a command meanwhile: the folder is looked at anew.
    r.post(event::MouseMove, 0, r.window->oXbpBW1);
    // The leave is delivered to the button at once, not queued like the moves around it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(r.window->oXbpBW1, &leave);
    r.post(event::MouseMove, 0, r.window->oXbpBW1);
    r.post(event::Keyboard, key::AltH, r.window->oMle1);
    r.post(event::MouseMove, 0, r.window->oXbpBW1);
    r.runUntilQuit();
    EXPECT_EQ(r.actions.folderLookUps - atBuild, 4);
}

TEST(MainLoop, PointerOverTheRetryButtonsShowsTheirFolders) {
    LoopRun r;
    r.actions.failureHoldsOrders = true;
    r.post(event::MouseMove, 0, r.window->oXbpBW1);
    r.runUntilQuit();
    // After a move over either retry button, the failure button shows 7 because its folder holds
    // orders, and the quarantine button shows 0 because its folder is empty.
    EXPECT_EQ(r.window->oXbpBW1->colorBG(), 7);
    EXPECT_EQ(r.window->oXbpBW2->colorBG(), 0);

    r.actions.failureHoldsOrders = false;  // removed by hand
    r.actions.quarantineHoldsOrders = true;
    // Real pointer moves through QTest, not posted events. The folders are read anew, so the
    // failure button drops to 0 and the quarantine button goes to 7.
    QTest::mouseMove(r.window->oXbpBW1, {5, 5});
    QTest::mouseMove(r.window->oXbpBW2, {5, 5});
    r.runUntilQuit();
    EXPECT_EQ(r.window->oXbpBW1->colorBG(), 0);
    EXPECT_EQ(r.window->oXbpBW2->colorBG(), 7);
    // The rules stop the event, so the buttons never light up.
    EXPECT_FALSE(r.window->oXbpBW1->isLit());
    EXPECT_FALSE(r.window->oXbpBW2->isLit());
}

// The outbox listing is set so the test can check that it is put into the outbox pane unchanged.
TEST(MainLoop, ClickOnSendAnnouncesTheRunAndSends) {
    LoopRun r;
    r.actions.outboxListing =
        QStringLiteral("\r\nMailAusgang\r\nDiese Mails sind zu versenden um 10:03:30 Uhr:\r\nA_123456_x.ausg\r\n");
    QTest::mouseClick(r.window->oXbpBS, Qt::LeftButton);
    r.runUntilQuit();
    EXPECT_EQ(r.actions.calls, QStringList{"senden"});
    // A click on the send button calls senden once, switches continuous mode on and announces
    // 10:05:30 in the title.
    EXPECT_EQ(r.shared.nDauerlauf, 1);
    EXPECT_EQ(r.window->windowTitle(), titleAfterClick(QStringLiteral("10:05:30")));
    EXPECT_EQ(r.window->oMle1->data(), r.actions.outboxListing);
}

TEST(MainLoop, TitleShowsThePaceBesideTheNextRun) {
    LoopRun r;
    // The pace text appears in parentheses after the next-run time in the title.
    r.actions.paceText = QStringLiteral("Tempo: fast, 500/h");
    QTest::mouseClick(r.window->oXbpBS, Qt::LeftButton);
    r.runUntilQuit();
    EXPECT_EQ(r.window->windowTitle(), QStringLiteral("TAVO-Mail - automatisches Mail-Programm (Hilfe mit F1) - "
                                                      "nächste Sendung um: 10:05:30 (Tempo: fast, 500/h)"));
}

TEST(MainLoop, ClickAtMidnightShowsTheUnwrappedHour) {
    LoopRun r;
    // 10:03:30 plus 13 h 56 min gives 23:59:30. Two minutes later is shown as 24:01:30, so the
    // hour does not wrap to 00.
    r.clock.pause(13 * 3600 + 56 * 60);  // 23:59:30
    QTest::mouseClick(r.window->oXbpBS, Qt::LeftButton);
    r.runUntilQuit();
    EXPECT_EQ(r.window->windowTitle(), titleAfterClick(QStringLiteral("24:01:30")));
}

TEST(MainLoop, ClickAfterTheEndButtonDoesNothing) {
    LoopRun r;
    // Both clicks are queued before the loop runs, so the end button's quit is taken ahead of the
    // send click.
    QTest::mouseClick(r.window->oXbpBEn, Qt::LeftButton);
    QTest::mouseClick(r.window->oXbpBS, Qt::LeftButton);
    r.run();  // the end button's quit comes first
    EXPECT_EQ(r.shared.nBeenden, 1);
    r.runUntilQuit();  // the queued click is taken now
    // The send click, taken only after the end flag was set, calls nothing and leaves the title
    // unchanged.
    EXPECT_TRUE(r.actions.calls.isEmpty());
    EXPECT_EQ(r.window->windowTitle(), mainWindowTitle());
}

TEST(MainLoop, ButtonActivations) {
    struct Case {
        const char* name;
        // A pointer to a MainWindow member, so one table can click each button of the same fixture
        // window.
        MagicButton* MainWindow::*button;
        QStringList calls;
        int nDauerlauf;
    };
    const Case cases[] = {
        {"halt", &MainWindow::oXbpBH, {}, 0},
        {"log posts Alt+L", &MainWindow::oXbpBlb, {"browser"}, 1},
        {"retry failures", &MainWindow::oXbpBW1, {"wiederholen 0"}, 1},
        {"retry quarantine", &MainWindow::oXbpBW2, {"wiederholen 2"}, 1},
    };
    for (const Case& c : cases) {
        LoopRun r;
        // Continuous mode starts on, so each case shows whether its button clears it: only the
        // halt button does.
        r.shared.nDauerlauf = 1;
        QTest::mouseClick(r.window.get()->*c.button, Qt::LeftButton);
        r.runUntilQuit();
        // A second run takes what the click posted, such as the log button's Alt+L.
        r.runUntilQuit();  // events the activation posted
        EXPECT_EQ(r.actions.calls, c.calls) << c.name;
        EXPECT_EQ(r.shared.nDauerlauf, c.nDauerlauf) << c.name;
    }
}

// A tick starts a run only when nDauerlauf is 1 and nAufSendung is 0. Otherwise it calls nothing
// and leaves the title as it was.
TEST(MainLoop, TimerTickRunsOnlyInContinuousModeAndWhenIdle) {
    struct Case {
        const char* name;
        int nDauerlauf;
        int nAufSendung;
        bool runs;
    };
    const Case cases[] = {
        {"continuous, idle", 1, 0, true},
        {"continuous mode off", 0, 0, false},
        {"a run in progress", 1, 1, false},
    };
    for (const Case& c : cases) {
        LoopRun r;
        r.shared.nDauerlauf = c.nDauerlauf;
        r.shared.nAufSendung = c.nAufSendung;
        r.window->oMle2->setData(
            QStringLiteral("\r\nACHTUNG:\r\nFehler im Failure-Ordner:\r\nA_123456_x.ausg - Fehler"));
        r.post(event::TimerTick);
        r.runUntilQuit();
        if (c.runs) {
            // A timed run sounds the tone before sending. Afterwards the send button shows 6, the
            // failure button 7 and the quarantine button 0.
            EXPECT_EQ(r.actions.calls, (QStringList{"tone", "senden"})) << c.name;
            EXPECT_EQ(r.window->oXbpBS->colorBG(), 6) << c.name;
            EXPECT_EQ(r.window->oXbpBW1->colorBG(), 7) << c.name;
            EXPECT_EQ(r.window->oXbpBW2->colorBG(), 0) << c.name;
            EXPECT_EQ(r.window->windowTitle(), titleAfterTimedRun(QStringLiteral("10:05:30"))) << c.name;
        } else {
            EXPECT_TRUE(r.actions.calls.isEmpty()) << c.name;
            EXPECT_EQ(r.window->windowTitle(), mainWindowTitle()) << c.name;
        }
    }
}

TEST(MainLoop, CloseRequestDuringARunWaitsThenStopsTheProgram) {
    LoopRun r;
    r.shared.nDauerlauf = 1;
    // The callback runs inside senden, so the close request is posted while the run is still
    // going.
    r.actions.duringSenden = [&](int) {
        r.post(event::CloseRequest, 0, r.window.get());
        // This quit ends the test because the fake emergency stop returns instead of ending the
        // process.
        r.post(event::Quit);  // ends the test's loop once the fake emergency stop returned
        EXPECT_EQ(r.actions.calls, (QStringList{"tone", "senden"}));  // not yet: the run goes on
    };
    r.post(event::TimerTick);
    r.run();
    // The emergency stop comes only after the run, and continuous mode is then off.
    EXPECT_EQ(r.actions.calls, (QStringList{"tone", "senden", "NotAus"}));
    EXPECT_EQ(r.shared.nDauerlauf, 0);
}

TEST(MainLoop, SendButtonShowsTheRunWhileItLasts) {
    LoopRun r;
    r.shared.nDauerlauf = 1;
    int colourDuringRun = -1;
    r.actions.duringSenden = [&](int) { colourDuringRun = r.window->oXbpBS->colorBG(); };
    r.post(event::TimerTick);
    r.runUntilQuit();
    // The send button shows 5 while the run lasts, unlike the 6 it shows after a timed run.
    EXPECT_EQ(colourDuringRun, 5);
}

TEST(MainLoop, TickThatWaitedDuringARunStartsTheNextAtOnce) {
    LoopRun r;
    r.shared.nDauerlauf = 1;
    r.actions.duringSenden = [&](int run) {
        // The timer thread posts while the GUI thread is busy with the run.
        if (run == 1) r.post(event::TimerTick);
        if (run == 2) r.post(event::Quit);
    };
    r.post(event::TimerTick);
    r.run();
    EXPECT_EQ(r.actions.calls, (QStringList{"tone", "senden", "tone", "senden"}));
}

// The log window, an editor or a dialog runs a loop of its own on the same queue.
void runOwnLoopUntilQuit(EventQueue& events) {
    for (;;) {
        const Event e = events.nextEvent();
        if (e.number == event::Quit) return;
        events.handEvent(e);
    }
}

TEST(MainLoop, ATickWhileAWindowIsOpenIsRememberedAndRunsWhenItCloses) {
    struct Case {
        const char* name;
        int code;
        QString opened;
    };
    const Case cases[] = {
        {"the log window (Alt+L)", key::AltL, "browser"},
        {"the delivery table (Alt+Z)", key::AltZ, "delivery browser"},
        {"the help text in the editor (F1)", key::F1, "editor C:\\ZUMA\\CMail\\F1.txt | " + kTitle},
        {"the help text in the desktop editor (Ctrl+F1)", key::CtrlF1, "notepad C:\\ZUMA\\CMail\\F1.txt"},
    };
    for (const Case& c : cases) {
        LoopRun r;
        r.shared.nDauerlauf = 1;
        r.window->setWindowTitle(titleAfterTimedRun(QStringLiteral("10:05:30")));
        QString titleWhileOpen;
        r.actions.whileOpen = [&] {
            // The clock moves on 150 s while the window is open, so the waiting run starts at
            // 10:06:00.
            r.clock.pause(150);  // the operator reads; the timer fires meanwhile
            r.post(event::TimerTick);
            // The typed 'x' reaches the pending pane through the nested loop.
            r.post(event::Keyboard, 'x', r.window->oMle20);  // other input goes on as usual
            r.post(event::Quit);                             // the window is closed
            runOwnLoopUntilQuit(r.events);
            titleWhileOpen = r.window->windowTitle();
            // No run has started while the window is open; the tick only waits.
            EXPECT_FALSE(r.actions.calls.contains("senden")) << c.name;
            r.post(event::Quit);  // ends the main loop after what waits
        };
        r.post(event::Keyboard, c.code, r.window->oMle1);
        r.run();
        EXPECT_EQ(r.actions.calls, (QStringList{c.opened, "tone", "senden"})) << c.name;
        // While the window was open, the title showed the waiting run (without a dialog).
        EXPECT_EQ(titleWhileOpen, titleWhileRunWaits(false)) << c.name;
        EXPECT_EQ(r.window->oMle20->data(), "x") << c.name;
        // 10:03:30 + 150 s: the run started at 10:06:00, the next one at 10:08:00.
        EXPECT_EQ(r.window->windowTitle(), titleAfterTimedRun(QStringLiteral("10:08:00"))) << c.name;
    }
}

TEST(MainLoop, TicksThatPiledUpWhileAWindowWasOpenStartOneRun) {
    LoopRun r;
    r.shared.nDauerlauf = 1;
    r.actions.whileOpen = [&] {
        // The timer posts as startSendTimer has it post, twice while the window is open.
        r.events.postUnlessWaiting(event::TimerTick);
        r.events.postUnlessWaiting(event::TimerTick);
        r.post(event::Quit);
        runOwnLoopUntilQuit(r.events);
        r.post(event::Quit);
    };
    r.post(event::Keyboard, key::AltL, r.window->oMle1);
    r.run();
    EXPECT_EQ(r.actions.calls, (QStringList{"browser", "tone", "senden"}));
}

TEST(MainLoop, ATickDuringADialogOfTheRunWaitsForTheRunsEnd) {
    LoopRun r;
    r.shared.nDauerlauf = 1;
    QString titleInDialog;
    r.actions.duringSenden = [&](int run) {
        if (run != 1) {
            r.post(event::Quit);
            return;
        }
        // nAufSendung stays 1 while the run's dialog is open, so the tick taken by the nested loop
        // cannot start a run.
        r.shared.nAufSendung = 1;  // as Senden keeps it while its message dialog is open
        r.post(event::TimerTick);
        r.post(event::Quit);
        runOwnLoopUntilQuit(r.events);
        titleInDialog = r.window->windowTitle();
        r.shared.nAufSendung = 0;
    };
    r.post(event::TimerTick);
    r.run();
    // The title shown during the dialog is the waiting-run form for a run in progress.
    EXPECT_EQ(titleInDialog, titleWhileRunWaits(true));
    EXPECT_EQ(r.actions.calls, (QStringList{"tone", "senden", "tone", "senden"}));
}

TEST(MainLoop, ARunLongerThanThePeriodAnnouncesTheNextFromItsEnd) {
    struct Case {
        const char* name;
        double runSeconds;
        const char* title;
    };
    const Case cases[] = {
        {"a short run keeps the time taken with the tick", 30, "10:05:30"},
        {"a run of three minutes counts from its end", 180, "10:08:30"},
    };
    for (const Case& c : cases) {
        LoopRun r;
        r.shared.nDauerlauf = 1;
        // The run moves the clock forward. A 30 s run leaves the next run at tick time plus two
        // minutes (10:05:30). A 180 s run ends at 10:06:30, so the next run is counted from its
        // end: 10:08:30.
        r.actions.duringSenden = [&](int) { r.clock.pause(c.runSeconds); };
        r.post(event::TimerTick);
        r.runUntilQuit();
        EXPECT_EQ(r.window->windowTitle(), titleAfterTimedRun(QString::fromLatin1(c.title))) << c.name;
    }
}

TEST(MainLoop, HaltTakesTheNextRunOutOfTheTitle) {
    // The same result is checked for Alt+H and for a click on the halt button.
    for (const bool byKey : {true, false}) {
        LoopRun r;
        r.shared.nDauerlauf = 1;
        r.window->setWindowTitle(titleAfterTimedRun(QStringLiteral("10:05:30")));
        if (byKey)
            r.post(event::Keyboard, key::AltH, r.window->oMle1);
        else
            QTest::mouseClick(r.window->oXbpBH, Qt::LeftButton);
        r.runUntilQuit();
        EXPECT_EQ(r.shared.nDauerlauf, 0) << byKey;
        // After a halt the title goes back to the plain main window title, without a next run.
        EXPECT_EQ(r.window->windowTitle(), mainWindowTitle()) << byKey;
    }
}

TEST(MainLoop, CommandKeysNeverReachThePaneAsText) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;  // what reaches the pane
    };
    const Case cases[] = {
        {"Alt+L", Qt::Key_L, Qt::AltModifier, ""},      {"Alt+H", Qt::Key_H, Qt::AltModifier, ""},
        {"Alt+W", Qt::Key_W, Qt::AltModifier, ""},      {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, ""},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, ""}, {"a plain letter is typed", Qt::Key_L, Qt::NoModifier, "l"},
    };
    for (const Case& c : cases) {
        LoopRun r;
        r.window->oMle1->setFocus();
        QTest::keyClick(r.window->oMle1, c.key, c.modifiers);
        r.runUntilQuit();
        // The pane holds the outbox listing after the run, so only text typed in front of it can
        // show there. For every command key that text is empty.
        const QString shown = r.window->oMle1->data();
        EXPECT_EQ(shown, QString::fromLatin1(c.text) + r.actions.outboxListing) << c.name;
    }
}

TEST(MainLoop, InputDuringARunWaitsAndIsHandledInOrder) {
    LoopRun r;
    r.shared.nDauerlauf = 1;
    r.actions.duringSenden = [&](int) {
        // Real key clicks queued while the run is busy: an 'x', then Escape.
        QTest::keyClick(r.window->oMle20, Qt::Key_X);
        QTest::keyClick(r.window->oMle20, Qt::Key_Escape);
        // Nothing reached the pane yet.
        EXPECT_EQ(r.window->oMle20->data(), QString());
    };
    r.window->oMle20->setFocus();
    r.post(event::TimerTick);
    r.run();  // ends on the Escape typed during the run
    // After the run, the 'x' reached the pane first, and then the Escape ended the loop.
    EXPECT_EQ(r.window->oMle20->data(), QStringLiteral("x"));
    EXPECT_EQ(r.shared.nBeenden, 1);
}

TEST(MainLoop, AnErrorInAClickedRunLeavesTheLoopForTheErrorReport) {
    LoopRun r;
    r.actions.duringSenden = [](int) { throw std::runtime_error("C:\\ZUMA\\best.dbf: kaputt"); };
    QTest::mouseClick(r.window->oXbpBS, Qt::LeftButton);
    // This quit ends the loop only if the error does not leave it first.
    r.post(event::Quit);
    // The afterEvent hook rethrows what the click's run raised, so run() itself throws.
    MainLoop loop(r.shared, *r.window, r.events, r.actions, r.clock, [&] { r.app.rethrowPending(); });
    EXPECT_THROW(loop.run(), std::runtime_error);
}

}  // namespace
}  // namespace sendwerk
