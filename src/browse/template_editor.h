// The hidden editor behind an entry field: it owns the edit text of one value (its
// buffer), the caret, and every character-by-character edit, and never paints. Values
// are texts in the form the office reads and types (dbf/field_text.h): C in full width,
// N (and F and I) right-aligned with a fixed "." before its decimals, D as DD.MM.YYYY with fixed dots,
// L one of T and F. Fixed characters are not editable: the caret skips them, typing
// never replaces them, deleting never moves them. A character the position does not take
// (a letter in a number, anything but T/F/Y/N/J in a logical) is dropped.
//
// Positions are 1-based; the caret may stand one behind the last position. Edits do
// nothing outside editing (no buffer). The value is read and written only through the
// get/set callbacks given at construction. GUI thread (it belongs to one entry field).
//
// The marked range belongs to the edit control that shows the buffer; the editor only
// does its arithmetic: a range comes in as the control holds it, and what the range
// becomes goes back to the control. `length` there is the control's text capacity.
#pragma once

#include <QString>

#include <functional>

#include "dbf/table.h"

namespace sendwerk {

// A marked range: {anchor, end}, 1-based, end exclusive; the anchor may lie right of the
// end (a range grown leftwards). An empty range is a plain caret.
struct Mark {
    int a = 1;  // anchor
    int b = 1;  // end, exclusive
    int width() const { return a < b ? b - a : a - b; }
    bool operator==(const Mark&) const = default;
};

class TemplateEditor {
public:
    using Getter = std::function<QString()>;
    using Setter = std::function<void(const QString&)>;

    TemplateEditor(const dbf::FieldDef& form, Getter get, Setter set);

    // The edit text while editing, empty otherwise; its length is the field's width.
    QString buffer;
    int pos = 1;           // the caret
    bool clear = false;    // the next typed character first empties the buffer
    bool typeOut = false;  // the last movement or entry tried to go past the last position

    // The kind of value: "C", "N" (the numbers N, F and I), "D" or "L".
    char type() const { return valueType_; }
    int width() const { return width_; }
    bool hasFocus() const { return hasFocus_; }

    void setFocus();  // buffer built from the value, caret on the first position
    void killFocus();
    void reset();         // buffer rebuilt from the value, caret on the first position
    void UpdateBuffer();  // buffer rebuilt from the value, caret kept
    void _assign();       // the buffer stored as the value

    void home();
    void End();  // onto the last character typed (the first position when none)
    void Left();
    void Right();
    void ToDecPos();  // numbers: integer part right-aligned, caret behind the point

    void Insert(QChar c);
    void Overstrike(QChar c);
    void BackSpace();
    void Delete();
    void DelWordLeft();
    void DelWordRight();
    void DelEnd();
    void CondClear();

    // Shift+Right (`step` 1) and Shift+Left (−1): the end one character further, never
    // before 1 nor beyond length + 1. In overwrite mode a caret mark that would shrink to
    // nothing keeps its character and takes the next one too. The caret goes onto the
    // range's outermost character on the side of its end.
    Mark extendMark(Mark m, int step, int length, bool insertMode);
    // Shift+End: the range from its anchor to the end of the text, the caret on the last
    // position.
    Mark markToEnd(Mark m, int length);
    // Shift+Home, the caret already home: the range from its anchor to the caret. A
    // one-character caret mark is anchored behind its character, so that stays marked.
    Mark markToCaret(Mark m) const;

    // Left and Right out of a range: Left starts from the range's left end, Right from
    // its right end. Right past the last position leaves the caret behind it (except in
    // a logical, whose one position keeps the caret).
    void leftFrom(Mark m);
    void rightFrom(Mark m);
    // End: onto the last character typed (a number tidied first); in insert mode behind it.
    void toEnd(bool insertMode);

    // The characters of the range: one is deleted at the caret, more are taken back
    // from the range's right end. False when the range is empty.
    bool deleteMarked(Mark m);
    // A typed character over the range: "." and "," in a number go to the decimals;
    // otherwise insert mode replaces any range with the character, overwrite mode
    // overwrites the caret mark's character and replaces a wider range.
    void typeOver(Mark m, QChar c, bool insertMode);
    // Pasted text over the range: the range goes, then the text is inserted from its
    // left end, no more characters than the range is wide (a range of one or none takes
    // all), none typed over the last position. In insert mode a paste that reached past
    // the end leaves the caret behind the last position.
    void pasteOver(Mark m, const QString& text, bool insertMode, int length);

    // `text` in the buffer's width with the fixed characters in their places.
    QString bufferFor(QString text) const;

    // A date buffer that holds something that is not a valid date.
    bool badDate() const;

private:
    bool editableAt(int position) const;
    bool takes(int position, QChar c) const;
    QChar fixedAt(int position) const;  // the fixed character there, or a null QChar
    int firstEditable() const;
    int lastEditable() const;
    int nextEditable(int position) const;      // 0 when none
    int previousEditable(int position) const;  // 0 when none
    int runEnd(int position) const;            // last editable position of the run from `position`
    QString blankBuffer() const;
    QString fromValue() const;
    void enter(QChar c, bool inserting);
    void lastTyped();      // End, a number tidied first
    void behindWhenOut();  // the caret behind the last position when a move went out
    void removeAt(int position);

    dbf::FieldDef form_;
    char valueType_;
    int width_ = 0;
    Getter get_;
    Setter set_;
    bool hasFocus_ = false;
};

}  // namespace sendwerk
