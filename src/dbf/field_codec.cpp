/*
 * Converts between field values and the fixed-width bytes a table record stores. It covers
 * blank-padded text, right-aligned ASCII numbers, YYYYMMDD dates and T/F logicals. It also covers
 * memo block numbers, as text or as four little-endian bytes, and the little-endian binary
 * integer, double, currency and date-time forms. Encoders return exactly `width` bytes or nullopt;
 * decoders return nullopt, an invalid date or zero for bytes they cannot read. Numbers either go
 * through a double (formatNumber, parseNumber) or stay digit text (parseDecimal, then
 * exactNumber), and the second pair never alters a digit.
 */
#include "dbf/field_codec.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace sendwerk::dbf {

// left() drops anything past the width, and a shorter value gets blanks appended: "Anna" at width
// 5 becomes "Anna ".
QByteArray padText(const QByteArray& value, int width) {
    QByteArray result = value.left(width);
    if (result.size() < width) result.append(width - result.size(), ' ');
    return result;
}

// Rounds to `decimals`, then refuses text longer than the width instead of cutting it; NaN and
// infinities are refused before any formatting.
std::optional<QByteArray> formatNumber(double value, int width, int decimals) {
    if (!std::isfinite(value)) return std::nullopt;
    // Halves round away from zero, as the other engines do (printf would round to even).
    const double scale = std::pow(10.0, decimals);
    // Example: 1.25 with 1 decimal scales to 12.5, rounds to 13 and divides back to 1.3. If
    // value*scale overflows to infinity, the unrounded value is formatted instead.
    const double rounded = std::round(value * scale) / scale;
    QByteArray text = QByteArray::number(std::isfinite(rounded) ? rounded : value, 'f', decimals);
    // A value that rounds to zero carries no sign ("-0.00" is not a number others write).
    if (text.startsWith('-') && text.toDouble() == 0.0) text.remove(0, 1);
    // Example: -3.5 at width 7 with 2 decimals gives "-3.50" (5 bytes), padded to "  -3.50";
    // 123456 needs "123456.00", 9 bytes, and gives nullopt.
    if (text.size() > width) return std::nullopt;
    return QByteArray(width - text.size(), ' ') + text;
}

QByteArray strOf(double value, int width, int decimals) {
    // Never fails, unlike formatNumber: a value that does not fit, or is not finite, becomes
    // `width` asterisks.
    return formatNumber(value, width, decimals).value_or(QByteArray(width, '*'));
}

// Surrounding blanks are ignored; empty or unreadable text gives nullopt rather than zero.
std::optional<double> parseNumber(const QByteArray& raw) {
    const QByteArray text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// Normalises the text instead of converting it, so any number of digits survives: " -007.50" gives
// negative, integer "7", fraction "5".
std::optional<Decimal> parseDecimal(const QByteArray& text) {
    QByteArray rest = text.trimmed();
    Decimal number;
    if (rest.startsWith('-') || rest.startsWith('+')) {
        number.negative = rest.startsWith('-');
        rest.remove(0, 1);
    }
    const qsizetype point = rest.indexOf('.');
    QByteArray integer = point < 0 ? rest : rest.left(point);
    QByteArray fraction = point < 0 ? QByteArray() : rest.mid(point + 1);
    // A lone sign or point has no digits and is refused; "5." and ".5" are accepted.
    if (integer.isEmpty() && fraction.isEmpty()) return std::nullopt;
    // Only ASCII digits may stand on either side of the point, so a second point, an exponent or a
    // comma fails here.
    for (const QByteArray* digits : {&integer, &fraction})
        for (char c : *digits)
            if (c < '0' || c > '9') return std::nullopt;
    while (integer.size() > 1 && integer.startsWith('0')) integer.remove(0, 1);
    while (fraction.endsWith('0')) fraction.chop(1);
    number.integer = integer.isEmpty() ? QByteArray("0") : integer;
    number.fraction = fraction;
    // "-0" and "-0.000" both end as integer "0" with an empty fraction, so the sign is dropped and
    // zero stays unsigned.
    if (number.integer == "0" && number.fraction.isEmpty()) number.negative = false;
    return number;
}

std::optional<QByteArray> exactNumber(const Decimal& number, int width, int decimals) {
    // More fraction digits than the field holds are refused, not rounded; fewer are padded with
    // zeros, so fraction "5" with 2 decimals becomes ".50".
    if (number.fraction.size() > decimals) return std::nullopt;
    QByteArray text = (number.negative ? "-" : "") + number.integer;
    if (decimals > 0) text += '.' + number.fraction.leftJustified(decimals, '0');
    if (text.size() > width) return std::nullopt;
    return QByteArray(width - text.size(), ' ') + text;
}

bool isEmptyNumber(const QByteArray& raw) {
    const QByteArray text = raw.trimmed();
    // A field of nothing but asterisks, which other writers store for an overflowing number,
    // counts as empty, the same as blanks.
    return text.isEmpty() || text.count('*') == text.size();
}

QDate parseDate(const QByteArray& raw) {
    // Only the first eight bytes are read; blanks or "00000000" fail fromString and give an
    // invalid QDate.
    if (raw.size() < 8) return {};
    return QDate::fromString(QString::fromLatin1(raw.left(8)), QStringLiteral("yyyyMMdd"));
}

QByteArray formatDate(const QDate& date) {
    // Years outside 1..9999 cannot take the eight-digit form, so they are stored as blanks, the
    // same as an invalid date.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) return QByteArray(8, ' ');
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Only the first byte decides; "?" or a blank gives nullopt.
std::optional<bool> parseLogical(const QByteArray& raw) {
    if (raw.isEmpty()) return std::nullopt;
    switch (raw.at(0)) {
    case 'T':
    case 't':
    case 'Y':
    case 'y': return true;
    case 'F':
    case 'f':
    case 'N':
    case 'n': return false;
    default: return std::nullopt;
    }
}

std::optional<quint32> parseMemoBlock(const QByteArray& raw) {
    // A width of four is the binary block number. Any other width is decimal text, in which blanks
    // mean block 0, no memo.
    if (raw.size() == 4) return qFromLittleEndian<quint32>(raw.constData());
    const QByteArray text = raw.trimmed();
    if (text.isEmpty()) return quint32{0};
    bool ok = false;
    const quint32 block = text.toUInt(&ok);
    if (!ok) return std::nullopt;
    return block;
}

QByteArray formatMemoBlock(quint32 block, int width) {
    if (width == 4) {
        QByteArray bytes(4, '\0');
        qToLittleEndian<quint32>(block, bytes.data());
        return bytes;
    }
    // Block 0 means no memo: blanks in the text form, and four zero bytes in the binary form
    // above.
    if (block == 0) return QByteArray(width, ' ');
    return QByteArray::number(block).rightJustified(width, ' ');
}

// Any width other than four reads as 0 rather than failing.
qint32 parseInteger(const QByteArray& raw) { return raw.size() == 4 ? qFromLittleEndian<qint32>(raw.constData()) : 0; }

QByteArray formatInteger(qint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return bytes;
}

double parseDouble(const QByteArray& raw) {
    if (raw.size() != 8) return 0.0;
    // The bytes are read as a little-endian integer first so the byte order is settled, then the
    // bits are copied into the double unchanged.
    const quint64 bits = qFromLittleEndian<quint64>(raw.constData());
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray parseCurrency(const QByteArray& raw) {
    if (raw.size() != 8) return {};
    const qint64 units = qFromLittleEndian<qint64>(raw.constData());
    // Whole digits of the magnitude, so the smallest value keeps its last digit too.
    const quint64 magnitude = units < 0 ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    // Padded to at least five digits so one always stays before the point. Example: 125000 gives
    // "12.5000", and -5 gives "00005", then "-0.0005".
    const QByteArray digits = QByteArray::number(magnitude).rightJustified(5, '0');
    return (units < 0 ? "-" : "") + digits.chopped(4) + '.' + digits.right(4);
}

QDateTime parseDateTime(const QByteArray& raw) {
    if (raw.size() != 8) return {};
    const qint32 day = qFromLittleEndian<qint32>(raw.constData());
    const qint32 milliseconds = qFromLittleEndian<qint32>(raw.constData() + 4);
    // Eight zero bytes are an empty field and give an invalid QDateTime instead of Julian day 0.
    if (day == 0 && milliseconds == 0) return {};
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(milliseconds));
}

}  // namespace sendwerk::dbf
