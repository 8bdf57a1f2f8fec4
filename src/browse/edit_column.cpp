/*
 * Places one hidden entry field over the grid cell being edited and drives it from the grid's
 * calls and keys. read() makes the field on first use and takes the grid's single activeColumn
 * slot, ending any other column's read. It then loads the cell and focuses the field; killRead()
 * hides the field and gives the focus back to the grid. The grid's hiliteRow calls write a changed
 * value when the cursor leaves a row and start a read on the row it reaches, so for navigation
 * keys keyboard() only has to move the grid's cursor.
 */
#include "browse/edit_column.h"

#include "browse/browse_view.h"
#include "browse/entry_settings.h"
#include "widgets/event_queue.h"
#include "widgets/key_codes.h"
#include "widgets/palette.h"
#include "widgets/presentation.h"

namespace sendwerk {

// The browser is the QObject parent, so the grid deletes the column along with itself.
EditColumn::EditColumn(BrowseView& browser, const QString& heading, DataLink link)
    : QObject(&browser), browser_(browser), heading_(heading), link_(std::move(link)) {}

EditColumn::~EditColumn() {
    if (browser_.activeColumn == this) browser_.activeColumn = nullptr;
    if (xbpGet_ != nullptr) {
        // The field is detached before the delete so that nothing it does while it goes reaches
        // this column. xbpGet_ is already null when the data area deleted the field first.
        xbpGet_->controller = nullptr;
        delete xbpGet_;
    }
}

void EditColumn::createXbp() {
    // The field is made hidden in the grid's viewport. dataLink and controller are set before
    // create(), which reads the first value through the link.
    xbpGet_ = new EntryField(browser_.entrySettings(), browser_.viewport());
    xbpGet_->hide();
    applyPresentation(*xbpGet_,
                      {{presentation::TextColour, colour::Blue}, {presentation::Background, colour::Neutral}});
    xbpGet_->controller = this;
    xbpGet_->dataLink = link_;
    // Only an explicit editable setting is passed on; when unset, the field keeps its own default
    // of true.
    if (editable) xbpGet_->editable = *editable;
    xbpGet_->create();
}

void EditColumn::setPosAndSize(int row) {
    row_ = row;
    xbpGet_->setGeometry(browser_.cellRect(row, browser_.indexOf(this)));
}

EditColumn& EditColumn::read(int row, int firstKey) {
    if (row < 0) row = browser_.rowPos();
    if (browser_.activeColumn != nullptr && browser_.activeColumn != this) browser_.activeColumn->killRead();
    browser_.activeColumn = this;
    if (xbpGet_ == nullptr) createXbp();
    active_ = true;
    setPosAndSize(row);
    // setData loads the cell from the link. The focus set below runs the field's focus-in, which
    // rebuilds the editor's buffer from this text.
    xbpGet_->setData();
    xbpGet_->changed = false;
    xbpGet_->show();
    xbpGet_->setFocus(Qt::OtherFocusReason);
    xbpGet_->setMarked({1, 1});
    // A typed first key empties the field and is then posted to it through the event queue. It is
    // handled after the read has settled and replaces the cell's content instead of adding to it.
    if (firstKey != 0) {
        xbpGet_->clear();
        browser_.events().postEvent(event::Keyboard, firstKey, 0, xbpGet_);
    }
    return *this;
}

EditColumn& EditColumn::killRead() {
    if (!active_) return *this;
    if (xbpGet_ != nullptr) {
        xbpGet_->changed = false;  // the edit is dropped, never written later
        xbpGet_->hide();
    }
    active_ = false;
    if (browser_.activeColumn == this) browser_.activeColumn = nullptr;
    browser_.setFocus(Qt::OtherFocusReason);
    return *this;
}

void EditColumn::hiliteRow(int row, bool lHilite) {
    if (!active_) return;  // the grid's own highlight shows the row cursor
    if (lHilite) {
        read(row);
        return;
    }
    if (xbpGet_ == nullptr) return;
    // When the cursor leaves a row, the edit is written only if it changed and the row is the one
    // the editor stands over. refreshRows then redraws that row from the written record.
    if (xbpGet_->changed && row == row_) {
        xbpGet_->vorigerWert = xbpGet_->original;
        xbpGet_->getData();
        browser_.refreshRows(row, row);
    }
    xbpGet_->hide();
}

void EditColumn::lbDown(int row) {
    if (readOnly()) return;  // the grid's cursor moves; no editor, no caret
    // A press on the current row moves no cursor, so the read starts here. On another row, active_
    // lets the grid's hiliteRow(row, true) start it.
    active_ = true;
    if (row == browser_.rowPos()) read(row);
}

void EditColumn::resize() {
    if (!active_ || xbpGet_ == nullptr || !xbpGet_->isVisible()) return;
    const bool hadFocus = xbpGet_->hasFocus();
    setPosAndSize(row_);
    // A field that still has the focus only needs new geometry; otherwise it is shown and focused
    // again.
    if (hadFocus) return;
    xbpGet_->show();
    xbpGet_->setFocus(Qt::OtherFocusReason);
}

bool EditColumn::move(const std::function<void()>& movement) {
    movement();
    browser_.forceStable();
    return true;
}

// The column that is current after the move starts its read at once, as Enter would:
// an Enter posted behind keys typed ahead would let those keys land in the wrong cell.
bool EditColumn::moveAndRead(const std::function<void()>& movement) {
    move(movement);
    if (EditColumn* next = browser_.currentColumn()) next->read();
    return true;
}

bool EditColumn::keyboard(int nKey) {
    if (nKey == key::AltF4) {
        browser_.events().postEvent(event::Quit, 0, 0, nullptr);
        return true;
    }
    if (!active_) {
        // Enter and character codes 32 to 255 would start an edit; a read-only column beeps at
        // them and takes them.
        const bool editingKey = nKey == key::Enter || (nKey >= 32 && nKey <= 255);
        if (editingKey && readOnly()) {
            browser_.entrySettings().beep();
            return true;
        }
        if (nKey == key::Enter)
            read();
        else if (editingKey)
            read(-1, nKey);
        return false;
    }
    BrowseView& b = browser_;
    switch (nKey) {
    // Enter moves down; the grid's hiliteRow calls then write this row and read the next.
    case key::Enter: return move([&] { b.down(); });
    case key::Escape:
        if (xbpGet_ != nullptr) xbpGet_->undo();
        killRead();
        return move([&] { b.refreshCurrent(); });
    case key::Tab:
        return moveAndRead([&] {
            // Example with 4 columns: Tab on column 3 (colCount() - 1) goes to column 0 of the
            // next row, and Tab on column 1 goes to column 2.
            if (b.colPos() == b.colCount() - 1) {
                b.firstColumn();
                b.down();
            } else {
                b.right();
            }
        });
    case key::ShiftTab:
        return moveAndRead([&] {
            if (b.colPos() == 0) {
                b.up();
                b.lastColumn();
            } else {
                b.left();
            }
        });
    case key::Down: return move([&] { b.down(); });
    case key::Up: return move([&] { b.up(); });
    case key::PageDown: return move([&] { b.pageDown(); });
    case key::PageUp: return move([&] { b.pageUp(); });
    case key::CtrlPageDown: return move([&] { b.goBottom(); });
    case key::CtrlPageUp: return move([&] { b.goTop(); });
    default: return false;
    }
}

}  // namespace sendwerk
