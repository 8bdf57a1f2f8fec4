/*
 * Tests checkRecipient and lookUpOrder against an order table the test office writes: a table of
 * recipients, order numbers and list flags with their expected verdicts and addresses, the
 * whitelist running before any look-up, the cause given when no table exists, and the caller's
 * selected work area kept.
 */
#include "queue/recipient_check.h"

#include <gtest/gtest.h>

#include "queue/testing/queue_office.h"
#include "queue/whitelist.h"

namespace sendwerk {
namespace {

using testing::QueueOffice;

TEST(RecipientCheck, WhitelistPlaceholdersAndAddressTest) {
    QueueOffice o(false);
    // Each row is order number, contact field and memo note; 4713 has no marker and 4714 no CR
    // after its address.
    o.writeOrderTable({
        {4711, "  kontakt@kunde.de  ", "Rueckruf erbeten\r\nEmail: k@f\r\nDanke"},
        {4712, "", "Bitte an\r\nE-Mail:  liste@kunde.de \r\n"},
        {4713, "x@y", "keine Adresse hier"},
        {4714, "x@y", "Email: ohne@zeilenende"},
        {12, "zwoelf@kunde.de", ""},
    });
    // Both placeholders are on the whitelist, so only the look-up and the address test decide
    // their verdicts.
    const Whitelist whitelist("email\r\nnotiz\r\nok@firma.de\r\nherr meier\r\n");
    // The expected address is the resolved one, or the recipient as written when nothing was
    // resolved; "000012" checks the numeric key and "999999" an order missing from the table.
    const struct {
        const char* recipient;
        const char* auftrag;
        bool list;
        Verdict verdict;
        const char* address;
    } cases[] = {
        {"OK@Firma.de", "004711", false, Verdict::Send, "OK@Firma.de"},
        {"fremd@x.de", "004711", false, Verdict::Quarantine, "fremd@x.de"},
        {" ok@firma.de", "004711", true, Verdict::Quarantine, " ok@firma.de"},
        {"Herr Meier", "004711", false, Verdict::NoAddress, "Herr Meier"},
        {"Email", "004711", false, Verdict::Send, "kontakt@kunde.de"},
        {"Email", "000012", false, Verdict::Send, "zwoelf@kunde.de"},
        {"Email", "999999", false, Verdict::NoAddress, ""},  // not in the table
        {"Notiz", "004711", false, Verdict::Send, "k@f"},
        {"Notiz", "004711", true, Verdict::Send, "k@f"},
        {"Notiz", "004712", false, Verdict::NoAddress, "Notiz"},  // "E-Mail:" only counts in a list
        {"Notiz", "004712", true, Verdict::Send, "liste@kunde.de"},
        {"Notiz", "004713", false, Verdict::NoAddress, "Notiz"},
        {"Notiz", "004714", false, Verdict::NoAddress, ""},       // no line end after the address
        {"email", "004711", false, Verdict::NoAddress, "email"},  // placeholders are case-sensitive
        {"", "004711", true, Verdict::NoAddress, ""},
    };
    for (const auto& c : cases) {
        const RecipientResult r = checkRecipient(c.recipient, QString::fromLatin1(c.auftrag), c.list, whitelist,
                                                 o.areas, o.context.orderTableFolder);
        // The recipient and order number name the row that failed.
        EXPECT_EQ(r.verdict, c.verdict) << c.recipient << " " << c.auftrag;
        EXPECT_EQ(r.address, c.address) << c.recipient << " " << c.auftrag;
    }
    EXPECT_FALSE(o.areas.isOpen(1));  // closed after each lookup
}

TEST(RecipientCheck, PlaceholderNotOnTheWhitelistIsQuarantinedBeforeAnyLookup) {
    QueueOffice o(false);  // no order table at all: a lookup would fail
    // With no table a look-up would fail, so Quarantine shows the whitelist decided first.
    const RecipientResult r = checkRecipient("Email", QStringLiteral("004711"), false, Whitelist("ok@firma.de"),
                                             o.areas, o.context.orderTableFolder);
    EXPECT_EQ(r.verdict, Verdict::Quarantine);
}

// A look-up that cannot be made is the order's own problem, with the cause, and leaves
// work area 1 closed.
TEST(RecipientCheck, ALookUpThatCannotBeMadeGivesItsCause) {
    QueueOffice o(false);
    // No table is written, so both placeholders reach a failed look-up; the address stays the
    // placeholder and the cause names the table "best".
    for (const char* placeholder : {"Email", "Notiz"}) {
        const RecipientResult r = checkRecipient(placeholder, QStringLiteral("004711"), false, Whitelist("email notiz"),
                                                 o.areas, o.context.orderTableFolder);
        EXPECT_EQ(r.verdict, Verdict::NoLookUp) << placeholder;
        EXPECT_EQ(r.address, placeholder);
        EXPECT_TRUE(r.cause.startsWith(QStringLiteral("Die Auftragstabelle ist nicht zu lesen: ")))
            << r.cause.toStdString();
        EXPECT_TRUE(r.cause.contains(QStringLiteral("best"))) << r.cause.toStdString();
        // The area is closed on the failure path too, by the guard in lookUpOrder.
        EXPECT_FALSE(o.areas.isOpen(1));
    }
}

TEST(RecipientCheck, LookupKeepsTheSelectedWorkArea) {
    QueueOffice o(false);
    o.writeOrderTable({{1, "a@b", ""}});
    // Area 28 is selected while lookUpOrder works in area 1, so the check shows the caller's
    // selection is put back.
    o.areas.select(28);
    EXPECT_TRUE(lookUpOrder(o.areas, o.context.orderTableFolder, QStringLiteral("000001")));
    EXPECT_EQ(o.areas.selected(), 28);
}

}  // namespace
}  // namespace sendwerk
