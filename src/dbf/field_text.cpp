/*
 * Turns text an operator typed into a field's stored bytes, and stored bytes back into display
 * text of a fixed width. storedBytes() dispatches on the field's type letter to one private
 * encoder per type. Each encoder returns a German Failure naming the field rather than storing a
 * cut, rounded or substituted value. Numbers pass through parseDecimal and exactNumber as digit
 * text in both directions. fieldText() uses the same pair to show numbers with the declared
 * decimals, and falls back to the stored bytes when they cannot be shown that way.
 */
#include "dbf/field_text.h"

#include "dbf/field_codec.h"
#include "platform/office_text.h"

#include <QDate>

#include <limits>

namespace sendwerk::dbf {

namespace {

// Wraps the value in German low and high quotation marks for error messages.
QString quoted(const QString& text) { return QStringLiteral("„") + text + QStringLiteral("“"); }

// Characters the code page cannot hold are refused, with the page and those characters named. Memo
// text has no width and is returned unpadded. Other fields drop trailing blanks before the width
// check, so "Anna      " fits five bytes as "Anna ".
Result<QByteArray> characters(const FieldDef& field, const QString& text, const CodePage& page) {
    const Encoded encoded = page.encode(text);
    if (!encoded.complete())
        return Failure{QStringLiteral("Der Wert für %1 enthält Zeichen, die %2 nicht kennt: %3")
                           .arg(field.name, page.name(), encoded.unmappable)};
    if (field.type == 'M') return encoded.bytes;
    const QByteArray bytes = withoutTrailingBlanks(encoded.bytes);
    if (bytes.size() > field.width)
        return Failure{QStringLiteral("%1 ist zu lang für %2 (höchstens %3 Zeichen)")
                           .arg(quoted(text), field.name)
                           .arg(field.width)};
    return padText(bytes, field.width);
}

std::optional<Decimal> typedDecimal(const QString& text) {
    QString plain = withoutBlanks(text);
    // A comma becomes the point, so "12,5" parses as 12.5; any other non-digit is left for
    // parseDecimal to refuse.
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDecimal(plain.toLatin1());
}

Result<QByteArray> number(const FieldDef& field, const QString& text) {
    const std::optional<Decimal> value = typedDecimal(text);
    if (!value) return Failure{QStringLiteral("%1 ist keine Zahl für %2").arg(quoted(text), field.name)};
    // Checked before exactNumber, which would refuse it too, so the message can say it is the
    // decimals that do not fit: "1.239" against 2 decimals.
    if (value->fraction.size() > field.decimals)
        return Failure{QStringLiteral("%1 passt nicht in %2: höchstens %3 Stellen nach dem Komma")
                           .arg(quoted(text), field.name)
                           .arg(field.decimals)};
    // Only the width can fail here: "123456" with 2 decimals needs "123456.00", 9 bytes, for a
    // width of 7.
    const std::optional<QByteArray> bytes = exactNumber(*value, field.width, field.decimals);
    if (!bytes)
        return Failure{QStringLiteral("%1 passt nicht in %2 (%3 Stellen, %4 nach dem Komma)")
                           .arg(quoted(text), field.name)
                           .arg(field.width)
                           .arg(field.decimals)};
    return *bytes;
}

Result<QByteArray> integer(const FieldDef& field, const QString& text) {
    const std::optional<Decimal> value = typedDecimal(text);
    // parseDecimal has already dropped a fraction of only zeros, so "5.0" counts as whole, while
    // "1.5" is refused.
    if (!value || !value->fraction.isEmpty())
        return Failure{QStringLiteral("%1 ist keine ganze Zahl für %2").arg(quoted(text), field.name)};
    bool ok = false;
    // toLongLong fails on more digits than 64 bits hold, and the range check reports that the same
    // way as a value outside 32 bits.
    const qlonglong whole = ((value->negative ? "-" : "") + value->integer).toLongLong(&ok);
    if (!ok || whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return Failure{QStringLiteral("%1 passt nicht in %2 (ganze Zahl von -2147483648 bis 2147483647)")
                           .arg(quoted(text), field.name)};
    return formatInteger(static_cast<qint32>(whole));
}

Result<QByteArray> date(const FieldDef& field, const QString& text) {
    const QString plain = withoutBlanks(text);
    // The compact form is tried first, then DD.MM.YYYY; a date that does not exist, such as
    // 31.02.2024, is invalid in both.
    QDate value = QDate::fromString(plain, QStringLiteral("yyyyMMdd"));
    if (!value.isValid()) value = QDate::fromString(plain, QStringLiteral("dd.MM.yyyy"));
    if (!value.isValid())
        return Failure{
            QStringLiteral("%1 ist kein Datum (JJJJMMTT oder TT.MM.JJJJ) für %2").arg(quoted(text), field.name)};
    return formatDate(value);
}

Result<QByteArray> logical(const FieldDef& field, const QString& text) {
    const QString plain = withoutBlanks(text).toUpper();
    // J is taken for true as well, in either case, because the text was upper-cased above.
    if (plain == QLatin1String("T") || plain == QLatin1String("Y") || plain == QLatin1String("J"))
        return QByteArray("T");
    if (plain == QLatin1String("F") || plain == QLatin1String("N")) return QByteArray("F");
    // The unset logical is stored as "?", which parseLogical later reads as no value.
    if (plain == QLatin1String("?")) return QByteArray("?");
    return Failure{QStringLiteral("%1 ist kein logischer Wert (T oder F) für %2").arg(quoted(text), field.name)};
}

}  // namespace

Result<QByteArray> storedBytes(const FieldDef& field, const QString& text, const CodePage& page) {
    if (field.type == 'C' || field.type == 'M') return characters(field, text, page);
    // Blank text is the empty value: blanks for N, F, D and L, but four zero bytes for I, which
    // has no blank form.
    const bool empty = withoutBlanks(text).isEmpty();
    switch (field.type) {
    case 'N':
    case 'F': return empty ? QByteArray(field.width, ' ') : number(field, text);
    case 'I': return empty ? formatInteger(0) : integer(field, text);
    case 'D': return empty ? QByteArray(field.width, ' ') : date(field, text);
    case 'L': return empty ? QByteArray(field.width, ' ') : logical(field, text);
    // Any other type letter, such as B, Y or T, is refused rather than written.
    default:
        return Failure{QStringLiteral("Felder vom Typ %2 wie %1 werden hier nicht geschrieben")
                           .arg(field.name, QChar(field.type))};
    }
}

int textWidth(const FieldDef& field) {
    switch (field.type) {
    case 'D': return 10;
    case 'I': return 11;
    default: return field.width;
    }
}

QString fieldText(const FieldDef& field, const QByteArray& stored, const CodePage& page) {
    const QString empty(textWidth(field), QLatin1Char(' '));
    switch (field.type) {
    case 'N':
    case 'F': {
        // Blanks or asterisks show as all blanks at the display width.
        if (isEmptyNumber(stored)) return empty;
        const std::optional<Decimal> value = parseDecimal(stored);
        // Re-formatted with the declared decimals when the digits allow it, so a left-aligned
        // "12.5   " shows as "  12.50". Text with more decimals than declared, or with no valid
        // number, is shown exactly as stored.
        const std::optional<QByteArray> shown = value ? exactNumber(*value, field.width, field.decimals) : std::nullopt;
        return QString::fromLatin1(shown.value_or(stored));
    }
    case 'I': return QString::number(parseInteger(stored)).rightJustified(textWidth(field), QLatin1Char(' '));
    case 'D': {
        const QDate value = parseDate(stored);
        // A blank or zero date is invalid and shows as blanks.
        return value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : empty;
    }
    case 'L': {
        const std::optional<bool> value = parseLogical(stored);
        // Only T or F is ever shown; "?" and any other byte show as a blank.
        return value ? QString(*value ? QLatin1Char('T') : QLatin1Char('F')) : empty;
    }
    // C, M and other types are decoded through the code page as stored, trailing blanks included.
    default: return page.decode(stored);
    }
}

}  // namespace sendwerk::dbf
