// The file operations of the office's rules, on DOS-form paths (resolved through the
// drive map at each call). Expected outcomes are return values (a failed Result names
// the file and the cause in German); nothing here throws for a file that is missing or
// a copy that fails.
//
// Guarantees:
// - writeWhole() replaces a file atomically (temporary file in the same folder, fsync,
//   rename), so a crash never leaves half a file.
// - copy() reports success only once the copy is complete and flushed to disk; on
//   failure it removes its partial target and says why. Callers never erase a source
//   after a failed copy.
// - erase() of a missing file is not an error.
// - move() either completes or leaves the file where it was, never in both places.
// - list() delivers normal files only (no folders, no hidden dot files), matched
//   case-insensitively, in case-insensitive name order (as the office's Windows server
//   lists them), so runs are deterministic.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

#include "platform/dos_path.h"
#include "platform/read_lease.h"
#include "platform/result.h"

namespace sendwerk {

class FileSystem {
public:
    explicit FileSystem(PathResolver resolver);

    const PathResolver& resolver() const { return resolver_; }
    QString native(const QString& dosPath) const { return resolver_.native(dosPath); }

    // File names (no folder) of the normal files that match the wildcard pattern of
    // the last component ("C:\ZUMA\CMail\Ausgang\*.ausg"); '*' and '?' as in DOS.
    // A missing folder lists nothing.
    QStringList list(const QString& dosPattern) const;

    bool fileExists(const QString& dosPath) const;
    bool folderExists(const QString& dosPath) const;
    // Names of the folders directly in a folder (no dot folders), sorted like list().
    QStringList subfolders(const QString& dosFolder) const;

    // True when a live process writes the file under a temporary name beside it
    // (platform/temporary_files.h: a reservation held for its writer): its content is
    // on the way.
    bool beingWritten(const QString& dosPath) const;

    // Size and time of the last change of a file; tells a file that is still being
    // written from one that is complete. Nothing for a missing file.
    struct Stamp {
        qint64 size = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stamp(const QString& dosPath) const;

    // The whole file; a missing or unreadable file reads as empty.
    QByteArray readWhole(const QString& dosPath) const;
    // Same, but tells a missing or unreadable file apart from an empty one.
    Result<QByteArray> read(const QString& dosPath) const;
    // Same, but a missing file reads as empty (it is to be made); only one that is there
    // and cannot be read (no right, a folder of the name, an unmapped drive) fails.
    Result<QByteArray> readOrEmpty(const QString& dosPath) const;
    // `mode`, when given, is the file's mode from its first byte on (a file that holds a
    // password: 0600); otherwise a replaced file keeps its mode.
    Result<> writeWhole(const QString& dosPath, const QByteArray& bytes, std::optional<mode_t> mode = {}) const;
    // The whole file as it is while no process of this machine writes it: read under a
    // read lease (platform/read_lease.h). When one has it open for writing, nothing is
    // read and `writers` says so; CannotTell comes with the reason in `whyNotTold`.
    struct Snapshot {
        QByteArray bytes;
        ReadLease::Answer writers = ReadLease::Answer::CannotTell;
        QString whyNotTold;
    };
    Result<Snapshot> readSnapshot(const QString& dosPath) const;
    // Appends `bytes` and has them on disk before it returns; creates a missing file
    // (with `mode`, under the umask).
    Result<> appendSynced(const QString& dosPath, const QByteArray& bytes, mode_t mode = 0666) const;

    Result<> copy(const QString& fromDos, const QString& toDos) const;
    Result<> erase(const QString& dosPath) const;
    // Erases the file only when it still holds exactly `bytes` and no process of this
    // machine has it open for writing, so bytes that arrived after they were read are
    // never lost; otherwise it stays and the cause says why. A missing file is not an
    // error.
    Result<> eraseIfHolds(const QString& dosPath, const QByteArray& bytes) const;
    // Gives a file another name in the same file system in one step (nothing to copy,
    // so it works on a full disk). `replacing`: a file of the new name is replaced,
    // else the rename fails when one is there.
    enum class Replacing { Yes, No };
    Result<> rename(const QString& fromDos, const QString& toDos, Replacing replacing) const;
    // Moves a file: afterwards it is at `to` and no longer at `from`, or (failure) it
    // is still at `from`, `to` is as it was, and the cause names the file and why.
    // Within one file system it is a rename (one step, nothing copied, also on a full
    // disk); across file systems a flushed copy whose source is then erased, the copy
    // being removed again when the erase fails. `replacing` as for rename().
    Result<> move(const QString& fromDos, const QString& toDos, Replacing replacing) const;
    // Creates the folder and any missing parents.
    Result<> makeFolders(const QString& dosPath) const;

private:
    static Result<> copyNative(const QString& from, const QString& to, Replacing replacing);

    PathResolver resolver_;
};

}  // namespace sendwerk
