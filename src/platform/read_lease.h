// Whether a process on this machine holds a file open for writing, told by a read lease
// (fcntl F_SETLEASE with F_RDLCK): the kernel grants one only while no descriptor of
// the file is open for writing, and while it is held, a process that opens the file
// for writing waits until it is released. A file server such as Samba holds the files
// its clients write open, so they count too.
//
// The lease can only be tried on a file of a local file system, by the file's owner or
// with CAP_LEASE; on a network mount (NFS, SMB) or as another user the answer is
// CannotTell, with the reason, and the caller has to rely on other signs. The lease is
// released when the object goes (held for a moment only: a writer that opens the file
// meanwhile just waits that long; the kernel's break notice is turned into a signal
// that is ignored by default, so it cannot end the program).
#pragma once

#include <QString>

namespace sendwerk {

class ReadLease {
public:
    enum class Answer { NoWriter, WriterPresent, CannotTell };

    // `fd` must be open read-only and outlive the lease.
    explicit ReadLease(int fd);
    ~ReadLease();
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

    Answer answer() const { return answer_; }
    // Why the lease could not be tried (CannotTell); empty otherwise.
    const QString& reason() const { return reason_; }

private:
    int fd_;
    Answer answer_ = Answer::CannotTell;
    QString reason_;
};

}  // namespace sendwerk
