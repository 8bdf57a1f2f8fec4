/*
 * Opens a DBF table, with its memo file and an optional NTX index, and keeps one current record in
 * memory that is moved by record number or in index order. Reads take bytes from that in-memory
 * record; the put methods encode values into it and mark it dirty, and flush writes it back before
 * any move, append, unlockAll, commit or destruction. In shared mode the record count comes from
 * the file size, each append holds a one-byte lock at lockBase around reading the count and
 * writing the header, and record and file locks are byte ranges on the same handle. In exclusive
 * mode the count is kept in exclusiveCount. create writes new files under temporary names and
 * renames them into place without replacing an existing table.
 */
#include "dbf/table.h"

#include "dbf/code_pages.h"
#include "dbf/dbf_header.h"
#include "dbf/field_codec.h"
#include "dbf/file_handle.h"
#include "dbf/index_key.h"
#include "dbf/lock_offsets.h"
#include "dbf/memo_file.h"
#include "dbf/ntx_index.h"
#include "dbf/table_files.h"
#include "platform/temporary_files.h"
#include "platform/office_text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace sendwerk::dbf {

namespace {

// The header can be at most 64 KiB (its length is a 16-bit number).
constexpr std::int64_t maxHeaderBytes = 65536 + 32;

}  // namespace

struct Table::Impl {
    QString path;
    ShareMode mode = ShareMode::Shared;
    FileHandle dbf;
    std::optional<MemoFile> memo;
    std::unique_ptr<NtxIndex> index;
    bool indexInStep = false;  // the index walk stands on the current record
    TableLayout layout;
    // The count used outside shared mode. Open sets it to the smaller of the header's count and
    // the whole records the file holds (header 10, file with 8 full records gives 8), and each
    // append raises it.
    int exclusiveCount = 0;

    // Meaningful only while atEof is false; at the end of file the public recNo() reports count()
    // + 1 instead.
    int recNo = 1;
    bool atEof = true;
    bool atBof = false;
    bool found = false;
    QByteArray record;
    bool dirty = false;
    // Record numbers this open has locked, so unlocks release only these bytes and locking a
    // record twice takes no second lock.
    std::set<int> recordLocks;
    bool fileLocked = false;

    bool shared() const { return mode == ShareMode::Shared; }
    std::string where() const { return path.toStdString(); }

    // Partial records and the trailing byte are not counted: with headerLength 97, recordLength 8
    // and a file of 122 bytes, data is 25 and 25 / 8 gives 3. A freshly created table of header
    // plus one byte gives 0.
    int recordsInFile() const {
        const std::int64_t data = dbf.size() - layout.headerLength;
        return data <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(data / layout.recordLength, INT32_MAX));
    }
    // A shared table is measured on each call because other processes may have appended since the
    // last look.
    int count() const { return shared() ? recordsInFile() : exclusiveCount; }
    // Record numbers start at 1: record 3 with headerLength 97 and recordLength 8 lies at 97 + 2 *
    // 8 = 113.
    std::int64_t offsetOf(int number) const {
        return layout.headerLength + std::int64_t{number - 1} * layout.recordLength;
    }

    // Names match case-insensitively; an unknown name throws rather than returning -1.
    int field(const QString& name) const {
        const int i = fieldPosition(layout.fields, name);
        if (i < 0) throw DbfError(where() + ": the table has no field " + name.toStdString());
        return i;
    }
    QByteArray raw(int i) const { return record.mid(layout.offsets[i], layout.fields[i].width); }
    // Changes only the in-memory record; flush writes it later. Callers pass exactly the field's
    // width, or the record's length would change. Storing a value clears the field's null flag.
    void store(int i, const QByteArray& bytes) {
        if (atEof) throw DbfError(where() + ": no current record to write (end of file)");
        record.replace(layout.offsets[i], layout.fields[i].width, bytes);
        setNull(record, i, false);
        dirty = true;
    }

    // The byte and bit of field i's null flag in a record; false when it has none.
    bool nullFlag(int i, int& byte, char& bit) const {
        if (layout.nullFlagsField < 0 || i < 0 || i >= layout.nullBits.size() || layout.nullBits[i] < 0) return false;
        // Example: nullBits[i] = 10 gives the null-flags field's offset plus 1 and the bit 1 << 2.
        byte = layout.offsets[layout.nullFlagsField] + layout.nullBits[i] / 8;
        bit = static_cast<char>(1 << (layout.nullBits[i] % 8));
        return true;
    }
    bool isNull(const QByteArray& bytes, int i) const {
        int byte = 0;
        char bit = 0;
        return nullFlag(i, byte, bit) && byte < bytes.size() && (bytes[byte] & bit) != 0;
    }
    // Fields without a null flag, and records too short to hold it, are left unchanged.
    void setNull(QByteArray& bytes, int i, bool null) const {
        int byte = 0;
        char bit = 0;
        if (!nullFlag(i, byte, bit) || byte >= bytes.size()) return;
        bytes[byte] = static_cast<char>(null ? bytes[byte] | bit : bytes[byte] & ~bit);
    }
    void requireType(int i, char type) const {
        const FieldDef& f = layout.fields[i];
        if (f.type != type)
            throw DbfError(where() + ": field " + f.name.toStdString() + " is of type " + f.type + ", not " + type);
    }

    // Writes only a changed record, and at recNo; because load calls this first, edits always land
    // on the record they were made on.
    void flush() {
        if (!dirty) return;
        dbf.writeAt(offsetOf(recNo), record);
        dirty = false;
    }

    // Blanks, and zeros in FoxPro's binary fields (a blank there would read as a number).
    QByteArray blankRecord() const {
        QByteArray bytes(layout.recordLength, ' ');
        for (int i = 0; i < layout.fields.size(); ++i)
            if (isBinaryField(layout.fields[i]))
                bytes.replace(layout.offsets[i], layout.fields[i].width, QByteArray(layout.fields[i].width, '\0'));
        return bytes;
    }
    void blank() { record = blankRecord(); }

    // Makes record `number` current; outside 1..count it is the end of file.
    void load(int number) {
        flush();
        indexInStep = false;
        atBof = false;
        // With 5 records, both load(0) and load(6) give the end of file with recNo 6 and a blank
        // record, so writes there are refused by store.
        if (number < 1 || number > count()) {
            atEof = true;
            recNo = count() + 1;
            blank();
            return;
        }
        const QByteArray bytes = dbf.readAt(offsetOf(number), layout.recordLength);
        // A short read means the file ends before the record the count promised.
        if (bytes.size() != layout.recordLength)
            throw DbfError(where() + ": record " + std::to_string(number) + " is cut off by the end of the file");
        atEof = false;
        recNo = number;
        record = bytes;
    }

    // Lands on what the index walk returned (0: past the end).
    void loadFromIndex(quint32 number) {
        if (number == 0) {
            load(0);
            return;
        }
        load(static_cast<int>(number));
        // The walk counts as placed only on a real record, so the next skip re-seeks after landing
        // on the end of file.
        indexInStep = !atEof;
    }

    // Brings the index walk onto the current record after goTo() moved it physically.
    void stepIndexToCurrent() {
        if (indexInStep || atEof) return;
        const IndexKey& key = index->key();
        bool hit = false;
        // Seeks the first entry with this record's key, then steps forward until it reaches this
        // record number or the end of the index; ending anywhere else throws.
        quint32 at = index->seek(keyOf(key, raw(key.field)), hit);
        while (hit && at != 0 && at != static_cast<quint32>(recNo)) at = index->next();
        indexInStep = at == static_cast<quint32>(recNo);
        if (!indexInStep)
            throw DbfError(index->path().toStdString() + ": record " + std::to_string(recNo) +
                           " is missing from the index");
    }

    void releaseRecordLocks() {
        for (int number : recordLocks) dbf.unlockRange(recordLockOffset(number), 1);
        recordLocks.clear();
    }

    // A failed exact seek leaves the end of file; a soft one the next key.
    bool seekKey(const QByteArray& key, bool soft) {
        bool hit = false;
        const quint32 at = index->seek(key, hit);
        found = hit;
        // A soft miss lands on the record of the next higher key, or on the end of file when seek
        // gives 0; an exact miss always loads 0.
        loadFromIndex(hit || soft ? at : 0);
        return hit;
    }

    // The stored bytes of `value` in field i, cut or padded to its width; a memo value
    // is written to the DBT now and gives its block number.
    QByteArray encoded(int i, const QByteArray& value) {
        const FieldDef& f = layout.fields[i];
        switch (f.type) {
        // An empty value writes nothing to the memo file and stores block 0, which memo() reads
        // back as empty.
        case 'M': return formatMemoBlock(value.isEmpty() ? 0 : memo->write(value, shared()), f.width);
        case 'N': {
            const QByteArray text = value.trimmed();
            if (text.size() > f.width)
                throw DbfError(where() + ": \"" + text.toStdString() + "\" does not fit the numeric field " +
                               f.name.toStdString() + " (width " + std::to_string(f.width) + ")");
            // Numbers are right-aligned and never cut: "42" in width 5 becomes "   42", while a
            // six-digit text in width 5 throws.
            return QByteArray(f.width - text.size(), ' ') + text;
        }
        default: return padText(value, f.width);
        }
    }

    Result<void> append(const QByteArray& bytes, const LockWait& wait);
    QString lockedCause(const LockWait& wait) const;
};

Table::Table() : d(std::make_unique<Impl>()) {}

// A flush that fails here is dropped, so edits are only known to be written after commit().
Table::~Table() {
    try {
        d->flush();
    } catch (const DbfError&) {
        // A destructor cannot report; commit() is where write errors surface.
    }
}

// An exclusive open asks for an exclusive share lock and a shared open for a shared one; a refused
// lock yields a Failure, not an exception.
Result<std::unique_ptr<Table>> Table::open(const QString& nativePath, ShareMode mode, Dialect dialect) {
    return openWith(
        nativePath, mode, [mode](FileHandle& file) { return file.tryShareLock(mode == ShareMode::Exclusive); },
        dialect);
}

namespace {

struct MemoPlace {
    QString path;
    MemoFormat format;
};

// Where a table's memos lie: the dBASE III DBT of the plain engine; in the FoxPro
// dialect the FPT of FoxPro and Visual FoxPro (a 0x03 table may have one too) or the
// dBASE IV DBT.
MemoPlace memoPlaceOf(const TableLayout& layout, const QString& dbfPath, Dialect dialect) {
    const QString dbt = siblingPath(dbfPath, QStringLiteral("DBT"));
    if (dialect == Dialect::DBase || layout.version == 0x83) return {dbt, MemoFormat::DBase3};
    if (layout.version == 0x8B) return {dbt, MemoFormat::DBase4};
    const QString fpt = siblingPath(dbfPath, QStringLiteral("FPT"));
    // A table of this version uses the FPT only when that file exists next to it.
    if (layout.version == 0x03 && !QFileInfo::exists(fpt)) return {dbt, MemoFormat::DBase3};
    return {fpt, MemoFormat::FoxPro};
}

}  // namespace

// The share lock is taken before the header is read, so a table in use elsewhere fails with a
// Failure; a bad header or a missing memo file throws DbfError instead.
Result<std::unique_ptr<Table>> Table::openWith(const QString& nativePath, ShareMode mode,
                                               const std::function<bool(FileHandle&)>& shareLock, Dialect dialect) {
    auto table = std::unique_ptr<Table>(new Table());
    Impl& d = *table->d;
    d.path = tablePathFor(nativePath);
    d.mode = mode;
    d.dbf = FileHandle::openExisting(d.path, FileHandle::Access::ReadWrite);
    if (!shareLock(d.dbf))
        return Failure{QStringLiteral("%1: die Tabelle wird von einem anderen Programm benutzt").arg(d.path)};
    // Reads at most maxHeaderBytes; parseHeader gets fewer bytes when the file is shorter.
    d.layout = parseHeader(d.dbf.readAt(0, maxHeaderBytes), d.path, dialect);
    d.exclusiveCount = static_cast<int>(std::min<std::int64_t>(d.layout.headerRecordCount, d.recordsInFile()));
    if (d.layout.hasMemo() || d.layout.version == 0x83 || d.layout.version == 0x8B) {
        const MemoPlace memo = memoPlaceOf(d.layout, d.path, dialect);
        if (!QFileInfo::exists(memo.path))
            throw DbfError(d.path.toStdString() + ": die Memodatei " + memo.path.toStdString() + " fehlt");
        // The memo file is opened read-only when the DBF handle is not writable.
        d.memo.emplace(FileHandle::openExisting(
                           memo.path, d.dbf.writable() ? FileHandle::Access::ReadWrite : FileHandle::Access::ReadOnly),
                       memo.format);
    }
    // Leaves the table on its first record, or at the end of file with bof set when it is empty.
    table->goTop();
    return table;
}

// A path without a suffix gets ".DBF". The DBF temporary is always first in temporaries and the
// memo one, if any, last, which the renames below rely on.
Result<void> Table::create(const QString& nativePath, const QList<FieldDef>& fields) {
    const QString path =
        existingSpelling(QFileInfo(nativePath).suffix().isEmpty() ? nativePath + QStringLiteral(".DBF") : nativePath);
    const TableLayout layout = layoutOf(checkedFields(fields, path));
    const QString memoPath = siblingPath(path, QStringLiteral("DBT"));
    QStringList temporaries;
    const auto removeTemporaries = [&] {
        for (const QString& temporary : temporaries) QFile::remove(temporary);
    };
    try {
        FileHandle file = FileHandle::createTemporary(path);
        temporaries.append(file.path());
        // The header is followed by one 0x1A byte, so the new file holds zero records by
        // recordsInFile.
        file.writeAt(0, headerBytes(layout) + '\x1A');
        file.sync();
        if (layout.hasMemo()) {
            FileHandle memo = FileHandle::createTemporary(memoPath);
            temporaries.append(memo.path());
            MemoFile::writeEmpty(memo);
        }
    } catch (...) {
        removeTemporaries();
        throw;
    }
    // EEXIST means a table of that name already exists; it is reported as a Failure and left
    // untouched, while other errors throw.
    if (const int error = renameWithoutReplacing(temporaries.first(), path); error != 0) {
        removeTemporaries();
        if (error == EEXIST)
            return Failure{QStringLiteral("Die Tabelle %1 gibt es schon; sie bleibt, wie sie ist.").arg(path)};
        throw DbfError(path.toStdString() + ": cannot put the new table in place: " + std::strerror(error));
    }
    // The table's name is ours now, so a memo file of that name is a leftover without
    // its table.
    if (layout.hasMemo() &&
        std::rename(QFile::encodeName(temporaries.last()).constData(), QFile::encodeName(memoPath).constData()) != 0) {
        QFile::remove(temporaries.last());
        throw DbfError(memoPath.toStdString() + ": cannot put the new memo file in place");
    }
    return {};
}

QString Table::path() const { return d->path; }
// Example: ".../log.dbf" gives "LOG".
QString Table::alias() const { return QFileInfo(d->path).completeBaseName().toUpper(); }
const QList<FieldDef>& Table::fields() const { return d->layout.fields; }

// Names compare case-insensitively; the first match wins and -1 means none.
int fieldPosition(const QList<FieldDef>& fields, const QString& name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int Table::fieldIndex(const QString& name) const { return fieldPosition(d->layout.fields, name); }

int Table::versionByte() const { return d->layout.version; }
const CodePage& Table::codePage() const { return *d->layout.codePage; }
QDate Table::lastUpdate() const { return d->layout.lastUpdate; }
int Table::headerLength() const { return d->layout.headerLength; }
int Table::recordLength() const { return d->layout.recordLength; }

int Table::recCount() const { return d->count(); }
int Table::recNo() const { return d->atEof ? d->count() + 1 : d->recNo; }
bool Table::bof() const { return d->atBof; }
bool Table::eof() const { return d->atEof; }
// Byte 0 of a record holds the deletion mark; '*' means deleted.
bool Table::deleted() const { return !d->atEof && d->record.at(0) == '*'; }

void Table::goTo(int recordNumber) { d->load(recordNumber); }

void Table::goTop() {
    if (d->index)
        d->loadFromIndex(d->index->first());
    else
        d->load(1);
    // On an empty table both bof and eof become true.
    d->atBof = d->atEof;
}

void Table::goBottom() {
    if (d->index)
        d->loadFromIndex(d->index->last());
    else
        d->load(d->count());
    d->atBof = d->atEof;
}

void Table::skip(int count) {
    if (!d->index) {
        // Without an index, skip is arithmetic on record numbers: at record 2, skip(-5) gives
        // target -3, which goes to the top with bof set, and a target past the count lands on the
        // end of file.
        const int from = d->atEof ? d->count() + 1 : d->recNo;
        const int target = from + count;
        if (target < 1) {
            goTop();
            d->atBof = true;
        } else {
            d->load(target);
        }
        return;
    }
    // Forward steps stop at the end of file; each step first brings the index walk onto the
    // current record, since goTo may have moved it physically.
    for (; count > 0 && !d->atEof; --count) {
        d->stepIndexToCurrent();
        d->loadFromIndex(d->index->next());
    }
    for (; count < 0; ++count) {
        // A backward step from the end of file lands on the last index entry.
        if (d->atEof) {
            d->loadFromIndex(d->index->last());
            continue;
        }
        d->stepIndexToCurrent();
        const quint32 before = d->index->previous();
        if (before == 0) {
            goTop();
            d->atBof = true;
            return;
        }
        d->loadFromIndex(before);
    }
}

// Reads straight from the file without moving the current record, so unflushed edits of the
// current record are not seen; out of range or a short read give an empty array.
QByteArray Table::recordAt(int recordNumber) const {
    if (recordNumber < 1 || recordNumber > d->count()) return {};
    const QByteArray bytes = d->dbf.readAt(d->offsetOf(recordNumber), d->layout.recordLength);
    return bytes.size() == d->layout.recordLength ? bytes : QByteArray();
}

QByteArray Table::fieldIn(const QByteArray& record, int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= d->layout.fields.size() || record.size() != d->layout.recordLength) return {};
    return record.mid(d->layout.offsets[fieldIndex], d->layout.fields[fieldIndex].width);
}

QByteArray Table::fieldAt(int recordNumber, int fieldIndex) const {
    return fieldIn(recordAt(recordNumber), fieldIndex);
}

bool Table::nullIn(const QByteArray& record, int fieldIndex) const {
    return record.size() == d->layout.recordLength && d->isNull(record, fieldIndex);
}

bool Table::isNull(const QString& name) const { return !d->atEof && d->isNull(d->record, d->field(name)); }

QByteArray Table::rawField(const QString& name) const { return d->raw(d->field(name)); }

// Character and memo values lose trailing blanks only, while other types are trimmed on both
// sides: "  AB  " in a C field reads as "  AB".
QByteArray Table::text(const QString& name) const {
    const int i = d->field(name);
    QByteArray value;
    switch (d->layout.fields[i].type) {
    case 'M': value = memo(name); break;
    case 'C': value = d->raw(i); break;
    default: return d->raw(i).trimmed();
    }
    return withoutTrailingBlanks(value);
}

std::optional<double> Table::number(const QString& name) const { return parseNumber(d->raw(d->field(name))); }
QDate Table::date(const QString& name) const { return parseDate(d->raw(d->field(name))); }
std::optional<bool> Table::logical(const QString& name) const { return parseLogical(d->raw(d->field(name))); }

QByteArray Table::memo(const QString& name) const {
    const int i = d->field(name);
    // Fields that isMemoField accepts are read as memos whatever their type letter; any other
    // field must be of type 'M' or this throws.
    if (!isMemoField(d->layout.fields[i])) d->requireType(i, 'M');
    const std::optional<quint32> block = parseMemoBlock(d->raw(i));
    if (!block)
        throw DbfError(d->where() + ": Satz " + std::to_string(d->recNo) + " hat einen kaputten Memoverweis im Feld " +
                       d->layout.fields[i].name.toStdString());
    if (*block == 0) return {};
    return d->memo->read(*block);
}

void Table::put(const QString& name, const QByteArray& value) {
    const int i = d->field(name);
    // Memo values go through putMemo, which checks for the end of file before encoded writes
    // anything to the memo file.
    if (d->layout.fields[i].type == 'M') {
        putMemo(name, value);
        return;
    }
    d->store(i, d->encoded(i, value));
}

void Table::putNumber(const QString& name, double value) {
    const int i = d->field(name);
    d->requireType(i, 'N');
    const FieldDef& f = d->layout.fields[i];
    // formatNumber gives nothing when the value does not fit width and decimals, and this throws
    // instead of cutting the value.
    const std::optional<QByteArray> text = formatNumber(value, f.width, f.decimals);
    if (!text)
        throw DbfError(d->where() + ": the number " + QByteArray::number(value, 'g', 17).toStdString() +
                       " does not fit the field " + f.name.toStdString() + " (" + std::to_string(f.width) + "," +
                       std::to_string(f.decimals) + ")");
    d->store(i, *text);
}

void Table::putDate(const QString& name, const QDate& value) {
    const int i = d->field(name);
    d->requireType(i, 'D');
    d->store(i, formatDate(value));
}

void Table::putLogical(const QString& name, bool value) {
    const int i = d->field(name);
    d->requireType(i, 'L');
    d->store(i, value ? "T" : "F");
}

void Table::putMemo(const QString& name, const QByteArray& value) {
    const int i = d->field(name);
    d->requireType(i, 'M');
    if (d->atEof) throw DbfError(d->where() + ": no current record to write (end of file)");
    d->store(i, d->encoded(i, value));
}

void Table::setDeleted(bool deleted) {
    if (d->atEof) throw DbfError(d->where() + ": no current record to delete (end of file)");
    d->record[0] = deleted ? '*' : ' ';
    d->dirty = true;
}

// The message names the table's path and the wait limit; callers and tests look for the path in
// it.
QString Table::Impl::lockedCause(const LockWait& wait) const {
    return QStringLiteral(
               "Die Tabelle %1 ist seit %2 Sekunden von einem anderen Programm gesperrt; "
               "der Satz wurde nicht angefügt.")
        .arg(path)
        .arg(wait.limitSeconds);
}

Result<void> Table::Impl::append(const QByteArray& bytes, const LockWait& wait) {
    // Pending edits go to the old record before recNo moves to the new one.
    flush();
    // The header lock is held from reading the count to writing it, so two processes never take
    // the same record number.
    if (shared() && !waitForLock(dbf, lockBase, 1, wait)) return Failure{lockedCause(wait)};
    const auto releaseHeader = [&] {
        if (shared()) dbf.unlockRange(lockBase, 1);
    };
    try {
        // In shared mode this count comes from the file size, read only after the header lock is
        // held.
        const int number = count() + 1;
        if (shared()) {
            // Earlier record locks are dropped, so after an append only the new record stays
            // locked by this open.
            releaseRecordLocks();
            // Another program's whole-file lock covers the new record's lock too, so this
            // waits for it as well.
            if (!waitForLock(dbf, recordLockOffset(number), 1, wait)) {
                releaseHeader();
                return Failure{lockedCause(wait)};
            }
            recordLocks.insert(number);
        }
        // The byte written after the record lies where the next record starts, so the next append
        // overwrites it.
        dbf.writeAt(offsetOf(number), bytes + '\x1A');
        // Writes the new count and today's date into the header from byte 1 on.
        dbf.writeAt(1, countAndDateBytes(static_cast<std::uint32_t>(number), QDate::currentDate()));
        exclusiveCount = number;
        recNo = number;
        record = bytes;
        atEof = false;
        atBof = false;
        indexInStep = false;
    } catch (...) {
        releaseHeader();
        throw;
    }
    releaseHeader();
    return {};
}

Result<void> Table::appendRecord(const FieldValues& values, const LockWait& wait) {
    // Built apart from the current record, so a bad value leaves the table as it was.
    QByteArray bytes = d->blankRecord();
    for (const auto& [name, value] : values) {
        const int i = d->field(name);
        bytes.replace(d->layout.offsets[i], d->layout.fields[i].width, d->encoded(i, value));
    }
    return d->append(bytes, wait);
}

void Table::appendBlank() {
    // Waits with a default LockWait; a refused lock becomes a DbfError rather than a Failure.
    const Result<void> appended = d->append(d->blankRecord(), LockWait{});
    if (!appended) throw DbfError(appended.cause().toStdString());
}

bool Table::lockRecord(int recordNumber) {
    // Returns true without taking a lock in exclusive mode, under this open's file lock, or when
    // the record is already held.
    if (!d->shared() || d->fileLocked || d->recordLocks.count(recordNumber) != 0) return true;
    if (!d->dbf.lockRange(recordLockOffset(recordNumber), 1)) return false;
    d->recordLocks.insert(recordNumber);
    return true;
}

void Table::unlockRecord(int recordNumber) {
    // Only records this open has locked are released, so other opens' locks stay in place.
    if (d->recordLocks.erase(recordNumber) != 0) d->dbf.unlockRange(recordLockOffset(recordNumber), 1);
}

void Table::unlockAll() {
    // The current record is written before its lock is released.
    d->flush();
    d->releaseRecordLocks();
    if (d->fileLocked) d->dbf.unlockRange(fileLockStart, fileLockLength);
    d->fileLocked = false;
}

bool Table::lockFile() {
    if (!d->shared() || d->fileLocked) return true;
    // Our own record locks would merge into the file lock; like other engines, the file
    // lock replaces them.
    d->releaseRecordLocks();
    d->fileLocked = d->dbf.lockRange(fileLockStart, fileLockLength);
    return d->fileLocked;
}

// Flushes the current record, then syncs the DBF and any memo file, in that order.
void Table::commit() {
    d->flush();
    d->dbf.sync();
    if (d->memo) d->memo->sync();
}

void Table::setIndex(const QString& ntxNativePath) {
    // Replaces any earlier index. The current record is unchanged, and indexInStep is cleared so
    // the next skip first seeks it in the new index.
    clearIndexes();
    const QString path = existingSpelling(
        QFileInfo(ntxNativePath).suffix().isEmpty() ? ntxNativePath + QStringLiteral(".NTX") : ntxNativePath);
    d->index =
        std::make_unique<NtxIndex>(FileHandle::openExisting(path, FileHandle::Access::ReadOnly), d->layout.fields);
}

void Table::clearIndexes() {
    d->index.reset();
    d->indexInStep = false;
}

bool Table::hasIndex() const { return d->index != nullptr; }
QString Table::indexExpression() const { return d->index ? d->index->header().expression : QString(); }
bool Table::indexIsNumeric() const { return d->index && d->index->key().numeric(); }

bool Table::seek(const QByteArray& key, bool soft) {
    if (!d->index) throw DbfError(d->where() + ": seek without an index");
    // searchKey shapes the text to the index's key before seeking.
    return d->seekKey(searchKey(d->index->key(), key), soft);
}

bool Table::seek(double key, bool soft) {
    if (!d->index) throw DbfError(d->where() + ": seek without an index");
    return d->seekKey(searchKey(d->index->key(), key), soft);
}

bool Table::found() const { return d->found; }

}  // namespace sendwerk::dbf
