/*
 * Tests the hidden entry-field editor by building it over a value held in the test, putting it
 * into editing and checking buffer and caret after one step. Table-driven cases cover plain edits,
 * storing the buffer as the value, the bad-date check, caret moves at the edges, the marking keys,
 * and typing, deleting and pasting over marks. The marking and text steps are wrapped as functions
 * that call the editor the way the entry field hands keys on. Each case therefore names one key
 * and its mode and runs on a fresh editor.
 */
#include "browse/template_editor.h"

#include <gtest/gtest.h>

#include <functional>

#include "browse/browse_test_support.h"

namespace sendwerk {
namespace {

// An editor over a value held here, in editing, with the caret at `pos`.
struct Editing {
    // The getter and setter capture `this`, so the editor reads and writes this object's `value`;
    // a copied Editing would leave its editor working on the original's value.
    Editing(dbf::FieldDef form, QString start, int pos)
        : value(std::move(start)),
          editor(
              form, [this] { return value; }, [this](const QString& v) { value = v; }) {
        // setFocus builds the buffer from `value` and puts the caret on the first position, so the
        // wanted caret can only be set after it.
        editor.setFocus();
        editor.pos = pos;
    }
    // Declared before `editor`, so it is constructed first and already holds the start text when
    // setFocus reads it through the getter.
    QString value;
    TemplateEditor editor;
};

// The FieldDefs are built as name, type, width and a fourth value; kAmount's 7 and 2 give buffers
// like "  12.50", with the point at position 5 and the decimals on 6 and 7.
const dbf::FieldDef kText{"NAME", 'C', 6, 0};
const dbf::FieldDef kAmount{"BETRAG", 'N', 7, 2};
// Width 8, yet the tests work on a 10-character buffer with two fixed dots; End reaches position
// 10 and width() feeds the marking keys.
const dbf::FieldDef kDay{"TAG", 'D', 8, 0};
const dbf::FieldDef kDone{"OK", 'L', 1, 0};
const dbf::FieldDef kWide{"NAME", 'C', 10, 0};
// Names for the insertMode flag of the mark methods, so the cases read as a mode rather than a
// bare bool.
constexpr bool kInsert = true;
constexpr bool kOverwrite = false;

// Worked cases: Insert at 2 in "abcdef" gives "aXbcde", because the width stays 6 and "f" falls
// off. Overstrike '8' at 2 in a date leaves the caret on 4, since position 3 is a dot. Delete at 1
// gives "5 .07.2024": only the day run shifts and the dot stays put.
TEST(TemplateEditorTest, EditsKeepTheWidthAndTheFixedCharacters) {
    using Step = std::function<void(TemplateEditor&)>;
    const struct {
        const char* what;
        dbf::FieldDef form;
        QString start;
        int pos;
        Step step;
        QString buffer;
        int posAfter;
    } cases[] = {
        {"insert shifts the rest right and drops the last", kText, "abcdef", 2,
         [](TemplateEditor& e) { e.Insert('X'); }, "aXbcde", 3},
        {"overstrike replaces", kText, "abcdef", 2, [](TemplateEditor& e) { e.Overstrike('X'); }, "aXcdef", 3},
        {"typing on the last position goes out", kText, "abcdef", 6, [](TemplateEditor& e) { e.Overstrike('X'); },
         "abcdeX", 6},
        {"backspace deletes left of the caret", kText, "abcdef", 3, [](TemplateEditor& e) { e.BackSpace(); }, "acdef ",
         2},
        {"backspace at the first position does nothing", kText, "abcdef", 1, [](TemplateEditor& e) { e.BackSpace(); },
         "abcdef", 1},
        {"delete takes the character at the caret", kText, "abcdef", 3, [](TemplateEditor& e) { e.Delete(); }, "abdef ",
         3},
        {"delete to the end", kText, "abcdef", 3, [](TemplateEditor& e) { e.DelEnd(); }, "ab    ", 3},
        {"delete the word right", kText, "ab cd ", 1, [](TemplateEditor& e) { e.DelWordRight(); }, "cd    ", 1},
        {"delete the word left", kText, "ab cd ", 6, [](TemplateEditor& e) { e.DelWordLeft(); }, "ab    ", 4},
        {"a date's dots are skipped", kDay, "15.07.2024", 2, [](TemplateEditor& e) { e.Overstrike('8'); }, "18.07.2024",
         4},
        {"a date's dots do not move when deleting", kDay, "15.07.2024", 1, [](TemplateEditor& e) { e.Delete(); },
         "5 .07.2024", 1},
        {"a letter is not a digit", kAmount, "  12.50", 1, [](TemplateEditor& e) { e.Overstrike('x'); }, "  12.50", 1},
        {"the point tidies the number", kAmount, "12  .50", 2, [](TemplateEditor& e) { e.ToDecPos(); }, "  12.50", 6},
        {"a logical takes J as true", kDone, "F", 1, [](TemplateEditor& e) { e.Overstrike('j'); }, "T", 1},
        {"a pending clearing empties first", kText, "abcdef", 4,
         [](TemplateEditor& e) {
             // Setting the flag inside the step makes the clearing pending just before the
             // keystroke. The result "Z     " with the caret on 2 shows that the character goes to
             // position 1, whatever the caret was.
             e.clear = true;
             e.Overstrike('Z');
         },
         "Z     ", 2},
    };
    // A new Editing per case, so no buffer, caret or flag carries over from the case before.
    for (const auto& c : cases) {
        Editing editing(c.form, c.start, c.pos);
        c.step(editing.editor);
        EXPECT_EQ(editing.editor.buffer, c.buffer) << c.what;
        EXPECT_EQ(editing.editor.pos, c.posAfter) << c.what;
    }
}

// The value reaches the test only through the setter, so `value` shows exactly what _assign
// stores. In "5 12.50" the digits close up to " 512.50", right-aligned in the width. An empty
// number or date is stored as blanks without its fixed characters.
TEST(TemplateEditorTest, TheBufferBecomesTheValueInTheStoredForm) {
    const struct {
        dbf::FieldDef form;
        QString buffer;
        QString value;
    } cases[] = {
        {kText, "Anna  ", "Anna  "},
        {kAmount, "5 12.50", " 512.50"},  // blanks between digits do not split the number
        {kAmount, "    .  ", "       "},
        {kDay, "  .  .    ", "          "},
        {kDay, "31.02.2024", "31.02.2024"},  // kept as typed: the write refuses it
    };
    for (const auto& c : cases) {
        // The editor starts from an empty value and the buffer is then set directly, so what is
        // checked is _assign alone, not the edit methods.
        Editing editing(c.form, QString(), 1);
        editing.editor.buffer = c.buffer;
        editing.editor._assign();
        EXPECT_EQ(editing.value, c.value) << c.buffer.toStdString();
    }
}

// 29.02.2024 is valid and 31.02.2024 is not, a blank date counts as not bad, and a half-typed day
// ("1 ") counts as bad. The same text in a C field is never reported.
TEST(TemplateEditorTest, ABadDateIsToldOnlyForADate) {
    const struct {
        dbf::FieldDef form;
        QString buffer;
        bool bad;
    } cases[] = {
        {kDay, "31.02.2024", true}, {kDay, "29.02.2024", false},  {kDay, "  .  .    ", false},
        {kDay, "1 .07.2024", true}, {kText, "31.02.2024", false},
    };
    for (const auto& c : cases) {
        Editing editing(c.form, c.buffer, 1);
        EXPECT_EQ(editing.editor.badDate(), c.bad) << c.buffer.toStdString();
    }
}

// Left on position 1 stays there. End on a full date goes to 10, and Right there only sets
// typeOut. Two Lefts from 10 reach 8, and Left from 4 jumps over the dot on 3 to 2.
TEST(TemplateEditorTest, MovesStopAtTheEdgesAndTellWhenTheyWouldGoOut) {
    Editing editing(kDay, "15.07.2024", 1);
    TemplateEditor& e = editing.editor;
    e.Left();
    EXPECT_EQ(e.pos, 1);
    e.End();
    EXPECT_EQ(e.pos, 10);
    e.Right();
    EXPECT_TRUE(e.typeOut);
    EXPECT_EQ(e.pos, 10);
    e.Left();
    e.Left();
    EXPECT_EQ(e.pos, 8);
    e.pos = 4;
    e.Left();
    EXPECT_EQ(e.pos, 2) << "over the dot";
    Editing empty(kText, "      ", 3);
    empty.editor.End();
    EXPECT_EQ(empty.editor.pos, 1) << "no text: End stays on the first position";
}

// The keys that mark and move out of a mark, as the entry field hands them on.
using MarkStep = std::function<Mark(TemplateEditor&, Mark)>;
// The control's capacity is passed as the editor's width, so a mark can reach width + 1 but no
// further.
MarkStep shiftRight(bool insertMode) {
    return [=](TemplateEditor& e, Mark m) { return e.extendMark(m, 1, e.width(), insertMode); };
}
MarkStep shiftLeft(bool insertMode) {
    return [=](TemplateEditor& e, Mark m) { return e.extendMark(m, -1, e.width(), insertMode); };
}
MarkStep endKey(bool insertMode) {
    return [=](TemplateEditor& e, Mark m) {
        e.toEnd(insertMode);
        return m;
    };
}
const MarkStep shiftEnd = [](TemplateEditor& e, Mark m) { return e.markToEnd(m, e.width()); };
// home comes first because markToCaret expects the caret already on the first position.
const MarkStep shiftHome = [](TemplateEditor& e, Mark m) {
    e.home();
    return e.markToCaret(m);
};
const MarkStep leftKey = [](TemplateEditor& e, Mark m) {
    e.leftFrom(m);
    return m;
};
const MarkStep rightKey = [](TemplateEditor& e, Mark m) {
    e.rightFrom(m);
    return m;
};

// Ten letters fill kWide exactly, so any change shows at its right end. Ten digits are more than
// any pasted range can take, so each paste case shows the cut.
const QString kLetters = QStringLiteral("abcdefghij");
const QString kDigits = QStringLiteral("0123456789");

// Worked cases: an overwrite caret mark {3,4} under Shift+Left becomes {4,2}, caret 2, so the
// anchor moves behind "c" and "b" is added. At {10,11} Shift+Right stays put, because the end may
// not pass 11. Shift+End from {4,4} gives {4,11} with the caret on 10.
TEST(TemplateEditorTest, MarksGrowAndShrinkWithinTheTextAndTheCaretLeavesThemAtTheirEnds) {
    const struct {
        const char* what;
        dbf::FieldDef form;
        QString start;
        Mark mark;
        int pos;
        MarkStep step;
        Mark markAfter;
        int posAfter;
    } cases[] = {
        {"overwrite caret grows right", kWide, kLetters, {3, 4}, 3, shiftRight(kOverwrite), {3, 5}, 4},
        {"overwrite caret adds the left character", kWide, kLetters, {3, 4}, 3, shiftLeft(kOverwrite), {4, 2}, 2},
        {"overwrite caret at the start", kWide, kLetters, {1, 2}, 1, shiftLeft(kOverwrite), {2, 1}, 1},
        {"overwrite caret at the end", kWide, kLetters, {10, 11}, 10, shiftRight(kOverwrite), {10, 11}, 10},
        {"a range grown right shrinks back", kWide, kLetters, {3, 6}, 5, shiftLeft(kOverwrite), {3, 5}, 4},
        {"insert mode at the end", kWide, kLetters, {11, 11}, 11, shiftRight(kInsert), {11, 11}, 10},
        {"insert mode at the start", kWide, kLetters, {1, 1}, 1, shiftLeft(kInsert), {1, 1}, 1},
        {"insert mode grows from the caret", kWide, kLetters, {4, 4}, 4, shiftRight(kInsert), {4, 5}, 4},
        {"shift+end marks to the end", kWide, kLetters, {4, 4}, 4, shiftEnd, {4, 11}, 10},
        {"shift+home marks to the start", kWide, kLetters, {5, 6}, 5, shiftHome, {6, 1}, 1},
        {"shift+home keeps a wider range's anchor", kWide, kLetters, {3, 6}, 5, shiftHome, {3, 1}, 1},
        {"left leaves a range at its left end", kWide, kLetters, {3, 6}, 5, leftKey, {3, 6}, 2},
        {"right leaves a range grown left at its right end", kWide, kLetters, {6, 3}, 3, rightKey, {6, 3}, 6},
        {"right past the last position stands behind it", kWide, kLetters, {10, 11}, 10, rightKey, {10, 11}, 11},
        {"a logical keeps the caret on its one position", kDone, "T", {1, 2}, 1, rightKey, {1, 2}, 1},
        {"end in insert mode goes behind the last typed", kWide, "abc", {1, 1}, 1, endKey(kInsert), {1, 1}, 4},
        {"end in a number goes onto its last digit", kAmount, "  12.5", {1, 2}, 1, endKey(kOverwrite), {1, 2}, 6},
    };
    for (const auto& c : cases) {
        Editing editing(c.form, c.start, c.pos);
        EXPECT_EQ(c.step(editing.editor, c.mark), c.markAfter) << c.what;
        EXPECT_EQ(editing.editor.pos, c.posAfter) << c.what;
        // Marking and moving never change the text. The start goes through bufferFor because texts
        // like "abc" or "  12.5" are shorter than the width.
        EXPECT_EQ(editing.editor.buffer, editing.editor.bufferFor(c.start)) << c.what << ": the text stays";
    }
}

// What typing, deleting and pasting do over a mark, as the entry field hands them on.
using TextStep = std::function<void(TemplateEditor&, Mark)>;
TextStep typed(QChar c, bool insertMode) {
    return [=](TemplateEditor& e, Mark m) { e.typeOver(m, c, insertMode); };
}
TextStep pasted(const QString& text, bool insertMode) {
    return [=](TemplateEditor& e, Mark m) { e.pasteOver(m, text, insertMode, e.width()); };
}
// The returned bool is dropped here and checked separately at the end of the test.
const TextStep deleted = [](TemplateEditor& e, Mark m) { e.deleteMarked(m); };

// Insert over {3,6} removes "cde", puts in X and pads to "abXfghij  " with the caret on 4. A range
// grown left, {6,3}, loses the same three characters with the caret on 3. Pasting digits over
// {3,6} takes three of them, caret 6. Over the caret mark {3,4} the paste fills through position
// 10 and stops there. An insert paste of "xyz" at 9 loses "z" and leaves the caret on 11.
TEST(TemplateEditorTest, TypingDeletingAndPastingOverMarks) {
    const struct {
        const char* what;
        dbf::FieldDef form;
        QString start;
        Mark mark;
        TextStep step;
        QString buffer;
        int posAfter;
    } cases[] = {
        {"insert replaces a marked range", kWide, kLetters, {3, 6}, typed('X', kInsert), "abXfghij  ", 4},
        {"insert with nothing marked inserts", kWide, kLetters, {3, 3}, typed('X', kInsert), "abXcdefghi", 4},
        {"overwrite replaces the caret's character", kWide, kLetters, {3, 4}, typed('X', kOverwrite), "abXdefghij", 4},
        {"overwrite deletes a wider range first", kWide, kLetters, {3, 6}, typed('X', kOverwrite), "abXfghij  ", 4},
        {"overwrite at the end goes behind", kWide, kLetters, {10, 11}, typed('X', kOverwrite), "abcdefghiX", 11},
        {"a point in a number goes to the decimals", kAmount, "12  .50", {2, 3}, typed('.', kOverwrite), "  12.50", 6},
        {"a comma in a number too", kAmount, "12  .50", {2, 2}, typed(',', kInsert), "  12.50", 6},
        {"one marked character is deleted at the caret", kWide, kLetters, {3, 4}, deleted, "abdefghij ", 3},
        {"a range grown left goes from its right end", kWide, kLetters, {6, 3}, deleted, "abfghij   ", 3},
        {"nothing marked deletes nothing", kWide, kLetters, {3, 3}, deleted, kLetters, 3},
        {"a paste fills a range's width", kWide, kLetters, {3, 6}, pasted(kDigits, kOverwrite), "ab012fghij", 6},
        {"a paste over the caret takes all", kWide, kLetters, {3, 4}, pasted(kDigits, kOverwrite), "ab01234567", 10},
        {"an insert paste past the end goes behind", kWide, kLetters, {9, 9}, pasted("xyz", kInsert), "abcdefghxy", 11},
    };
    for (const auto& c : cases) {
        // The caret starts on the range's left end, as the control would hold it.
        Editing editing(c.form, c.start, std::min(c.mark.a, c.mark.b));
        c.step(editing.editor, c.mark);
        EXPECT_EQ(editing.editor.buffer, c.buffer) << c.what;
        EXPECT_EQ(editing.editor.pos, c.posAfter) << c.what;
    }
    // False only for the empty range; one marked character is deleted and reports true.
    Editing nothing(kWide, kLetters, 3);
    EXPECT_FALSE(nothing.editor.deleteMarked({3, 3}));
    EXPECT_TRUE(nothing.editor.deleteMarked({3, 4}));
}

}  // namespace
}  // namespace sendwerk
