/*
 * Reads and writes the header of a dBASE-style table: a 32-byte file header, one 32-byte
 * descriptor per field and a terminator. parseHeader() walks the bytes in order (version, date,
 * count and lengths, code page mark, descriptors, terminator) and refuses with DbfError at the
 * first inconsistency. It then derives each field's offset and, for Visual FoxPro, each field's
 * null bit. To create a table, checkedFields() normalises a caller's field list, layoutOf()
 * computes the lengths and offsets, and headerBytes() serialises the result. countAndDateBytes()
 * yields the seven bytes an append rewrites.
 */
#include "dbf/dbf_header.h"

#include <QtEndian>

#include <string>

namespace sendwerk::dbf {

namespace {

// The file header and every descriptor are 32 bytes each, so descriptor n (counting from 0) starts
// at 32 + 32·n.
constexpr int fileHeaderSize = 32;
constexpr int descriptorSize = 32;
constexpr char terminator = 0x0D;
// Visual FoxPro puts the path of its database container behind the terminator.
constexpr int backLinkSize = 263;
constexpr int codePageMarkOffset = 29;

// Formats a byte as two upper-case hex digits for messages, e.g. 245 gives "0xF5".
std::string hex(std::uint8_t value) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 0xF];
}

std::string number(qsizetype value) { return std::to_string(value); }

// Every refusal goes through here, so each message starts with the file's path.
[[noreturn]] void refuse(const QString& path, const std::string& cause) {
    throw DbfError(path.toStdString() + ": " + cause);
}

bool isFoxProVersion(std::uint8_t version) {
    return version == 0xF5 || version == 0x8B || (version >= 0x30 && version <= 0x32);
}

// 0x03 and 0x83 pass in either dialect, and the FoxPro versions pass only in the FoxPro dialect. A
// FoxPro version met by the dBASE dialect gets a message naming its kind; any other byte gets a
// message saying the file is no dBASE table.
void checkVersion(std::uint8_t version, const QString& path, Dialect dialect) {
    if (version == 0x03 || version == 0x83) return;
    if (dialect == Dialect::FoxPro && isFoxProVersion(version)) return;
    std::string kind;
    if (version == 0x8B) kind = "eine dBASE-IV-Tabelle mit Memos";
    if (version == 0xF5) kind = "eine FoxPro-Tabelle mit Memos";
    if (version >= 0x30 && version <= 0x32) kind = "eine Visual-FoxPro-Tabelle";
    if (kind.empty()) refuse(path, "ist keine dBASE-Tabelle (unbekanntes Versionsbyte " + hex(version) + ")");
    refuse(path, "ist " + kind + " (Versionsbyte " + hex(version) +
                     "); der dBASE-Treiber liest nur dBASE-III-Tabellen (0x03, 0x83)");
}

// A mark missing from the list is refused rather than read with a default page.
const CodePage& codePageOf(std::uint8_t mark, const QString& path) {
    const CodePage* page = codePageOfMark(mark);
    if (page == nullptr)
        refuse(path, "nennt im Tabellenkopf (Byte 29) die unbekannte Codeseite " + hex(mark) +
                         "; ihre Texte würden falsch gelesen");
    return *page;
}

QDate dateFromBytes(const char* bytes) {
    // A year byte of 125, as countAndDateBytes writes for 2025, gives 2025; 24 gives 2024 and 79
    // gives 2079.
    const int year = static_cast<std::uint8_t>(bytes[0]);
    // year - 1900 from most writers; year % 100 from a few (taken as 1980..2079).
    const int fullYear = year >= 80 ? 1900 + year : 2000 + year;
    return QDate(fullYear, static_cast<std::uint8_t>(bytes[1]), static_cast<std::uint8_t>(bytes[2]));
}

// The type letters each dialect reads; the FoxPro-compatible one takes the newer types
// whatever the version byte says, as tools write them into older headers too.
const QByteArray& typesOf(Dialect dialect) {
    // The dBASE list holds the same five types that checkedFields() lets a new table have.
    static const QByteArray dBase("CNDLM");
    static const QByteArray foxPro("CNDLMFIBOVTXYGPQW0");
    return dialect == Dialect::DBase ? dBase : foxPro;
}

// Bits of descriptor byte 18, which is read only in the FoxPro dialect.
constexpr std::uint8_t systemFieldFlag = 0x01;
constexpr std::uint8_t nullableFieldFlag = 0x02;

// Reads one descriptor. The name comes from at most the first 11 bytes, up to the first NUL; it
// must be printable ASCII and non-empty once trimmed. Type, width and decimals sit at bytes 11, 16
// and 17. The nullable bit goes out through `nullable` for assignNullBits().
FieldDef parseDescriptor(const char* raw, const QString& path, int number, Dialect dialect, bool& nullable) {
    FieldDef field;
    int length = 0;
    while (length < 11 && raw[length] != '\0') ++length;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (c < 0x20 || c > 0x7E)
            refuse(path, "Feld " + std::to_string(number) + " hat einen Namen mit Bytes außerhalb von ASCII");
    }
    // The check runs before trimming, so padding spaces pass; a name made only of spaces ends up
    // empty and is refused on the next line.
    field.name = QString::fromLatin1(raw, length).trimmed().toUpper();
    if (field.name.isEmpty()) refuse(path, "Feld " + std::to_string(number) + " hat keinen Namen");
    field.type = raw[11];
    if (typesOf(dialect).indexOf(field.type) < 0)
        refuse(path, "Feld " + field.name.toStdString() + " hat den unbekannten Typ " +
                         hex(static_cast<std::uint8_t>(field.type)));
    // Width and decimals are single unsigned bytes here, so a width is at most 255 until the
    // wide-C reading in parseHeader.
    field.width = static_cast<std::uint8_t>(raw[16]);
    field.decimals = static_cast<std::uint8_t>(raw[17]);
    const std::uint8_t flags = dialect == Dialect::FoxPro ? static_cast<std::uint8_t>(raw[18]) : 0;
    field.hidden = (flags & systemFieldFlag) != 0;
    nullable = (flags & nullableFieldFlag) != 0;
    return field;
}

int sumOfWidths(const QList<FieldDef>& fields) {
    int sum = 0;
    for (const FieldDef& f : fields) sum += f.width;
    return sum;
}

// The null flags of Visual FoxPro: one bit per nullable field, in field order, in the
// hidden field that follows the others.
void assignNullBits(TableLayout& layout, const QList<bool>& nullable) {
    // Every field starts without a bit, so a table without usable null flags reports -1 for all of
    // them.
    layout.nullBits = QList<int>(layout.fields.size(), -1);
    if (!layout.visualFoxPro()) return;
    int bit = 0;
    for (int i = 0; i < layout.fields.size(); ++i) {
        const FieldDef& f = layout.fields[i];
        // If several hidden '0' fields occur, the last one is taken.
        if (f.hidden && f.type == '0') layout.nullFlagsField = i;
        // Only visible nullable fields count: with fields 1 and 3 nullable, they get bits 0 and 1.
        if (!f.hidden && nullable[i]) layout.nullBits[i] = bit++;
    }
    // A flags field too narrow for the bits is dropped, e.g. nine nullable fields against a
    // one-byte field (9 > 8), and with it every bit.
    if (layout.nullFlagsField >= 0 && bit > 8 * layout.fields[layout.nullFlagsField].width) layout.nullFlagsField = -1;
    if (layout.nullFlagsField < 0) layout.nullBits.fill(-1);
}

}  // namespace

// A B field counts as memo only at width 10; at width 8 isBinaryField() treats it as binary.
bool isMemoField(const FieldDef& field) {
    return field.type == 'M' || field.type == 'G' || field.type == 'P' || (field.type == 'B' && field.width == 10);
}

// Width separates the uses of B, M, G and P: B of width 8 and the four-byte memo pointers are
// binary, while the 10-byte memo references are not.
bool isBinaryField(const FieldDef& field) {
    switch (field.type) {
    case 'I':
    case 'Y':
    case 'T':
    case 'O':
    case '0':
    case 'Q':
    case 'W': return true;
    case 'B': return field.width == 8;
    case 'M':
    case 'G':
    case 'P': return field.width == 4;
    default: return false;
    }
}

bool TableLayout::hasMemo() const {
    for (const FieldDef& f : fields)
        if (isMemoField(f)) return true;
    return false;
}

TableLayout parseHeader(const QByteArray& bytes, const QString& path, Dialect dialect) {
    // The file header plus at least one byte must be present before any of its offsets below are
    // read.
    if (bytes.size() < fileHeaderSize + 1)
        refuse(path, "ist keine Tabelle: zu kurz für einen Tabellenkopf (" + number(bytes.size()) + " Bytes)");
    TableLayout layout;
    const char* data = bytes.constData();
    layout.version = static_cast<std::uint8_t>(data[0]);
    // The version is checked first, so a file of another kind is named as such before its lengths
    // are judged.
    checkVersion(layout.version, path, dialect);
    layout.lastUpdate = dateFromBytes(data + 1);
    layout.headerRecordCount = qFromLittleEndian<quint32>(data + 4);
    layout.headerLength = qFromLittleEndian<quint16>(data + 8);
    layout.recordLength = qFromLittleEndian<quint16>(data + 10);
    // The smallest valid header holds one descriptor and the terminator: 32 + 32 + 1 = 65 bytes.
    if (layout.headerLength < fileHeaderSize + descriptorSize + 1)
        refuse(path, "Kopflänge " + number(layout.headerLength) + " ist zu klein für ein Feld");
    if (layout.headerLength > bytes.size())
        refuse(path, "Kopflänge " + number(layout.headerLength) + " reicht über das Dateiende (" +
                         number(bytes.size()) + " Bytes) hinaus");
    // Byte 0 is the deletion mark, so a record needs at least one more byte for a field.
    if (layout.recordLength < 2) refuse(path, "Satzlänge " + number(layout.recordLength) + " ist zu klein");
    layout.codePage = &codePageOf(static_cast<std::uint8_t>(data[codePageMarkOffset]), path);

    // The descriptors end at their terminator, wherever the header length says the
    // records begin: the two must agree, or every record would be read shifted.
    int at = fileHeaderSize;
    QList<bool> nullable;
    // The loop also stops when a whole descriptor no longer fits in `bytes`, so a header cut short
    // is never read past its end; the terminator check below then refuses it.
    for (; at + descriptorSize <= bytes.size() && data[at] != terminator; at += descriptorSize) {
        bool isNullable = false;
        // Field numbers in messages count from 1.
        layout.fields.append(parseDescriptor(data + at, path, layout.fields.size() + 1, dialect, isNullable));
        nullable.append(isNullable);
    }
    if (layout.fields.isEmpty()) refuse(path, "der Tabellenkopf beschreibt keine Felder");
    if (at >= bytes.size() || data[at] != terminator) refuse(path, "die Feldbeschreibungen haben kein Endezeichen");
    // A lone 0x0D, or 0x0D 0x00 as some writers put it; in the FoxPro dialect the back
    // link of Visual FoxPro after it (some tools give FoxPro 2 tables one too).
    const bool terminatorFits = layout.headerLength == at + 1 ||
                                (layout.headerLength == at + 2 && data[at + 1] == '\0') ||
                                (dialect == Dialect::FoxPro && layout.headerLength == at + 1 + backLinkSize);
    // With three fields the terminator sits at 128, so the header length must be 129, or 130 with
    // a NUL after the terminator, or 392 with the FoxPro back link.
    if (!terminatorFits)
        refuse(path, "Kopflänge " + number(layout.headerLength) + " passt nicht zu " + number(layout.fields.size()) +
                         " Feldbeschreibungen und ihrem Endezeichen (erwartet " + number(at + 1) + ")");

    // The wide-C reading is tried only when the plain widths plus the deletion byte miss the
    // record length, and it is kept only if it then matches.
    if (sumOfWidths(layout.fields) + 1 != layout.recordLength) {
        // Some engines keep wide C fields' high width byte in the decimals byte.
        QList<FieldDef> wide = layout.fields;
        // For example, a width byte of 44 with decimals 1 becomes width 300 and decimals 0.
        for (FieldDef& f : wide)
            if (f.type == 'C') f.width += 256 * f.decimals, f.decimals = 0;
        if (sumOfWidths(wide) + 1 == layout.recordLength) layout.fields = wide;
    }
    int offset = 1;
    for (const FieldDef& f : layout.fields) {
        // A zero width would give two fields the same offset.
        if (f.width == 0) refuse(path, "Feld " + f.name.toStdString() + " hat die Breite 0");
        layout.offsets.append(offset);
        offset += f.width;
    }
    // A record length that is larger than the fields need would count the records
    // wrongly (an append would then overwrite old ones), a smaller one cut the last field.
    if (offset != layout.recordLength)
        refuse(path, "die Felder brauchen " + number(offset) + " Bytes (mit der Löschmarke), die Satzlänge ist aber " +
                         number(layout.recordLength));
    // Null bits are assigned last, once the field list and its indices are final.
    assignNullBits(layout, nullable);
    return layout;
}

QList<FieldDef> checkedFields(const QList<FieldDef>& fields, const QString& path) {
    if (fields.isEmpty()) refuse(path, "a table needs at least one field");
    if (fields.size() > 255) refuse(path, "too many fields (" + std::to_string(fields.size()) + ")");
    QList<FieldDef> result;
    int recordLength = 1;
    // Each field is taken by value, so only the returned copy is normalised and the caller's list
    // stays as it was.
    for (FieldDef f : fields) {
        const std::string name = f.name.toStdString();
        if (f.name.isEmpty() || f.name.size() > 10)
            refuse(path, "field name \"" + name + "\" must have 1 to 10 characters");
        // isLetterOrNumber alone would let non-ASCII letters through; the 0x7E bound keeps names
        // within the bytes parseDescriptor() accepts.
        for (QChar c : f.name)
            if (c.unicode() > 0x7E || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
                refuse(path, "field name \"" + name + "\" may hold only ASCII letters, digits and _");
        f.name = f.name.toUpper();
        // Names are compared after upper-casing, so "name" and "NAME" clash.
        for (const FieldDef& earlier : result)
            if (earlier.name == f.name) refuse(path, "field name \"" + name + "\" occurs twice");
        // The type letter is accepted in either case.
        f.type = static_cast<char>(QChar::fromLatin1(f.type).toUpper().toLatin1());
        switch (f.type) {
        case 'C':
            if (f.width < 1 || f.width > 254) refuse(path, "field " + name + ": width of C must be 1 to 254");
            f.decimals = 0;
            break;
        case 'N':
            if (f.width < 1 || f.width > 20) refuse(path, "field " + name + ": width of N must be 1 to 20");
            // A width of 5 allows at most 3 decimals; 0 decimals are allowed at any width, even 1.
            if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
                refuse(path, "field " + name + ": decimals do not fit the width");
            break;
        // The fixed-width types get their width here, whatever the caller gave: D 8, L 1, M 10.
        case 'D': f.width = 8, f.decimals = 0; break;
        case 'L': f.width = 1, f.decimals = 0; break;
        case 'M': f.width = 10, f.decimals = 0; break;
        default: refuse(path, "field " + name + ": unknown type '" + std::string(1, f.type) + "'");
        }
        recordLength += f.width;
        result.append(f);
    }
    if (recordLength > 65535) refuse(path, "records would be longer than 65535 bytes");
    return result;
}

TableLayout layoutOf(const QList<FieldDef>& fields) {
    TableLayout layout;
    layout.fields = fields;
    // The version follows from the fields: any M field makes it 0x83.
    layout.version = layout.hasMemo() ? 0x83 : 0x03;
    // New tables carry the Windows ANSI mark rather than 0x00; both marks map to the same
    // Windows-1252 table.
    layout.codePage = codePageOfMark(kWindowsAnsiMark);
    layout.nullBits = QList<int>(fields.size(), -1);
    layout.lastUpdate = QDate::currentDate();
    // One descriptor per field plus the terminator, e.g. 3 fields: 32 + 96 + 1 = 129, the
    // lone-terminator length that parseHeader accepts.
    layout.headerLength = fileHeaderSize + descriptorSize * static_cast<int>(fields.size()) + 1;
    int offset = 1;
    for (const FieldDef& f : fields) {
        layout.offsets.append(offset);
        offset += f.width;
    }
    // The record length is the widths plus the deletion byte, and headerRecordCount stays 0 for a
    // new table.
    layout.recordLength = offset;
    return layout;
}

QByteArray countAndDateBytes(std::uint32_t recordCount, const QDate& date) {
    QByteArray bytes(7, '\0');
    // The year is stored as year - 1900, e.g. 2025 gives 125, which dateFromBytes() reads back as
    // 2025 because it is at least 80.
    bytes[0] = static_cast<char>(date.year() - 1900);
    bytes[1] = static_cast<char>(date.month());
    bytes[2] = static_cast<char>(date.day());
    // The count takes bytes 3 to 6 of the result, which land at file bytes 4 to 7 once the result
    // is placed at offset 1.
    qToLittleEndian<quint32>(recordCount, bytes.data() + 3);
    return bytes;
}

QByteArray headerBytes(const TableLayout& layout) {
    // The buffer starts zero-filled, so names shorter than 11 bytes end NUL-padded and every
    // descriptor byte not written below, the FoxPro flags included, stays 0.
    QByteArray bytes(layout.headerLength, '\0');
    bytes[0] = static_cast<char>(layout.version);
    bytes.replace(1, 7, countAndDateBytes(layout.headerRecordCount, layout.lastUpdate));
    qToLittleEndian<quint16>(static_cast<quint16>(layout.headerLength), bytes.data() + 8);
    qToLittleEndian<quint16>(static_cast<quint16>(layout.recordLength), bytes.data() + 10);
    bytes[codePageMarkOffset] = static_cast<char>(layout.codePage->mark());
    int at = fileHeaderSize;
    for (const FieldDef& f : layout.fields) {
        // toLatin1 suits the ASCII-only names that checkedFields() allows.
        const QByteArray name = f.name.toLatin1();
        bytes.replace(at, name.size(), name);
        bytes[at + 11] = f.type;
        bytes[at + 16] = static_cast<char>(f.width);
        bytes[at + 17] = static_cast<char>(f.decimals);
        at += descriptorSize;
    }
    // The terminator goes right after the last descriptor; with layoutOf's header length that is
    // the header's final byte.
    bytes[at] = terminator;
    return bytes;
}

}  // namespace sendwerk::dbf
