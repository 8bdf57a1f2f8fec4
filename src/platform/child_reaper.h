// Reaps the children that no one waits for (programs started "without waiting"), so
// none of them stays a zombie, however many are started: a thread of its own, started
// with the first child handed in, waits for each to end and reaps it at once. It knows
// only the children it is given and leaves every other child to its own waiter.
// When the reaper is destroyed, its thread goes on until the children still running
// have ended and are reaped, then ends by itself (or with the program, which leaves
// the rest to the system). adopt() may be called from any thread.
#pragma once

#include <sys/types.h>

#include <memory>

namespace sendwerk {

class ChildReaper {
public:
    ChildReaper();
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    void adopt(pid_t child);

private:
    struct Intake;  // shared by the owner and the thread, which may outlive it
    static void reapAsTheyEnd(const std::shared_ptr<Intake>& intake);

    std::shared_ptr<Intake> intake_;
};

}  // namespace sendwerk
