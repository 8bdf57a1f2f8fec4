/*
 * Makes vmime's timeout handlers from a TimeBudget; each handler shares the factory's budget
 * pointer and reports a timeout once its network end has passed.
 */
#include "time_budget.h"

namespace sendwerk::cmail {

namespace {

class BudgetTimeoutHandler : public vmime::net::timeoutHandler {
public:
    explicit BudgetTimeoutHandler(std::shared_ptr<const TimeBudget> budget) : budget_(std::move(budget)) {}

    bool isTimeOut() override { return budget_->networkSpent(); }
    // Nothing to reset: the deadline is fixed by the budget.
    void resetTimeOut() override {}
    // Never extend: the whole run has one budget.
    bool handleTimeOut() override { return false; }

private:
    std::shared_ptr<const TimeBudget> budget_;
};

}  // namespace

vmime::shared_ptr<vmime::net::timeoutHandler> BudgetTimeouts::create() {
    return vmime::make_shared<BudgetTimeoutHandler>(budget_);
}

}  // namespace sendwerk::cmail
