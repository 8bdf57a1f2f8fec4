// Runs a piece of a test in a forked child without root's rights (as "nobody"), so a
// folder that may not be changed really cannot be changed: tests run as root in CI,
// and root writes anywhere. The office's root is opened to everyone for this; what the
// child may change is up to the folder modes the test sets.
#pragma once

#include <functional>

namespace sendwerk::testing {

class TempOffice;

// The child's exit status: `body`'s return value, 3 when the rights could not be
// dropped, -1 when it died by a signal.
int asOrdinaryUser(const TempOffice& office, const std::function<int()>& body);

}  // namespace sendwerk::testing
