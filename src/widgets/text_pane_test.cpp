/*
 * Checks TextPane through its public calls: CR LF kept in and out, line edits that change one line
 * and leave no undo history, the report-pane look, the data link, the mark counted from 1, typed
 * text, and setting a document aside and showing it again, once and round after round. Each table
 * case builds a fresh pane from the same start text.
 */
#include "widgets/text_pane.h"

#include "widgets/event_queue.h"
#include "widgets/palette.h"

#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

namespace sendwerk {
namespace {

TEST(TextPane, KeepsCrLfLineBreaksInAndOut) {
    TextPane pane;
    pane.setData("a.ausg - Fehler!\r\nb.ausg\r\n");
    EXPECT_EQ(pane.toPlainText(), "a.ausg - Fehler!\nb.ausg\n");
    EXPECT_EQ(pane.data(), "a.ausg - Fehler!\r\nb.ausg\r\n");
}

TEST(TextPane, LineEditsChangeOnlyTheirLine) {
    const QString start = QStringLiteral("\r\nMailAusgang\r\na.ausg\r\nb.ausg\r\n");
    const struct {
        const char* name;
        std::function<void(Pane&)> edit;
        const char* after;
    } cases[] = {
        {"mark", [](Pane& p) { p.insertInLine(2, 6, QStringLiteral(" - erledigt!")); },
         "\r\nMailAusgang\r\na.ausg - erledigt!\r\nb.ausg\r\n"},
        {"column past the end", [](Pane& p) { p.insertInLine(3, 99, QStringLiteral("!")); },
         "\r\nMailAusgang\r\na.ausg\r\nb.ausg!\r\n"},
        {"line below", [](Pane& p) { p.insertLine(3, QStringLiteral("a.ausg-2 Fehler!")); },
         "\r\nMailAusgang\r\na.ausg\r\na.ausg-2 Fehler!\r\nb.ausg\r\n"},
        {"line at the end", [](Pane& p) { p.appendLine(QStringLiteral("c")); },
         "\r\nMailAusgang\r\na.ausg\r\nb.ausg\r\n\r\nc"},
        {"first entry gone", [](Pane& p) { p.removeLine(2); }, "\r\nMailAusgang\r\nb.ausg\r\n"},
        {"last line gone", [](Pane& p) { p.removeLine(4); }, "\r\nMailAusgang\r\na.ausg\r\nb.ausg"},
    };
    for (const auto& c : cases) {
        TextPane pane;
        pane.setData(start);
        c.edit(pane);
        EXPECT_EQ(pane.data(), QString::fromUtf8(c.after)) << c.name;
        // A program edit must leave nothing the operator could undo.
        EXPECT_FALSE(pane.document()->isUndoAvailable()) << c.name;
    }
}

TEST(TextPane, LooksLikeAReportPane) {
    TextPane pane;
    EXPECT_EQ(pane.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(pane.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // 12 comes from the default compound font "12. consolas".
    EXPECT_EQ(pane.font().pointSize(), 12);
    EXPECT_EQ(pane.palette().color(QPalette::Base), paletteColor(colour::EntryFieldBackground));
    EXPECT_FALSE(pane.isReadOnly());
}

TEST(TextPane, TheDataLinkIsReadByRefreshAndWrittenByData) {
    QString cMessage1 = "x.ausg";
    TextPane pane;
    pane.setDataLink({[&] { return cMessage1; }, [&](const QString& t) { cMessage1 = t; }});
    pane.refresh();
    EXPECT_EQ(pane.data(), "x.ausg");

    // setData() leaves the linked variable alone; only data() writes it.
    pane.setData("set directly");
    EXPECT_EQ(cMessage1, "x.ausg");
    EXPECT_EQ(pane.data(), "set directly");
    EXPECT_EQ(cMessage1, "set directly");
}

TEST(TextPane, TheMarkCountsFromOneInTheCrLfText) {
    TextPane pane;
    pane.setData("first line\r\nSterbefall_1_2024.ausg - Fehler!");
    QTextCursor c = pane.textCursor();
    // "first line\n" takes 11 document positions and the 22-character name ends at 33; in the CR
    // LF text both move by one, giving 13 and 34 counted from 1.
    c.setPosition(11);
    c.setPosition(33, QTextCursor::KeepAnchor);
    pane.setTextCursor(c);
    EXPECT_EQ(pane.markedText(), "Sterbefall_1_2024.ausg");
    const auto [first, last] = pane.mark();
    EXPECT_EQ(first, 13);
    EXPECT_EQ(last, 34);
    EXPECT_EQ(pane.data().mid(first - 1, last - first + 1), "Sterbefall_1_2024.ausg");

    // The cursor stays at 33, so first becomes 35 and last 34.
    c.clearSelection();
    pane.setTextCursor(c);
    EXPECT_EQ(pane.markedText(), "");
    EXPECT_GT(pane.mark().first, pane.mark().second);
}

TEST(TextPane, TypedTextStaysUntilTheProgramSetsIt) {
    EventQueue events;
    TextPane pane;
    pane.setData("listing");
    pane.moveCursor(QTextCursor::End);
    QTest::keyClicks(&pane, " typed");
    // Events posted by the key clicks are taken and handed on before data() is read.
    Event e;
    while (events.takeEvent(e)) events.handEvent(e);
    EXPECT_EQ(pane.data(), "listing typed");
    pane.setData("new listing");
    EXPECT_EQ(pane.data(), "new listing");
}

// The list the office's pace empties after every order comes back without being built
// anew, until the program or the operator changes the pane otherwise.
TEST(TextPane, ATextSetAsideIsShownAgainUntilAnotherChange) {
    const QString list = QStringLiteral("Noch zu versendende E-Mails:\r\nb.ausg\r\n");
    // Typing into the empty pane still lets showAgain() work; typing into the list makes
    // setAside() empty the pane and keep nothing; setData() or appendLine() in between drops the
    // list, and appendLine() on the empty document gives "\r\nc" because a new last line gets a
    // break before it.
    const struct {
        const char* name;
        std::function<void(TextPane&)> before;   // while the list is shown
        std::function<void(TextPane&)> between;  // while the pane is empty
        bool shownAgain;
        const char* after;
    } cases[] = {
        {"nothing", [](TextPane&) {}, [](TextPane&) {}, true, "Noch zu versendende E-Mails:\r\nb.ausg\r\n"},
        {"typed while empty", [](TextPane&) {}, [](TextPane& p) { QTest::keyClicks(&p, "x"); }, true,
         "Noch zu versendende E-Mails:\r\nb.ausg\r\n"},
        {"typed into the list", [](TextPane& p) { QTest::keyClicks(&p, "x"); }, [](TextPane&) {}, false, ""},
        {"set", [](TextPane&) {}, [](TextPane& p) { p.setData(QStringLiteral("neu")); }, false, "neu"},
        {"line added", [](TextPane&) {}, [](TextPane& p) { p.appendLine(QStringLiteral("c")); }, false, "\r\nc"},
    };
    for (const auto& c : cases) {
        TextPane pane;
        pane.setData(list);
        c.before(pane);
        pane.setAside();
        // After setAside() an empty document is shown in every case.
        EXPECT_EQ(pane.data(), QString()) << c.name;
        c.between(pane);
        EXPECT_EQ(pane.showAgain(), c.shownAgain) << c.name;
        EXPECT_EQ(pane.data(), QString::fromUtf8(c.after)) << c.name;
    }
}

// Round after round, as a run over a queue does it: the empty document and the one
// set aside take turns, and each keeps the pane's font.
TEST(TextPane, SettingAsideRoundAfterRoundKeepsTheListAndTheFont) {
    TextPane pane;
    QString list = QStringLiteral("Noch zu versendende E-Mails:\r\n");
    for (int i = 1; i <= 4; ++i) list += QStringLiteral("%1.ausg\r\n").arg(i);
    pane.setData(list);
    // removeLine(1) takes the first entry under the heading, so after round i entries 1 to i are
    // gone; round 1 makes the spare document and later rounds reuse it, hence the font check every
    // time.
    for (int i = 1; i <= 4; ++i) {
        pane.removeLine(1);
        pane.setAside();
        EXPECT_EQ(pane.data(), QString()) << i;
        EXPECT_EQ(pane.document()->defaultFont(), pane.font()) << i;
        ASSERT_TRUE(pane.showAgain()) << i;
        list.remove(QStringLiteral("%1.ausg\r\n").arg(i));
        EXPECT_EQ(pane.data(), list) << i;
        EXPECT_EQ(pane.document()->defaultFont(), pane.font()) << i;
        // Showing the list again brings back no undo history.
        EXPECT_FALSE(pane.document()->isUndoAvailable()) << i;
    }
}

}  // namespace
}  // namespace sendwerk
