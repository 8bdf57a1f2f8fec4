// Reaps the children that no one waits for (programs started "without waiting"), so
// none of them stays a zombie, however many are started: a thread of its own, started
// with the first child handed in, waits for each to end and reaps it at once. It knows
// only the children it is given and leaves every other child to its own waiter.
// When the reaper is destroyed, its thread goes on until the children still running
// have ended and are reaped, then ends by itself (or with the program, which leaves
// the rest to the system). adopt() may be called from any thread.
//
// A child can be adopted with an outcome to fill: then the thread also reads what the
// child writes on the pipe given as its standard error (keeping the first kilobytes,
// and passing everything on to this process's standard error, where it went before),
// and notes the exit status when it reaps the child.
#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace sendwerk {

// What became of a child started without waiting, as far as the reaper has seen it.
// Thread-safe.
class ChildOutcome {
public:
    struct State {
        bool ended = false;
        int exitStatus = -1;  // exitStatusOf(): 128 + the signal's number when a signal ended it
        QByteArray errors;    // the start of what it wrote on its standard error
    };
    State state() const;
    // Waits until the child has ended and is reaped, at most `limit`; its state then.
    State awaitEnd(std::chrono::milliseconds limit) const;

    // For the reaper.
    void addErrors(const char* bytes, qsizetype size);
    void end(int exitStatus);

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    State state_;
};

class ChildReaper {
public:
    ChildReaper();
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    void adopt(pid_t child);
    // Also reads `errors` (the read end of the child's standard error; the reaper owns
    // it from now on and closes it) into `outcome`, and notes the exit status there.
    void adopt(pid_t child, int errors, std::shared_ptr<ChildOutcome> outcome);

private:
    struct Intake;  // shared by the owner and the thread, which may outlive it
    static void reapAsTheyEnd(const std::shared_ptr<Intake>& intake);

    std::shared_ptr<Intake> intake_;
};

}  // namespace sendwerk
