// One dispatcher per data root, also across machines that share the data root: a write
// lock on a lock file of the dispatcher's own (an open-file-description byte-range lock,
// fcntl F_OFD_SETLK), held for as long as the object lives and freed by the kernel when
// the process ends, however it ends. Taking it is one step at the file's file system
// (or file server), so of two copies started at the same moment exactly one gets it.
// Programs that only read or share the send log (whole-file flock shares) never meet
// it. The file is created when missing and never removed: a new file under the same
// name would carry a second lock.
//
// Across machines the lock goes as far as the file server carries byte-range locks:
// NFS with its lock service (not mounted "nolock" or "local_lock=..."), SMB without
// "nobrl". Paths are native. Not thread-safe.
#pragma once

#include <QString>

#include <memory>

namespace sendwerk {

class InstanceLock {
public:
    enum class Outcome { Taken, HeldElsewhere, Failed };
    struct Attempt {
        Outcome outcome = Outcome::Failed;
        std::unique_ptr<InstanceLock> lock;  // when Taken
        QString cause;                       // when Failed: the file and why (German)
    };

    static Attempt take(const QString& nativePath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace sendwerk
