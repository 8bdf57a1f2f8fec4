/*
 * Tests address splitting and checking on fixed strings. The cases cover names with and without
 * quotes, IDNA domains with ASCII or umlaut local parts, and the German causes given for refused
 * addresses.
 */
#include "mail_address.h"

#include <gtest/gtest.h>

namespace sendwerk::cmail {
namespace {

TEST(SplitAddress, FindsNameAndBareAddress) {
    const struct {
        const char* text;
        const char* name;
        const char* email;
    } cases[] = {
        {"a@b.de", "", "a@b.de"},
        {" a@b.de ", "", "a@b.de"},
        {"Büro <a@b.de>", "Büro", "a@b.de"},
        {"\"Büro, Nord\" <a@b.de>", "Büro, Nord", "a@b.de"},
        {"<a@b.de>", "", "a@b.de"},
    };
    for (const auto& c : cases) {
        const Address a = splitAddress(QString::fromUtf8(c.text));
        EXPECT_EQ(a.name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(a.email, QString::fromUtf8(c.email)) << c.text;
    }
}

TEST(MailAddress, DomainInAsciiLocalPartAsWritten) {
    const struct {
        const char* written;
        const char* envelope;
        bool smtputf8;
    } cases[] = {
        {"info@firma.de", "info@firma.de", false},
        {"Müller Bau <info@müller-bau.example>", "info@xn--mller-bau-q9a.example", false},
        {"jürgen@example.test", "jürgen@example.test", true},
        {"\"Jürgen, Büro\" <jürgen@straße.example>", "jürgen@xn--strae-oqa.example", true},
    };
    for (const auto& c : cases) {
        // Each failure inside the loop is labelled with the written address.
        SCOPED_TRACE(c.written);
        const Result<MailAddress> address = mailAddress(QString::fromUtf8(c.written));
        // ASSERT ends this case before a failed result is dereferenced below.
        ASSERT_TRUE(address.ok()) << address.cause().toStdString();
        // The domain is converted, "müller-bau.example" to "xn--mller-bau-q9a.example", while
        // "jürgen" stays as written.
        EXPECT_EQ(address->envelope(), QString::fromUtf8(c.envelope));
        // Only an umlaut in the local part needs SMTPUTF8; an umlaut domain does not.
        EXPECT_EQ(address->needsSmtpUtf8(), c.smtputf8);
        // written keeps the whole input, with the display name and brackets.
        EXPECT_EQ(address->written, QString::fromUtf8(c.written));
    }
}

TEST(MailAddress, RefusesWhatCannotGoIntoAnEnvelope) {
    const struct {
        const char* written;
        const char* says;
    } cases[] = {
        {"info@müller_bau.de", "lässt sich nicht in ihre ASCII-Form"},
        {"info@müller..de", "lässt sich nicht in ihre ASCII-Form"},
        {"@firma.de", "vor und nach dem @"},
        {"info@", "vor und nach dem @"},
        {"info@firma.de> NOTIFY=NEVER", "Leerzeichen und spitze Klammern"},
        {"in fo@firma.de", "Leerzeichen und spitze Klammern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const Result<MailAddress> address = mailAddress(QString::fromUtf8(c.written));
        ASSERT_FALSE(address.ok());
        // Every cause starts by quoting the written address, so the message names which address
        // failed.
        EXPECT_TRUE(
            address.cause().startsWith(QStringLiteral("Ungültige Adresse \"%1\": ").arg(QString::fromUtf8(c.written))))
            << address.cause().toStdString();
        // The phrase shows which check refused the address: the domain conversion, the "@" split,
        // or the blank and bracket check.
        EXPECT_TRUE(address.cause().contains(QString::fromUtf8(c.says))) << address.cause().toStdString();
    }
}

}  // namespace
}  // namespace sendwerk::cmail
