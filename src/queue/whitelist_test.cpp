#include "queue/whitelist.h"

#include <gtest/gtest.h>

namespace sendwerk {
namespace {

// A substring test against the whole file let "unde@example.org", "e@example.org" and
// "kunde@example.or" through when "kunde@example.org," was listed: a typo sent the
// office's documents to a stranger. An address passes only as a whole entry, or by an
// entry that approves its whole domain.
TEST(Whitelist, AnAddressPassesOnlyAsAWholeEntryOrByItsDomain) {
    const Whitelist list(
        "kunde@example.org,\r\nmax@b\nM\xDCLLER@Example.org;  zwei@x.de\tdrei@x.de\r\n"
        "@partner.example,\r\nbehoerde.example\r\n");
    const struct {
        QByteArray recipient;
        bool passes;
    } cases[] = {
        {"kunde@example.org", true},
        {"Kunde@Example.ORG", true},  // both sides lower-cased
        {"unde@example.org", false},  // a part of an entry
        {"e@example.org", false},
        {"kunde@example.or", false},
        {"kunde@example.org.evil", false},
        {"m\xFCller@example.org", true},  // the umlaut is lowered too
        {"zwei@x.de", true},              // entries cut at blanks and tabs too
        {"drei@x.de", true},
        {"max@b", true},
        {" max@b", false},  // a blank in front is in no entry
        {"max@b ", false},
        {"max@b,zwei@x.de", false},
        {"wer@partner.example", true},   // "@partner.example" approves its domain
        {"amt@behoerde.example", true},  // so does "behoerde.example"
        {"amt@BEHOERDE.example", true},
        {"amt@sub.behoerde.example", false},  // exactly that domain
        {"amt@behoerde.example.org", false},
        {"@behoerde.example", false},  // no local part
        {"wer@x.de", false},           // x.de is only part of entries
        {"fremd@x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(list.passes(c.recipient), c.passes) << c.recipient.toStdString();
}

// Recipients without "@" keep the test against the whole text: the placeholders pass
// when their words occur anywhere (offices rely on it), the others then fail the
// address test in any case.
TEST(Whitelist, ARecipientWithoutAtIsTestedAgainstTheWholeText) {
    const Whitelist list("max@b,\r\nxa@b\r\n");
    EXPECT_TRUE(list.passes("b,\r\nxa"));
    EXPECT_TRUE(list.passes(""));  // left to the address test
    EXPECT_FALSE(list.passes("Email"));
}

TEST(Whitelist, PlaceholdersPassOnlyWhenTheirWordsOccur) {
    EXPECT_TRUE(Whitelist("emailversand@firma.de\r\n").passes("Email"));
    EXPECT_FALSE(Whitelist("emailversand@firma.de\r\n").passes("Notiz"));
    EXPECT_TRUE(Whitelist("notiz\r\n").passes("Notiz"));
}

TEST(Whitelist, EmptyTextPassesNobody) { EXPECT_FALSE(Whitelist(QByteArray()).passes("a@b")); }

TEST(Whitelist, LowerCaseOfWindows1252Letters) {
    EXPECT_EQ(lower1252("AZ\xC0\xD6\xD7\xD8\xDE\xDF\x8A\x8C\x8E\x9F"
                        "az"),
              "az\xE0\xF6\xD7\xF8\xFE\xDF\x9A\x9C\x9E\xFF"
              "az");
}

}  // namespace
}  // namespace sendwerk
