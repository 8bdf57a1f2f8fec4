// The time budget of one cmail run. The dispatcher stops looking for the result file
// 15 s after the start; cmail promises it within the whole budget, 12 s. It gives up on
// the network at 5/6 of the budget (10 s) and, should anything still hang then (a
// blocking call that ignores vmime's timeout handler), the watchdog writes the result at
// 23/24 of it (11.5 s) and ends the process. A caller may ask for a shorter budget
// ("-budget:", for tests of a stalling server); never a longer one.
//
// BudgetTimeouts plugs the budget into vmime: every wait on a socket (connect, TLS
// handshake, each reply) ends when the budget is spent, whatever vmime resets. A
// session that sends several mails over one connection gives each mail a budget of its
// own: the handlers then read the one the session holds at the moment (a TimeBudget
// behind a shared pointer, changed between mails on the thread that talks to the
// server). Thread-safe otherwise: a budget is immutable once made.
#pragma once

#include <vmime/net/timeoutHandler.hpp>

#include <algorithm>
#include <chrono>
#include <memory>

namespace sendwerk::cmail {

class TimeBudget {
public:
    using Clock = std::chrono::steady_clock;

    // The promise to the dispatcher, and the longest budget there is.
    static constexpr std::chrono::milliseconds whole{12000};

    // `length` above `whole` is cut to it.
    explicit TimeBudget(Clock::time_point start, std::chrono::milliseconds length = whole)
        : start_(start),
          networkEnd_(start + std::min(length, whole) * 5 / 6),
          hardEnd_(start + std::min(length, whole) * 23 / 24) {}

    Clock::time_point start() const { return start_; }
    Clock::time_point networkEnd() const { return networkEnd_; }
    // When the watchdog writes the result, whatever still hangs.
    Clock::time_point hardEnd() const { return hardEnd_; }
    bool networkSpent() const { return Clock::now() >= networkEnd_; }

private:
    Clock::time_point start_;
    Clock::time_point networkEnd_;
    Clock::time_point hardEnd_;
};

class BudgetTimeouts : public vmime::net::timeoutHandlerFactory {
public:
    explicit BudgetTimeouts(TimeBudget budget) : budget_(std::make_shared<TimeBudget>(budget)) {}
    // The budget the session holds now, whichever mail that is.
    explicit BudgetTimeouts(std::shared_ptr<const TimeBudget> current) : budget_(std::move(current)) {}
    vmime::shared_ptr<vmime::net::timeoutHandler> create() override;

private:
    std::shared_ptr<const TimeBudget> budget_;
};

}  // namespace sendwerk::cmail
