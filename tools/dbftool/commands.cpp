/*
 * Implements dbftool's commands over dbf::Table. Each command opens its table in shared mode with
 * the FoxPro dialect, does its work, and reports by writing to the Output callback or by throwing
 * std::runtime_error with a message that names the file; main turns such a throw into one stderr
 * line and exit 2. append converts every value to its stored bytes before the record is written,
 * then commits, unlocks, and scans the folder's .ntx files for keys over the table's fields to
 * send one Notice per index that has gone stale. seek returns 1 when the key is absent and leaves
 * the report to the caller.
 */
#include "commands.h"

#include "dbf/field_text.h"
#include "dbf/ntx_builder.h"
#include "dbf/ntx_format.h"
#include "dbf/table.h"
#include "dbf/code_pages.h"
#include "record_text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <stdexcept>

namespace sendwerk::dbftool {

namespace {

using dbf::FieldDef;
using dbf::Table;

// The FoxPro-compatible open reads the office's dBASE tables as the plain one does, and
// FoxPro, Visual FoxPro and dBASE IV tables besides.
std::unique_ptr<Table> openTable(const QString& path, dbf::ShareMode mode) {
    Result<std::unique_ptr<Table>> opened = Table::open(path, mode, dbf::Dialect::FoxPro);
    if (!opened) throw std::runtime_error(path.toStdString() + ": the table is in use by another program");
    return std::move(*opened);
}

// [[noreturn]] lets storedValue and append go on past a refusal without a return value or else
// branch. The message is the table's path, a colon and the cause, so it stays on one line whenever
// the cause does.
[[noreturn]] void refuse(const Table& table, const QString& cause) {
    throw std::runtime_error(table.path().toStdString() + ": " + cause.toStdString());
}

// The stored form of one value, checked before anything is written.
QByteArray storedValue(const Table& table, const FieldDef& field, const QString& value) {
    // A failure here, such as a value too long for its field, not a number, or a character the
    // table's code page lacks, becomes the thrown message. Because the throw comes before
    // appendRecord, the table is left untouched.
    const Result<QByteArray> bytes = dbf::storedBytes(field, value, table.codePage());
    if (!bytes) refuse(table, bytes.cause());
    return *bytes;
}

// Splits a definition at ':'. For example, "BETRAG:N:8:2" gives name BETRAG, type 'N', width 8 and
// decimals 2, and "TAG:D" leaves width and decimals at 0. The type letter is uppercased, so "n"
// works too. Width, decimals and name are not range-checked here; a bad width or name is left for
// Table::create to refuse. The bad lambda is declared to return FieldDef only so that "return
// bad();" compiles, and it always throws.
FieldDef parseFieldDefinition(const QString& table, const QString& definition) {
    const QStringList parts = definition.split(':');
    const auto bad = [&]() -> FieldDef {
        throw std::runtime_error(table.toStdString() + ": bad field \"" + definition.toStdString() +
                                 "\", expected NAME:TYPE:WIDTH[:DEC]");
    };
    // Needs 2 to 4 parts with a one-letter type, so "X" (a single part) is refused. The message
    // names the table as given on the command line, not with an added extension.
    if (parts.size() < 2 || parts.size() > 4 || parts[1].size() != 1) return bad();
    FieldDef field{parts[0], parts[1].at(0).toUpper().toLatin1(), 0, 0};
    // ok stays true when no width is given. toInt sets it to false for text such as "8a", and each
    // check follows the conversion that could fail.
    bool ok = true;
    if (parts.size() > 2) field.width = parts[2].toInt(&ok);
    if (!ok) return bad();
    if (parts.size() > 3) field.decimals = parts[3].toInt(&ok);
    if (!ok) return bad();
    return field;
}

// The indexes in the table's folder whose key names one of its fields: an append does
// not reach them, so they no longer find the new record until rebuilt.
struct IndexFile {
    QString name;
    QString expression;
};

// Lists the *.ntx files in the table's folder, in name order, and reads only the first page's
// header from each. Files that cannot be opened or parsed are skipped. Every identifier in the key
// expression is checked against the table's fields, and the first hit lists the file once. For
// example, "STR(AUFTRNR,6)" yields STR and AUFTRNR; AUFTRNR is a field of best, so the file is
// listed. The match is by field name alone, so another table's index over a field of the same name
// would be listed as well.
QList<IndexFile> indexesOf(const Table& table) {
    QList<IndexFile> found;
    const QDir folder = QFileInfo(table.path()).dir();
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.ntx")}, QDir::Files, QDir::Name)) {
        QFile ntx(file.filePath());
        if (!ntx.open(QIODevice::ReadOnly)) continue;
        QString expression;
        try {
            expression = dbf::parseNtxHeader(ntx.read(dbf::ntxPageSize), file.filePath(), ntx.size()).expression;
        } catch (const dbf::DbfError&) {
            continue;  // not an index this tool could rebuild either
        }
        // static, so the pattern is built once for all calls and files.
        static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        for (auto match = word.globalMatch(expression); match.hasNext();) {
            if (table.hasField(match.next().captured())) {
                found.append({file.fileName(), expression});
                break;
            }
        }
    }
    return found;
}

// Pads to two uppercase hex digits: 3 gives "0x03", 0xF5 gives "0xF5".
QByteArray hexByte(int value) { return "0x" + QByteArray::number(value, 16).toUpper().rightJustified(2, '0'); }

// Every version byte other than the four listed is shown as Visual FoxPro; the test's 0x30 table
// is one example.
QByteArray versionName(int version) {
    switch (version) {
    case 0x03: return "dBASE III";
    case 0x83: return "dBASE III with memo";
    case 0x8B: return "dBASE IV with memo";
    case 0xF5: return "FoxPro 2 with memo";
    default: return "Visual FoxPro";
    }
}

// A name without extension gets ".dbf" (and its memo file ".dbt") when it is written in
// small letters: other programs on Linux look for "name.dbt" beside "name.dbf".
QString newTableName(const QString& path) {
    // "best" is all small letters, so it becomes "best.dbf". "T" has no small letter and "Best" is
    // mixed, so both stay as given. "BEST.DBF" already has a suffix and stays unchanged. A name
    // without letters, such as "123", fails the toUpper test and also stays as given.
    if (!QFileInfo(path).suffix().isEmpty()) return path;
    const QString name = QFileInfo(path).fileName();
    const bool small = name == name.toLower() && name != name.toUpper();
    return small ? path + QStringLiteral(".dbf") : path;
}

}  // namespace

// Builds the whole report first and hands it to out in one call. Field lines show name, type,
// width and decimals, with hidden fields marked.
int info(const QString& path, const Output& out) {
    auto table = openTable(path, dbf::ShareMode::Shared);
    const int version = table->versionByte();
    QByteArray text;
    text += "file: " + table->path().toUtf8() + '\n';
    text += "version: " + hexByte(version) + " (" + versionName(version) + ")\n";
    text += "code page: " + hexByte(table->codePage().mark()) + " (" + table->codePage().name().toLatin1() + ")\n";
    text += "last update: " + table->lastUpdate().toString(Qt::ISODate).toLatin1() + '\n';
    text += "records: " + QByteArray::number(table->recCount()) + '\n';
    text += "header length: " + QByteArray::number(table->headerLength()) + '\n';
    text += "record length: " + QByteArray::number(table->recordLength()) + '\n';
    text += "fields:\n";
    for (const FieldDef& f : table->fields())
        text += "  " + f.name.toLatin1() + ' ' + f.type + ' ' + QByteArray::number(f.width) + ' ' +
                QByteArray::number(f.decimals) + (f.hidden ? " (hidden)" : "") + '\n';
    out(text);
    return 0;
}

int dump(const QString& path, bool csv, const Output& out) {
    auto table = openTable(path, dbf::ShareMode::Shared);
    // Both formatters take a QStringList and return one newline-terminated UTF-8 line, so either
    // can serve the same loop.
    const auto line = csv ? csvLine : plainLine;
    out(line(headerValues(*table)));
    // Visits every record from the top until eof, deleted ones included; recordRow marks those
    // with "*".
    for (table->goTop(); !table->eof(); table->skip()) out(line(recordRow(*table)));
    return 0;
}

int create(const QString& path, const QStringList& definitions, const Output&) {
    QList<FieldDef> fields;
    // Every definition is parsed before Table::create is called, so one bad definition creates no
    // file at all.
    for (const QString& definition : definitions) fields.append(parseFieldDefinition(path, definition));
    const Result<void> created = Table::create(newTableName(path), fields);
    if (!created) throw std::runtime_error(created.cause().toStdString());
    return 0;
}

int append(const QString& path, const QStringList& assignments, const Output&, const Notice& notice) {
    auto table = openTable(path, dbf::ShareMode::Shared);
    dbf::FieldValues values;
    for (const QString& assignment : assignments) {
        // The split is at the first '=', so a value may itself contain '='. A missing '=' gives -1
        // and a leading '=' gives 0; both are refused.
        const qsizetype equals = assignment.indexOf('=');
        if (equals <= 0) refuse(*table, "bad assignment \"" + assignment + "\", expected NAME=VALUE");
        const int i = table->fieldIndex(assignment.left(equals));
        if (i < 0) refuse(*table, "the table has no field " + assignment.left(equals));
        const FieldDef& field = table->fields()[i];
        values.append({field.name, storedValue(*table, field, assignment.mid(equals + 1))});
    }
    // Runs only after every assignment has converted, so any refused value leaves the table as it
    // was. Fields that are not named are left to appendRecord.
    const Result<void> appended = table->appendRecord(values);
    if (!appended) throw std::runtime_error(appended.cause().toStdString());
    table->commit();
    table->unlockAll();
    // The scan runs after commit and unlock. Each notice spells out the exact index command to
    // rebuild the stale file, using the table argument as the user gave it.
    for (const IndexFile& index : indexesOf(*table))
        notice(QStringLiteral("dbftool: %1 beside the table does not hold the new record; rebuild it: "
                              "dbftool index %2 %1 '%3'")
                   .arg(index.name, path, index.expression));
    return 0;
}

int index(const QString& path, const QString& ntx, const QString& expression, const Output&) {
    auto table = openTable(path, dbf::ShareMode::Shared);
    dbf::buildIndex(*table, ntx, expression);
    return 0;
}

int seek(const QString& path, const QString& ntx, const QString& key, const Output& out) {
    auto table = openTable(path, dbf::ShareMode::Shared);
    table->setIndex(ntx);
    // The key is turned into the table's code page before the lookup. A character the page cannot
    // hold is refused with exit 2 rather than searched for.
    const Encoded encoded = table->codePage().encode(key);
    if (!encoded.complete())
        refuse(*table, QStringLiteral("der Schlüssel enthält Zeichen, die %1 nicht kennt: %2")
                           .arg(table->codePage().name(), encoded.unmappable));
    // Not found returns 1 and writes nothing to out; main prints the not-found line on stderr. The
    // key is matched as given, so a key over STR(AUFTRNR,6) needs its leading blanks, as in "
    // 7".
    if (!table->seek(encoded.bytes)) return 1;
    out(plainLine(recordRow(*table)));
    return 0;
}

}  // namespace sendwerk::dbftool
