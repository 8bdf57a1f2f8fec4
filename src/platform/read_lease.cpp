#include "platform/read_lease.h"

#include "platform/system_error.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/vfs.h>

#include <cerrno>

namespace sendwerk {

namespace {

// Network file systems answer a lease for what the client knows, not for the writers
// on the server (NFSv4 refuses every lease without a delegation): not asked at all.
constexpr long kNfs = 0x6969;
constexpr long kCifs = 0xFF534D42;
constexpr long kSmb2 = 0xFE534D42;
constexpr long kSmb = 0x517B;

QString networkMount(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0) return germanCause(errno);
    switch (long(info.f_type)) {
    case kNfs: return QStringLiteral("NFS-Laufwerk");
    case kCifs:
    case kSmb2:
    case kSmb: return QStringLiteral("SMB-Laufwerk");
    default: return {};
    }
}

}  // namespace

ReadLease::ReadLease(int fd) : fd_(fd) {
    if (const QString network = networkMount(fd); !network.isEmpty()) {
        reason_ = network;
        return;
    }
    // SIGURG is ignored unless someone asks for it, unlike SIGIO, whose default ends
    // the program: a writer that opens the file in the moment of the lease must not.
    if (::fcntl(fd, F_SETSIG, SIGURG) != 0) {
        reason_ = germanCause(errno);
        return;
    }
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        answer_ = Answer::NoWriter;
        return;
    }
    if (errno == EAGAIN) {
        answer_ = Answer::WriterPresent;
        return;
    }
    reason_ = errno == EACCES ? QStringLiteral("nicht Eigentümer der Datei (ohne CAP_LEASE)") : germanCause(errno);
}

ReadLease::~ReadLease() {
    if (answer_ == Answer::NoWriter) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
}

}  // namespace sendwerk
