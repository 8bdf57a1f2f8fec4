/*
 * Tests storedBytes and fieldText in both directions from tables of cases. The first table pairs a
 * field, typed text and a code-page mark with the expected stored bytes or a refusal. Its cases
 * cover several code pages, width and decimal limits, the 32-bit bounds, and the date and logical
 * forms. The second table starts from stored bytes and checks the shown text and its width. For
 * most of its cases it also types that text back in and checks that it shows the same again.
 */
#include "dbf/field_text.h"

#include <gtest/gtest.h>

namespace sendwerk::dbf {
namespace {

const FieldDef kName{"NAME", 'C', 5, 0};
const FieldDef kAmount{"BETRAG", 'N', 7, 2};
// The widths of 20 exceed the digits a double holds exactly, so the cases on these fields show
// that digits are carried as text.
const FieldDef kLong{"Z", 'N', 20, 0};
const FieldDef kLongDecimals{"P", 'N', 20, 4};
const FieldDef kFloat{"KURS", 'F', 10, 3};
const FieldDef kCount{"ANZAHL", 'I', 4, 0};
const FieldDef kDay{"TAG", 'D', 8, 0};
const FieldDef kDone{"OK", 'L', 1, 0};

// Dereferences without a check, so every mark these cases use must be one codePageOfMark knows.
const CodePage& page(std::uint8_t mark) { return *codePageOfMark(mark); }

TEST(FieldTextTest, TypedTextBecomesTheStoredBytesOrIsRefused) {
    const struct {
        FieldDef field;
        QString text;
        std::uint8_t mark;   // the table's code page
        const char* stored;  // nullptr: refused
    } cases[] = {
        {kName, "Anna", 0x03, "Anna "},
        {kName, "Anna      ", 0x03, "Anna "},  // trailing blanks do not count towards the width
        {kName, QString::fromUtf8("Weiß"), 0x00, "Wei\xDF "},
        {kName, QString::fromUtf8("Weiß"), 0x02, "Wei\xE1 "},  // DOS 850
        {kName, QString::fromUtf8("€„“–"), 0x03, "\x80\x84\x93\x96 "},
        {kName, QString::fromUtf8("Łódź"), 0xC8, "\xA3\xF3\x64\x9F "},  // Windows-1250
        {kName, QString::fromUtf8("Łódź"), 0x64, "\x9D\xA2\x64\xAB "},  // DOS 852
        {kName, QString::fromUtf8("Жук"), 0xC9, "\xC6\xF3\xEA  "},      // Windows-1251
        {kName, QString::fromUtf8("Жук"), 0x65, "\x86\xE3\xAA  "},      // DOS 866
        {kName, QString::fromUtf8("€"), 0x02, nullptr},                 // DOS 850 has no euro sign
        {kName, QString::fromUtf8("Łódź"), 0x03, nullptr},
        {kName, "Annabell", 0x03, nullptr},  // too long: never stored cut
        {kName, QString::fromUtf8("ĉ"), 0x03, nullptr},
        {kAmount, "12,5", 0x03, "  12.50"},
        {kAmount, " -3 ", 0x03, "  -3.00"},
        {kAmount, "-0", 0x03, "   0.00"},
        {kAmount, "", 0x03, "       "},
        {kAmount, "1.239", 0x03, nullptr},   // never rounded
        {kAmount, "123456", 0x03, nullptr},  // would need 9 places: never asterisks
        {kAmount, "zwei", 0x03, nullptr},
        {kAmount, "1e3", 0x03, nullptr},
        {kLong, "12345678901234567890", 0x03, "12345678901234567890"},  // beyond a double's digits
        {kLong, "-1234567890123456789", 0x03, "-1234567890123456789"},
        {kLong, "123456789012345678901", 0x03, nullptr},
        {kLongDecimals, "123456789012345,6789", 0x03, "123456789012345.6789"},
        {kLongDecimals, "-12345678901234.5", 0x03, "-12345678901234.5000"},
        {kFloat, "3.14159", 0x03, nullptr},
        {kFloat, "-2.5", 0x03, "    -2.500"},
        {kCount, "-2147483648", 0x03, "\x00\x00\x00\x80"},
        {kCount, "258", 0x03, "\x02\x01\x00\x00"},
        {kCount, "2147483648", 0x03, nullptr},
        {kCount, "1.5", 0x03, nullptr},
        {kDay, "15.07.2024", 0x03, "20240715"},
        {kDay, "20240715", 0x03, "20240715"},
        {kDay, "          ", 0x03, "        "},
        {kDay, "31.02.2024", 0x03, nullptr},
        {kDone, "j", 0x03, "T"},
        {kDone, "N", 0x03, "F"},
        {kDone, "x", 0x03, nullptr},
    };
    // Runs each case in turn; `what` names the field and the typed text in every failure message.
    for (const auto& c : cases) {
        const Result<QByteArray> bytes = storedBytes(c.field, c.text, page(c.mark));
        const std::string what = c.field.name.toStdString() + " <- \"" + c.text.toStdString() + "\"";
        if (c.stored == nullptr) {
            EXPECT_FALSE(bytes.ok()) << what;
            // A refusal must also name the field in its cause, not merely fail.
            EXPECT_TRUE(bytes.cause().contains(c.field.name)) << what << ": " << bytes.cause().toStdString();
        } else {
            ASSERT_TRUE(bytes.ok()) << what << ": " << bytes.cause().toStdString();
            // Expected bytes are C strings, so their length comes from qstrlen. The exception is
            // I, whose four bytes may contain zeros and are taken as exactly four; for example,
            // 258 is stored as 02 01 00 00.
            EXPECT_EQ(*bytes, QByteArray(c.stored, c.field.type == 'I' ? 4 : qsizetype(qstrlen(c.stored)))) << what;
        }
    }
}

// Pins the exact German message, including the code page's name and the refused character.
TEST(FieldTextTest, ARefusedCharacterIsNamedWithTheCodePage) {
    const Result<QByteArray> bytes = storedBytes(kName, QString::fromUtf8("K€ln"), page(0x02));
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.cause(), QString::fromUtf8("Der Wert für NAME enthält Zeichen, die DOS 850 nicht kennt: €"));
}

// Stored bytes, including forms other writers produce, must show in the office's form at exactly
// textWidth. What is shown must store back to bytes that show the same text.
TEST(FieldTextTest, StoredBytesAreShownInTheFormTheOfficeTypes) {
    const struct {
        FieldDef field;
        QByteArray stored;
        std::uint8_t mark;
        QString text;
        bool typedBack = true;  // the text shown is one the field takes back
    } cases[] = {
        {kName, "Wei\xDF ", 0x00, QString::fromUtf8("Weiß ")},
        {kName, "Wei\xE1 ", 0x02, QString::fromUtf8("Weiß ")},
        {kName, "\xA3\xF3\x64\x9F ", 0xC8, QString::fromUtf8("Łódź ")},
        {kName, "\x86\xE3\xAA  ", 0x65, QString::fromUtf8("Жук  ")},
        {kAmount, "12.5   ", 0x03, "  12.50"},  // another writer's left-aligned number
        {kAmount, "       ", 0x03, "       "},
        {kAmount, "*******", 0x03, "       "},  // how other programs write a value that did not fit
        {kLong, "12345678901234567890", 0x03, "12345678901234567890"},
        {kLongDecimals, "  -1234567890.123456", 0x03, "  -1234567890.123456", false},  // more decimals than declared
        {kLongDecimals, "99999999999999.9999", 0x03, " 99999999999999.9999"},
        {kFloat, "  1.5     ", 0x03, "     1.500"},
        {kCount, QByteArray("\xFF\xFF\xFF\xFF", 4), 0x03, "         -1"},
        {kDay, "20240715", 0x03, "15.07.2024"},
        {kDay, "        ", 0x03, "          "},
        {kDay, "00000000", 0x03, "          "},
        {kDone, "y", 0x03, "T"},
        {kDone, "?", 0x03, " "},
    };
    for (const auto& c : cases) {
        const std::string what = c.field.name.toStdString() + " " + c.stored.toStdString();
        EXPECT_EQ(fieldText(c.field, c.stored, page(c.mark)), c.text) << what;
        // Each shown text has exactly textWidth characters, empty values included.
        EXPECT_EQ(fieldText(c.field, c.stored, page(c.mark)).size(), textWidth(c.field)) << what;
        // What is shown goes back unchanged (the grid never rewrites a value it did not change).
        if (!c.typedBack) continue;
        // The round trip compares shown text, not bytes, so a foreign form such as "12.5   " may
        // be stored back as "  12.50".
        const Result<QByteArray> back = storedBytes(c.field, c.text, page(c.mark));
        ASSERT_TRUE(back.ok()) << what << ": " << back.cause().toStdString();
        EXPECT_EQ(fieldText(c.field, *back, page(c.mark)), c.text) << what;
    }
}

}  // namespace
}  // namespace sendwerk::dbf
