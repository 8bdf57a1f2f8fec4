/*
 * Implements FileSystem on POSIX calls. Each method taking a DOS path resolves it with
 * PathResolver::native; those returning a Result fail with the unmapped message when that gives
 * nothing, the others treat it as absent. Whole-file writes and copies go through
 * replaceAtomically, which fills a temporary sibling, syncs it, renames it onto the target and
 * syncs the folder. readSnapshot and eraseIfHolds take a ReadLease on the open file and stop when
 * it reports a writer. move falls back to copy and erase when rename crosses file systems.
 */
#include "platform/file_system.h"

#include "platform/system_error.h"
#include "platform/temporary_files.h"
#include "platform/wildcard.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace sendwerk {

namespace {

QByteArray encoded(const QString& nativePath) { return QFile::encodeName(nativePath); }

QString cause(int error) { return germanCause(error); }

QString unmapped(const QString& dosPath) {
    return QStringLiteral("%1: das Laufwerk steht nicht in der Einstellungsdatei").arg(dosPath);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    // Takes ownership of fd; a negative value from a failed open is held as invalid and never
    // closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Not copyable, so a descriptor is closed only once.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the error close() found (NFS reports write errors here).
    int close() {
        // fd_ is cleared before returning so the destructor does not close it a second time.
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Loops because write may store fewer bytes than asked; an interrupted call is retried, any other
// error returns false with errno left for the caller's message.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare name gives ".".
QString folderOf(const QString& nativePath) {
    const qsizetype cut = nativePath.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) return QStringLiteral(".");
    return cut == 0 ? QStringLiteral("/") : nativePath.left(cut);
}

// The rest of an open file, from where it stands.
Result<QByteArray> readRest(int fd, const QString& path) {
    // Reads in 64 KiB chunks until read returns 0 at end of file, retrying interrupted calls.
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return bytes;
        if (got < 0) {
            if (errno == EINTR) continue;
            return Failure{QStringLiteral("%1 nicht zu lesen: %2").arg(path, cause(errno))};
        }
        bytes.append(buffer, got);
    }
}

// A rename or a new name is on disk only once its folder is.
void syncFolderOf(const QString& nativePath) {
    // O_DIRECTORY makes the open fail on anything but a folder; when the folder cannot be opened,
    // no sync happens and nothing is reported.
    Descriptor folder(::open(encoded(folderOf(nativePath)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
}

// Writes a file through a temporary sibling that replaces the target only once its
// content is complete and on disk. `fill` writes the content and returns an empty
// string, or the cause of its failure. The temporary never survives a failure, and an
// existing target is left as it was. Its name has the pattern of platform/
// temporary_files.h, so a listing for "*.ausg" never sees a half-written order. `mode` is given
// to the result; without one a new file gets the usual mode under the umask.
Result<> replaceAtomically(const QString& target, std::optional<mode_t> mode,
                           const std::function<QString(int fd)>& fill,
                           FileSystem::Replacing replacing = FileSystem::Replacing::Yes) {
    // The sibling lies in the target's folder, which keeps the later rename on one file system.
    const Result<TemporaryFile> created = createTemporarySibling(target);
    if (!created) return Failure{created.cause()};
    const QString temporary = created->path;
    Descriptor file(created->fd);
    // Every failure after creation goes through here, removing the temporary before the message is
    // built.
    auto fail = [&](const QString& why) {
        ::unlink(encoded(temporary).constData());
        return Result<>(Failure{QStringLiteral("%1 nicht zu schreiben: %2").arg(target, why)});
    };
    // Before the content: a file for its owner only is never readable by others.
    if (mode) ::fchmod(file.get(), *mode);
    // fill returns empty on success; a non-empty cause stops before the target is touched.
    if (const QString why = fill(file.get()); !why.isEmpty()) return fail(why);
    // Synced and closed before the rename, so the name never points at content not yet on disk;
    // close can report write errors found late.
    if (::fsync(file.get()) != 0 || file.close() != 0) return fail(cause(errno));
    // renameWithoutReplacing returns an error number (0 on success), so both branches give the
    // same form for cause().
    const int renamed = replacing == FileSystem::Replacing::Yes
                            ? (::rename(encoded(temporary).constData(), encoded(target).constData()) == 0 ? 0 : errno)
                            : renameWithoutReplacing(temporary, target);
    if (renamed != 0) return fail(cause(renamed));
    syncFolderOf(target);
    return {};
}

// A replacing write keeps the mode of the file it replaces.
std::optional<mode_t> modeOf(const QString& target) {
    struct stat info {};
    // Keeps all permission bits including setuid, setgid and sticky (07777) and drops the
    // file-type bits.
    if (::stat(encoded(target).constData(), &info) == 0) return info.st_mode & 07777;
    return std::nullopt;
}

// An empty path from an unmapped drive counts as absent without calling stat.
bool statOf(const QString& nativePath, struct stat& info) {
    return !nativePath.isEmpty() && ::stat(encoded(nativePath).constData(), &info) == 0;
}

// The names in a native folder that `keep` accepts (it gets the folder's descriptor for
// fstatat), without dot entries (the Linux form of hidden files), in case-insensitive
// name order as the office's Windows server lists a folder. A missing folder has none.
QStringList entriesOf(const QString& nativeFolder,
                      const std::function<bool(const QString& name, int folder, const dirent& entry)>& keep) {
    if (nativeFolder.isEmpty()) return {};
    // closedir as the deleter closes the folder on every return path.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(encoded(nativeFolder).constData()), ::closedir);
    if (!dir) return {};
    QStringList names;
    while (const dirent* entry = ::readdir(dir.get())) {
        // Skips every name starting with a dot, which includes "." and "..".
        if (entry->d_name[0] == '.') continue;
        const QString name = QFile::decodeName(entry->d_name);
        // The folder's descriptor lets keep use fstatat relative to the folder actually being
        // listed.
        if (keep(name, ::dirfd(dir.get()), *entry)) names.append(name);
    }
    // Case-insensitive order first, then exact code units for names equal but for case, so "a",
    // "b", "B" sorts as "a", "B", "b" every time.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

}  // namespace

FileSystem::FileSystem(PathResolver resolver) : resolver_(std::move(resolver)) {}

QStringList FileSystem::list(const QString& dosPattern) const {
    // Splits at the last separator of either kind: "C:\Ausgang\*.ausg" gives folder "C:\Ausgang\"
    // and pattern "*.ausg"; "C:*.txt" gives "C:" and "*.txt"; a bare pattern lists the current
    // folder.
    qsizetype cut = std::max(dosPattern.lastIndexOf(QLatin1Char('\\')), dosPattern.lastIndexOf(QLatin1Char('/')));
    QString dosFolder;
    QString pattern;
    if (cut >= 0) {
        dosFolder = dosPattern.left(cut + 1);
        pattern = dosPattern.mid(cut + 1);
    } else if (dosPattern.size() >= 2 && dosPattern.at(1) == QLatin1Char(':')) {
        dosFolder = dosPattern.left(2);
        pattern = dosPattern.mid(2);
    } else {
        pattern = dosPattern;
    }
    // An unmapped folder resolves to empty, which entriesOf treats as missing, so the list is
    // empty instead of failing.
    return entriesOf(resolver_.native(dosFolder), [&](const QString& name, int folder, const dirent& entry) {
        if (!matchesWildcard(name, pattern)) return false;
        // d_type is used when the file system fills it in; links and unknown types go through
        // fstatat, which follows links, so a link to a regular file is listed.
        if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return entry.d_type == DT_REG;
        struct stat info {};
        return ::fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
    });
}

bool FileSystem::fileExists(const QString& dosPath) const {
    struct stat info {};
    return statOf(resolver_.native(dosPath), info) && S_ISREG(info.st_mode);
}

// True when a temporary sibling of this file that isHeldByWriter reports as held lies in its
// folder.
bool FileSystem::beingWritten(const QString& dosPath) const {
    const QString path = resolver_.native(dosPath);
    if (path.isEmpty()) return false;
    const QString folder = folderOf(path);
    // For "/srv/c/x.ausg" the prefix is "x.ausg.~".
    const QString prefix = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(".~");
    const QStringList held = entriesOf(folder, [&](const QString& name, int, const dirent&) {
        return name.startsWith(prefix) && isTemporarySibling(name) && isHeldByWriter(folder + '/' + name);
    });
    return !held.isEmpty();
}

bool FileSystem::folderExists(const QString& dosPath) const {
    struct stat info {};
    return statOf(resolver_.native(dosPath), info) && S_ISDIR(info.st_mode);
}

QByteArray FileSystem::readWhole(const QString& dosPath) const {
    Result<QByteArray> bytes = read(dosPath);
    // Any failure, an unmapped drive included, gives an empty array, the same as an empty file;
    // read tells them apart.
    return bytes ? std::move(*bytes) : QByteArray();
}

// Unlike readOrEmpty, a missing file is a failure.
Result<QByteArray> FileSystem::read(const QString& dosPath) const {
    const QString path = resolver_.native(dosPath);
    if (path.isEmpty()) return Failure{unmapped(dosPath)};
    Descriptor file(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return Failure{QStringLiteral("%1 nicht zu lesen: %2").arg(path, cause(errno))};
    return readRest(file.get(), path);
}

Result<QByteArray> FileSystem::readOrEmpty(const QString& dosPath) const {
    const QString path = resolver_.native(dosPath);
    if (path.isEmpty()) return Failure{unmapped(dosPath)};
    Descriptor file(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    // open also gives ENOENT when a folder on the path is missing, so that too reads as empty;
    // other errors such as EACCES fail.
    if (!file.valid() && errno == ENOENT) return QByteArray();
    if (!file.valid()) return Failure{QStringLiteral("%1 nicht zu lesen: %2").arg(path, cause(errno))};
    return readRest(file.get(), path);
}

Result<FileSystem::Snapshot> FileSystem::readSnapshot(const QString& dosPath) const {
    const QString path = resolver_.native(dosPath);
    if (path.isEmpty()) return Failure{unmapped(dosPath)};
    Descriptor file(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return Failure{QStringLiteral("%1 nicht zu lesen: %2").arg(path, cause(errno))};
    // The lease is taken on the open descriptor before any byte is read and lives until the
    // function returns; with a writer present the snapshot comes back without bytes, so callers
    // must check writers first.
    const ReadLease lease(file.get());
    Snapshot snapshot;
    snapshot.writers = lease.answer();
    snapshot.whyNotTold = lease.reason();
    if (lease.answer() == ReadLease::Answer::WriterPresent) return snapshot;
    Result<QByteArray> bytes = readRest(file.get(), path);
    if (!bytes) return Failure{bytes.cause()};
    snapshot.bytes = std::move(*bytes);
    return snapshot;
}

Result<> FileSystem::appendSynced(const QString& dosPath, const QByteArray& bytes, mode_t mode) const {
    const QString path = resolver_.native(dosPath);
    if (path.isEmpty()) return Failure{unmapped(dosPath)};
    // Checked before O_CREAT can create the file, so only a new file costs a folder sync.
    const bool existed = ::access(encoded(path).constData(), F_OK) == 0;
    // O_APPEND puts each write at the current end of the file; mode applies only when the file is
    // created.
    Descriptor file(::open(encoded(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode));
    if (!file.valid() || !writeAll(file.get(), bytes.constData(), bytes.size()) || ::fsync(file.get()) != 0 ||
        file.close() != 0)
        return Failure{QStringLiteral("%1 nicht zu schreiben: %2").arg(path, cause(errno))};
    if (!existed) syncFolderOf(path);
    return {};
}

Result<> FileSystem::writeWhole(const QString& dosPath, const QByteArray& bytes, std::optional<mode_t> mode) const {
    const QString path = resolver_.native(dosPath);
    if (path.isEmpty()) return Failure{unmapped(dosPath)};
    // An explicit mode wins; otherwise an existing target's mode is kept, and a new file gets
    // none.
    return replaceAtomically(path, mode ? mode : modeOf(path), [&](int fd) {
        // errno is read right after writeAll fails, before anything else can change it.
        return writeAll(fd, bytes.constData(), bytes.size()) ? QString() : cause(errno);
    });
}

Result<> FileSystem::copy(const QString& fromDos, const QString& toDos) const {
    const QString from = resolver_.native(fromDos);
    if (from.isEmpty()) return Failure{unmapped(fromDos)};
    const QString to = resolver_.native(toDos);
    if (to.isEmpty()) return Failure{unmapped(toDos)};
    // Always replaces an existing target, through replaceAtomically, so a failed copy leaves it as
    // it was.
    return copyNative(from, to, Replacing::Yes);
}

Result<> FileSystem::copyNative(const QString& from, const QString& to, Replacing replacing) {
    // The type check, the mode and the bytes copied all come from this one open descriptor, so
    // they belong to the same file.
    Descriptor source(::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!source.valid() || ::fstat(source.get(), &info) != 0)
        return Failure{QStringLiteral("%1 nicht zu kopieren: %2").arg(from, cause(errno))};
    // Opening a folder read-only succeeds, so only this check refuses folders and other
    // non-regular files.
    if (!S_ISREG(info.st_mode)) return Failure{QStringLiteral("%1 nicht zu kopieren: keine Datei").arg(from)};
    const Result<> result = replaceAtomically(
        to, mode_t(info.st_mode & 0777),
        [&](int fd) {
            // Copies from the source's current offset, its start since it was just opened.
            char buffer[65536];
            for (;;) {
                const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
                if (got == 0) return QString();
                if (got < 0) {
                    if (errno == EINTR) continue;
                    // A read error names the source, so the message shows which side failed.
                    return QStringLiteral("beim Lesen von %1: %2").arg(from, cause(errno));
                }
                if (!writeAll(fd, buffer, got)) return cause(errno);
            }
        },
        replacing);
    if (!result) return Failure{QStringLiteral("Kopie von %1 fehlgeschlagen: %2").arg(from, result.cause())};
    return result;
}

Result<> FileSystem::erase(const QString& dosPath) const {
    const QString path = resolver_.native(dosPath);
    if (path.isEmpty()) return Failure{unmapped(dosPath)};
    // A missing file counts as erased, so erasing twice is not an error.
    if (::unlink(encoded(path).constData()) == 0 || errno == ENOENT) return {};
    return Failure{QStringLiteral("%1 nicht zu löschen: %2").arg(path, cause(errno))};
}

Result<> FileSystem::rename(const QString& fromDos, const QString& toDos, Replacing replacing) const {
    const QString from = resolver_.native(fromDos);
    if (from.isEmpty()) return Failure{unmapped(fromDos)};
    const QString to = resolver_.native(toDos);
    if (to.isEmpty()) return Failure{unmapped(toDos)};
    const int error = replacing == Replacing::Yes
                          ? (::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : errno)
                          : renameWithoutReplacing(from, to);
    if (error != 0) return Failure{QStringLiteral("%1 nicht in %2 umzubenennen: %3").arg(from, to, cause(error))};
    return {};
}

Result<> FileSystem::eraseIfHolds(const QString& dosPath, const QByteArray& bytes) const {
    const QString path = resolver_.native(dosPath);
    if (path.isEmpty()) return Failure{unmapped(dosPath)};
    // Erases only while the file still holds exactly bytes; a file already gone is success.
    Descriptor file(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT) return {};
        return Failure{QStringLiteral("%1 nicht zu löschen: %2").arg(path, cause(errno))};
    }
    // Held while the file is compared and erased: a writer that opens it meanwhile waits
    // and then finds it gone, instead of writing into a file about to be erased.
    const ReadLease lease(file.get());
    if (lease.answer() == ReadLease::Answer::WriterPresent)
        return Failure{QStringLiteral("%1 wird noch von einem Programm beschrieben, nicht gelöscht").arg(path)};
    const Result<QByteArray> now = readRest(file.get(), path);
    if (!now) return Failure{now.cause()};
    // The whole content is compared; the sizes in the message only help tell what changed.
    if (*now != bytes)
        return Failure{QStringLiteral("%1 hat sich nach dem Lesen geändert (%2 statt %3 Bytes), nicht gelöscht")
                           .arg(path)
                           .arg(now->size())
                           .arg(bytes.size())};
    // The name must still be this file, not one put in its place since it was opened.
    struct stat opened {
    }, named{};
    // Compares device and inode of the open file with what the name now points to; a file renamed
    // over the name after the open has a different inode and stops the erase.
    if (::fstat(file.get(), &opened) != 0 || ::stat(encoded(path).constData(), &named) != 0 ||
        opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return Failure{QStringLiteral("%1 wurde nach dem Lesen ersetzt, nicht gelöscht").arg(path)};
    // ENOENT means another process removed it in between, which still leaves the file gone.
    if (::unlink(encoded(path).constData()) != 0 && errno != ENOENT)
        return Failure{QStringLiteral("%1 nicht zu löschen: %2").arg(path, cause(errno))};
    return {};
}

Result<> FileSystem::move(const QString& fromDos, const QString& toDos, Replacing replacing) const {
    const QString from = resolver_.native(fromDos);
    if (from.isEmpty()) return Failure{unmapped(fromDos)};
    const QString to = resolver_.native(toDos);
    if (to.isEmpty()) return Failure{unmapped(toDos)};
    const auto failed = [&](const QString& why) {
        return Result<>(Failure{QStringLiteral("%1 nicht nach %2 zu verschieben: %3").arg(from, to, why)});
    };
    const int error = replacing == Replacing::Yes
                          ? (::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : errno)
                          : renameWithoutReplacing(from, to);
    // Both folders are synced: the new entry in one, the removal of the old one in the other.
    if (error == 0) {
        syncFolderOf(to);
        syncFolderOf(from);
        return {};
    }
    // EXDEV means the two paths are on different file systems, the only error that falls back to
    // copy and erase.
    if (error != EXDEV) return failed(cause(error));
    // replacing is passed on, so a Replacing::No move does not overwrite the target across file
    // systems either.
    if (const Result<> copied = copyNative(from, to, replacing); !copied) return failed(copied.cause());
    if (::unlink(encoded(from).constData()) == 0 || errno == ENOENT) {
        syncFolderOf(from);
        return {};
    }
    // Saved before the next unlink overwrites errno.
    const int eraseError = errno;
    // Never in two places: the copy goes again, the file stays where it was.
    if (::unlink(encoded(to).constData()) != 0)
        return failed(QStringLiteral("nicht zu löschen (%1), und die Kopie %2 bleibt: %3")
                          .arg(cause(eraseError), to, cause(errno)));
    // The copy was removed, so the file is only at its old place; the message carries the first
    // unlink error.
    return failed(QStringLiteral("nicht zu löschen: ") + cause(eraseError));
}

QStringList FileSystem::subfolders(const QString& dosFolder) const {
    // Unlike list, every entry goes through fstatat, which follows links, so a link to a folder
    // counts as a subfolder.
    return entriesOf(resolver_.native(dosFolder), [](const QString&, int folder, const dirent& entry) {
        struct stat info {};
        return ::fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    });
}

std::optional<FileSystem::Stamp> FileSystem::stamp(const QString& dosPath) const {
    struct stat info {};
    if (!statOf(resolver_.native(dosPath), info) || !S_ISREG(info.st_mode)) return std::nullopt;
    // Modification time in nanoseconds: tv_sec 5 and tv_nsec 250 give 5000000250.
    return Stamp{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

Result<> FileSystem::makeFolders(const QString& dosPath) const {
    const QString path = resolver_.native(dosPath);
    if (path.isEmpty()) return Failure{unmapped(dosPath)};
    // Each level from the top: an existing folder is fine, anything else named so is not.
    for (qsizetype end = path.indexOf(QLatin1Char('/'), 1);; end = path.indexOf(QLatin1Char('/'), end + 1)) {
        const QString level = end < 0 ? path : path.left(end);
        // EEXIST is accepted at every level although a file of that name gives it too; a file in
        // the middle makes the next mkdir fail, and the stat below catches one at the last level.
        if (::mkdir(encoded(level).constData(), 0777) != 0 && errno != EEXIST)
            return Failure{QStringLiteral("Ordner %1 nicht anzulegen: %2").arg(level, cause(errno))};
        if (end < 0) break;
    }
    struct stat info {};
    if (!statOf(path, info) || !S_ISDIR(info.st_mode))
        return Failure{QStringLiteral("Ordner %1 nicht anzulegen: eine Datei dieses Namens ist da").arg(path)};
    return {};
}

}  // namespace sendwerk
