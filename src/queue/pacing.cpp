/*
 * Skips screen-only pauses in the fast pace, either by not waiting or by handing out a clock whose
 * pause does nothing.
 */
#include "queue/pacing.h"

#include "queue/queue_context.h"

namespace sendwerk {

void screenPause(QueueContext& context, double seconds) {
    if (!context.pace.fast()) context.clock.pause(seconds);
}

Clock& screenClock(QueueContext& context, UnpacedClock& unpaced) {
    return context.pace.fast() ? static_cast<Clock&>(unpaced) : context.clock;
}

}  // namespace sendwerk
