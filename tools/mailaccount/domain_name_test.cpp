/*
 * Table tests for asciiDomain. Names with umlauts or capitals convert to their xn-- form, while
 * ASCII names, even one with an underscore, come back unchanged because the ASCII path checks
 * nothing. Names that libidn2 or the label check refuse yield a Failure whose cause starts with
 * the quoted name.
 */
#include "mailaccount/domain_name.h"

#include <gtest/gtest.h>

namespace sendwerk::mailaccount {
namespace {

TEST(DomainName, UmlautsTurnIntoTheirAsciiFormAndAsciiStaysAsItIs) {
    const struct Case {
        const char* written;
        const char* ascii;
    } cases[] = {
        {"müller-bau.example", "xn--mller-bau-q9a.example"},
        // UTS #46 maps capitals first; "ß" stays a letter of its own (non-transitional).
        {"MÜLLER-Bau.example", "xn--mller-bau-q9a.example"},
        {"straße.de", "xn--strae-oqa.de"},
        {"bücher.köln", "xn--bcher-kva.xn--kln-sna"},
        {"firma.de", "firma.de"},
        {"Firma_Nord.DE", "Firma_Nord.DE"},
        {"xn--mller-bau-q9a.example", "xn--mller-bau-q9a.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const Result<QString> converted = asciiDomain(QString::fromUtf8(c.written));
        ASSERT_TRUE(converted.ok()) << converted.cause().toStdString();
        EXPECT_EQ(converted->toStdString(), c.ascii);
    }
}

TEST(DomainName, ANameThatCannotBeConvertedIsRefusedWithItsName) {
    // "müller_bau.de" is refused while "Firma_Nord.DE" passed, because only non-ASCII names reach
    // the check for letters, digits and hyphens.
    for (const char* written : {"mü ller.de", "müller_bau.de", "müller..de", "mü<ller.de", "☃.example", "-müller.de"}) {
        SCOPED_TRACE(written);
        const Result<QString> converted = asciiDomain(QString::fromUtf8(written));
        ASSERT_FALSE(converted.ok()) << converted->toStdString();
        // Only the common start is compared, because asciiDomain's two refusal messages differ
        // after it.
        EXPECT_TRUE(converted.cause().startsWith(
            QStringLiteral("Die Domain \"%1\" lässt sich nicht").arg(QString::fromUtf8(written))))
            << converted.cause().toStdString();
    }
}

}  // namespace
}  // namespace sendwerk::mailaccount
