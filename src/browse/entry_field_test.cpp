// The entry field's key table, clipboard, menu and colours, with the keys posted to the
// application event queue and handed on as the window's loop does.
#include "browse/entry_field.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <gtest/gtest.h>

#include "browse/browse_test_support.h"
#include "browse/entry_settings.h"
#include "widgets/key_codes.h"

namespace sendwerk {
namespace {

using testing::focusIn;

// Records each key the field hands on and declines it by returning false, so the field then offers
// the key to the native control.
class RecordingController final : public EntryController {
public:
    QList<int> keys;
    bool preValidate(EntryField&) override { return true; }
    bool postValidate(EntryField&) override { return true; }
    bool keyboard(int nKey) override {
        keys << nKey;
        return false;
    }
};

class EntryFieldTest : public ::testing::Test {
protected:
    // Each beep's frequency is recorded, so a test can check beeps without sound.
    EntryFieldTest() : settings(queue, [this](int hertz, double) { beeps << hertz; }) {
        window.resize(400, 40);
        // The clipboard is cleared so that text left by another test cannot enable Paste.
        QApplication::clipboard()->clear();
    }

    // A field over `start` in a character field of its width, editing, caret on 1.
    EntryField& edit(const QString& start, bool insertMode = false) {
        stored = start;
        settings.insertMode = insertMode;
        delete field;
        field = new EntryField(settings, &window);
        // A character field as wide as start, reading and writing stored and counting each write.
        field->dataLink = {{"NAME", 'C', int(start.size()), 0},
                           [this] { return stored; },
                           [this](const QString& v) {
                               stored = v;
                               ++writes;
                           }};
        field->controller = &controller;
        field->create();
        field->setGeometry(0, 0, 400, 30);
        // setData after create loads stored into the control before the focus arrives.
        field->setData();
        // Focusing runs the field's focus-in, which builds the editor's buffer and puts the caret
        // on 1.
        EXPECT_TRUE(focusIn(window, *field));
        return *field;
    }

    void press(int code) { testing::press(queue, code, field); }
    void type(const QString& text) {
        // Each character's code is pressed as a key, so only codes 32 to 255 reach characterKey.
        for (QChar c : text) press(c.unicode());
    }
    // Puts the mark and the template editor's caret where a case starts.
    void startAt(Mark m, int pos) {
        // The mark and the editor's caret are set separately, because setMarked leaves Get->pos
        // where it was.
        field->setMarked(m);
        field->Get->pos = pos;
    }

    EventQueue queue;
    QList<int> beeps;
    EntrySettings settings;
    RecordingController controller;
    QWidget window;
    EntryField* field = nullptr;
    QString stored;
    int writes = 0;
};

// The arithmetic of the marks is the template editor's (template_editor_test.cpp); here
// each marking key shows its range in the native control and leaves the text alone.
TEST_F(EntryFieldTest, MarkingKeysShowTheirRangeInTheControl) {
    const struct {
        const char* what;
        bool insertMode;
        Mark start;
        int pos;
        int key;
        Mark mark;
        int posAfter;
    } cases[] = {
        {"shift+right", false, {3, 4}, 3, key::ShiftRight, {3, 5}, 4},
        {"shift+left", false, {3, 4}, 3, key::ShiftLeft, {4, 2}, 2},
        {"shift+right at the end", true, {11, 11}, 11, key::ShiftRight, {11, 11}, 10},
        {"shift+end", true, {4, 4}, 4, key::ShiftEnd, {4, 11}, 10},
        {"shift+home", false, {5, 6}, 5, key::ShiftHome, {6, 1}, 1},
    };
    // Every case starts afresh from "abcdefghij". In the last row Shift+Home first homes the
    // caret, so the range runs back from 6 to 1.
    for (const auto& c : cases) {
        edit("abcdefghij", c.insertMode);
        startAt(c.start, c.pos);
        press(c.key);
        EXPECT_EQ(field->marked(), c.mark) << c.what;
        EXPECT_EQ(field->Get->pos, c.posAfter) << c.what;
        EXPECT_EQ(field->text(), "abcdefghij") << c.what;
    }
}

// What typing does over a mark is the template editor's; here the keys and the
// clipboard reach it and the result comes back into the control and the value.
TEST_F(EntryFieldTest, TypingDeletingCuttingAndPastingOverMarks) {
    const struct {
        const char* what;
        bool insertMode;
        Mark start;
        int key;  // 0: paste the clipboard with Shift+Ins
        QString clipboard;
        QString text;
    } cases[] = {
        {"a typed character replaces a marked range", true, {3, 6}, 'X', {}, "abXfghij  "},
        {"del in insert mode takes the character at the caret", true, {3, 3}, key::Delete, {}, "abdefghij "},
        {"del at the end in insert mode has nothing to take", true, {11, 11}, key::Delete, {}, "abcdefghij"},
        {"backspace takes the one before", true, {3, 3}, key::Backspace, {}, "acdefghij "},
        {"shift+ins pastes over the range", false, {3, 6}, 0, "0123456789", "ab012fghij"},
        {"shift+del cuts the range", false, {3, 6}, key::ShiftDelete, {}, "abfghij   "},
    };
    // Traced: {3, 6} marks "cde", and X over it gives "abXfghij" padded to ten with two blanks.
    // Del at the end in insert mode widens {11, 11} to {11, 12}, which setMarked clamps back, so
    // nothing goes and changed stays false.
    for (const auto& c : cases) {
        edit("abcdefghij", c.insertMode);
        // The editor's caret starts at the left end of the mark.
        startAt(c.start, std::min(c.start.a, c.start.b));
        if (c.key == 0) {
            QApplication::clipboard()->setText(c.clipboard);
            press(key::ShiftInsert);
        } else {
            press(c.key);
        }
        EXPECT_EQ(field->text(), c.text) << c.what;
        EXPECT_EQ(field->value, c.text) << c.what;
        EXPECT_EQ(field->changed, c.text != "abcdefghij") << c.what;
    }
    // Only the last case cuts, and it cut the marked "cde".
    EXPECT_EQ(QApplication::clipboard()->text(), "cde") << "what the last case cut";
}

TEST_F(EntryFieldTest, PasteFromAnEmptyClipboardBeepsAndChangesNothing) {
    edit("abcdefghij");
    EXPECT_FALSE(field->PasteMarked());
    EXPECT_EQ(beeps, QList<int>{1000});
    EXPECT_EQ(field->text(), "abcdefghij");
    EXPECT_FALSE(field->changed);
}

TEST_F(EntryFieldTest, EscOnTheFirstPositionGoesToTheControllerElsewhereItUndoes) {
    edit("abcdefghij");
    // After XY the caret is past position 1, so Esc undoes instead of going to the controller.
    type("XY");
    press(key::Escape);
    EXPECT_EQ(field->text(), "abcdefghij") << "undone";
    EXPECT_EQ(field->Get->pos, 1);
    EXPECT_EQ(field->marked(), (Mark{1, 2})) << "the caret mark on the first position";
    EXPECT_TRUE(controller.keys.isEmpty());

    type("X");
    // Home puts the caret on 1, where Esc goes to the controller and the typed X stays.
    press(key::Home);
    press(key::Escape);
    EXPECT_EQ(controller.keys, QList<int>{key::Escape});
    EXPECT_EQ(field->text(), "Xbcdefghij") << "the field itself changes nothing";
    // The recording controller writes nothing, and nothing here calls getData.
    EXPECT_EQ(writes, 0);
}

TEST_F(EntryFieldTest, UndoAfterAWriteThatKeptTheOriginalGoesBackAndWritesNothing) {
    edit("abcdefghij");
    type("X");
    // getData(false) writes once but leaves original and changed alone, so the following undo has
    // the loaded value to return to and writes nothing more.
    EXPECT_EQ(field->getData(false), "Xbcdefghij");
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(field->original, "abcdefghij");
    EXPECT_TRUE(field->changed);
    field->undo();
    EXPECT_EQ(field->value, "abcdefghij");
    EXPECT_FALSE(field->changed);
    EXPECT_EQ(writes, 1);
    type("Z");
    field->getData();
    EXPECT_EQ(field->original, "Zbcdefghij") << "a committing write moves the original";
    EXPECT_FALSE(field->changed);
}

TEST_F(EntryFieldTest, TheMenuEnablesWhatTheFieldCanDo) {
    const auto enabled = [&] {
        QList<int> on;
        const QList<QAction*> items = field->contextMenu().actions();
        for (int i = 0; i < items.size(); ++i)
            if (items[i]->isEnabled() && !items[i]->isSeparator()) on << i + 1;
        return on;
    };
    // Insert mode keeps the caret mark empty, so nothing counts as marked.
    edit("abcdefghij", true);
    field->enableMenuItems();
    // Only item 9 is on. A non-date field without postBlock disables Check, being unchanged
    // disables Undo, the empty mark disables Cut, Copy and Remove, and the empty clipboard
    // disables Paste.
    EXPECT_EQ(enabled(), (QList<int>{9})) << "nothing marked, nothing changed, empty clipboard";
    ASSERT_EQ(field->contextMenu().actions().size(), 9);
    EXPECT_EQ(field->contextMenu().actions()[0]->text(), QString::fromUtf8("&Prüfen"));
    EXPECT_EQ(field->contextMenu().actions()[8]->text(), "Alles &markieren");

    type("X");
    field->setMarked({2, 5});
    QApplication::clipboard()->setText("q");
    field->enableMenuItems();
    // Typing X makes changed true, enabling 2. The {2, 5} mark enables 4, 5 and 7, and the
    // clipboard's q enables Paste, 6.
    EXPECT_EQ(enabled(), (QList<int>{2, 4, 5, 6, 7, 9}));
    field->setMarked({1, 11});
    field->enableMenuItems();
    // {1, 11} spans all ten characters, which disables Mark all.
    EXPECT_EQ(enabled(), (QList<int>{2, 4, 5, 6, 7})) << "all marked";
}

TEST_F(EntryFieldTest, ALeadingAsteriskWithANumberColoursTheBackground) {
    const struct {
        const char* text;
        int background;
    } cases[] = {{"*-12", 3}, {"*-0.5", 3}, {"*7", 5}, {"*0", 0}, {"*abc", 0}, {"*", 0}, {"-12", 0}};
    // Ten blanks make a ten-wide field; each case then loads a new value into it.
    edit("          ");
    for (const auto& c : cases) {
        // setData resets original and changed each time, so only the colour differs between cases.
        field->setData(QString::fromLatin1(c.text));
        EXPECT_EQ(field->backgroundColour(), c.background) << c.text;
        EXPECT_EQ(field->original, field->value) << c.text;
        EXPECT_FALSE(field->changed) << c.text;
    }
}

TEST_F(EntryFieldTest, KeysTheFieldDoesNotTakeGoToTheController) {
    edit("abcdefghij");
    // Enter and Down fit no key group, so the field hands both on and leaves the text alone.
    press(key::Enter);
    press(key::Down);
    EXPECT_EQ(controller.keys, (QList<int>{key::Enter, key::Down}));
    EXPECT_EQ(field->text(), "abcdefghij");
}

}  // namespace
}  // namespace sendwerk
