#include "browse/table_browser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include "browse/browse_view.h"
#include "browse/browsed_table.h"
#include "browse/edit_column.h"
#include "browse/entry_settings.h"
#include "dbf/work_areas.h"
#include "widgets/event_queue.h"
#include "widgets/geometry.h"
#include "widgets/key_codes.h"

namespace sendwerk {

namespace {

const QSize kDialogSize{600, 400};
// Field types the grid shows and edits; memos, the binary types of FoxPro (B O V T X Y,
// general and picture fields) and the hidden null flags get no column.
const QString kColumnTypes = QStringLiteral("CNFDLI");

// The close box waits its turn in the queue and then ends the window's loop.
class StdDialog final : public QDialog {
public:
    StdDialog(EventQueue& events, QWidget* owner) : QDialog(owner), events_(events) {}

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        events_.postEvent(event::Quit, 0, 0, nullptr);
    }
    void reject() override { /* Esc reaches the window's loop as a key, not as a rejection */
    }

private:
    EventQueue& events_;
};

int firstFreeArea(const dbf::WorkAreas& areas, int lowestArea) {
    int area = lowestArea;
    while (areas.isOpen(area)) ++area;
    return area;
}

// The plain dBASE open first, then the FoxPro-compatible one, which also reads FoxPro,
// Visual FoxPro and dBASE IV tables (and takes a table that another workstation held
// for a moment). Fails with the cause of the last attempt.
Result<void> openForBrowsing(dbf::WorkAreas& areas, int area, const QString& name) {
    dbf::ScopedSelection selection(areas, area);
    QString cause;
    for (const dbf::Dialect dialect : {dbf::Dialect::DBase, dbf::Dialect::FoxPro}) {
        try {
            const Result<> opened = areas.use(name, dbf::ShareMode::Shared, QStringLiteral("LOG"), dialect);
            if (opened) {
                dbf::Table& table = areas.current();
                table.goTo(std::max(1, table.recCount() - 15));
                return {};
            }
            cause = opened.cause();
        } catch (const std::exception& error) {
            // A table that cannot be read counts as not opened.
            cause = QString::fromUtf8(error.what());
        }
    }
    return Failure{cause};
}

void runWindowLoop(BrowserContext& context) {
    for (;;) {
        const Event e = context.events.nextEvent();
        if (e.number == event::Quit) return;
        if (e.number == event::Keyboard && e.mp1 == key::Escape) context.events.postEvent(event::Quit, 0, 0, nullptr);
        context.events.handEvent(e);
        if (context.afterEvent) context.afterEvent();
    }
}

// Closes the window's table however the window ends.
class AreaCloser {
public:
    AreaCloser(dbf::WorkAreas& areas, int area) : areas_(areas), area_(area) {}
    ~AreaCloser() {
        dbf::ScopedSelection selection(areas_, area_);
        areas_.close();
    }
    AreaCloser(const AreaCloser&) = delete;
    AreaCloser& operator=(const AreaCloser&) = delete;

private:
    dbf::WorkAreas& areas_;
    int area_;
};

}  // namespace

QPoint CenterPos(QSize aSize, QSize aRefSize) {
    return {(aRefSize.width() - aSize.width()) / 2, (aRefSize.height() - aSize.height()) / 2};
}

std::unique_ptr<QDialog> GuiStdDialog(EventQueue& events, const QString& cTitle) {
    // The main window is application-modal, which would shut every other window out of
    // input; a window owned by the modal one takes input beside it.
    auto dialog = std::make_unique<StdDialog>(events, QApplication::activeModalWidget());
    const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
    dialog->setGeometry(qtRectFromYUp(CenterPos(kDialogSize, desktop), kDialogSize, desktop.height()));
    dialog->setWindowTitle(cTitle);
    dialog->setWindowFlag(Qt::Window);
    dialog->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    return dialog;
}

BrowseView* GuiBrowseDB(QWidget& parent, BrowsedTable& table, EventQueue& events, EntrySettings& entry) {
    auto* layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browse = new BrowseView(table, events, entry, &parent);
    layout->addWidget(browse);
    return browse;
}

void addFieldColumns(BrowseView& browse, BrowsedTable& table, bool readOnly) {
    for (const dbf::FieldDef& field : table.table().fields()) {
        if (field.hidden || !kColumnTypes.contains(QLatin1Char(field.type))) continue;
        std::optional<DataLink> link = table.EditBlock(field.name);
        if (!link) continue;
        auto* column = new EditColumn(browse, field.name, std::move(*link));
        if (readOnly) column->editable = false;
        browse.addColumn(column);
    }
}

QString cannotOpenMessage(const QString& name, const QString& cause) {
    QString message = QStringLiteral("Datei kann nicht geöffnet werden\n\n") + name;
    if (!cause.isEmpty()) message += QStringLiteral("\n\n") + cause;
    return message;
}

std::unique_ptr<QMessageBox> cannotOpenBox(const QString& message) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), message,
                                             QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    return box;
}

Result<void> EditBrowX(BrowserContext& context, int lowestArea, const QString& name, const QString& title) {
    const int area = firstFreeArea(context.areas, lowestArea);
    if (const Result<void> opened = openForBrowsing(context.areas, area, name); !opened) return opened;
    AreaCloser closer(context.areas, area);
    BrowseView* browse = nullptr;
    // A refused value is told where it was typed: a tone and the cause over the cell.
    BrowsedTable table(context.areas, area, context.readOnly, [&context, &browse](const QString& cause) {
        context.entry.beep();
        if (browse != nullptr)
            QToolTip::showText(
                browse->viewport()->mapToGlobal(browse->cellRect(browse->rowPos(), browse->colPos()).bottomLeft()),
                cause, browse);
    });
    const int start = table.recNo();
    std::unique_ptr<QDialog> dialog =
        GuiStdDialog(context.events, context.readOnly ? title + QStringLiteral("  (nur lesen)") : title);
    browse = GuiBrowseDB(*dialog, table, context.events, context.entry);
    addFieldColumns(*browse, table, context.readOnly);
    dialog->show();
    dialog->activateWindow();
    browse->showRecord(start);
    browse->setFocus(Qt::OtherFocusReason);
    runWindowLoop(context);
    return {};
}

}  // namespace sendwerk
