/*
 * Builds the headless command's screen around a MemoryScreen. When a pane stream is given, the
 * constructor hooks a printer onto each of the five memory panes, so every later change the queue
 * makes to a pane is written as a header plus text; the message dialog is always printed, to the
 * dialog stream. print turns "\r\n" into "\n", writes UTF-8 and flushes after each block, so the
 * blocks keep their order among other writes to the same stream.
 */
#include "console_screen.h"

namespace sendwerk {

ConsoleScreen::ConsoleScreen(std::FILE* panes, std::FILE* dialogs) : panes_(panes), dialogs_(dialogs) {
    // With no pane stream nothing is watched, and the panes change only in memory.
    if (!panes_) return;
    watch(screen_.outboxPane, "oMle1 Ausgang");
    watch(screen_.failurePane, "oMle2 Failure");
    watch(screen_.quarantinePane, "oMle3 Quarantine");
    watch(screen_.pendingPane, "oMle20 Noch zu senden");
    watch(screen_.currentPane, "oMle30 Aktuelle Mail");
}

MessageDialog ConsoleScreen::messageDialog() {
    // The two int arguments are not used; only the title and the text are printed.
    return [this](const QString& text, const QString& title, int, int) {
        print(dialogs_, QStringLiteral("Meldung: ") + title, text);
    };
}

void ConsoleScreen::print(std::FILE* to, const QString& header, const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(to, "=== %s ===\n%s\n", header.toUtf8().constData(), shown.toUtf8().constData());
    std::fflush(to);
}

void ConsoleScreen::watch(MemoryPane& pane, const char* name) {
    const QString header = QString::fromUtf8(name);
    // Only what changed: a run over a long queue changes one line per order.
    pane.onChange = [this, header](const PaneChange& change) {
        const int line = change.line + 1;
        switch (change.kind) {
        case PaneChange::Kind::Whole: print(panes_, header, change.text); break;
        case PaneChange::Kind::Line: print(panes_, header + QStringLiteral(", Zeile %1").arg(line), change.text); break;
        case PaneChange::Kind::NewLine:
            print(panes_, header + QStringLiteral(", neue Zeile %1").arg(line), change.text);
            break;
        case PaneChange::Kind::Removed:
            std::fprintf(panes_, "=== %s, Zeile %d entfernt ===\n", header.toUtf8().constData(), line);
            std::fflush(panes_);
            break;
        case PaneChange::Kind::ShownAgain:
            std::fprintf(panes_, "=== %s, wieder wie vor dem Leeren ===\n", header.toUtf8().constData());
            std::fflush(panes_);
            break;
        }
    };
}

}  // namespace sendwerk
