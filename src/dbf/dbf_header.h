// The header of a table: the 32-byte file header and the field descriptors.
// parseHeader() checks everything a reader relies on (version and field types of the
// dialect, the code page mark, the header length against the descriptors and their
// terminator, the record length against the fields' widths plus the deletion flag) and
// throws DbfError naming the file and the fault in German (the operator reads it), so no
// later read runs outside a record and nothing is written into a table whose layout
// could not be validated. headerBytes() writes the form other engines read: version 0x03
// (0x83 with memo fields), the code page mark, a lone 0x0D terminator.
#pragma once

#include "dbf/code_pages.h"
#include "dbf/table.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>

namespace sendwerk::dbf {

struct TableLayout {
    std::uint8_t version = 0x03;
    QDate lastUpdate;
    std::uint32_t headerRecordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    QList<FieldDef> fields;
    QList<int> offsets;  // of each field within the record (byte 0 is the deletion mark)
    const CodePage* codePage = &officeCodePage();
    // Visual FoxPro: the hidden null-flags field and each field's bit in it (-1: none).
    int nullFlagsField = -1;
    QList<int> nullBits;

    bool hasMemo() const;
    bool visualFoxPro() const { return version >= 0x30 && version <= 0x32; }
};

// A field whose value lies in the memo file: M, G and P, and B as dBASE IV writes it.
bool isMemoField(const FieldDef& field);
// A field of FoxPro that holds binary bytes rather than text (I, B, Y, T, Visual
// FoxPro's four-byte memo pointers, the null flags …): zeros when empty.
bool isBinaryField(const FieldDef& field);

// `bytes` is at least the start of the file (the whole header when the file holds it).
TableLayout parseHeader(const QByteArray& bytes, const QString& path, Dialect dialect = Dialect::DBase);

// Checks a field list for create(): names, types, widths. Returns it normalised (names
// upper case, fixed widths of D L M).
QList<FieldDef> checkedFields(const QList<FieldDef>& fields, const QString& path);
TableLayout layoutOf(const QList<FieldDef>& fields);

QByteArray headerBytes(const TableLayout& layout);
// Bytes 1..7 (date of last update and record count), rewritten at each append.
QByteArray countAndDateBytes(std::uint32_t recordCount, const QDate& date);

}  // namespace sendwerk::dbf
