/*
 * Reads and writes memo texts in a table's DBT or FPT file. A memo is reached by its first block
 * number. The constructor reads the block size from the header once. read picks the block layout
 * from the format, and write always adds a memo at the block the header names as next free, then
 * moves that pointer past it. The header's first four bytes are shared by every writer of the
 * file; in shared use they are changed only while this process holds the one-byte lock at
 * lockBase. Damaged headers, blocks or lengths throw DbfError naming the file.
 */
#include "dbf/memo_file.h"

#include "dbf/lock_offsets.h"
#include "dbf/lock_wait.h"
#include "dbf/table.h"

#include <QtEndian>

#include <algorithm>

namespace sendwerk::dbf {

namespace {

// The four bytes that open every dBASE IV memo block this code writes; read() uses them to tell a
// counted memo from dBASE III text.
constexpr char kDBase4Mark[] = "\xFF\xFF\x08\x00";
constexpr int kBlockHeader = 8;  // the mark or type and the length before a memo's text
// The type value written into the first four bytes of each FoxPro block that write() stores.
constexpr quint32 kFoxProText = 1;

// Builds a whole block 0 for a new dBASE III file. The next-free pointer is at offset 0,
// little-endian, and the rest is zero apart from byte 16.
QByteArray headerBlock(quint32 nextFree) {
    QByteArray block(MemoFile::blockSize, '\0');
    qToLittleEndian<quint32>(nextFree, block.data());
    block[16] = 0x03;  // dBASE III memo file
    return block;
}

}  // namespace

MemoFile::MemoFile(FileHandle file, MemoFormat format) : file_(std::move(file)), format_(format) {
    const QByteArray header = file_.readAt(0, 32);
    // A dBASE III file with a short header is accepted and keeps the 512-byte default; the other
    // formats need bytes up to offset 21.
    if (header.size() < 22 && format_ != MemoFormat::DBase3)
        throw DbfError(file_.path().toStdString() + ": der Kopf der Memodatei ist abgeschnitten");
    if (format_ == MemoFormat::DBase4) blockSize_ = qFromLittleEndian<quint16>(header.constData() + 20);
    if (format_ == MemoFormat::FoxPro) blockSize_ = qFromBigEndian<quint16>(header.constData() + 6);
    // A dBASE IV header with block size 0 falls back to 512.
    if (format_ == MemoFormat::DBase4 && blockSize_ == 0) blockSize_ = blockSize;
    // Refuses blocks too small for the 8-byte memo head; this also keeps blockSize_ from being 0,
    // which later divisions by blockSize_ depend on.
    if (blockSize_ < kBlockHeader)
        throw DbfError(file_.path().toStdString() + ": die Memodatei nennt die Blockgröße " +
                       std::to_string(blockSize_));
}

void MemoFile::writeEmpty(FileHandle& file) {
    // Writes next free = 1, because block 0 is the header itself.
    file.writeAt(0, headerBlock(1));
    file.sync();
}

// Reads block after block until the first 0x1A. For example, with 512-byte blocks, a 600-byte memo
// ends at offset 88 of its second block. Without a terminator, reading stops at end of file.
QByteArray MemoFile::readDBase3(std::int64_t start) const {
    QByteArray text;
    for (std::int64_t at = start; at < file_.size(); at += blockSize_) {
        const QByteArray chunk = file_.readAt(at, blockSize_);
        const qsizetype stop = chunk.indexOf('\x1A');
        if (stop >= 0) return text + chunk.left(stop);
        text += chunk;
    }
    return text;
}

QByteArray MemoFile::readCounted(std::int64_t start, std::int64_t length) const {
    // A negative length, such as a dBASE IV length below 8, is refused too.
    if (length < 0 || start + length > file_.size())
        throw DbfError(file_.path().toStdString() + ": das Memo bei Byte " + std::to_string(start) + " (" +
                       std::to_string(length) + " Bytes) reicht über das Ende der Memodatei hinaus");
    return file_.readAt(start, length);
}

QByteArray MemoFile::read(quint32 block) const {
    // Widened before multiplying, so large block numbers cannot overflow 32 bits.
    const std::int64_t start = std::int64_t{block} * blockSize_;
    // Block 0 is the header and never a memo.
    if (block == 0 || start >= file_.size())
        throw DbfError(file_.path().toStdString() + ": Memoblock " + std::to_string(block) +
                       " liegt hinter dem Ende der Memodatei");
    const QByteArray head = file_.readAt(start, kBlockHeader);
    switch (format_) {
    case MemoFormat::DBase3: return readDBase3(start);
    case MemoFormat::DBase4:
        // Some writers put dBASE III memos into a dBASE IV file.
        if (!head.startsWith(QByteArray(kDBase4Mark, 4))) return readDBase3(start);
        // A dBASE IV length counts the 8 head bytes, so they are taken off. For example, a stored
        // 18 means 10 bytes of text.
        return readCounted(start + kBlockHeader,
                           std::int64_t{qFromLittleEndian<quint32>(head.constData() + 4)} - kBlockHeader);
    case MemoFormat::FoxPro:
        if (head.size() < kBlockHeader)
            throw DbfError(file_.path().toStdString() + ": Memoblock " + std::to_string(block) + " ist abgeschnitten");
        // A FoxPro length counts the text only.
        return readCounted(start + kBlockHeader, qFromBigEndian<quint32>(head.constData() + 4));
    }
    return {};
}

// Returns the bytes that write() puts into fresh blocks, head included; they are not padded to a
// whole block.
QByteArray MemoFile::stored(const QByteArray& text) const {
    QByteArray head(kBlockHeader, '\0');
    switch (format_) {
    case MemoFormat::DBase3:
        // 0x1A is refused because readDBase3 would end the memo at the first 0x1A.
        if (text.contains('\x1A'))
            throw DbfError(file_.path().toStdString() + ": ein Memo kann das Byte 0x1A nicht enthalten");
        return text + "\x1A\x1A";
    case MemoFormat::DBase4:
        head.replace(0, 4, QByteArray(kDBase4Mark, 4));
        // For example, 10 bytes of text give a length of 18.
        qToLittleEndian<quint32>(quint32(text.size() + kBlockHeader), head.data() + 4);
        return head + text;
    case MemoFormat::FoxPro:
        qToBigEndian<quint32>(kFoxProText, head.data());
        qToBigEndian<quint32>(quint32(text.size()), head.data() + 4);
        return head + text;
    }
    return text;
}

quint32 MemoFile::nextFree() const {
    const QByteArray header = file_.readAt(0, 4);
    // A file shorter than four bytes acts as if only the header block existed.
    if (header.size() != 4) return 1;
    return format_ == MemoFormat::FoxPro ? qFromBigEndian<quint32>(header.constData())
                                         : qFromLittleEndian<quint32>(header.constData());
}

void MemoFile::setNextFree(quint32 block) {
    QByteArray pointer(4, '\0');
    if (format_ == MemoFormat::FoxPro)
        qToBigEndian<quint32>(block, pointer.data());
    else
        qToLittleEndian<quint32>(block, pointer.data());
    file_.writeAt(0, pointer);
}

quint32 MemoFile::write(const QByteArray& text, bool shared) {
    const QByteArray bytes = stored(text);
    // Encoding runs before the lock, so text that is refused never takes the lock.
    if (shared && !waitForLock(file_, lockBase, 1, LockWait{}))
        throw DbfError(file_.path().toStdString() + ": die Memodatei bleibt von einem anderen Programm gesperrt");
    try {
        // A header that points into used blocks would overwrite other memos.
        const std::int64_t usedBlocks = (file_.size() + blockSize_ - 1) / blockSize_;
        // Takes the largest of the header's pointer, the blocks already used and 1. A stale or
        // zero pointer therefore can never point back into existing memos or the header.
        const quint32 next = static_cast<quint32>(std::max<std::int64_t>({nextFree(), usedBlocks, 1}));
        // For example, a 700-byte dBASE III text is 702 stored bytes, which need 2 blocks, so next
        // free moves by 2.
        const quint32 blocks = static_cast<quint32>((bytes.size() + blockSize_ - 1) / blockSize_);
        file_.writeAt(std::int64_t{next} * blockSize_, bytes);
        setNextFree(next + blocks);
        if (shared) file_.unlockRange(lockBase, 1);
        return next;
    } catch (...) {
        // Releases the lock on the error path too, then throws the error again.
        if (shared) file_.unlockRange(lockBase, 1);
        throw;
    }
}

}  // namespace sendwerk::dbf
