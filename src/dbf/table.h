// One open table (DBF, with its memo file when it has memo fields, and at most one
// attached NTX index that orders it and that seeks use). The plain dBASE open reads
// dBASE III tables (0x03, 0x83 with a DBT); the FoxPro-compatible one reads besides
// FoxPro 2.x (0xF5, or 0x03 with an FPT), Visual FoxPro (0x30 to 0x32: the 263-byte back
// link, the hidden null-flags field, binary memo pointers) and dBASE IV (0x8B with its
// DBT) tables, each field by its type letter whatever the version byte says.
//
// Field values are the stored bytes: C fields and memos hold text in the table's code
// page (codePage(), from header byte 29); reads return the text without its trailing
// blanks where the method says so. Writes pad with blanks and cut at the field width;
// a write into a Visual FoxPro field that was null makes it not null. Tables this
// engine creates are dBASE III tables marked Windows ANSI (0x03). In shared mode the record count is taken from the
// file size, as other engines do, so records appended by other processes become visible; in exclusive mode the header's
// count, but never more records than the file holds. While open, the table holds a whole-file share lock (flock: shared
// or exclusive), so an exclusive open fails while anyone has it open; record, append and file locks are byte-range
// locks of this open alone (dbf/lock_offsets.h). commit() means on disk. Hard errors (bad header, unreadable file, a
// record pointer beyond the file) throw DbfError naming the file and the cause. Not thread-safe.
//
// Indexes are read-only here: appends and field writes do not update an attached NTX.
// The program never appends to an indexed table; rebuild an index with buildIndex()
// (dbf/ntx_builder.h) after changing its table.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "dbf/lock_wait.h"
#include "platform/result.h"

namespace sendwerk::dbf {

// A runtime error of the table engine; what() names the file and the cause.
class DbfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FieldDef {
    QString name;     // ASCII, at most 10 characters, stored upper case
    char type = 'C';  // C N D L M (created); others read: F I B O V T X Y G P Q W 0
    int width = 0;    // D is 8, L is 1, M is 10 whatever is given
    int decimals = 0;
    bool hidden = false;  // a system field (Visual FoxPro's null flags): no value of its own
};

// The position of the field `name` in `fields`, names compared case-insensitively; -1
// when there is none.
int fieldPosition(const QList<FieldDef>& fields, const QString& name);

enum class ShareMode { Shared, Exclusive };

// The rules an open follows: the plain dBASE III engine's, or the FoxPro-compatible
// one's, which also reads FoxPro, Visual FoxPro and dBASE IV tables.
enum class Dialect { DBase, FoxPro };

class CodePage;

class FileHandle;

// Field name and value of a record to append, as put() takes them.
using FieldValues = QList<std::pair<QString, QByteArray>>;

class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens the DBF at `nativePath` (".dbf"/".DBF" added when it has no extension,
    // matched case-insensitively). Fails (the "network error": the table is in use)
    // when the share lock cannot be had; throws DbfError for anything else, in German
    // words that name the file, as the operator reads them: not a table, a table of
    // another dialect, a code page mark that is not known, a missing memo file.
    static Result<std::unique_ptr<Table>> open(const QString& nativePath, ShareMode mode,
                                               Dialect dialect = Dialect::DBase);
    // Creates a new, empty table (".DBF" added when the name has no extension), and a
    // DBT when a field is of type M, its extension in the case of the table's. It is written under a temporary name of
    // its own and put in place only where no file is: a table of that name, even one that appeared a moment ago, is
    // never replaced (the failure says so). Throws DbfError on a bad field list or I/O error.
    static Result<void> create(const QString& nativePath, const QList<FieldDef>& fields);

    QString path() const;   // native path of the DBF
    QString alias() const;  // base name, upper case
    const QList<FieldDef>& fields() const;
    int fieldIndex(const QString& name) const;  // case-insensitive; -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    int versionByte() const;  // 0x03, or 0x83 with memo; others in the FoxPro dialect
    const CodePage& codePage() const;
    QDate lastUpdate() const;  // as the header says
    int headerLength() const;
    int recordLength() const;

    // Navigation, 1-based record numbers. An attached index orders top/bottom/skip.
    int recCount() const;
    int recNo() const;  // recCount() + 1 at end of file
    void goTo(int recordNumber);
    void goTop();
    void goBottom();
    void skip(int count = 1);
    bool bof() const;
    bool eof() const;
    bool deleted() const;  // current record carries the deletion mark

    // Reads that need no cursor: they neither move the current record nor write what is
    // pending in it, so a grid can paint any row while one record is being edited. They
    // show what is on disk. A number outside 1..recCount() gives an empty record.
    QByteArray recordAt(int recordNumber) const;                         // the stored bytes, deletion mark first
    QByteArray fieldIn(const QByteArray& record, int fieldIndex) const;  // one field's bytes of such a record
    QByteArray fieldAt(int recordNumber, int fieldIndex) const;
    // Whether the field of such a record is null (only Visual FoxPro tables have nulls).
    bool nullIn(const QByteArray& record, int fieldIndex) const;

    // Field access on the current record (at end of file: blank values).
    QByteArray rawField(const QString& name) const;           // stored bytes, as they are
    QByteArray text(const QString& name) const;               // C/M: text, trailing blanks removed
    std::optional<double> number(const QString& name) const;  // N: empty is nullopt
    QDate date(const QString& name) const;                    // D: invalid when empty
    std::optional<bool> logical(const QString& name) const;
    QByteArray memo(const QString& name) const;  // M: the memo text (G, P and B memos too)
    bool isNull(const QString& name) const;
    // Writes need a current record (DbfError at end of file). put() takes C text, raw
    // N/D/L text and memo text for M. A number that does not fit its N field is refused
    // with DbfError (the field keeps its value) rather than stored as asterisks.
    void put(const QString& name, const QByteArray& value);  // C (and raw N/D/L text)
    void putNumber(const QString& name, double value);
    void putDate(const QString& name, const QDate& value);
    void putLogical(const QString& name, bool value);
    void putMemo(const QString& name, const QByteArray& value);
    void setDeleted(bool deleted);

    // Appends a record with these values (the others blank) and makes it current. The
    // whole record is written first, then the count in the header, so a crash leaves
    // either no record or a complete one, never a blank or half-filled one; a count one
    // short is mended by the next append. In shared mode it takes the append lock,
    // counts the records from the file size, waits for a whole-file lock of another
    // program to end, and leaves the new record locked (the record locks held before are
    // released), as other engines do. A lock that stays taken beyond `wait` gives a
    // failure naming the table, and nothing is written; a bad value throws DbfError.
    Result<void> appendRecord(const FieldValues& values, const LockWait& wait = {});
    // appendRecord() without values; a lock that stays taken throws DbfError.
    void appendBlank();
    bool lockRecord(int recordNumber);  // false when someone else holds it
    void unlockRecord(int recordNumber);
    void unlockAll();
    bool lockFile();
    // Writes everything pending and fsyncs DBF, DBT and index.
    void commit();

    // Index. setIndex() clears the list of open indexes and attaches this one.
    void setIndex(const QString& ntxNativePath);
    void clearIndexes();
    bool hasIndex() const;
    QString indexExpression() const;
    bool indexIsNumeric() const;
    // Seek on the attached index: exact (found) or soft (positioned on the next key).
    // The value is encoded like the keys: text for character keys, number for numeric.
    bool seek(const QByteArray& key, bool soft = false);
    bool seek(double key, bool soft = false);
    bool found() const;

private:
    Table();
    static Result<std::unique_ptr<Table>> openWith(const QString& nativePath, ShareMode mode,
                                                   const std::function<bool(FileHandle&)>& shareLock, Dialect dialect);
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace sendwerk::dbf
