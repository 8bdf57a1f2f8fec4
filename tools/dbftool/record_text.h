// How dbftool shows a record: values as UTF-8 text (C and M decoded from the table's
// code page, C without trailing blanks, N and F as stored without padding, D YYYYMMDD,
// L T/F, I as a number, FoxPro's B, Y and T as a number, a currency with four places
// and YYYYMMDD hh:mm:ss; empty for unset values: null, blank, a number of asterisks, a
// date of zeros; general and picture memos by their size, other binary fields in hex;
// the hidden null flags left out), either as one tab-separated line (control characters
// escaped, so one record is one line) or as a CSV row (quoted where needed, line breaks
// kept). Deleted records carry "*" in the DELETED column.
#pragma once

#include "dbf/table.h"

#include <QByteArray>
#include <QStringList>

namespace sendwerk::dbftool {

// The current record's values, in field order.
QStringList recordValues(const dbf::Table& table);

// "RECNO", "DELETED" and the field names.
QStringList headerValues(const dbf::Table& table);
// The record number, "*" when deleted (else empty), then the values.
QStringList recordRow(const dbf::Table& table);

QByteArray plainLine(const QStringList& values);
QByteArray csvLine(const QStringList& values);

}  // namespace sendwerk::dbftool
