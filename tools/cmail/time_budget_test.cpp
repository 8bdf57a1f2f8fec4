#include "time_budget.h"

#include <gtest/gtest.h>

namespace sendwerk::cmail {
namespace {

using std::chrono::milliseconds;

// The network gives up first, the watchdog after it, both before the promised end; a
// budget asked longer than the whole one keeps the whole one's limits.
TEST(TimeBudget, NetworkAndWatchdogEndWithinTheBudget) {
    const struct Case {
        milliseconds length;
        milliseconds network;
        milliseconds hard;
    } cases[] = {
        {TimeBudget::whole, milliseconds(10000), milliseconds(11500)},
        {milliseconds(3000), milliseconds(2500), milliseconds(2875)},
        {milliseconds(60000), milliseconds(10000), milliseconds(11500)},
    };
    const TimeBudget::Clock::time_point start{};
    for (const Case& c : cases) {
        const TimeBudget budget(start, c.length);
        EXPECT_EQ(budget.networkEnd() - start, c.network) << c.length.count();
        EXPECT_EQ(budget.hardEnd() - start, c.hard) << c.length.count();
    }
    EXPECT_EQ(TimeBudget(start).hardEnd() - start, milliseconds(11500));
}

}  // namespace
}  // namespace sendwerk::cmail
