// A whole screen in memory: panes that keep their text and buttons that keep their
// colour. The headless command prints from a pane's change hook (each change as it is
// made: the whole text when it was set, else the one line that changed); the tests read
// the texts back. Not thread-safe.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "state/screen.h"

namespace sendwerk {

// One change of a pane: the whole text set, a line changed, inserted or removed, the
// text set aside shown again (`line` counted from 0; `text` the whole new text or the
// line as it now reads).
struct PaneChange {
    enum class Kind { Whole, Line, NewLine, Removed, ShownAgain };
    Kind kind = Kind::Whole;
    int line = 0;
    QString text;
};

class MemoryPane final : public Pane {
public:
    void setData(const QString& text) override;
    QString data() override { return lines_.join(QStringLiteral("\r\n")); }
    void insertInLine(int line, int column, const QString& text) override;
    void insertLine(int line, const QString& text) override;
    void appendLine(const QString& text) override;
    void removeLine(int line) override;
    void setAside() override;
    bool showAgain() override;

    // Called after every change; the headless command prints from here.
    std::function<void(const PaneChange&)> onChange;

private:
    void changed(PaneChange::Kind kind, int line, const QString& text);

    QStringList lines_{QString()};  // never empty: an empty text is one empty line
    std::optional<QStringList> aside_;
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
