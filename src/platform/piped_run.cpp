#include "platform/piped_run.h"

#include "platform/child_process.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sendwerk {

namespace {

using Steady = std::chrono::steady_clock;

constexpr qsizetype kOutputLimit = 8 * 1024;
constexpr std::chrono::milliseconds kStep(20);

void closeIfOpen(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The two pipes to the command: the input goes out through one, its output (stdout and
// stderr) comes back through the other. Our ends do not block; every end is closed
// when the conversation goes.
class Conversation {
public:
    explicit Conversation(const QByteArray& input) : input_(input) {}
    ~Conversation() {
        for (int* fd : {&toChild_, &fromChild_, &childInput_, &childOutput_}) closeIfOpen(*fd);
    }
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // Makes the pipes and gives the command's ends to `setup`; errno when it cannot.
    int open(ChildSetup& setup) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return errno;
        childInput_ = in[0];
        toChild_ = in[1];
        if (::pipe2(out, O_CLOEXEC) != 0) return errno;
        fromChild_ = out[0];
        childOutput_ = out[1];
        ::fcntl(toChild_, F_SETFL, O_NONBLOCK);
        ::fcntl(fromChild_, F_SETFL, O_NONBLOCK);
        setup.input = childInput_;
        setup.output = setup.errors = childOutput_;
        if (input_.isEmpty()) closeIfOpen(toChild_);
        return 0;
    }

    // Once the command has its ends (or has failed to start): ours alone stay open, so
    // the command's end of input and our end of output are seen.
    void closeChildEnds() {
        closeIfOpen(childInput_);
        closeIfOpen(childOutput_);
    }

    nfds_t watch(struct pollfd* watched) const {
        nfds_t count = 0;
        if (fromChild_ >= 0) watched[count++] = {fromChild_, POLLIN, 0};
        if (toChild_ >= 0) watched[count++] = {toChild_, POLLOUT, 0};
        return count;
    }

    void serve(const struct pollfd* watched, nfds_t count, QByteArray& output) {
        for (nfds_t i = 0; i < count; ++i) {
            if (watched[i].revents == 0) continue;
            if (watched[i].fd == fromChild_)
                readSome(output);
            else if (watched[i].fd == toChild_ && (!writeSome() || written_ == input_.size()))
                closeIfOpen(toChild_);
        }
    }

    void stopFeeding() { closeIfOpen(toChild_); }

    // What the command wrote before it ended; a helper it left behind keeps the pipe
    // open, so only what is there now.
    void collectWhatIsThere(QByteArray& output) {
        while (fromChild_ >= 0) {
            struct pollfd watched = {fromChild_, POLLIN, 0};
            if (::poll(&watched, 1, 0) <= 0) break;
            readSome(output);
        }
    }

private:
    // Writes what fits without blocking; SIGPIPE (the command stopped reading) is held
    // back and swallowed, so only this write sees EPIPE. False when the pipe is broken.
    bool writeSome() {
        sigset_t pipeSignal, previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        const ssize_t n = ::write(toChild_, input_.constData() + written_, size_t(input_.size() - written_));
        const int error = errno;
        if (n < 0 && error == EPIPE) {
            const struct timespec none {};
            ::sigtimedwait(&pipeSignal, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (n > 0) written_ += n;
        return n >= 0 || error == EAGAIN || error == EINTR;
    }

    void readSome(QByteArray& output) {
        char buffer[4096];
        const ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, std::min<qsizetype>(n, std::max<qsizetype>(0, kOutputLimit - output.size())));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            closeIfOpen(fromChild_);
    }

    const QByteArray& input_;
    qsizetype written_ = 0;
    int toChild_ = -1, fromChild_ = -1;       // ours
    int childInput_ = -1, childOutput_ = -1;  // the command's, until it has them
};

// Feeds the command and reads its output until it ends or the deadline passes; then it
// and its process group are killed. Returns its wait status; `timedOut` tells which.
int converse(pid_t pid, Conversation& talk, Steady::time_point deadline, const std::function<void()>& whileWaiting,
             PipedRun& run) {
    const ChildEnd end(pid);
    int status = 0;
    while (waitForChild(pid, status, WNOHANG) != pid) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            waitForChild(pid, status, 0);
            break;
        }
        struct pollfd watched[3];
        nfds_t count = talk.watch(watched);
        watched[count++] = {end.fd(), POLLIN, 0};
        ::poll(watched, count, int(std::min(left, kStep).count()));
        talk.serve(watched, count, run.output);
        if (whileWaiting) whileWaiting();
    }
    return status;
}

}  // namespace

PipedRun runWithInput(const QStringList& command, const QByteArray& input, std::chrono::milliseconds timeLimit,
                      const std::function<void()>& whileWaiting) {
    const Steady::time_point deadline = Steady::now() + timeLimit;
    PipedRun run;
    if (command.isEmpty() || command.front().isEmpty()) {
        run.failure = QStringLiteral("kein Befehl angegeben");
        return run;
    }
    Conversation talk(input);
    ChildSetup setup;
    setup.grouping = ChildSetup::Grouping::OwnGroup;
    if (const int error = talk.open(setup); error != 0) {
        run.failure = germanCause(error);
        return run;
    }
    const SpawnedChild child = spawnChild(command, {}, setup);
    talk.closeChildEnds();
    if (!child.started()) {
        run.failure = germanCause(child.error);
        return run;
    }
    run.started = true;
    const int status = converse(child.pid, talk, deadline, whileWaiting, run);
    talk.stopFeeding();
    talk.collectWhatIsThere(run.output);
    run.exitStatus = exitStatusOf(status);
    return run;
}

}  // namespace sendwerk
