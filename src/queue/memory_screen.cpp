/*
 * Keeps a pane's text as a list of lines split at CRLF, so data() gives back exactly the text that
 * was set. Every edit ends in changed(), which forgets any text set aside and then tells the
 * onChange hook. MemoryScreen hands out pointers to its own panes and buttons, so it must outlive
 * their use.
 */
#include "queue/memory_screen.h"

#include <algorithm>
#include <utility>

namespace sendwerk {

void MemoryPane::changed(PaneChange::Kind kind, int line, const QString& text) {
    // Any change except showing again makes the set-aside text unrecoverable. That is why
    // showAgain() after another edit returns false.
    if (kind != PaneChange::Kind::ShownAgain) aside_.reset();
    if (onChange) onChange({kind, line, text});
}

void MemoryPane::setData(const QString& text) {
    // A trailing CRLF leaves a last empty line: "a\r\nb\r\n" becomes "a", "b", "".
    lines_ = text.split(QStringLiteral("\r\n"));
    changed(PaneChange::Kind::Whole, 0, text);
}

void MemoryPane::insertInLine(int line, int column, const QString& text) {
    // lines_ is never empty, so the upper bound is at least 0. A column past the end appends:
    // column 99 on "b.ausg" lands at 6.
    line = std::clamp(line, 0, int(lines_.size()) - 1);
    QString& target = lines_[line];
    target.insert(std::clamp(column, 0, int(target.size())), text);
    changed(PaneChange::Kind::Line, line, target);
}

void MemoryPane::insertLine(int line, const QString& text) {
    // Clamped to the list's size, so a too-large line number appends.
    line = std::clamp(line, 0, int(lines_.size()));
    lines_.insert(line, text);
    changed(PaneChange::Kind::NewLine, line, text);
}

void MemoryPane::appendLine(const QString& text) {
    lines_.append(text);
    changed(PaneChange::Kind::NewLine, int(lines_.size()) - 1, text);
}

void MemoryPane::removeLine(int line) {
    // An out-of-range line changes nothing and tells nothing.
    if (line < 0 || line >= lines_.size()) return;
    lines_.removeAt(line);
    // Keeps the invariant that lines_ is never empty, so removing the only line leaves one empty
    // line.
    if (lines_.isEmpty()) lines_.append(QString());
    changed(PaneChange::Kind::Removed, line, {});
}

void MemoryPane::setAside() {
    QStringList aside = std::exchange(lines_, QStringList{QString()});
    // The hook is told before aside_ is stored, because changed() resets aside_ for a Whole
    // change.
    changed(PaneChange::Kind::Whole, 0, QString());
    aside_ = std::move(aside);
}

bool MemoryPane::showAgain() {
    if (!aside_) return false;
    lines_ = std::move(*aside_);
    aside_.reset();
    changed(PaneChange::Kind::ShownAgain, 0, {});
    return true;
}

ScreenParts MemoryScreen::parts() {
    // These are filled in by position, so moving a pane or button in this list hands it to another
    // slot of ScreenParts.
    return {&outboxPane, &failurePane, &quarantinePane,     &pendingPane,           &currentPane, &sendButton,
            &haltButton, &endButton,   &retryFailureButton, &retryQuarantineButton, &stopButton,  &logButton};
}

}  // namespace sendwerk
