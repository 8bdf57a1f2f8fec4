#include "platform/child_reaper.h"

#include "platform/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sendwerk {

struct ChildReaper::Intake {
    std::mutex mutex;
    std::vector<pid_t> arrived;  // handed in, not yet watched by the thread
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
    pid_t pid;
    ChildEnd end;
};

// True when the child is gone: reaped now, or no child of ours any more.
bool reaped(pid_t pid) {
    int status = 0;
    const pid_t result = waitForChild(pid, status, WNOHANG);
    return result == pid || result < 0;
}

}  // namespace

void ChildReaper::reapAsTheyEnd(const std::shared_ptr<Intake>& intake) {
    std::vector<Watched> watched;
    for (;;) {
        bool ownerGone = false;
        {
            const std::lock_guard lock(intake->mutex);
            for (const pid_t pid : intake->arrived) watched.push_back({pid, ChildEnd(pid)});
            intake->arrived.clear();
            ownerGone = intake->ownerGone;
        }
        std::erase_if(watched, [](const Watched& child) { return reaped(child.pid); });
        if (ownerGone && watched.empty()) return;
        std::vector<struct pollfd> descriptors = {{intake->wakeUp, POLLIN, 0}};
        bool blind = intake->wakeUp < 0;
        for (const Watched& child : watched) {
            descriptors.push_back({child.end.fd(), POLLIN, 0});
            blind = blind || child.end.fd() < 0;
        }
        ::poll(descriptors.data(), descriptors.size(), blind ? kBlindLookMs : -1);
        if (descriptors.front().revents & POLLIN) intake->drainWakeUp();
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

void ChildReaper::adopt(pid_t child) {
    {
        const std::lock_guard lock(intake_->mutex);
        intake_->arrived.push_back(child);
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
