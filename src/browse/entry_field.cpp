/*
 * Holds the entry field's value, focus and mouse handling. setData loads a value (from the data
 * link or a given string), resets original and changed, and shows the text padded to the editor's
 * width. getData lets a focused editor assign its buffer through the setter given in create, then
 * writes value through the link; undo restores original. Focus-in rebuilds the editor's buffer
 * from the control and puts the caret home. Focus-out asks the controller to post-validate and, on
 * refusal, returns early with the whole text marked. Marks are 1-based {anchor, caret} pairs over
 * the control's 0-based selection.
 */
#include "browse/entry_field.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>

#include "browse/entry_settings.h"
#include "platform/office_text.h"
#include "widgets/palette.h"
#include "widgets/presentation.h"

namespace sendwerk {

namespace {

// The number read from `text` as far as it goes: leading blanks skipped, no number is 0.
double leadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    qsizetype end = i;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+'))) ++end;
    while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.'))) ++end;
    for (; end > i; --end) {
        bool ok = false;
        const double n = text.mid(i, end - i).toDouble(&ok);
        if (ok) return n;
    }
    return 0;
}

}  // namespace

EntryField::EntryField(EntrySettings& settings, QWidget* parent) : TabAsKey(parent), settings_(settings) {
    setFrame(false);
    setFocusPolicy(Qt::StrongFocus);
}

EntryField::~EntryField() { controller = nullptr; }

EntryField& EntryField::create() {
    value = vorigerWert = original = dataLink.read ? dataLink.read() : QString();
    Get = std::make_unique<TemplateEditor>(
        dataLink.form, [this] { return value; }, [this](const QString& v) { value = v; });
    Get->setFocus();
    // The maximum length is taken from the editor's buffer while the editor holds the focus, and
    // is never below 1, so an empty value still leaves room. reset then leaves the field idle.
    setMaxLength(std::max<int>(1, Get->buffer.size()));
    Get->killFocus();
    Get->reset();
    setReadOnly(!editable);
    return *this;
}

// The value is padded or cut to the editor's width, so a 10-wide field shows "ab" followed by
// eight blanks.
QString EntryField::shownText() const { return value.leftJustified(Get ? Get->width() : value.size(), ' ', true); }

void EntryField::showColoursOf(const QString& text) {
    background_ = colour::White;
    // Only text starting with * is coloured: *-0.5 gives pink and *7 gives cyan. *0, *abc and a
    // bare * stay white, as does -12 without the asterisk.
    if (text.startsWith(QLatin1Char('*'))) {
        const double n = leadingNumber(text.mid(1));
        if (n < 0) background_ = colour::Pink;
        if (n > 0) background_ = colour::Cyan;
    }
    applyPresentation(*this, {{presentation::TextColour, colour::Blue}, {presentation::Background, background_}});
}

EntryField& EntryField::setData() { return setData(dataLink.read ? dataLink.read() : value); }

EntryField& EntryField::setData(const QString& xData) {
    value = xData;
    original = value;
    changed = false;
    const QString text = shownText();
    setEditBuffer(text);
    showColoursOf(text);
    // Only while editing do the editor's buffer and the caret mark follow the new value.
    if (Get && Get->hasFocus()) {
        Get->UpdateBuffer();
        setCaretMark(Get->pos);
    }
    return *this;
}

QString EntryField::getData(bool lSetOriginal) {
    // While editing, the editor assigns its buffer to value through the setter given in create,
    // and takes the mark's anchor as its caret.
    if (Get && Get->hasFocus()) {
        Get->_assign();
        Get->pos = marked().a;
    }
    if (dataLink.write) dataLink.write(value);
    // With false the link is still written, but original and changed stay as they were, so undo
    // can still go back to the loaded value.
    if (lSetOriginal) {
        original = value;
        changed = false;
    }
    return value;
}

EntryField& EntryField::undo() {
    value = original;
    changed = false;
    QString text;
    if (Get && Get->hasFocus()) {
        Get->reset();
        text = Get->buffer;
    } else {
        text = shownText();
    }
    return setEditBuffer(text);
}

EntryField& EntryField::setEditBuffer(const QString& cBuffer) {
    setText(cBuffer);
    return *this;
}

bool EntryField::clear() {
    if (Get) Get->clear = true;
    QLineEdit::clear();
    return true;
}

EntryField& EntryField::home() {
    if (!Get) return *this;
    // A pending clear set by clear() survives the caret move, so the key typed right after a read
    // still empties the field.
    const bool pendingClear = Get->clear;
    if (Get->hasFocus())
        Get->home();
    else
        Get->pos = 1;
    Get->clear = pendingClear;
    setCursorPosition(text().size());  // scrolls so that the caret's character comes first
    setCursorPosition(Get->pos - 1);
    setCaretMark(Get->pos);
    return *this;
}

bool EntryField::setchanged() {
    changed = true;
    return true;
}

bool EntryField::postValidate() {
    if (badDate()) {
        undo();
        return false;
    }
    getData(false);
    if (!postBlock) return true;
    const bool ok = postBlock(*this);
    if (!ok) home();
    return ok;
}

bool EntryField::badDate() const {
    if (!Get || Get->type() != 'D') return false;
    if (Get->hasFocus()) return Get->badDate() || !Get->buffer.startsWith(text());
    if (value == original) return false;
    return value.trimmed().isEmpty();
}

Mark EntryField::marked() const {
    const int cursor = cursorPosition() + 1;
    if (!hasSelectedText()) return {cursor, cursor};
    const int start = selectionStart() + 1;
    const int end = selectionEnd() + 1;
    // The anchor is the end the cursor is not at. A selection of 2..5 with the cursor at 5 gives
    // {3, 6}; with the cursor at 2 it gives {6, 3}.
    return {cursor == start ? end : start, cursor};
}

void EntryField::setMarked(Mark m) {
    const int length = text().size() + 1;
    // Both ends are clamped to 1..length+1. Since a is the anchor, {4, 2} selects backwards and
    // leaves the caret on position 2.
    m.a = std::clamp(m.a, 1, length);
    m.b = std::clamp(m.b, 1, length);
    if (m.a == m.b) {
        deselect();
        setCursorPosition(m.a - 1);
    } else {
        setSelection(m.a - 1, m.b - m.a);
    }
}

void EntryField::setCaretMark(int position) {
    if (settings_.insertMode)
        setMarked({position, position});
    else
        setMarked({position, position + 1});
}

void EntryField::synchronise(bool takeEmptyBuffer) {
    if (!Get || text() == Get->buffer) return;
    // With takeEmptyBuffer, an emptied editor buffer takes the control's text instead of blanking
    // the control.
    if (takeEmptyBuffer && Get->buffer.isEmpty()) {
        Get->buffer = text();
        setMaxLength(std::max<int>(1, Get->buffer.size()));
    }
    // Numeric fields are shown without trailing blanks. changed then compares the assigned value
    // with original, so typing the loaded text back clears it.
    setText(Get->type() == 'N' ? withoutTrailingBlanks(Get->buffer) : Get->buffer);
    Get->_assign();
    changed = value != original;
}

bool EntryField::DeleteMarked() { return Get && Get->deleteMarked(marked()); }

bool EntryField::CutMarked() {
    copy();
    DeleteMarked();
    return true;
}

bool EntryField::PasteMarked() {
    const QString pasted = QApplication::clipboard()->text();
    if (pasted.isEmpty() || !Get) {
        settings_.beep();
        return false;
    }
    Get->pasteOver(marked(), pasted, settings_.insertMode, bufferLength());
    return true;
}

void EntryField::focusInEvent(QFocusEvent* e) {
    if (!Get) return QLineEdit::focusInEvent(e);
    if (controller == nullptr || controller->preValidate(*this)) {
        Get->setFocus();
        QLineEdit::focusInEvent(e);
        Get->buffer = Get->bufferFor(text());
        setMaxLength(std::max<int>(1, Get->buffer.size()));
        home();
        Get->pos = marked().a;
    } else if (!Get->hasFocus()) {
        Get->setFocus();
    }
    changed = value != original;
}

void EntryField::focusOutEvent(QFocusEvent* e) {
    if (!Get) return QLineEdit::focusOutEvent(e);
    // A refused post-validation returns before the native focus-out, with the whole text marked
    // for correction.
    if (controller != nullptr && !controller->postValidate(*this)) {
        home();
        setMarked({1, int(text().size()) + 1});
        return;
    }
    if (Get->hasFocus() && Get->type() == 'N') {
        // Reformatting a number for display must not alter changed, so the flag is saved around
        // setText.
        const bool wasChanged = changed;
        if (Get->buffer.contains(QLatin1Char(','))) Get->ToDecPos();
        setText(withoutTrailingBlanks(Get->buffer));
        changed = wasChanged;
    }
    if (Get->hasFocus()) Get->killFocus();
    QLineEdit::focusOutEvent(e);
}

void EntryField::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // RbDown: a press on a field without the focus only focuses it.
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        else
            QLineEdit::mousePressEvent(e);
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void EntryField::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) return RbUp(e->position().toPoint());
    if (e->button() == Qt::LeftButton) return LbUp(e);
    QLineEdit::mouseReleaseEvent(e);
}

void EntryField::LbUp(QMouseEvent* e) {
    if (Get && Get->type() == 'L') {
        QLineEdit::mouseReleaseEvent(e);
        home();
        return;
    }
    const Mark m = marked();
    if (Get) Get->pos = m.a;
    // In overwrite mode a click leaves a one-character mark on the clicked position, which is that
    // mode's caret mark.
    if (m.b == m.a && !settings_.insertMode) setMarked({m.a, m.a + 1});
    QLineEdit::mouseReleaseEvent(e);
}

}  // namespace sendwerk
