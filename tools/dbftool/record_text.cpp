/*
 * Turns the table's current record into text. value picks a decoding by field type: the table's
 * code page for text, digits as stored for numbers, and dbf helpers for dates, integers, currency,
 * timestamps and doubles. recordRow puts the record number and delete mark before the values of
 * all non-hidden fields, and plainLine or csvLine turns such a list into one UTF-8 line. The table
 * must already be positioned on a record, as dump's goTop and skip loop does.
 */
#include "record_text.h"

#include "dbf/code_pages.h"
#include "dbf/dbf_header.h"
#include "dbf/field_codec.h"

#include <QDateTime>
#include <QLocale>

namespace sendwerk::dbftool {

namespace {

// A parseable date is rewritten as yyyyMMdd. "00000000" and blanks read as empty, and any other
// text is returned trimmed as it stands.
QString dateValue(const QByteArray& raw) {
    const QDate date = dbf::parseDate(raw);
    if (date.isValid()) return date.toString(QStringLiteral("yyyyMMdd"));
    const QByteArray text = raw.trimmed();
    // Blanks, or zeros as some programs write an empty date.
    return text.count('0') == text.size() ? QString() : QString::fromLatin1(text);
}

// One field of the current record, in the text the office reads.
QString value(const dbf::Table& table, const dbf::FieldDef& field) {
    // Null is checked before the type, so a null field of any type reads empty.
    if (table.isNull(field.name)) return {};
    const QByteArray raw = table.rawField(field.name);
    const dbf::CodePage& page = table.codePage();
    switch (field.type) {
    case 'C':
    case 'M': return page.decode(table.text(field.name));
    case 'N':
    // isEmptyNumber is checked first, so asterisks or blanks read empty, while "    0" gives "0".
    case 'F': return dbf::isEmptyNumber(raw) ? QString() : QString::fromLatin1(raw.trimmed());
    case 'D': return dateValue(raw);
    case 'L': {
        const std::optional<bool> logical = table.logical(field.name);
        return logical ? (*logical ? QStringLiteral("T") : QStringLiteral("F")) : QString();
    }
    case 'I': return QString::number(dbf::parseInteger(raw));
    case 'Y': return QString::fromLatin1(dbf::parseCurrency(raw));
    case 'T': {
        const QDateTime time = dbf::parseDateTime(raw);
        return time.isValid() ? time.toString(QStringLiteral("yyyyMMdd hh:mm:ss")) : QString();
    }
    // Cuts the value at the first NUL, or keeps all of it when there is none, then decodes and
    // trims it.
    case 'V': return page.decode(raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0'))).trimmed();
    default: break;
    }
    // Only an 8-byte B field is read as a double, printed with the shortest form that reads back
    // the same.
    if (field.type == 'B' && field.width == 8)
        return QString::number(dbf::parseDouble(raw), 'g', QLocale::FloatingPointShortest);
    if (dbf::isMemoField(field)) return QStringLiteral("(%1 Bytes)").arg(table.memo(field.name).size());
    // Any other field type is shown as uppercase hex of its raw bytes after "0x".
    return QStringLiteral("0x") + QString::fromLatin1(raw.toHex().toUpper());
}

}  // namespace

QStringList recordValues(const dbf::Table& table) {
    QStringList values;
    for (const dbf::FieldDef& field : table.fields())
        if (!field.hidden) values.append(value(table, field));
    return values;
}

QStringList headerValues(const dbf::Table& table) {
    QStringList names{QStringLiteral("RECNO"), QStringLiteral("DELETED")};
    for (const dbf::FieldDef& field : table.fields())
        if (!field.hidden) names.append(field.name);
    return names;
}

QStringList recordRow(const dbf::Table& table) {
    return QStringList{QString::number(table.recNo()), table.deleted() ? QStringLiteral("*") : QString()} +
           recordValues(table);
}

QByteArray plainLine(const QStringList& values) {
    QStringList escaped;
    for (QString value : values) {
        // Backslashes are doubled first, so a literal backslash followed by "t" cannot be mistaken
        // for an escaped tab.
        value.replace('\\', QStringLiteral("\\\\"));
        value.replace('\t', QStringLiteral("\\t"));
        value.replace('\r', QStringLiteral("\\r"));
        value.replace('\n', QStringLiteral("\\n"));
        escaped.append(value);
    }
    return escaped.join('\t').toUtf8() + '\n';
}

QByteArray csvLine(const QStringList& values) {
    QStringList quoted;
    for (QString value : values) {
        // Only values with a comma, quote or line break are quoted, with inner quotes doubled:
        // a,"b" becomes "a,""b""".
        if (value.contains(',') || value.contains('"') || value.contains('\r') || value.contains('\n')) {
            value.replace('"', QStringLiteral("\"\""));
            value = '"' + value + '"';
        }
        quoted.append(value);
    }
    return quoted.join(',').toUtf8() + '\n';
}

}  // namespace sendwerk::dbftool
