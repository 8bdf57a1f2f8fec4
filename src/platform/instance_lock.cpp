/*
 * Takes the instance lock described in instance_lock.h. It opens or creates the lock file and sets
 * a non-waiting write lock on the file's first byte. The InstanceLock then holds the descriptor,
 * and its destructor closes it, which frees the lock.
 */
#include "platform/instance_lock.h"

#include "platform/system_error.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sendwerk {

InstanceLock::Attempt InstanceLock::take(const QString& nativePath) {
    // O_CLOEXEC keeps started programs from inheriting the descriptor, and with it the lock, after
    // this process ends.
    const int fd = ::open(QFile::encodeName(nativePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return {Outcome::Failed, nullptr, QStringLiteral("%1 nicht zu öffnen: %2").arg(nativePath, germanCause(errno))};
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // One byte at offset 0 is enough: every copy locks the same byte, and a lock may lie past the
    // end of the empty file.
    lock.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        // A signal interrupted the call; trying again still never waits for the lock.
        if (error == EINTR) continue;
        ::close(fd);
        // A lock held by another process may be reported as either EAGAIN or EACCES, so both mean
        // "held elsewhere".
        if (error == EAGAIN || error == EACCES) return {Outcome::HeldElsewhere, nullptr, {}};
        return {Outcome::Failed, nullptr,
                QStringLiteral("%1 nicht zu sperren: %2").arg(nativePath, germanCause(error))};
    }
    return {Outcome::Taken, std::unique_ptr<InstanceLock>(new InstanceLock(fd)), {}};
}

InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace sendwerk
