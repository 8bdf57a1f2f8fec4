/*
 * Runs table-driven checks of MemoryPane. Each case gets a fresh pane and compares the text
 * afterwards with what the change hook reported: kind, line and text. The first test covers
 * single-line edits. The second sets the text aside, makes one change in between, and checks
 * whether showAgain() can still bring the text back.
 */
#include "queue/memory_screen.h"

#include <gtest/gtest.h>

#include <functional>

namespace sendwerk {
namespace {

// The same edits as the window's pane (widgets/text_pane_test.cpp), and what each tells.
TEST(MemoryPane, LineEditsChangeOnlyTheirLineAndSaySo) {
    const QString start = QStringLiteral("\r\nMailAusgang\r\na.ausg\r\nb.ausg\r\n");
    using Kind = PaneChange::Kind;
    // after is the whole text expected after the edit; kind, line and told are what the hook
    // should report.
    const struct {
        const char* name;
        std::function<void(Pane&)> edit;
        const char* after;
        Kind kind;
        int line;
        const char* told;
    } cases[] = {
        {"mark", [](Pane& p) { p.insertInLine(2, 6, QStringLiteral(" - erledigt!")); },
         "\r\nMailAusgang\r\na.ausg - erledigt!\r\nb.ausg\r\n", Kind::Line, 2, "a.ausg - erledigt!"},
        {"column past the end", [](Pane& p) { p.insertInLine(3, 99, QStringLiteral("!")); },
         "\r\nMailAusgang\r\na.ausg\r\nb.ausg!\r\n", Kind::Line, 3, "b.ausg!"},
        {"line below", [](Pane& p) { p.insertLine(3, QStringLiteral("a.ausg-2 Fehler!")); },
         "\r\nMailAusgang\r\na.ausg\r\na.ausg-2 Fehler!\r\nb.ausg\r\n", Kind::NewLine, 3, "a.ausg-2 Fehler!"},
        {"line at the end", [](Pane& p) { p.appendLine(QStringLiteral("c")); },
         "\r\nMailAusgang\r\na.ausg\r\nb.ausg\r\n\r\nc", Kind::NewLine, 5, "c"},
        {"first entry gone", [](Pane& p) { p.removeLine(2); }, "\r\nMailAusgang\r\nb.ausg\r\n", Kind::Removed, 2, ""},
        {"last line gone", [](Pane& p) { p.removeLine(4); }, "\r\nMailAusgang\r\na.ausg\r\nb.ausg", Kind::Removed, 4,
         ""},
    };
    // The hook is set only after setData(), so told holds just the edit's own change. An edit that
    // reports nothing leaves told at its defaults.
    for (const auto& c : cases) {
        MemoryPane pane;
        pane.setData(start);
        PaneChange told;
        pane.onChange = [&told](const PaneChange& change) { told = change; };
        c.edit(pane);
        EXPECT_EQ(pane.data(), QString::fromUtf8(c.after)) << c.name;
        EXPECT_EQ(told.kind, c.kind) << c.name;
        EXPECT_EQ(told.line, c.line) << c.name;
        EXPECT_EQ(told.text, QString::fromUtf8(c.told)) << c.name;
    }
}

// As the window's pane (widgets/text_pane_test.cpp): a text set aside comes back until
// another change; the change hook tells the emptying and the showing again.
TEST(MemoryPane, ATextSetAsideIsShownAgainUntilAnotherChange) {
    // This splits into three lines, the last of them empty.
    const QString list = QStringLiteral("Noch zu versendende E-Mails:\r\nb.ausg\r\n");
    const struct {
        const char* name;
        std::function<void(Pane&)> between;
        bool shownAgain;
        const char* after;
    } cases[] = {
        {"nothing", [](Pane&) {}, true, "Noch zu versendende E-Mails:\r\nb.ausg\r\n"},
        {"set", [](Pane& p) { p.setData(QStringLiteral("neu")); }, false, "neu"},
        {"line added", [](Pane& p) { p.appendLine(QStringLiteral("c")); }, false, "\r\nc"},
        {"line taken off", [](Pane& p) { p.removeLine(0); }, false, ""},
    };
    for (const auto& c : cases) {
        MemoryPane pane;
        pane.setData(list);
        QList<PaneChange::Kind> told;
        pane.onChange = [&told](const PaneChange& change) { told.append(change.kind); };
        // Leaves one empty line, so data() reads as an empty string until the text comes back.
        pane.setAside();
        EXPECT_EQ(pane.data(), QString()) << c.name;
        // Any change here, even on the empty placeholder line, clears the set-aside text.
        // Appending "c" gives "", "c", which reads as "\r\nc".
        c.between(pane);
        EXPECT_EQ(pane.showAgain(), c.shownAgain) << c.name;
        EXPECT_EQ(pane.data(), QString::fromUtf8(c.after)) << c.name;
        // The first kind told is always the Whole change that setAside() reports. The last is
        // ShownAgain only when the text came back.
        EXPECT_EQ(told.first(), PaneChange::Kind::Whole) << c.name;
        EXPECT_EQ(told.last() == PaneChange::Kind::ShownAgain, c.shownAgain) << c.name;
    }
}

}  // namespace
}  // namespace sendwerk
