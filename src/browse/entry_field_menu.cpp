// The entry field's context menu: one menu that all entry fields share (EntrySettings),
// prepared for the field it pops up over, at the right button's release, and only while
// that field has the focus. A choice works on that field; afterwards the control shows
// the editor's buffer, with no caret mark set.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMessageBox>

#include "browse/entry_field.h"
#include "browse/entry_settings.h"
#include "widgets/event_queue.h"

namespace sendwerk {

namespace {

// Items are numbered from 1 in this order; separators count.
enum MenuItem { Check = 1, Undo, Separator1, Cut, Copy, Paste, Remove, Separator2, MarkAll };

std::unique_ptr<QMenu> makeContextMenu() {
    auto menu = std::make_unique<QMenu>();
    for (const char* caption : {"~Prüfen", "~Rückgängig", "", "~Ausschneiden", "~Kopieren", "~Einfügen", "~Löschen", "",
                                "Alles ~markieren"}) {
        if (*caption == '\0')
            menu->addSeparator();
        else
            menu->addAction(QString::fromUtf8(caption).replace(QLatin1Char('~'), QLatin1Char('&')));
    }
    return menu;
}

}  // namespace

QMenu& EntryField::contextMenu() {
    if (!settings_.contextMenu) settings_.contextMenu = makeContextMenu();
    return *settings_.contextMenu;
}

void EntryField::enableMenuItems() {
    const QList<QAction*> items = contextMenu().actions();
    for (QAction* item : items) item->setEnabled(true);
    const auto disable = [&](int number) { items.at(number - 1)->setEnabled(false); };
    if (!postBlock && (!Get || Get->type() != 'D')) disable(Check);
    if (!changed) disable(Undo);
    const Mark m = marked();
    if (m.a == m.b) {
        disable(Cut);
        disable(Copy);
        disable(Remove);
    }
    if (m.width() == text().size()) disable(MarkAll);
    if (QApplication::clipboard()->text().isEmpty()) disable(Paste);
}

void EntryField::itemSelected(int nItem) {
    switch (nItem) {
    case Check:
        if (!postValidate()) {
            settings_.events.runPopup(
                [this] { QMessageBox::information(this, QString(), QStringLiteral("Illegal data")); });
            setFocus();
        }
        break;
    case Undo: undo(); break;
    case Cut: CutMarked(); break;
    case Copy: copy(); break;
    case Paste: PasteMarked(); break;
    case Remove: DeleteMarked(); break;
    case MarkAll: setMarked({1, int(text().size()) + 1}); break;
    default: break;
    }
    synchronise(false);
}

void EntryField::RbUp(QPoint position) {
    if (!hasFocus()) return;
    enableMenuItems();
    QMenu& menu = contextMenu();
    QAction* chosen = settings_.events.runPopup([&] { return menu.exec(mapToGlobal(position)); });
    if (chosen != nullptr) itemSelected(int(menu.actions().indexOf(chosen)) + 1);
}

void EntryField::contextMenuEvent(QContextMenuEvent* e) {
    // The field's own menu comes up at the right button's release (RbUp).
    e->accept();
}

}  // namespace sendwerk
