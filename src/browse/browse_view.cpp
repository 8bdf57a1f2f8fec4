/*
 * Implements the browse grid as a QTableView over a RecordModel and keeps the table's current
 * record on the cursor's row, with record number = row + 1. Every cursor move passes through
 * moveTo or currentChanged, which tell the EditColumns through hiliteRow, always with the table
 * placed on the record concerned. A key goes first to an editor that is open, then to the current
 * column, and only then moves the cursor. A timer looks for appended records, and the active
 * column's editor is placed over its cell again whenever a column is resized or the view is
 * resized or scrolled.
 */
#include "browse/browse_view.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "browse/browsed_table.h"
#include "browse/edit_column.h"
#include "browse/record_model.h"
#include "widgets/key_codes.h"
#include "widgets/palette.h"
#include "widgets/presentation.h"

namespace sendwerk {

namespace {

// Interval of the look for appended records, in QTimer's milliseconds.
constexpr int kAppendLookMs = 1000;

}  // namespace

BrowseView::BrowseView(BrowsedTable& table, EventQueue& events, EntrySettings& entry, QWidget* parent)
    : TabAsKey(parent), table_(table), events_(events), entry_(entry) {
    applyPresentation(
        *this, {{presentation::TextColour, colour::Blue}, {presentation::Background, colour::EntryFieldBackground}});
    // The model is a QObject child of the view, so it is deleted along with the view.
    model_ = new RecordModel(table, this);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own editors never open; a cell is edited only through its EditColumn.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 6 pixels; rowsPerPage divides the viewport
    // height by this value.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { keepEditorOverCell(); });
    connect(&appends_, &QTimer::timeout, this, [this] { followAppends(); });
    appends_.start(kAppendLookMs);
}

BrowseView::~BrowseView() {
    appends_.stop();
    activeColumn = nullptr;
}

void BrowseView::addColumn(EditColumn* column) {
    columns_.push_back(column);
    // Columns are only ever appended, so the model field and the view column share the same index.
    model_->addField(column->dataLink().form.name, column->heading());
    const int position = int(columns_.size()) - 1;
    const int textWidth = fontMetrics().horizontalAdvance(QString(model_->textWidth(position), QLatin1Char('M')));
    const int headingWidth = fontMetrics().horizontalAdvance(column->heading());
    // The width is the larger of three quarters of the field's width in "M"s and the heading, plus
    // 12, capped at 400: a 50-character field with M 10 pixels wide gives 375 + 12 = 387.
    setColumnWidth(position, std::min(std::max(textWidth * 3 / 4, headingWidth) + 12, 400));
}

EditColumn* BrowseView::getColumn(int position) const {
    // An out-of-range position gives null rather than failing.
    return position >= 0 && position < int(columns_.size()) ? columns_[position] : nullptr;
}

int BrowseView::indexOf(const EditColumn* column) const {
    for (int i = 0; i < int(columns_.size()); ++i)
        if (columns_[i] == column) return i;
    return -1;
}

// With no current cell, both the row and the column read as 0.
int BrowseView::rowPos() const { return currentIndex().isValid() ? currentIndex().row() : 0; }

int BrowseView::colPos() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

QRect BrowseView::cellRect(int row, int column) const { return visualRect(model_->index(row, column)); }

int BrowseView::rowsPerPage() const {
    const int height = verticalHeader()->defaultSectionSize();
    // At least 1, even for an empty viewport, so paging always asks for a move.
    return std::max(1, viewport()->height() / std::max(1, height));
}

void BrowseView::moveTo(int row, int column) {
    // An empty table or a grid without columns has no cell to move to.
    if (model_->rowCount() == 0 || columns_.empty()) return;
    // Targets beyond the ends stop at the first or the last row and column.
    row = std::clamp(row, 0, model_->rowCount() - 1);
    column = std::clamp(column, 0, colCount() - 1);
    if (currentIndex().isValid() && row == rowPos() && column == colPos()) {
        // Nowhere further to go: the cell is written as if left, and read again.
        leaveRow(row);
        arrive(row);
        return;
    }
    setCurrentIndex(model_->index(row, column));
}

void BrowseView::moveRows(int n) {
    // The table is put on the cursor's record first, so skip counts from there, and the cursor
    // follows only what skip actually moved: 3 rows down from record 4 of 5 moves 1.
    table_.goTo(rowPos() + 1);
    const int moved = table_.skip(n);
    moveTo(rowPos() + moved, colPos());
}

void BrowseView::down() { moveRows(1); }
void BrowseView::up() { moveRows(-1); }
// A page moves by one row less than fits in the viewport.
void BrowseView::pageDown() { moveRows(rowsPerPage() - 1); }
void BrowseView::pageUp() { moveRows(-(rowsPerPage() - 1)); }

void BrowseView::goTop() {
    table_.goTop();
    // The row follows the record number that goTop reached, not a fixed 0.
    moveTo(table_.recNo() - 1, colPos());
}

void BrowseView::goBottom() {
    // Appended records are taken in first, so the bottom that is reached includes them.
    followAppends();
    table_.goBottom();
    moveTo(table_.recNo() - 1, colPos());
}

void BrowseView::right() { moveTo(rowPos(), colPos() + 1); }
void BrowseView::left() { moveTo(rowPos(), colPos() - 1); }
void BrowseView::firstColumn() { moveTo(rowPos(), 0); }
void BrowseView::lastColumn() { moveTo(rowPos(), colCount() - 1); }

void BrowseView::refreshCurrent() { refreshRows(rowPos(), rowPos()); }

void BrowseView::refreshRows(int from, int to) { model_->refresh(from, to); }

void BrowseView::forceStable() {
    if (currentIndex().isValid()) scrollTo(currentIndex());
    keepEditorOverCell();
    viewport()->update();
}

void BrowseView::showRecord(int recordNumber) {
    // 0 means the table's current record; numbers outside 1..rowCount are clamped to the nearest
    // end.
    if (recordNumber == 0) recordNumber = table_.recNo();
    const int row = std::clamp(recordNumber, 1, std::max(1, model_->rowCount())) - 1;
    if (model_->rowCount() == 0 || columns_.empty()) return;
    setCurrentIndex(model_->index(row, colPos()));
    scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
}

void BrowseView::followAppends() {
    // Once the model takes in new records while no cell is current, as when a table had no records
    // before, the cursor is put on record 1.
    if (model_->followAppends() && !currentIndex().isValid() && model_->rowCount() > 0) showRecord(1);
    viewport()->update();
}

void BrowseView::leaveRow(int row) {
    // The table stands on the row's record before the columns are told, so a column writing its
    // edit writes into that record.
    table_.goTo(row + 1);
    for (EditColumn* column : columns_) column->hiliteRow(row, false);
}

void BrowseView::arrive(int row) {
    // The same placing before arriving, so each column reads from the record of its row.
    table_.goTo(row + 1);
    // The current column reads last, so a click that made another column active wins.
    EditColumn* current = currentColumn();
    for (EditColumn* column : columns_)
        if (column != current) column->hiliteRow(row, true);
    if (current != nullptr) current->hiliteRow(row, true);
}

void BrowseView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The base class runs first, so currentIndex already points at the new cell when the columns
    // are told.
    QTableView::currentChanged(current, previous);
    if (!current.isValid()) return;
    // The first current cell after none: nothing was left, so there is only an arrival.
    if (!previous.isValid()) {
        arrive(current.row());
        return;
    }
    if (current.row() != previous.row()) {
        leaveRow(previous.row());
        arrive(current.row());
    } else if (current.column() != previous.column()) {
        table_.goTo(previous.row() + 1);
        if (EditColumn* left = getColumn(previous.column())) left->hiliteRow(previous.row(), false);
    }
}

void BrowseView::keyPressEvent(QKeyEvent* e) {
    // Accepted at once, so no key reaches the parent, not even one that the switch ignores.
    e->accept();
    // Keys typed ahead while the grid was busy were meant for the cell that the keys
    // before them opened.
    if (activeColumn != nullptr && activeColumn->activeGet() != nullptr && activeColumn->activeGet()->isVisible()) {
        // The typed-ahead key goes straight to the open editor, bypassing the column and the
        // cursor moves below.
        QCoreApplication::sendEvent(activeColumn->activeGet(), e);
        return;
    }
    const int code = keyCodeFor(*e);
    // A key the column uses ends the handling here, without forceStable.
    if (EditColumn* column = currentColumn(); column != nullptr && column->keyboard(code)) return;
    switch (code) {
    case key::Down: down(); break;
    case key::Up: up(); break;
    case key::PageDown: pageDown(); break;
    case key::PageUp: pageUp(); break;
    case key::CtrlPageDown: goBottom(); break;
    case key::CtrlPageUp: goTop(); break;
    case key::Right: right(); break;
    case key::Left: left(); break;
    case key::Home: firstColumn(); break;
    case key::End: lastColumn(); break;
    default: return;
    }
    // After every cursor move the current cell is scrolled into view and the editor is placed over
    // its cell again.
    forceStable();
}

void BrowseView::mousePressEvent(QMouseEvent* e) {
    // Only a left click on a cell reaches the columns; every click still goes on to QTableView,
    // which moves the current index and thereby calls currentChanged.
    const QModelIndex at = indexAt(e->position().toPoint());
    if (at.isValid() && e->button() == Qt::LeftButton) {
        if (at.row() == rowPos() && at.column() != colPos() && currentIndex().isValid()) {
            // Leaving a cell of this row for another one: its edit is written first.
            table_.goTo(rowPos() + 1);
            if (EditColumn* left = currentColumn()) left->hiliteRow(rowPos(), false);
        }
        // lbDown hears of the click before QTableView moves the cursor.
        if (EditColumn* column = getColumn(at.column())) column->lbDown(at.row());
    }
    QTableView::mousePressEvent(e);
}

void BrowseView::keepEditorOverCell() {
    // Only the reading column has an editor to place over its cell again.
    if (activeColumn != nullptr) activeColumn->resize();
}

void BrowseView::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    keepEditorOverCell();
}

void BrowseView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    keepEditorOverCell();
}

}  // namespace sendwerk
