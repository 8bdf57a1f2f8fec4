/*
 * Edits one field value as a fixed-width template buffer with 1-based positions, in which fixed
 * characters (the decimal point of a number, the two points of a date) are never typed over.
 * setFocus() loads the buffer from the getter, the editing keys change buffer and pos, and
 * _assign() hands the buffer back through the setter. Numeric types are all handled as 'N'.
 * Editing calls do nothing while the buffer is not exactly width_ long, as after killFocus().
 * typeOut marks that the caret has run past the last editable position. The Mark helpers map a
 * selection's two ends onto these moves.
 */
#include "browse/template_editor.h"

#include <QDate>

#include <algorithm>

#include "dbf/field_text.h"

namespace sendwerk {

// Every numeric field type is edited as 'N', with one template.
TemplateEditor::TemplateEditor(const dbf::FieldDef& form, Getter get, Setter set)
    : form_(form),
      valueType_(dbf::isNumeric(form.type) ? 'N' : form.type),
      width_(dbf::textWidth(form)),
      get_(std::move(get)),
      set_(std::move(set)) {}

QChar TemplateEditor::fixedAt(int position) const {
    // With width 8 and 2 decimals the point sits at position 6: positions 1..5 hold the integer
    // part and 7..8 the decimals.
    if (type() == 'N' && form_.decimals > 0 && position == width_ - form_.decimals) return QLatin1Char('.');
    // A date is edited as dd.mm.yyyy, ten wide, with points fixed at 3 and 6.
    if (type() == 'D' && (position == 3 || position == 6)) return QLatin1Char('.');
    return {};
}

bool TemplateEditor::editableAt(int position) const {
    return position >= 1 && position <= width_ && fixedAt(position).isNull();
}

bool TemplateEditor::takes(int position, QChar c) const {
    if (!editableAt(position)) return false;
    switch (type()) {
    case 'N': {
        // A minus or blank is taken only before the point, so with width 8 and 2 decimals only at
        // positions 1..5.
        const bool inIntegerPart = form_.decimals == 0 || position < width_ - form_.decimals;
        return c.isDigit() || (inIntegerPart && (c == QLatin1Char('-') || c == QLatin1Char(' ')));
    }
    case 'D': return c.isDigit() || c == QLatin1Char(' ');
    case 'L': return QStringLiteral("TtFfYyNnJj").contains(c);
    default: return true;
    }
}

// A template with no editable position still yields position 1, never 0.
int TemplateEditor::firstEditable() const { return nextEditable(0) == 0 ? 1 : nextEditable(0); }

int TemplateEditor::lastEditable() const {
    return previousEditable(width_ + 1) == 0 ? 1 : previousEditable(width_ + 1);
}

int TemplateEditor::nextEditable(int position) const {
    for (int p = position + 1; p <= width_; ++p)
        if (editableAt(p)) return p;
    return 0;
}

int TemplateEditor::previousEditable(int position) const {
    for (int p = std::min(position - 1, width_); p >= 1; --p)
        if (editableAt(p)) return p;
    return 0;
}

// A run is the stretch of editable positions up to the next fixed character or the end: in a date,
// position 4 runs to 5.
int TemplateEditor::runEnd(int position) const {
    int end = position;
    while (editableAt(end + 1)) ++end;
    return end;
}

QString TemplateEditor::blankBuffer() const {
    QString blank(width_, QLatin1Char(' '));
    for (int p = 1; p <= width_; ++p)
        if (!fixedAt(p).isNull()) blank[p - 1] = fixedAt(p);
    return blank;
}

QString TemplateEditor::fromValue() const { return bufferFor(get_ ? get_() : QString()); }

// The text is cut or padded to width_; a fixed character is put in only where the text has a blank
// there.
QString TemplateEditor::bufferFor(QString text) const {
    text = text.leftJustified(width_, QLatin1Char(' '), true);
    for (int p = 1; p <= width_; ++p)
        if (!fixedAt(p).isNull() && text[p - 1] == QLatin1Char(' ')) text[p - 1] = fixedAt(p);
    return text;
}

void TemplateEditor::setFocus() {
    hasFocus_ = true;
    buffer = fromValue();
    pos = firstEditable();
    typeOut = false;
}

void TemplateEditor::killFocus() {
    hasFocus_ = false;
    buffer.clear();
    typeOut = false;
}

void TemplateEditor::reset() {
    buffer = fromValue();
    pos = firstEditable();
    typeOut = false;
}

void TemplateEditor::UpdateBuffer() { buffer = fromValue(); }

void TemplateEditor::_assign() {
    if (!set_) return;
    QString digits = buffer;
    digits.remove(QLatin1Char(' '));
    switch (type()) {
    case 'N': {
        // Blanks typed between digits do not split the number.
        if (digits.isEmpty() || digits == QLatin1String(".")) {
            set_(QString(width_, QLatin1Char(' ')));
            return;
        }
        // A number is the same in every code page.
        const Result<QByteArray> stored = dbf::storedBytes(form_, digits, dbf::officeCodePage());
        // The digits go through the stored form and back, so the value comes out in the field's
        // own layout; digits that do not make a valid stored value are handed on as typed.
        set_(stored ? dbf::fieldText(form_, *stored, dbf::officeCodePage()) : buffer);
        return;
    }
    // A date with only blanks besides its points is stored as a blank field.
    case 'D': set_(digits == QLatin1String("..") ? QString(width_, QLatin1Char(' ')) : buffer); return;
    default: set_(buffer);
    }
}

void TemplateEditor::home() {
    typeOut = false;
    pos = firstEditable();
}

void TemplateEditor::End() {
    typeOut = false;
    clear = false;
    pos = firstEditable();
    // The caret goes to the last non-blank editable position, or to the first editable one when
    // all are blank.
    for (int p = lastEditable(); p >= 1; --p)
        if (editableAt(p) && p <= buffer.size() && buffer[p - 1] != QLatin1Char(' ')) {
            pos = p;
            break;
        }
}

void TemplateEditor::Left() {
    typeOut = false;
    clear = false;
    if (const int p = previousEditable(pos)) pos = p;
}

void TemplateEditor::Right() {
    typeOut = false;
    clear = false;
    // At the last editable position the caret stays and typeOut is set instead.
    if (const int p = nextEditable(pos))
        pos = p;
    else
        typeOut = true;
}

void TemplateEditor::ToDecPos() {
    typeOut = false;
    clear = false;
    if (type() != 'N' || buffer.size() != width_) return;
    // With width 8 and 2 decimals the integer part is positions 1..5: "1 2  .50" becomes "
    // 12.50" and the caret goes to 7, the first decimal; without decimals it goes to the last
    // position.
    const int integerWidth = form_.decimals > 0 ? width_ - form_.decimals - 1 : width_;
    QString integer = buffer.left(integerWidth);
    integer.remove(QLatin1Char(' '));
    buffer.replace(0, integerWidth, integer.rightJustified(integerWidth, QLatin1Char(' '), true));
    pos = form_.decimals > 0 ? width_ - form_.decimals + 1 : width_;
}

// The clear flag makes the first keystroke start on a blank template.
void TemplateEditor::CondClear() {
    if (!clear) return;
    clear = false;
    buffer = blankBuffer();
    pos = firstEditable();
}

void TemplateEditor::enter(QChar c, bool inserting) {
    CondClear();
    typeOut = false;
    // No buffer of full width means no focus, and the key is dropped.
    if (buffer.size() != width_) return;
    if (!takes(pos, c)) {
        if (pos > width_) typeOut = true;
        return;
    }
    // A logical value is kept as T or F: T, Y and J give T, the other letters F.
    if (type() == 'L') c = QStringLiteral("TtYyJj").contains(c) ? QLatin1Char('T') : QLatin1Char('F');
    if (inserting) {
        // Inserting shifts the rest of the run one place right and drops its last character;
        // characters beyond the next fixed one do not move.
        const int end = runEnd(pos);
        for (int p = end; p > pos; --p) buffer[p - 1] = buffer[p - 2];
    }
    buffer[pos - 1] = c;
    Right();
}

void TemplateEditor::Insert(QChar c) { enter(c, true); }

void TemplateEditor::Overstrike(QChar c) { enter(c, false); }

void TemplateEditor::removeAt(int position) {
    if (!editableAt(position) || buffer.size() != width_) return;
    const int end = runEnd(position);
    // Only the run closes up; a blank fills its end, so fixed characters keep their place.
    for (int p = position; p < end; ++p) buffer[p - 1] = buffer[p];
    buffer[end - 1] = QLatin1Char(' ');
}

void TemplateEditor::BackSpace() {
    typeOut = false;
    clear = false;
    if (const int p = previousEditable(pos)) {
        pos = p;
        removeAt(p);
    }
}

void TemplateEditor::Delete() {
    typeOut = false;
    clear = false;
    removeAt(pos);
}

void TemplateEditor::DelWordLeft() {
    if (buffer.size() != width_) return;
    int count = 0;
    // The count covers the blanks just left of the caret and then the word before them, stepping
    // over fixed positions, and that many backspaces remove them.
    int p = previousEditable(pos);
    while (p != 0 && buffer[p - 1] == QLatin1Char(' ')) ++count, p = previousEditable(p);
    while (p != 0 && buffer[p - 1] != QLatin1Char(' ')) ++count, p = previousEditable(p);
    for (int i = 0; i < count; ++i) BackSpace();
}

void TemplateEditor::DelWordRight() {
    clear = false;
    if (!editableAt(pos) || buffer.size() != width_) return;
    const int end = runEnd(pos);
    int count = 0;
    int p = pos;
    while (p <= end && buffer[p - 1] != QLatin1Char(' ')) ++count, ++p;
    while (p <= end && buffer[p - 1] == QLatin1Char(' ')) ++count, ++p;
    for (int i = 0; i < count; ++i) removeAt(pos);
}

void TemplateEditor::DelEnd() {
    clear = false;
    if (buffer.size() != width_) return;
    for (int p = pos; p <= width_; ++p)
        if (editableAt(p)) buffer[p - 1] = QLatin1Char(' ');
}

void TemplateEditor::lastTyped() {
    if (type() == 'N') ToDecPos();
    End();
}

void TemplateEditor::behindWhenOut() {
    if (typeOut && type() != 'L') pos += 1;
}

Mark TemplateEditor::extendMark(Mark m, int step, int length, bool insertMode) {
    const auto further = [&](int end) { return step > 0 ? std::min(end + step, length + 1) : std::max(end + step, 1); };
    m.b = further(m.b);
    // In overwrite mode a mark that would shrink to nothing is widened: with a=4, b=3 and step 1,
    // b becomes 4, so a moves to 3 and b to 5, and the caret goes to 4.
    if (!insertMode && m.a == m.b) {
        m.a -= step;
        m.b = further(m.b);
    }
    pos = std::max(1, m.b < m.a ? m.b : m.b - 1);
    return m;
}

Mark TemplateEditor::markToEnd(Mark m, int length) {
    lastTyped();
    pos = length;
    return {m.a, length + 1};
}

// A mark one character wide is anchored at its far end, any other at its start; it then runs to
// the caret.
Mark TemplateEditor::markToCaret(Mark m) const { return {m.b - m.a == 1 ? m.b : m.a, pos}; }

void TemplateEditor::leftFrom(Mark m) {
    if (m.b > m.a) pos = std::min(pos, m.a);
    Left();
}

void TemplateEditor::rightFrom(Mark m) {
    if (m.a > m.b) pos = std::max(pos, m.a - 1);
    Right();
    behindWhenOut();
}

void TemplateEditor::toEnd(bool insertMode) {
    lastTyped();
    if (insertMode) pos += 1;
}

bool TemplateEditor::deleteMarked(Mark m) {
    const int n = m.width();
    if (n == 0) return false;
    if (n == 1) {
        Delete();
    } else {
        // A wider mark is removed by backspacing from its higher end, once per character.
        pos = std::max(m.a, m.b);
        for (int i = 0; i < n; ++i) BackSpace();
    }
    return true;
}

void TemplateEditor::typeOver(Mark m, QChar c, bool insertMode) {
    if (type() == 'N' && (c == QLatin1Char('.') || c == QLatin1Char(','))) {
        CondClear();
        ToDecPos();
        return;
    }
    // A caret mark in overwrite mode is one character wide and is typed over, not cut.
    const bool replacesRange = m.width() > (insertMode ? 0 : 1);
    if (replacesRange) deleteMarked(m);
    if (insertMode || replacesRange)
        Insert(c);
    else
        Overstrike(c);
    behindWhenOut();
}

void TemplateEditor::pasteOver(Mark m, const QString& text, bool insertMode, int length) {
    deleteMarked(m);
    pos = std::min(m.a, m.b);
    const int width = m.width();
    // A wide mark takes no more of the text than it was wide; a caret mark of 0 or 1 takes all of
    // it.
    const int count = width <= 1 ? int(text.size()) : std::min<int>(int(text.size()), width);
    for (int i = 0; i < count; ++i) {
        Insert(text[i]);
        if (typeOut) break;  // what does not fit is left out, never typed over the end
    }
    // When the paste reaches past the text's length in insert mode, the caret is put just behind
    // the end.
    if (insertMode && std::max(m.a, m.b) + count > length) pos = length + 1;
}

bool TemplateEditor::badDate() const {
    if (type() != 'D' || buffer.isEmpty()) return false;
    QString digits = buffer;
    digits.remove(QLatin1Char(' '));
    // A date left blank is not bad; any other buffer must read as a real day.
    if (digits == QLatin1String("..")) return false;
    return !QDate::fromString(buffer, QStringLiteral("dd.MM.yyyy")).isValid();
}

}  // namespace sendwerk
