/*
 * Checks both field writers against vmime's parser. Each field is split at CR LF, and every line
 * is checked for length, its leading blank and ASCII only. The field is then parsed back, and the
 * decoded subject or mailbox must equal the input.
 */
#include "header_encoding.h"

#include <vmime/vmime.hpp>

#include <gtest/gtest.h>

namespace sendwerk::cmail {
namespace {

// vmime undoes both folding and encoded words, so this gives the text a reader would see.
QString decodedSubject(const std::string& field) {
    vmime::header header;
    header.parse(field);
    return QString::fromStdString(header.Subject()->getValue<vmime::text>()->getConvertedText(vmime::charsets::UTF_8));
}

TEST(UnstructuredField, RoundTripsAndKeepsLinesShort) {
    const struct {
        QString value;
        bool plain;  // expected to go out without encoded words
    } cases[] = {
        {QStringLiteral("Rechnung 123"), true},
        {QString(), true},
        {QStringLiteral("Angebot \"Meier\" & Co  (zwei Blanks)"), true},
        {QStringLiteral("Ein langer Betreff ohne Umlaute, der weit ueber eine Zeile hinausgeht und deshalb "
                        "vor Blanks umbrochen werden muss, damit keine Zeile zu lang wird"),
         true},
        {QStringLiteral("sieht aus wie =?utf-8?Q?kodiert?="), false},
        {QString::fromUtf8("Grüße €"), false},
        {QString::fromUtf8("Sterbefall 123456 – Überführung, Beisetzung und Trauerfeier am Freitag; bitte "
                           "Rückmeldung an das Büro bis Donnerstag €€€ äöüÄÖÜß"),
         false},
        {QString(200, QChar('x')), false},
        {QString(100, QChar(0x20AC)), false},
    };
    for (const auto& c : cases) {
        const std::string field = unstructuredField("Subject", c.value);
        const std::string what = c.value.left(30).toStdString();
        // Plain ASCII must go out without encoded words. Values holding "=?", the 200-character
        // single word, and non-ASCII text must be encoded.
        EXPECT_EQ(field.find("=?UTF-8?B?") == std::string::npos, c.plain) << what << "\n" << field;
        // Because the field must end in CR LF, the loop below, which only sees text before a CR
        // LF, cannot skip a last line.
        ASSERT_EQ(field.substr(field.size() - 2), "\r\n") << what;
        size_t start = 0;
        for (size_t end = field.find("\r\n"); end != std::string::npos; end = field.find("\r\n", start)) {
            const std::string line = field.substr(start, end - start);
            EXPECT_LE(line.size(), 78u) << what << ": " << line;
            // A continuation line has exactly one blank before its text, never blanks only.
            EXPECT_EQ(line.find_first_not_of(' '), start == 0 ? 0u : 1u) << what << ": \"" << line << '"';
            // Even a UTF-8 subject must travel as pure ASCII.
            for (const char ch : line) EXPECT_LT(static_cast<unsigned char>(ch), 0x80u) << what;
            start = end + 2;
        }
        // The exact round trip shows that folding lost or added no blank, as in the two blanks
        // after "Co".
        EXPECT_EQ(decodedSubject(field), c.value) << what << "\n" << field;
    }
}

TEST(AddressField, NamesFoldBetweenWordsAndTheAddressStaysWhole) {
    const QString names[] = {
        QString(),
        QStringLiteral("Buero Nord"),
        QStringLiteral("Meier, Dr. A."),
        QString::fromUtf8("Bestattungshaus Müller & Söhne, Niederlassung Köln-Ehrenfeld, Abteilung Überführungen"),
        QStringLiteral("A very long plain ASCII display name that goes on and on well beyond one line"),
    };
    for (const QString& name : names) {
        // The fields are written, name, local part and ASCII domain. The domain is given already
        // in ASCII form, so the test looks only at the display name.
        const MailAddress address{QString(), name, QStringLiteral("auftraege"), QStringLiteral("xn--mller-bau-q9a.de")};
        const std::string field = addressField("From", address);
        const std::string what = name.left(30).toStdString();
        EXPECT_NE(field.find("auftraege@xn--mller-bau-q9a.de"), std::string::npos) << what << "\n" << field;
        size_t start = 0;
        for (size_t end = field.find("\r\n"); end != std::string::npos; end = field.find("\r\n", start)) {
            // end - start is the line's length without its CR LF.
            EXPECT_LE(end - start, 78u) << what << ": " << field.substr(start, end - start);
            start = end + 2;
        }
        vmime::header header;
        header.parse(field);
        const auto from = header.From()->getValue<vmime::mailbox>();
        EXPECT_EQ(from->getEmail().toString(), "auftraege@xn--mller-bau-q9a.de") << what;
        // A comma or umlaut in the name must survive, through either a quoted string or encoded
        // words.
        EXPECT_EQ(QString::fromStdString(from->getName().getConvertedText(vmime::charsets::UTF_8)), name) << what;
    }
}

}  // namespace
}  // namespace sendwerk::cmail
