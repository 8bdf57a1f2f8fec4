// The entry field's keys, in named groups. A key stroke asks the groups in turn; the
// first that knows the key carries it out, then the stroke ends alike for all: the
// control shows the editor's buffer, the caret mark goes to the editor's caret, and a
// key nobody took goes on to the native control.
#include <QKeyEvent>

#include "browse/entry_field.h"
#include "browse/entry_settings.h"
#include "platform/code_page.h"
#include "widgets/key_codes.h"

namespace sendwerk {

bool EntryField::keyboard(int nKey) {
    if (!Get || !Get->hasFocus() || (nKey == key::Escape && Get->pos == 1)) {
        // Not editing, or Esc on the first position: the key is the controller's alone.
        if (controller) controller->keyboard(nKey);
        return true;
    }
    // Keys that work in every field, then those that change the text, which a field that
    // is not editable leaves to its controller.
    static constexpr KeyGroup kAnyField[] = {&EntryField::undoKey, &EntryField::markingKey, &EntryField::caretKey,
                                             &EntryField::copyKey};
    static constexpr KeyGroup kEditableField[] = {&EntryField::cutOrPasteKey, &EntryField::deletingKey,
                                                  &EntryField::characterKey};
    const Mark m = marked();
    std::optional<KeyEffect> effect;
    for (const KeyGroup group : kAnyField)
        if (!effect) effect = (this->*group)(nKey, m);
    if (editable)
        for (const KeyGroup group : kEditableField)
            if (!effect) effect = (this->*group)(nKey, m);
    if (!effect) effect = KeyEffect{.handled = controller != nullptr && controller->keyboard(nKey)};

    if (!Get || !Get->hasFocus()) return true;  // the controller ended the edit
    synchronise(true);
    if (effect->setCaretMark) setCaretMark(Get->pos);
    return effect->handled || nativeKey(nKey);
}

// Esc (not on the first position) and Ctrl+U: back to the value last loaded or stored.
std::optional<EntryField::KeyEffect> EntryField::undoKey(int nKey, Mark) {
    if (nKey != key::Escape && nKey != key::CtrlU) return std::nullopt;
    undo();
    return KeyEffect{};
}

// Shift with the arrows, Home and End: the range they make is shown as it is, not
// replaced by the caret mark.
std::optional<EntryField::KeyEffect> EntryField::markingKey(int nKey, Mark m) {
    const int length = bufferLength();
    switch (nKey) {
    case key::ShiftRight: setMarked(Get->extendMark(m, 1, length, settings_.insertMode)); break;
    case key::ShiftLeft: setMarked(Get->extendMark(m, -1, length, settings_.insertMode)); break;
    case key::ShiftEnd: setMarked(Get->markToEnd(m, length)); break;
    case key::ShiftHome:
        home();
        setMarked(Get->markToCaret(m));
        break;
    default: return std::nullopt;
    }
    return KeyEffect{.setCaretMark = false};
}

// The caret's moves, and Ins, which changes the caret's shape.
std::optional<EntryField::KeyEffect> EntryField::caretKey(int nKey, Mark m) {
    int& pos = Get->pos;
    switch (nKey) {
    case key::CtrlLeft:
        // Word moves are the native control's; the caret follows where it went.
        setMarked({pos, pos});
        nativeKey(nKey);
        pos = marked().b;
        break;
    case key::CtrlRight:
        nativeKey(nKey);
        pos = marked().b;
        break;
    case key::Left: Get->leftFrom(m); break;
    case key::Right: Get->rightFrom(m); break;
    case key::Home: home(); break;
    case key::End:
        Get->toEnd(settings_.insertMode);
        setCursorPosition(bufferLength());  // scrolls the end of the text into view
        break;
    case key::Insert: settings_.insertMode = !settings_.insertMode; break;
    default: return std::nullopt;
    }
    return KeyEffect{};
}

// Ctrl+Ins copies the range, which stays as it is.
std::optional<EntryField::KeyEffect> EntryField::copyKey(int nKey, Mark) {
    if (nKey != key::CtrlInsert) return std::nullopt;
    copy();
    return KeyEffect{.setCaretMark = false};
}

std::optional<EntryField::KeyEffect> EntryField::cutOrPasteKey(int nKey, Mark) {
    switch (nKey) {
    case key::ShiftInsert: PasteMarked(); break;
    case key::ShiftDelete: CutMarked(); break;
    default: return std::nullopt;
    }
    return KeyEffect{};
}

std::optional<EntryField::KeyEffect> EntryField::deletingKey(int nKey, Mark m) {
    switch (nKey) {
    case key::Backspace: Get->BackSpace(); break;
    case key::Delete:
        // In insert mode the empty mark widens over the character at the caret; the
        // control keeps the range within its text.
        if (settings_.insertMode && m.a == m.b) setMarked({m.a, m.b + 1});
        DeleteMarked();
        break;
    case key::CtrlT: Get->DelWordRight(); break;
    case key::CtrlY: Get->DelEnd(); break;
    case key::CtrlBackspace: Get->DelWordLeft(); break;
    default: return std::nullopt;
    }
    return KeyEffect{};
}

// A character key (its code is the Windows-1252 byte) typed over the mark.
std::optional<EntryField::KeyEffect> EntryField::characterKey(int nKey, Mark m) {
    if (nKey < 32 || nKey > 255) return std::nullopt;
    Get->typeOver(m, decode1252(QByteArray(1, char(nKey))).at(0), settings_.insertMode);
    return KeyEffect{};
}

bool EntryField::nativeKey(int code) {
    const QtKeyStroke stroke = qtKeyFor(code);
    if (stroke.key == Qt::Key_unknown) return false;
    QKeyEvent press(QEvent::KeyPress, stroke.key, stroke.modifiers, stroke.text);
    QLineEdit::keyPressEvent(&press);
    return press.isAccepted();
}

void EntryField::keyPressEvent(QKeyEvent* e) {
    const int code = keyCodeFor(*e);
    if (code == 0)
        QLineEdit::keyPressEvent(e);
    else
        keyboard(code);
    // Never on to the grid behind: the controller has had its say.
    e->accept();
}

}  // namespace sendwerk
