/*
 * Checks that envelope ids are built as documented and read back to the same name and place, both
 * directly and from the front of a Message-ID, and that malformed, unsafe or foreign ids name
 * nothing.
 */
#include "queue/envelope_id.h"

#include <gtest/gtest.h>

namespace sendwerk {
namespace {

TEST(EnvelopeId, NamesTheOrderAndThePlaceAndReadsBack) {
    const struct Case {
        const char* F;
        int n;
        const char* envid;
    } cases[] = {
        {"Brief_123456_2024-07-15.ausg", 0, "sw-0-Brief_123456_2024-07-15+2Eausg"},
        {"Rundschreiben_654321_x.AUSG", 12, "sw-12-Rundschreiben_654321_x+2EAUSG"},
        {"Br\xc3\xa4utigam_123456_a b.ausg", 2, "sw-2-Br+C3+A4utigam_123456_a+20b+2Eausg"},
    };
    for (const Case& c : cases) {
        const QString F = QString::fromUtf8(c.F);
        EXPECT_EQ(envelopeIdFor(F, c.n), QString::fromLatin1(c.envid)) << c.F;
        const auto traced = tracedByEnvelopeId(QString::fromLatin1(c.envid));
        ASSERT_TRUE(traced) << c.F;
        EXPECT_EQ(traced->F, F);
        EXPECT_EQ(traced->n, c.n);
        const auto byMessageId =
            tracedByMessageId(QStringLiteral("<%1.0a1b2c.1721030400@firma.example>").arg(QLatin1String(c.envid)));
        ASSERT_TRUE(byMessageId) << c.F;
        EXPECT_EQ(byMessageId->F, F);
    }
}

TEST(EnvelopeId, ANameTooLongForAServerGivesNone) {
    EXPECT_TRUE(envelopeIdFor(QString(95, u'a') + QStringLiteral(".ausg"), 1).isEmpty());
}

TEST(EnvelopeId, WhatIsNoIdOfThisProgramNamesNothing) {
    // "sw--1-a" fails because the place text between the prefix and the first dash is empty;
    // "+2F", "+5C" and "+2E+2E" decode to "/", "\" and a leading dot, and "+00" decodes to NUL.
    for (const char* text : {"", "sw-", "sw-x-a", "sw--1-a", "sw-1-", "other-1-a", "sw-1-a+2", "sw-1-a+2g", "sw-1-a.b",
                             "sw-1-+2E+2E+2Fetc", "sw-1-a+5Cb", "sw-1-a+2Fb", "sw-1-+00"})
        EXPECT_FALSE(tracedByEnvelopeId(QString::fromLatin1(text))) << text;
    // The first has no program id before its dot; in the second the first dot comes after "@",
    // which no id may hold.
    for (const char* text : {"<0a1b2c.123@firma.example>", "<sw-1-a@firma.example>", "", "<>"})
        EXPECT_FALSE(tracedByMessageId(QString::fromLatin1(text))) << text;
}

}  // namespace
}  // namespace sendwerk
