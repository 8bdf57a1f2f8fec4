/*
 * Creates temporary siblings of a target file, named after the target plus ".~" and eight hex
 * digits, and holds them with an open-file-description write lock while they are written. It can
 * also probe whether some descriptor holds such a lock, and rename without replacing an existing
 * file. createHeldTemporarySibling first tries an unnamed O_TMPFILE file that is locked before it
 * gets its name. Only where that is unavailable does it create the named file and lock it
 * afterwards. isTemporarySibling and isHeldByWriter let a clean-up tell a leftover from a file in
 * use. The lock lives with the descriptor, so the fd must stay open while the file is to count as
 * held.
 */
#include "platform/temporary_files.h"

#include "platform/system_error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace sendwerk {

QString temporarySibling(const QString& target) {
    // A 32-bit random number as eight zero-padded hex digits, e.g. 0x3a7 gives "target.~000003a7",
    // the form isTemporarySibling matches.
    return QStringLiteral("%1.~%2").arg(target).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

Result<TemporaryFile> createTemporarySibling(const QString& nativeTarget) {
    for (int attempt = 0;; ++attempt) {
        const QString path = temporarySibling(nativeTarget);
        // O_EXCL turns a name clash into EEXIST rather than opening someone else's file; attempts
        // 0 to 100 are made before giving up.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return TemporaryFile{fd, path};
        if (errno != EEXIST || attempt == 100)
            return Failure{QStringLiteral("%1 nicht anzulegen: %2").arg(path, germanCause(errno))};
    }
}

namespace {

// An unnamed file in the target's folder, held, then linked under a temporary name;
// nullopt when the file system or the machine cannot do it (no O_TMPFILE, no /proc).
std::optional<Result<TemporaryFile>> createUnnamedFirst(const QString& nativeTarget) {
    const QByteArray folder = QFile::encodeName(QFileInfo(nativeTarget).absolutePath());
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        // These errors mean the folder's file system or kernel offers no O_TMPFILE, and nullopt
        // makes the caller fall back.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
        return Result<TemporaryFile>(
            Failure{QStringLiteral("%1 nicht anzulegen: %2").arg(temporarySibling(nativeTarget), germanCause(errno))});
    }
    // The lock is taken while the file has no name, so the name appears already held.
    if (!holdWhileWriting(fd)) {
        const int error = errno;
        ::close(fd);
        return Result<TemporaryFile>(
            Failure{QStringLiteral("%1 nicht zu sperren: %2").arg(temporarySibling(nativeTarget), germanCause(error))});
    }
    const QByteArray unnamed = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0;; ++attempt) {
        const QString path = temporarySibling(nativeTarget);
        // AT_SYMLINK_FOLLOW makes linkat link the file that the /proc descriptor entry refers to,
        // not the entry itself.
        if (::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return Result<TemporaryFile>(TemporaryFile{fd, path});
        const int error = errno;
        if (error == EEXIST && attempt < 100) continue;
        ::close(fd);
        // Closing the descriptor discards the unnamed file, so a fallback leaves nothing behind.
        if (error == ENOENT || error == EXDEV || error == EPERM) return std::nullopt;  // no /proc to link from
        return Result<TemporaryFile>(Failure{QStringLiteral("%1 nicht anzulegen: %2").arg(path, germanCause(error))});
    }
}

}  // namespace

Result<TemporaryFile> createHeldTemporarySibling(const QString& nativeTarget) {
    if (std::optional<Result<TemporaryFile>> created = createUnnamedFirst(nativeTarget)) return std::move(*created);
    Result<TemporaryFile> created = createTemporarySibling(nativeTarget);
    // In the fallback the named file exists unheld between open and lock; if locking fails it is
    // closed and removed.
    if (created && !holdWhileWriting(created->fd)) {
        const int error = errno;
        ::close(created->fd);
        ::unlink(QFile::encodeName(created->path).constData());
        return Failure{QStringLiteral("%1 nicht zu sperren: %2").arg(created->path, germanCause(error))};
    }
    return created;
}

bool isTemporarySibling(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral("^.+\\.~[0-9a-f]{8}$"));
    return pattern.match(fileName).hasMatch();
}

bool holdWhileWriting(int fd) {
    // Zero l_start and l_len cover the whole file to its end, including later growth. F_OFD_SETLK
    // does not wait; it fails when another description holds a conflicting lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;  // the whole file, also as it grows
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool isHeldByWriter(const QString& nativePath) {
    const int fd = ::open(QFile::encodeName(nativePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_RDLCK;  // meets any write lock of another holder
    probe.l_whence = SEEK_SET;
    // OFD locks of different open descriptions conflict even within one process, so a file this
    // process holds through another descriptor also reports as held. A file that cannot be opened,
    // or a failing fcntl, gives false.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

// Returns 0 or the errno; an existing target gives EEXIST on both paths.
int renameWithoutReplacing(const QString& fromNative, const QString& toNative) {
    const QByteArray from = QFile::encodeName(fromNative);
    const QByteArray to = QFile::encodeName(toNative);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL or ENOSYS means the no-replace flag is not available; every other error is returned
    // as it is.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a hard link never replaces either.
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

}  // namespace sendwerk
