// The pauses of the office's rules that only pace the screen (1 s after the pending
// list, 2 s after the mail is shown, 2.5 s after an order, 3 s after a quarantine, 1 s
// per archive folder made, 5 s after the error report mail): the fast pace
// ([queue] pace=fast, platform/queue_pace.h) leaves them out. Waits that guard something
// (the settle time, the mail client's answer, the provider's limits) are never paced
// here. GUI thread.
#pragma once

#include "platform/clock.h"

namespace sendwerk {

struct QueueContext;

// Pauses `seconds` in the office's pace, not at all in the fast one.
void screenPause(QueueContext& context, double seconds);

// The time of `inner` without its pauses: for the steps whose own pauses only pace the
// screen, in the fast pace.
class UnpacedClock final : public Clock {
public:
    explicit UnpacedClock(const Clock& inner) : inner_(inner) {}
    QDateTime now() const override { return inner_.now(); }
    void pause(double) override {}

private:
    const Clock& inner_;
};

// The clock for such a step: the context's own in the office's pace, `unpaced` in the
// fast one.
Clock& screenClock(QueueContext& context, UnpacedClock& unpaced);

}  // namespace sendwerk
