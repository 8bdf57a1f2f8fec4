#include "platform/child_reaper.h"

#include "platform/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sendwerk {

namespace {

// A child handed in: with an outcome to fill, also the read end of its standard error.
struct Adopted {
    pid_t pid;
    int errors = -1;
    std::shared_ptr<ChildOutcome> outcome;
};

// What an outcome keeps of a child's standard error; the rest only goes on to ours.
constexpr qsizetype kKeptErrorBytes = 16 * 1024;

}  // namespace

ChildOutcome::State ChildOutcome::state() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

void ChildOutcome::addErrors(const char* bytes, qsizetype size) {
    const std::lock_guard lock(mutex_);
    state_.errors.append(bytes, std::min(size, kKeptErrorBytes - state_.errors.size()));
}

ChildOutcome::State ChildOutcome::awaitEnd(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    ended_.wait_for(lock, limit, [this] { return state_.ended; });
    return state_;
}

void ChildOutcome::end(int exitStatus) {
    {
        const std::lock_guard lock(mutex_);
        state_.ended = true;
        state_.exitStatus = exitStatus;
    }
    ended_.notify_all();
}

struct ChildReaper::Intake {
    std::mutex mutex;
    std::vector<Adopted> arrived;  // handed in, not yet watched by the thread
    bool ownerGone = false;
    bool threadStarted = false;
    int wakeUp = ::eventfd(0, EFD_CLOEXEC);  // a child arrived, or the owner went

    ~Intake() {
        if (wakeUp >= 0) ::close(wakeUp);
    }
    void wake() const {
        if (wakeUp < 0) return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakeUp, &one, sizeof one);
    }
    void drainWakeUp() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(wakeUp, &count, sizeof count);
    }
};

namespace {

// How often the thread looks anyway where it cannot be told: without its wake-up
// descriptor, or for a child the kernel gave no pidfd for (descriptors ran out).
constexpr int kBlindLookMs = 100;

struct Watched {
    Adopted child;
    ChildEnd end;
};

// Reads what the child wrote on its standard error so far; false at its end (the
// child and everyone else closed it, or it failed).
bool readErrors(const Adopted& child) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(child.errors, buffer, sizeof buffer);
        if (got > 0) {
            child.outcome->addErrors(buffer, got);
            [[maybe_unused]] const ssize_t passed = ::write(STDERR_FILENO, buffer, size_t(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && errno == EAGAIN;
    }
}

// True when the child is gone: reaped now (its outcome, if any, told), or no child of
// ours any more.
bool reaped(const Adopted& child) {
    int status = 0;
    const pid_t result = waitForChild(child.pid, status, WNOHANG);
    if (result != child.pid && result >= 0) return false;
    if (child.outcome) {
        if (child.errors >= 0) {
            readErrors(child);
            ::close(child.errors);
        }
        child.outcome->end(result == child.pid ? exitStatusOf(status) : -1);
    }
    return true;
}

}  // namespace

void ChildReaper::reapAsTheyEnd(const std::shared_ptr<Intake>& intake) {
    std::vector<Watched> watched;
    for (;;) {
        bool ownerGone = false;
        {
            const std::lock_guard lock(intake->mutex);
            for (const Adopted& child : intake->arrived) watched.push_back({child, ChildEnd(child.pid)});
            intake->arrived.clear();
            ownerGone = intake->ownerGone;
        }
        std::erase_if(watched, [](const Watched& w) { return reaped(w.child); });
        if (ownerGone && watched.empty()) return;
        std::vector<struct pollfd> descriptors = {{intake->wakeUp, POLLIN, 0}};
        bool blind = intake->wakeUp < 0;
        for (const Watched& w : watched) {
            descriptors.push_back({w.end.fd(), POLLIN, 0});
            blind = blind || w.end.fd() < 0;
        }
        // The pipes of standard error, read as they fill, so a child never waits on a
        // full pipe; one at its end is no longer polled.
        std::vector<Watched*> reading;
        for (Watched& w : watched)
            if (w.child.errors >= 0) {
                descriptors.push_back({w.child.errors, POLLIN, 0});
                reading.push_back(&w);
            }
        ::poll(descriptors.data(), descriptors.size(), blind ? kBlindLookMs : -1);
        if (descriptors.front().revents & POLLIN) intake->drainWakeUp();
        for (std::size_t i = 0; i < reading.size(); ++i) {
            const short events = descriptors[descriptors.size() - reading.size() + i].revents;
            if (events == 0 || readErrors(reading[i]->child)) continue;
            ::close(reading[i]->child.errors);
            reading[i]->child.errors = -1;
        }
    }
}

ChildReaper::ChildReaper() : intake_(std::make_shared<Intake>()) {}

ChildReaper::~ChildReaper() {
    {
        const std::lock_guard lock(intake_->mutex);
        intake_->ownerGone = true;
    }
    intake_->wake();
}

void ChildReaper::adopt(pid_t child) { adopt(child, -1, nullptr); }

void ChildReaper::adopt(pid_t child, int errors, std::shared_ptr<ChildOutcome> outcome) {
    {
        const std::lock_guard lock(intake_->mutex);
        intake_->arrived.push_back({child, errors, std::move(outcome)});
        if (!intake_->threadStarted) {
            // The thread takes no signals: they stay with the threads that handle them.
            sigset_t all, previous;
            sigfillset(&all);
            ::pthread_sigmask(SIG_SETMASK, &all, &previous);
            try {
                std::thread(reapAsTheyEnd, intake_).detach();
                intake_->threadStarted = true;
            } catch (const std::system_error&) {
                // No thread now: the child waits in `arrived` for the next adopt().
            }
            ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
    }
    intake_->wake();
}

}  // namespace sendwerk
