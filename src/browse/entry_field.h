// The entry field of a grid cell: a single-line edit over one value of a field (C, N,
// D or L, in the text form of dbf/field_text.h). The hidden TemplateEditor owns the edit
// text and the caret; the entry field mirrors it into the native control, keeps the
// edited value (`value`) beside the value last loaded or committed (`original`), and
// reads and writes the value only through its data link.
//
// The marked range is the native control's selection as a Mark (browse/template_editor.h),
// whose arithmetic the template editor does. The caret is shown as a mark: empty in
// insert mode, one character wide in overwrite mode, so the character the next key
// replaces is highlighted.
//
// Keys come in through keyboard() (the native key events are turned into key codes,
// widgets/key_codes.h; Tab and Shift+Tab too, TabAsKey); those the field does not take
// go to its controller, and from there, when declined, to the native control. The
// owner sets dataLink and controller before create(). GUI thread only.
//
// The code: the value, focus and mouse in entry_field.cpp, the keys in
// entry_field_keys.cpp, the context menu in entry_field_menu.cpp.
#pragma once

#include <QLineEdit>

#include <functional>
#include <memory>
#include <optional>

#include "browse/tab_as_key.h"
#include "browse/template_editor.h"
#include "dbf/table.h"

namespace sendwerk {

struct EntrySettings;
class EntryField;

// The get/set link of a field value: read() the value of the current record, write()
// stores one. `form` says what kind of value it is.
struct DataLink {
    dbf::FieldDef form;
    std::function<QString()> read;
    std::function<void(const QString&)> write;
};

// The owner that receives the keys the field does not take and decides over focus
// changes (the editable column).
class EntryController {
public:
    virtual ~EntryController() = default;
    virtual bool preValidate(EntryField& field) = 0;
    virtual bool postValidate(EntryField& field) = 0;
    virtual bool keyboard(int nKey) = 0;  // true when the key was used
};

class EntryField final : public TabAsKey<QLineEdit> {
public:
    using Validation = std::function<bool(EntryField&)>;

    EntryField(EntrySettings& settings, QWidget* parent);
    ~EntryField() override;

    // Set by the owner before create().
    DataLink dataLink;
    EntryController* controller = nullptr;
    Validation postBlock;  // asked by post-validation after the value was written
    bool editable = true;

    // Reads the value and makes the template editor; the field is idle afterwards.
    EntryField& create();

    std::unique_ptr<TemplateEditor> Get;
    QString original;
    QString vorigerWert;
    QString value;
    bool changed = false;

    EntryField& setData();
    EntryField& setData(const QString& xData);
    QString getData(bool lSetOriginal = true);
    EntryField& undo();
    EntryField& setEditBuffer(const QString& cBuffer);
    bool clear();  // the next typed key first empties the text
    EntryField& home();
    bool setchanged();

    bool postValidate();
    bool badDate() const;

    // One key stroke; false when the key went on to the native control unhandled.
    bool keyboard(int nKey);
    bool CutMarked();
    bool PasteMarked();
    bool DeleteMarked();
    void itemSelected(int nItem);
    // Enables the context menu's items for this field, as it is about to pop up.
    void enableMenuItems();
    QMenu& contextMenu();

    Mark marked() const;
    void setMarked(Mark m);
    int bufferLength() const { return maxLength(); }
    // The background colour number the loaded text gave the field.
    int backgroundColour() const { return background_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // What a key leaves to the end of its stroke.
    struct KeyEffect {
        bool setCaretMark = true;  // show the caret mark at the editor's caret
        bool handled = true;       // false: the key goes on to the native control
    };
    // The groups of keys (browse/entry_field_keys.cpp): each takes only its own keys
    // and answers nothing for the others. `m` is the mark as the key found it.
    using KeyGroup = std::optional<KeyEffect> (EntryField::*)(int nKey, Mark m);
    std::optional<KeyEffect> undoKey(int nKey, Mark m);
    std::optional<KeyEffect> markingKey(int nKey, Mark m);
    std::optional<KeyEffect> caretKey(int nKey, Mark m);
    std::optional<KeyEffect> copyKey(int nKey, Mark m);
    std::optional<KeyEffect> cutOrPasteKey(int nKey, Mark m);
    std::optional<KeyEffect> deletingKey(int nKey, Mark m);
    std::optional<KeyEffect> characterKey(int nKey, Mark m);

    QString shownText() const;
    void showColoursOf(const QString& text);
    void setCaretMark(int position);
    bool nativeKey(int code);
    void synchronise(bool takeEmptyBuffer);
    void LbUp(QMouseEvent* e);
    void RbUp(QPoint position);

    EntrySettings& settings_;
    int background_ = 0;
};

}  // namespace sendwerk
