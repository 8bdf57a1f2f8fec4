// A whole screen in memory: panes that keep their text and buttons that keep their
// colour. The headless command prints from a pane's change hook; the tests read the
// texts back. Not thread-safe.
#pragma once

#include <QString>

#include <functional>

#include "state/screen.h"

namespace sendwerk {

class MemoryPane final : public Pane {
public:
    void setData(const QString& text) override;
    QString data() override { return text_; }
    // Called after every setData(); the headless command prints from here.
    std::function<void(const QString&)> onChange;

private:
    QString text_;
};

class MemoryButton final : public Button {
public:
    void setColorBG(int colour) override { colour_ = colour; }
    int colorBG() const override { return colour_; }

private:
    int colour_ = 0;
};

// A whole screen in memory, for the headless command and the tests.
struct MemoryScreen {
    MemoryPane outboxPane, failurePane, quarantinePane, pendingPane, currentPane;
    MemoryButton sendButton, haltButton, endButton, retryFailureButton, retryQuarantineButton, stopButton, logButton;

    ScreenParts parts();
};

}  // namespace sendwerk
