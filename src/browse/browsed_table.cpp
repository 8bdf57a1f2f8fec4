/*
 * Wraps one work area's table for a browse window: it handles navigation, per-field read and write
 * links, and stores edits one field at a time. Every call looks the table up again through areas_,
 * so a closed area raises DbfError instead of acting on a table that is gone. The links that
 * EditBlock builds call back into this object to read and write.
 */
#include "browse/browsed_table.h"

#include "dbf/field_text.h"

namespace sendwerk {

namespace {

const QString kFieldPrefix = QStringLiteral("FIELD->");

// Drops everything up to the first "->", so "FIELD->NAME" becomes "NAME" and "NAME" stays as it
// is.
QString unqualified(const QString& field) {
    const qsizetype arrow = field.indexOf(QLatin1String("->"));
    return arrow < 0 ? field : field.mid(arrow + 2);
}

}  // namespace

BrowsedTable::BrowsedTable(dbf::WorkAreas& areas, int area, bool readOnly, Refusal refused)
    : areas_(areas), area_(area), readOnly_(readOnly), refused_(std::move(refused)) {}

dbf::Table& BrowsedTable::table() const {
    dbf::Table* table = areas_.area(area_);
    if (table == nullptr) throw dbf::DbfError("work area " + std::to_string(area_) + ": the browsed table is closed");
    return *table;
}

int BrowsedTable::recCount() const { return table().recCount(); }

int BrowsedTable::recNo() const { return table().recNo(); }

void BrowsedTable::goTo(int recordNumber) { table().goTo(recordNumber); }

int BrowsedTable::skip(int n) {
    dbf::Table& t = table();
    const int count = t.recCount();
    if (count == 0) return 0;
    // A record number outside 1..count, such as one past the end, is clamped first: with count 10
    // and recNo 11, skip(5) stays on 10 and returns 0.
    const int from = std::clamp(t.recNo(), 1, count);
    const int to = std::clamp(from + n, 1, count);
    t.goTo(to);
    return to - from;
}

void BrowsedTable::goTop() { table().goTop(); }

void BrowsedTable::goBottom() { table().goBottom(); }

int BrowsedTable::relativePosition() const {
    const int count = recCount();
    if (count <= 1) return 0;
    // The 64-bit product keeps (recNo-1)*100 from overflowing: with count 5 and recNo 3, (2*100)/4
    // gives 50.
    return int((std::int64_t{std::clamp(recNo(), 1, count)} - 1) * 100 / (count - 1));
}

void BrowsedTable::goToRelative(int percent) {
    const int count = recCount();
    if (count == 0) return;
    // This is the inverse of relativePosition: 50 percent of 5 records goes to 1 + 50*4/100 = 3.
    goTo(1 + int(std::int64_t{std::clamp(percent, 0, 100)} * (count - 1) / 100));
}

std::optional<DataLink> BrowsedTable::EditBlock(const QString& cFieldName) {
    const int index = table().fieldIndex(unqualified(cFieldName));
    if (index < 0) return std::nullopt;
    const QString qualified = cFieldName.contains(QLatin1String("->")) ? cFieldName : kFieldPrefix + cFieldName;
    const dbf::FieldDef form = table().fields().at(index);
    DataLink link;
    link.form = form;
    // Reads the current record on every call, so the text follows navigation; a null field shows
    // as blanks of the field's text width.
    link.read = [this, form] {
        const dbf::Table& t = table();
        if (t.isNull(form.name)) return QString(dbf::textWidth(form), QLatin1Char(' '));
        return dbf::fieldText(form, t.rawField(form.name), t.codePage());
    };
    // The link captures this, so it must not outlive this BrowsedTable.
    link.write = [this, qualified](const QString& x) { WriteField(qualified, x); };
    return link;
}

QString BrowsedTable::WriteField(const QString& cField, const QString& xValue) {
    dbf::ScopedSelection selection(areas_, area_);
    dbf::Table& t = areas_.current();
    const int record = t.recNo();
    const int index = t.fieldIndex(unqualified(cField));
    // For an unknown field or at eof, nothing is stored and nobody is told.
    if (index < 0 || t.eof()) return xValue;
    const dbf::FieldDef& field = t.fields().at(index);
    const Result<QByteArray> bytes = dbf::storedBytes(field, xValue, t.codePage());
    if (readOnly_ || !bytes) {
        if (refused_)
            refused_(
                readOnly_
                    ? QStringLiteral("Die Tabelle ist nur zum Lesen geöffnet; %1 bleibt, wie es war.").arg(field.name)
                    : bytes.cause());
        return xValue;
    }
    // The record number is taken before the lock, and goTo re-reads that record once the lock is
    // held.
    if (!t.lockRecord(record)) return xValue;
    t.goTo(record);  // the record as it is now, with what others wrote meanwhile
    t.put(field.name, *bytes);
    t.commit();
    t.unlockAll();
    return xValue;
}

}  // namespace sendwerk
