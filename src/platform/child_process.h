// Starting a child process, the one way this program starts others: posix_spawn with an
// argument vector, never a shell. A program name without '/' is searched on PATH.
//
// The child keeps descriptors 0, 1 and 2 (the caller's own, or those given) and no
// other, so no child ever holds a copy of a locked table; it starts with no signal
// blocked and SIGPIPE at its default. posix_spawn returns only once the program has
// been executed or has failed to be, so a failed start (missing program, no right, a
// script whose interpreter is missing) is an error number here, never a child that
// ends at once; such a child is already reaped. An argument with a NUL byte would end
// there: it is refused (EINVAL) instead of cut short.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <sys/types.h>

#include <chrono>

namespace sendwerk {

struct ChildSetup {
    // The child's standard input, output and error: a descriptor of the caller, or -1
    // for the caller's own.
    int input = -1;
    int output = -1;
    int errors = -1;
    // OwnSession: no terminal, out of the caller's job control (detached programs).
    // OwnGroup: a process group of its own, so it can be killed with its helpers.
    enum class Grouping { WithCaller, OwnSession, OwnGroup };
    Grouping grouping = Grouping::WithCaller;
};

struct SpawnedChild {
    pid_t pid = -1;
    int error = 0;  // errno of the failed start; 0 when the program runs

    bool started() const { return error == 0; }
};

// `command`: the program and its leading arguments (native text, encoded as file
// names); `arguments`: further arguments as raw bytes, passed unchanged.
SpawnedChild spawnChild(const QStringList& command, const QList<QByteArray>& arguments, const ChildSetup& setup);

// waitpid(), again when a signal interrupts it.
pid_t waitForChild(pid_t pid, int& status, int flags);

// The exit status of a wait status; 128 + the signal's number when a signal ended it.
int exitStatusOf(int waitStatus);

// A descriptor that turns readable once the child has ended (a pidfd), so a waiting
// loop can poll it beside its other descriptors instead of sleeping; it does not reap.
// fd() is -1 where the kernel gives none: then waitUpTo() just waits out its time.
class ChildEnd {
public:
    explicit ChildEnd(pid_t child);
    ~ChildEnd();
    ChildEnd(ChildEnd&& other) noexcept;
    ChildEnd& operator=(ChildEnd&& other) noexcept;
    ChildEnd(const ChildEnd&) = delete;
    ChildEnd& operator=(const ChildEnd&) = delete;

    int fd() const { return fd_; }
    // Returns when the child has ended, or after `limit`.
    void waitUpTo(std::chrono::milliseconds limit) const;

private:
    int fd_ = -1;
};

}  // namespace sendwerk
