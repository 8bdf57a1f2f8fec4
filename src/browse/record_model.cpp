/*
 * Presents the browsed table's records as grid rows, one column per added field, reading records
 * on demand by row number. rows_ is fixed when the model is made and changes only through
 * followAppends(). data() keeps the last record it read in cachedRow_/cachedRecord_. refresh() and
 * followAppends() drop that cache before rows are repainted or counted again.
 */
#include "browse/record_model.h"

#include "browse/browsed_table.h"
#include "dbf/field_text.h"

#include <QFont>

namespace sendwerk {

namespace {

const QString kDeletedTip = QStringLiteral("Der Satz ist als gelöscht markiert.");

}  // namespace

RecordModel::RecordModel(BrowsedTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(table.recCount()) {}

void RecordModel::addField(const QString& name, const QString& heading) {
    const int index = table_.table().fieldIndex(name);
    // A name the table does not know adds no column and emits no signal.
    if (index < 0) return;
    const int column = int(fields_.size());
    beginInsertColumns({}, column, column);
    fields_.emplace_back(index, table_.table().fields().at(index));
    headings_ << heading;
    endInsertColumns();
}

int RecordModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RecordModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant RecordModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= int(fields_.size())) return {};
    if (role != Qt::DisplayRole && role != Qt::FontRole && role != Qt::ToolTipRole) return {};
    // Rows count from 0 and records from 1, so row 0 reads record 1; the font, tip and every
    // column of one row then share a single read.
    if (index.row() != cachedRow_) {
        cachedRecord_ = table_.table().recordAt(index.row() + 1);
        cachedRow_ = index.row();
    }
    // The deletion mark is the record's first byte.
    const bool deleted = cachedRecord_.startsWith('*');
    if (role == Qt::FontRole) {
        if (!deleted) return {};
        QFont font;
        font.setStrikeOut(true);
        return font;
    }
    if (role == Qt::ToolTipRole) return deleted ? kDeletedTip : QVariant();
    const auto& [field, definition] = fields_[index.column()];
    const dbf::Table& table = table_.table();
    // A null value shows as blanks of the field's full text width, so the column keeps its width.
    if (table.nullIn(cachedRecord_, field)) return QString(dbf::textWidth(definition), QLatin1Char(' '));
    return dbf::fieldText(definition, table.fieldIn(cachedRecord_, field), table.codePage());
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return headings_.value(section);
    // The vertical heading is the record number: section 0 shows 1.
    return section + 1;
}

void RecordModel::refresh(int from, int to) {
    cachedRow_ = -1;
    if (rows_ == 0 || fields_.empty()) return;
    // Both ends are pulled into the rows that exist, and `to` is never before `from`: with 10
    // rows, 3..50 becomes 3..9 and -2..-5 becomes 0..0.
    from = std::clamp(from, 0, rows_ - 1);
    to = std::clamp(to, from, rows_ - 1);
    emit dataChanged(index(from, 0), index(to, int(fields_.size()) - 1));
}

bool RecordModel::followAppends() {
    cachedRow_ = -1;
    const int now = table_.recCount();
    if (now == rows_) return false;
    if (now < rows_) {
        // Records only go when the file is packed elsewhere: start again.
        beginResetModel();
        rows_ = now;
        endResetModel();
        return true;
    }
    // Appended records become new rows at the end: with 100 rows and 103 records, rows 100..102
    // are inserted.
    beginInsertRows({}, rows_, now - 1);
    rows_ = now;
    endInsertRows();
    return true;
}

int RecordModel::textWidth(int column) const {
    return column < int(fields_.size()) ? dbf::textWidth(fields_[column].second) : 0;
}

}  // namespace sendwerk
