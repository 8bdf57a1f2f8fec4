// Finds the entry of a folder whose name equals a given one ignoring case: the question
// the drive map asks for every path component that is not on disk as spelt.
//
// Reading the folder for each question costs as much as the folder is long: with
// thousands of orders waiting in the outbox, every check for a journal or result file
// that is not there yet read them all. So a folder asked about is read once and its
// names kept, and inotify (which hears every change made on this machine, also those of
// cmail, the producers and Samba) keeps them current: each question first takes the
// changes queued since the last one, so it sees every change that ended before it was
// asked. A folder whose names are no longer those at its path (removed, or another one
// in its place) is read afresh; after the kernel's queue of changes overflowed, all are.
//
// Network file systems do not tell inotify of changes made on other machines, so a
// folder on anything but the local disk file systems is read for every question, as
// is every folder when inotify cannot be had. At most a few dozen folders are kept, the
// one longest unasked given up first. Thread-safe; copies of a PathResolver share one.
#pragma once

#include <QString>

#include <memory>
#include <mutex>

namespace sendwerk {

class FolderNames {
public:
    FolderNames();
    ~FolderNames();
    FolderNames(const FolderNames&) = delete;
    FolderNames& operator=(const FolderNames&) = delete;

    // The entry of `folder` whose name equals `name` ignoring case; the first in name
    // order when several do (a case-sensitive disk may hold "a" and "A"). Empty when
    // none does or the folder cannot be read.
    QString find(const QString& folder, const QString& name);

    // The same answer from reading the whole folder, the way of folders not kept.
    static QString findByReading(const QString& folder, const QString& name);

private:
    struct Kept;
    std::mutex mutex_;
    std::unique_ptr<Kept> kept_;
};

}  // namespace sendwerk
