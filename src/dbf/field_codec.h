// How values sit in the fields of a record: C left-aligned and blank-padded, N and F
// ASCII right-aligned with exactly `decimals` digits, D YYYYMMDD, L T/F, M a block number
// in ten digits (four binary bytes in Visual FoxPro), and the binary types of FoxPro:
// I a 32-bit integer, B a double, Y a currency of 64 bits in ten-thousandths, T a day
// number and milliseconds. Encoders produce exactly `width` bytes or refuse (a number
// that does not fit is never stored as asterisks, so no value is lost silently).
// Decoders accept what other engines write: a number full of asterisks or a date of
// zeros is empty. Numbers typed or stored as text stay decimal text from end to end
// (parseDecimal, exactNumber): no digit beyond a double's precision is ever changed.
#pragma once

#include "dbf/table.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <optional>

namespace sendwerk::dbf {

// Text left-aligned, blank-padded, cut at the width.
QByteArray padText(const QByteArray& value, int width);
// `value` formatted with `decimals` digits; nullopt when it needs more than `width` bytes.
std::optional<QByteArray> formatNumber(double value, int width, int decimals);
// A number as STR() shows it: asterisks when it does not fit.
QByteArray strOf(double value, int width, int decimals);

std::optional<double> parseNumber(const QByteArray& raw);

// A number as decimal text: an optional sign, digits, at most one point (blanks around
// it are ignored, "," is not a point here). No leading zeros, no trailing zeros of the
// fraction; "-0" is 0.
struct Decimal {
    bool negative = false;
    QByteArray integer;   // "0" for none
    QByteArray fraction;  // may be empty
};
std::optional<Decimal> parseDecimal(const QByteArray& text);
// The stored form of `number`: right-aligned, exactly `decimals` fraction digits;
// nullopt when it has more fraction digits than that or needs more than `width` bytes.
std::optional<QByteArray> exactNumber(const Decimal& number, int width, int decimals);
// A numeric field's bytes that stand for no value: blanks, or asterisks as other
// programs write a value that did not fit.
bool isEmptyNumber(const QByteArray& raw);

QDate parseDate(const QByteArray& raw);
QByteArray formatDate(const QDate& date);  // 8 blanks for an invalid date
std::optional<bool> parseLogical(const QByteArray& raw);
// The memo block of a memo field (ten digits, or four binary bytes); 0 when the field
// holds none.
std::optional<quint32> parseMemoBlock(const QByteArray& raw);
QByteArray formatMemoBlock(quint32 block, int width = 10);  // blanks (zeros when binary) for 0

// The binary types of FoxPro.
qint32 parseInteger(const QByteArray& raw);  // I
QByteArray formatInteger(qint32 value);
double parseDouble(const QByteArray& raw);        // B of width 8
QByteArray parseCurrency(const QByteArray& raw);  // Y, as decimal text with four places
QDateTime parseDateTime(const QByteArray& raw);   // T; invalid when empty

}  // namespace sendwerk::dbf
