// Text as an operator types it (at the command line or in a grid cell) turned into the
// bytes a field stores, in the table's code page, with the checks that keep a value
// from being stored cut, rounded, as asterisks or as something other than what was typed:
// - C: text of the table's code page, at most the field's width (trailing blanks do not
//   count); a character the page cannot hold is refused, named;
// - N, F: a number, "," or "." as the decimal point, that fits width and decimals
//   exactly, digit for digit (never through a double);
// - I: a whole number of 32 bits;
// - D: a date as YYYYMMDD or DD.MM.YYYY;
// - L: T, Y or J for true, F or N for false (either case), "?" for unset;
// - M: any text of the table's code page (the memo itself, no width).
// Empty text (or only blanks) is the empty value of N, F, D and L. A refusal is a Failure
// whose German cause names the field and the value. fieldText() goes the other way, to
// the form the office reads and types: C in full width, N and F right-aligned with their
// decimals (digits as stored), I right-aligned, D as DD.MM.YYYY, L as T or F; an empty
// value (a number of asterisks, a date of zeros) is all blanks. Pure functions, any thread.
#pragma once

#include "dbf/code_pages.h"
#include "dbf/table.h"
#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace sendwerk::dbf {

Result<QByteArray> storedBytes(const FieldDef& field, const QString& text, const CodePage& page);
QString fieldText(const FieldDef& field, const QByteArray& stored, const CodePage& page);
// The width of fieldText() for the field: 10 for D, 11 for I, the field's width otherwise.
int textWidth(const FieldDef& field);
// The types whose values the office types as numbers.
inline bool isNumeric(char type) { return type == 'N' || type == 'F' || type == 'I'; }

}  // namespace sendwerk::dbf
