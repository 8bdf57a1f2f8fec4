#include "platform/folder_names.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sendwerk {

namespace {

// More folders than a send run touches (outbox, session, mail folder, the day's
// archive folders), few enough that the kept names stay small.
constexpr qsizetype kMostFoldersKept = 32;

// IN_MASK_CREATE: a folder already kept under another spelling of its path is read
// instead of sharing (and confusing) one watch.
constexpr uint32_t kChangesHeard = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_MASK_CREATE;

bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool sameAsciiIgnoringCase(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && qstrnicmp(a.constData(), b.constData(), a.size()) == 0;
}

// One name asked for, in the two forms its comparisons need. An ASCII name is compared
// on the raw bytes, so a long folder costs no conversion per entry.
struct Wanted {
    explicit Wanted(const QString& name) : name(name), bytes(QFile::encodeName(name)), ascii(isAscii(bytes)) {}
    bool matches(const QByteArray& entry) const {
        if (ascii) return sameAsciiIgnoringCase(entry, bytes);
        return QFile::decodeName(entry).compare(name, Qt::CaseInsensitive) == 0;
    }
    const QString name;
    const QByteArray bytes;
    const bool ascii;
};

// The earlier in name order of the matching entry and the best so far.
void takeIfEarlier(const QByteArray& entry, QString& best) {
    const QString name = QFile::decodeName(entry);
    if (best.isEmpty() || name < best) best = name;
}

// Equal for any two names that either comparison of Wanted holds equal: the case of
// each character folded as QString's case-insensitive comparison folds it.
QString foldedKey(const QByteArray& entry) {
    if (isAscii(entry)) return QString::fromLatin1(entry.toLower());
    QList<uint> folded = QFile::decodeName(entry).toUcs4();
    for (uint& c : folded) c = QChar::toCaseFolded(char32_t(c));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(folded.constData()), folded.size());
}

// File systems on which inotify hears every change of a folder: those of local disks
// and of memory. Network file systems hear only this machine's changes.
bool allChangesAreHeard(int folder) {
    struct statfs info {};
    if (::fstatfs(folder, &info) != 0) return false;
    switch (info.f_type) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:  // a container's root; changes through it are heard
        return true;
    default: return false;
    }
}

}  // namespace

struct FolderNames::Kept {
    struct Folder {
        int watch = -1;
        dev_t device = 0;
        ino_t inode = 0;
        quint64 lastAsked = 0;
        QHash<QString, QList<QByteArray>> entriesByKey;

        void add(const QByteArray& entry) {
            QList<QByteArray>& entries = entriesByKey[foldedKey(entry)];
            if (!entries.contains(entry)) entries.append(entry);
        }
        void remove(const QByteArray& entry) {
            const auto it = entriesByKey.find(foldedKey(entry));
            if (it == entriesByKey.end()) return;
            it->removeAll(entry);
            if (it->isEmpty()) entriesByKey.erase(it);
        }
        QString find(const Wanted& wanted) const {
            QString best;
            for (const QByteArray& entry : entriesByKey.value(foldedKey(wanted.bytes)))
                if (wanted.matches(entry)) takeIfEarlier(entry, best);
            return best;
        }
    };

    Kept() : inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~Kept() {
        if (inotify >= 0) ::close(inotify);
    }

    // The kept names of `path`, current as of now; nullptr when the folder cannot be
    // kept (not readable, not heard in full, no watch to be had).
    Folder* current(const QString& path) {
        takeChanges();
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0) return nullptr;
        auto it = folders.find(path);
        if (it != folders.end() && (it->device != info.st_dev || it->inode != info.st_ino)) {
            forget(it);
            it = folders.end();
        }
        Folder* folder = it != folders.end() ? &*it : keep(path);
        if (folder) folder->lastAsked = ++questions;
        return folder;
    }

    Folder* keep(const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat info {};
        if (!allChangesAreHeard(fd) || ::fstat(fd, &info) != 0) {
            ::close(fd);
            return nullptr;
        }
        if (folders.size() >= kMostFoldersKept) forgetLongestUnasked();
        // Watching through the descriptor watches exactly the folder about to be read,
        // even if another one takes its path meanwhile.
        const QByteArray descriptorPath = "/proc/self/fd/" + QByteArray::number(fd);
        const int watch = ::inotify_add_watch(inotify, descriptorPath.constData(), kChangesHeard);
        DIR* dir = watch >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            if (watch >= 0) ::inotify_rm_watch(inotify, watch);
            ::close(fd);
            return nullptr;
        }
        Folder folder{watch, info.st_dev, info.st_ino, 0, {}};
        while (const dirent* entry = ::readdir(dir)) folder.add(QByteArray(entry->d_name));
        ::closedir(dir);
        folders.insert(path, std::move(folder));
        pathOfWatch.insert(watch, path);
        // Changes made while the folder was read are queued behind the watch; taken in
        // their order, the last one of each name decides, whether the reading saw it or not.
        takeChanges();
        const auto kept = folders.find(path);
        return kept != folders.end() ? &*kept : nullptr;
    }

    void takeChanges() {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = ::read(inotify, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR) continue;
            if (length < 0 && errno != EAGAIN) forgetAll();  // nothing is known to be current
            if (length <= 0) return;
            for (const char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                take(*event);
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    void take(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) return forgetAll();
        const auto path = pathOfWatch.constFind(event.wd);
        if (path == pathOfWatch.cend()) return;  // a watch given up before
        const auto folder = folders.find(*path);
        if (folder == folders.end() || event.mask & IN_IGNORED) {  // the folder is gone, or its file system
            pathOfWatch.erase(path);
            if (folder != folders.end()) folders.erase(folder);
            return;
        }
        const QByteArray entry(event.name, qsizetype(::strnlen(event.name, event.len)));
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) folder->add(entry);
        if (event.mask & (IN_DELETE | IN_MOVED_FROM)) folder->remove(entry);
    }

    void forget(QHash<QString, Folder>::iterator folder) {
        ::inotify_rm_watch(inotify, folder->watch);
        pathOfWatch.remove(folder->watch);
        folders.erase(folder);
    }

    void forgetLongestUnasked() {
        const auto oldest = std::min_element(
            folders.begin(), folders.end(), [](const Folder& a, const Folder& b) { return a.lastAsked < b.lastAsked; });
        if (oldest != folders.end()) forget(oldest);
    }

    void forgetAll() {
        while (!folders.isEmpty()) forget(folders.begin());
    }

    const int inotify;
    QHash<QString, Folder> folders;  // by native path
    QHash<int, QString> pathOfWatch;
    quint64 questions = 0;
};

FolderNames::FolderNames() = default;

FolderNames::~FolderNames() = default;

QString FolderNames::find(const QString& folder, const QString& name) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Made at the first question: a resolver that is never asked holds no inotify.
        if (!kept_) kept_ = std::make_unique<Kept>();
        if (kept_->inotify >= 0)
            if (const Kept::Folder* kept = kept_->current(folder)) return kept->find(Wanted(name));
    }
    return findByReading(folder, name);
}

QString FolderNames::findByReading(const QString& folder, const QString& name) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return {};
    const Wanted wanted(name);
    QString best;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray bytes = QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        if (wanted.matches(bytes)) takeIfEarlier(bytes, best);
    }
    ::closedir(dir);
    return best;
}

}  // namespace sendwerk
