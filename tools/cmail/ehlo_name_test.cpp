/*
 * Tests the EHLO name choice and the address literal forms on fixed strings, without touching the
 * host or vmime.
 */
#include "ehlo_name.h"

#include <gtest/gtest.h>

namespace sendwerk::cmail {
namespace {

TEST(EhloName, AFullDomainNameOrElseTheAddressLiteralOfTheLocalEnd) {
    const struct {
        const char* host;
        const char* local;
        const char* announced;
    } cases[] = {
        {"pc1.buero.example", "[192.0.2.7]", "pc1.buero.example"},
        {"vm", "[192.0.2.7]", "[192.0.2.7]"},
        {"vm", "[IPv6:2001:db8::7]", "[IPv6:2001:db8::7]"},
        {"localhost", "[127.0.0.1]", "[127.0.0.1]"},
        {"pc_1.buero.example", "[127.0.0.1]", "[127.0.0.1]"},
        {"buero.", "[127.0.0.1]", "[127.0.0.1]"},
        {"-pc.buero.example", "[127.0.0.1]", "[127.0.0.1]"},
        {"10.0.0.1", "[10.0.0.1]", "[10.0.0.1]"},
        // Not connected yet: the host name as it is.
        {"vm", "", "vm"},
    };
    // "pc_1" fails on its underscore, "buero." on its empty last label, and "-pc" on its leading
    // hyphen. Each of these falls back to the literal.
    for (const auto& c : cases) EXPECT_EQ(ehloName(c.host, c.local), c.announced) << c.host << " " << c.local;
}

TEST(EhloName, AddressLiteralsOfRfc5321) {
    EXPECT_EQ(addressLiteral("127.0.0.1"), "[127.0.0.1]");
    // The "IPv6:" tag is followed directly by the address's own colons.
    EXPECT_EQ(addressLiteral("::1"), "[IPv6:::1]");
    EXPECT_EQ(addressLiteral("mail.example"), "");
    EXPECT_EQ(addressLiteral(""), "");
}

}  // namespace
}  // namespace sendwerk::cmail
