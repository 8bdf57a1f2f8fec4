// The memo file of a table, in one of three formats:
// - dBASE III DBT: 512-byte blocks, block 0 holds the number of the next free block, a
//   memo is raw text ended by 0x1A 0x1A; reads stop at the first 0x1A or at the end of
//   the file (a memo without terminator reads up to there).
// - dBASE IV DBT: the block size in the header (bytes 20-21); a memo block starts with
//   FF FF 08 00 and the memo's length including these 8 bytes (little-endian).
// - FoxPro FPT: next free block and block size big-endian in the header (bytes 0-3 and
//   6-7); a memo block starts with its type and its length, big-endian.
// A written memo always goes to the next free block (the old blocks stay unused, as
// other engines do); in shared use the allocation runs under a byte-range lock of the
// memo file, so two processes never get the same block. A block number or a length that
// reaches beyond the file throws DbfError naming the file.
#pragma once

#include "dbf/file_handle.h"

#include <QByteArray>
#include <QString>

namespace sendwerk::dbf {

enum class MemoFormat { DBase3, DBase4, FoxPro };

class MemoFile {
public:
    static constexpr int blockSize = 512;  // of the dBASE III files this engine creates

    // Reads the block size of a dBASE IV or FoxPro memo file from its header.
    MemoFile(FileHandle file, MemoFormat format);
    // Writes an empty dBASE III memo file (only its header block) into a new file.
    static void writeEmpty(FileHandle& file);

    QByteArray read(quint32 block) const;
    // Stores `text` in fresh blocks and returns the first one. Text holding 0x1A cannot
    // be stored in a dBASE III memo file and is refused with DbfError.
    quint32 write(const QByteArray& text, bool shared);
    void sync() { file_.sync(); }
    const QString& path() const { return file_.path(); }

private:
    QByteArray readDBase3(std::int64_t start) const;
    QByteArray readCounted(std::int64_t start, std::int64_t length) const;
    QByteArray stored(const QByteArray& text) const;  // the text as its blocks hold it
    quint32 nextFree() const;
    void setNextFree(quint32 block);

    FileHandle file_;
    MemoFormat format_;
    int blockSize_ = blockSize;
};

}  // namespace sendwerk::dbf
