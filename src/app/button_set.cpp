/*
 * Builds the main window's buttons from the kButtons table. Each one gets its colours, caption,
 * place and a caption size that fits its width, then an activation closure for its role, and is
 * stored in the window's pointer for that role so the main loop can tell events for it by
 * identity. The closures hold references to the window, the shared state, the actions and the
 * event queue, so these must outlive the buttons.
 */
#include "app/button_set.h"

#include <QFontMetrics>

#include <functional>

#include "app/continuous_mode.h"
#include "app/main_actions.h"
#include "app/main_window.h"
#include "state/shared.h"
#include "widgets/event_queue.h"
#include "widgets/key_codes.h"
#include "widgets/magic_button.h"
#include "widgets/presentation.h"
#include "widgets/text_pane.h"

namespace sendwerk {

namespace {

using Activation = std::function<void(MagicButton&)>;

// Picks the closure for a role; an unknown role value falls out of the switch and gets an empty
// function.
Activation activationFor(ButtonRole role, MainWindow& window, Shared& shared, MainActions& actions,
                         EventQueue& events) {
    switch (role) {
    case ButtonRole::EmergencyStop:
        // A mouse press on it is the emergency stop, caught by the event loop.
        return [](MagicButton&) {};
    case ButtonRole::Send:
        return [&window, &shared, &actions](MagicButton&) {
            // Once the end has been asked for, the send button does nothing; otherwise it switches
            // continuous mode on, lists the outbox in the first pane and runs the send.
            if (shared.nBeenden != 0) return;
            shared.nDauerlauf = 1;
            window.oMle1->setData(actions.mailAusgang());
            actions.senden();
        };
    case ButtonRole::Halt: return [&shared, &window](MagicButton&) { haltContinuousMode(shared, window); };
    case ButtonRole::Log:
        return [&window, &events](MagicButton&) { events.postEvent(event::Keyboard, key::AltL, 0, &window); };
    case ButtonRole::RetryFailures: return [&actions](MagicButton&) { actions.wiederholen(0); };
    case ButtonRole::RetryQuarantine: return [&actions](MagicButton&) { actions.wiederholen(2); };
    case ButtonRole::End:
        // The end button stops continuous mode, marks the end and posts Quit, which ends the main
        // loop.
        return [&shared, &events](MagicButton&) {
            shared.nDauerlauf = 0;
            shared.nBeenden = 1;
            events.postEvent(event::Quit, 0, 0, nullptr);
        };
    }
    return {};
}

// The caption keeps the desktop's font unless it would be cut: then the size shrinks,
// by the font's own metrics, until the caption fits the button's width.
void fitCaption(MagicButton& button) {
    constexpr double smallest = 5;
    QFont font = button.font();
    // A font sized in pixels reports a point size of -1; it is kept as it is.
    if (font.pointSizeF() <= 0) return;
    // Shrinks in half-point steps: a 9-point caption that is too wide tries 8.5, then 8, and so
    // on, stopping at 5 points even if it is still too wide.
    while (font.pointSizeF() > smallest && QFontMetrics(font).horizontalAdvance(button.text()) > button.width() - 2)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    button.setFont(font);
}

// Returns a reference to the window's member so the caller can assign the new button to it; End
// lands on oXbpBEn.
MagicButton*& slotFor(MainWindow& window, ButtonRole role) {
    switch (role) {
    case ButtonRole::EmergencyStop: return window.oXbpBna;
    case ButtonRole::Send: return window.oXbpBS;
    case ButtonRole::Halt: return window.oXbpBH;
    case ButtonRole::Log: return window.oXbpBlb;
    case ButtonRole::RetryFailures: return window.oXbpBW1;
    case ButtonRole::RetryQuarantine: return window.oXbpBW2;
    case ButtonRole::End: break;
    }
    return window.oXbpBEn;
}

}  // namespace

void makeButtons(MainWindow& window, Shared& shared, MainActions& actions, EventQueue& events) {
    for (const ButtonDef& def : kButtons) {
        Presentation presentation = {{presentation::Background, def.background}};
        if (def.foreground != kNoColour) presentation.push_back({presentation::TextColour, def.foreground});
        auto* button = new MagicButton(&window, presentation);
        button->setText(QString::fromLatin1(def.caption));
        button->setAlignment(Qt::AlignCenter);
        button->setFocusPolicy(Qt::TabFocus);
        button->normalFG = def.normalFG;
        button->normalBG = def.normalBG;
        button->ActiveCLR = def.ActiveCLR;
        window.place(*button, {def.baseX, kButtonBaseY, def.baseWidth, kButtonBaseHeight});
        // Runs after place(), because the fit depends on the button's final width.
        fitCaption(*button);
        button->show();
        button->activate = activationFor(def.role, window, shared, actions, events);
        slotFor(window, def.role) = button;
    }
}

}  // namespace sendwerk
