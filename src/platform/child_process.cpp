/*
 * Turns a command and raw arguments into a NUL-terminated argv and starts it with posix_spawnp.
 * SpawnPlan gathers the descriptor redirections, descriptor closing, signal settings and grouping
 * in one file-actions object and one attribute object. It keeps the first setup error and returns
 * that instead of spawning. waitForChild and exitStatusOf turn a wait into an exit status.
 * ChildEnd owns a pidfd for a child and can block on it.
 */
#include "platform/child_process.h"

#include <QFile>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

// Passed to posix_spawnp so the child gets this process's current environment.
extern char** environ;

namespace sendwerk {

namespace {

// The file actions and attributes of one spawn; the first step that fails (only ever
// for want of memory) is the spawn's error.
class SpawnPlan {
public:
    SpawnPlan() {
        step(posix_spawn_file_actions_init(&actions_));
        step(posix_spawnattr_init(&attributes_));
    }
    ~SpawnPlan() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    void redirect(int from, int to) {
        // -1 keeps the caller's own descriptor at `to`.
        if (from >= 0) step(posix_spawn_file_actions_adddup2(&actions_, from, to));
    }

    void prepare(const ChildSetup& setup) {
        redirect(setup.input, STDIN_FILENO);
        redirect(setup.output, STDOUT_FILENO);
        redirect(setup.errors, STDERR_FILENO);
        // File actions run in the order added, so the dup2 copies at 0 to 2 exist before every
        // descriptor from 3 up is closed, sources included.
        step(posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1));
        sigset_t none, pipeSignal;
        sigemptyset(&none);
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        // An empty mask stops the child inheriting signals the caller blocks; SIGPIPE is reset
        // because an ignored disposition survives exec.
        step(posix_spawnattr_setsigmask(&attributes_, &none));
        step(posix_spawnattr_setsigdefault(&attributes_, &pipeSignal));
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (setup.grouping == ChildSetup::Grouping::OwnSession) flags |= POSIX_SPAWN_SETSID;
        if (setup.grouping == ChildSetup::Grouping::OwnGroup) {
            flags |= POSIX_SPAWN_SETPGROUP;
            // Group 0 makes the child's own pid its process group id.
            step(posix_spawnattr_setpgroup(&attributes_, 0));
        }
        step(posix_spawnattr_setflags(&attributes_, flags));
    }

    SpawnedChild spawn(char* const argv[]) {
        // A failed setup step is reported as the spawn's error without starting anything.
        if (error_ != 0) return {-1, error_};
        pid_t pid = -1;
        const int error = posix_spawnp(&pid, argv[0], &actions_, &attributes_, argv, environ);
        return error == 0 ? SpawnedChild{pid, 0} : SpawnedChild{-1, error};
    }

private:
    // Keeps the first nonzero result; later results are dropped.
    void step(int result) {
        if (error_ == 0) error_ = result;
    }

    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    int error_ = 0;
};

}  // namespace

SpawnedChild spawnChild(const QStringList& command, const QList<QByteArray>& arguments, const ChildSetup& setup) {
    std::vector<QByteArray> pieces;
    for (const QString& part : command) pieces.push_back(QFile::encodeName(part));
    for (const QByteArray& argument : arguments) pieces.push_back(argument);
    // No program name at all is reported as a missing file.
    if (pieces.empty() || pieces.front().isEmpty()) return {-1, ENOENT};
    std::vector<char*> argv;
    // `pieces` stays alive until spawn() returns, so the pointers in argv remain valid.
    for (QByteArray& piece : pieces) {
        if (piece.contains('\0')) return {-1, EINVAL};
        argv.push_back(piece.data());
    }
    argv.push_back(nullptr);
    SpawnPlan plan;
    plan.prepare(setup);
    return plan.spawn(argv.data());
}

pid_t waitForChild(pid_t pid, int& status, int flags) {
    for (;;) {
        const pid_t result = ::waitpid(pid, &status, flags);
        // Retries only on EINTR; with WNOHANG a 0 for a running child is returned as is.
        if (result >= 0 || errno != EINTR) return result;
    }
}

int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // A child killed by SIGTERM (15) gives 143; any other status, such as stopped, gives -1.
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// The system call itself: the C library's <sys/pidfd.h> of Debian 12 lacks C++ linkage.
ChildEnd::ChildEnd(pid_t child) : fd_(int(::syscall(SYS_pidfd_open, child, 0))) {}

ChildEnd::~ChildEnd() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1 so its destructor closes nothing.
ChildEnd::ChildEnd(ChildEnd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ChildEnd& ChildEnd::operator=(ChildEnd&& other) noexcept {
    // The old descriptor moves to `other` and is closed when `other` is destroyed.
    std::swap(fd_, other.fd_);
    return *this;
}

// With no pidfd, poll gets zero descriptors and only sleeps for `limit`; a signal can end the wait
// early.
void ChildEnd::waitUpTo(std::chrono::milliseconds limit) const {
    struct pollfd ended = {fd_, POLLIN, 0};
    ::poll(&ended, fd_ >= 0 ? 1 : 0, int(limit.count()));
}

}  // namespace sendwerk
