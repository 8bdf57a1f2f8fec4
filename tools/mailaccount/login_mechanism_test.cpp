#include "mailaccount/login_mechanism.h"

#include <gtest/gtest.h>

namespace sendwerk::mailaccount {
namespace {

TEST(LoginMechanism, OneMechanismTheBestTheServerOffers) {
    const struct Case {
        QStringList offered;
        bool secured;
        const char* chosen;
    } cases[] = {
        {{"PLAIN", "LOGIN"}, true, "PLAIN"},
        {{"LOGIN", "PLAIN"}, true, "PLAIN"},
        {{"LOGIN"}, true, "LOGIN"},
        {{"CRAM-MD5", "LOGIN"}, true, "LOGIN"},
        {{"CRAM-MD5", "DIGEST-MD5"}, true, "CRAM-MD5"},
        {{"SCRAM-SHA-1", "CRAM-MD5"}, true, "SCRAM-SHA-1"},
        // In clear the password itself goes out only when nothing else is offered.
        {{"PLAIN", "LOGIN", "CRAM-MD5"}, false, "CRAM-MD5"},
        {{"PLAIN", "LOGIN"}, false, "PLAIN"},
        // Nothing that a user and a password can do.
        {{"GSSAPI", "SCRAM-SHA-256-PLUS", "EXTERNAL", "ANONYMOUS"}, true, ""},
        {{}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.join(' ').toStdString() + (c.secured ? " in TLS" : " in clear"));
        EXPECT_EQ(chooseMechanism(c.offered, c.secured).toStdString(), c.chosen);
    }
}

}  // namespace
}  // namespace sendwerk::mailaccount
