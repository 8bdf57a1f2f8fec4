/*
 * Builds mails from a fixed request, parses them back with vmime and checks three things: each
 * line is 7-bit and CR LF ended, subjects, bodies, names and attachment bytes come back unchanged,
 * and address fields appear as exact header lines. headerLine reads raw fields without vmime, so
 * the tests can compare the bytes actually sent. The tests also pin down contentTypeFor and the
 * shape and freshness of newMessageId.
 */
#include "message_builder.h"

#include <vmime/vmime.hpp>

#include <gtest/gtest.h>

namespace sendwerk::cmail {
namespace {

// Always sets a reply address, so every built mail carries Reply-To unless a test clears it.
MailRequest request(const QString& subject, const QString& body, bool mdn = false) {
    MailRequest r;
    r.to = QStringLiteral("empfaenger@example.com");
    r.from = QStringLiteral("buero@firma.example");
    r.replyTo = QStringLiteral("antwort@firma.example");
    r.subject = subject;
    r.body = body;
    r.mdn = mdn;
    return r;
}

// The results of mailAddress are dereferenced without a check, so every address a test writes must
// parse.
MailAddresses addressesOf(const MailRequest& r) {
    MailAddresses addresses;
    addresses.from = *mailAddress(r.from);
    addresses.to = *mailAddress(r.to);
    if (!r.replyTo.isEmpty()) addresses.replyTo = *mailAddress(r.replyTo);
    return addresses;
}

// The date is fixed so the Date check can expect the year 2024. No envid is passed, so the id has
// no prefix.
BuiltMessage build(const MailRequest& r, const Attachment* attachment = nullptr) {
    const MailAddresses addresses = addressesOf(r);
    return buildMessage(r, addresses, attachment, QDateTime(QDate(2024, 7, 15), QTime(9, 30, 0)),
                        newMessageId(addresses.from.asciiDomain));
}

// The header field `name`, unfolded, without its line end; empty when it is missing.
std::string headerLine(const std::string& data, const std::string& name) {
    // Keeps the header block up to and including the CR LF that ends its last field.
    const std::string head = data.substr(0, data.find("\r\n\r\n") + 2);
    // A field either starts the data or follows a CR LF. Searching for "\r\nTo:" keeps "Reply-To:"
    // and "Disposition-Notification-To:" from matching "To".
    size_t start = head.rfind(name + ':', 0) == 0 ? 0 : head.find("\r\n" + name + ':');
    if (start == std::string::npos) return {};
    // Steps over the CR LF so that the returned line begins with the field name.
    if (start != 0) start += 2;
    std::string line;
    for (;;) {
        const size_t end = head.find("\r\n", start);
        line += head.substr(start, end - start);
        start = end + 2;
        // A line beginning with a space continues the field; it is appended without the CR LF,
        // which unfolds the field.
        if (start >= head.size() || head[start] != ' ') return line;
    }
}

vmime::shared_ptr<vmime::message> parse(const std::string& data) {
    auto message = vmime::make_shared<vmime::message>();
    message->parse(data);
    return message;
}

// extract writes the content with its transfer encoding undone, so tests compare the text and
// bytes as given.
std::string decoded(const vmime::shared_ptr<const vmime::contentHandler>& content) {
    std::string out;
    vmime::utility::outputStreamStringAdapter stream(out);
    content->extract(stream);
    return out;
}

// Every line 7-bit, ended by CR LF, no longer than SMTP allows.
void expectSafeForSmtp(const std::string& data, const std::string& what) {
    // The length checked is the distance from a line's start to its LF, which includes the CR.
    size_t lineStart = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        // A fatal assertion here leaves only this helper, and the test that called it goes on.
        ASSERT_LT(static_cast<unsigned char>(data[i]), 0x80u) << what << ": 8-bit byte at " << i;
        if (data[i] == '\n') {
            ASSERT_TRUE(i > 0 && data[i - 1] == '\r') << what << ": bare LF at " << i;
            EXPECT_LE(i - lineStart, 1000u) << what;
            lineStart = i + 1;
        } else if (data[i] == '\r') {
            // A CR as the very last byte also fails, since no LF can follow it.
            ASSERT_TRUE(i + 1 < data.size() && data[i + 1] == '\n') << what << ": bare CR at " << i;
        }
    }
}

TEST(BuildMessage, SubjectsSurviveRfc2047) {
    // The cases cover plain ASCII, umlauts, the euro sign, quotes with an ampersand, a subject
    // long enough to need folding, and an empty subject.
    const QString subjects[] = {
        QStringLiteral("Rechnung 123"),
        QString::fromUtf8("Grüße aus Köln"),
        QString::fromUtf8("Preis: 100 € (brutto)"),
        QString::fromUtf8("Angebot \"Müller\" & Co"),
        QString::fromUtf8("Sterbefall 123456 – Überführung, Beisetzung und Trauerfeier am Freitag; "
                          "bitte Rückmeldung an das Büro bis Donnerstag €€€ äöüÄÖÜß"),
        QString(),
    };
    for (const QString& subject : subjects) {
        const BuiltMessage built = build(request(subject, QStringLiteral("x")));
        expectSafeForSmtp(built.data, subject.toStdString());
        const auto message = parse(built.data);
        const auto text = message->getHeader()->Subject()->getValue<vmime::text>();
        // The round trip through vmime must give back exactly the subject that was passed in.
        EXPECT_EQ(QString::fromStdString(text->getConvertedText(vmime::charsets::UTF_8)), subject)
            << subject.toStdString();
    }
}

// The cases cover mixed LF and CR LF, lines that start with dots (dot-stuffing happens later, so
// they must stay), a lone CR, and 1200 "ä" on one line, which only passes the length check if
// encoding wraps it.
TEST(BuildMessage, BodyIsQuotedPrintableUtf8WithCrLf) {
    struct Case {
        QString body;
        QString expected;
    } cases[] = {
        {QString::fromUtf8("Sehr geehrte Frau Müller,\nanbei die Rechnung über 100 €.\r\nGrüße"),
         QString::fromUtf8("Sehr geehrte Frau Müller,\r\nanbei die Rechnung über 100 €.\r\nGrüße")},
        {QStringLiteral(".\r\n.. Punkt am Zeilenanfang\r\n."), QStringLiteral(".\r\n.. Punkt am Zeilenanfang\r\n.")},
        {QStringLiteral("alter Mac\rZeilenende"), QStringLiteral("alter Mac\r\nZeilenende")},
        {QString(1200, QChar(0x00E4)), QString(1200, QChar(0x00E4))},
    };
    for (const Case& c : cases) {
        const BuiltMessage built = build(request(QStringLiteral("s"), c.body));
        expectSafeForSmtp(built.data, c.body.left(40).toStdString());
        vmime::messageParser parser(parse(built.data));
        ASSERT_EQ(parser.getTextPartCount(), 1u);
        const auto part = parser.getTextPartAt(0);
        // The text part must declare UTF-8, or the decoded umlauts would not match.
        EXPECT_EQ(part->getCharset(), vmime::charset(vmime::charsets::UTF_8));
        EXPECT_EQ(QString::fromStdString(decoded(part->getText())), c.expected) << c.body.left(40).toStdString();
    }
}

TEST(BuildMessage, CarriesTheHeadersTheDispatcherPromises) {
    // Runs once without a read-receipt request and once with one.
    for (const bool mdn : {false, true}) {
        const BuiltMessage built = build(request(QStringLiteral("s"), QStringLiteral("b"), mdn));
        const auto header = parse(built.data)->getHeader();
        EXPECT_EQ(header->From()->getValue<vmime::mailbox>()->getEmail().toString(), "buero@firma.example");
        // The To list holds generic addresses, so it is compared through generate() rather than as
        // a mailbox.
        EXPECT_EQ(header->To()->getValue<vmime::addressList>()->getAddressAt(0)->generate(), "empfaenger@example.com");
        EXPECT_EQ(header->ReplyTo()->getValue<vmime::mailbox>()->getEmail().toString(), "antwort@firma.example");
        // getId returns the id without angle brackets, so they are added to compare it with
        // built.messageId.
        EXPECT_EQ('<' + header->MessageId()->getValue<vmime::messageId>()->getId() + '>', built.messageId);
        EXPECT_NE(built.messageId.find("@firma.example>"), std::string::npos);
        EXPECT_EQ(header->Date()->getValue<vmime::datetime>()->getYear(), 2024);
        EXPECT_TRUE(header->hasField(vmime::fields::MIME_VERSION));
        // Disposition-Notification-To must appear exactly when mdn is set.
        EXPECT_EQ(header->hasField(vmime::fields::DISPOSITION_NOTIFICATION_TO), mdn);
        if (mdn) {
            const auto to = header->DispositionNotificationTo()->getValue<vmime::mailboxList>();
            EXPECT_EQ(to->getMailboxAt(0)->getEmail().toString(), "buero@firma.example");
        }
    }
}

TEST(BuildMessage, AttachmentIsBase64WithNameAndType) {
    Attachment attachment;
    attachment.fileName = QString::fromUtf8("Rechnung Müller.pdf");
    // Since 7 and 256 share no factor, i*7 % 256 runs through all 256 byte values in every 256
    // steps, so every byte value is carried.
    for (int i = 0; i < 4096; ++i) attachment.content.append(char(i * 7 % 256));
    // The file name has an umlaut, so the name parameter must survive encoding.
    const BuiltMessage built = build(request(QStringLiteral("s"), QStringLiteral("b")), &attachment);
    expectSafeForSmtp(built.data, "with attachment");

    vmime::messageParser parser(parse(built.data));
    ASSERT_EQ(parser.getAttachmentCount(), 1u);
    const auto part = parser.getAttachmentAt(0);
    EXPECT_EQ(part->getType().generate(), "application/pdf");
    EXPECT_EQ(part->getEncoding().getName(), "base64");
    EXPECT_EQ(QString::fromStdString(part->getName().getConvertedText(vmime::charsets::UTF_8)), attachment.fileName);
    // The decoded bytes must equal the original exactly, which proves the pre-split base64 lines
    // are valid.
    EXPECT_EQ(QByteArray::fromStdString(decoded(part->getData())), attachment.content);
}

TEST(BuildMessage, DisplayNamesWithUmlautsAreEncoded) {
    MailRequest r = request(QStringLiteral("s"), QStringLiteral("b"));
    // The display names contain umlauts, and two of them contain commas inside quotes.
    r.from = QString::fromUtf8("Büro Müller <buero@firma.example>");
    r.replyTo = QString::fromUtf8("\"Müller, Nord\" <nord@firma.example>");
    r.to = QString::fromUtf8("\"Kunde, Erika\" <erika@example.com>");
    const BuiltMessage built = build(r);
    expectSafeForSmtp(built.data, "display names");
    const auto header = parse(built.data)->getHeader();
    const auto from = header->From()->getValue<vmime::mailbox>();
    EXPECT_EQ(from->getEmail().toString(), "buero@firma.example");
    EXPECT_EQ(QString::fromStdString(from->getName().getConvertedText(vmime::charsets::UTF_8)),
              QString::fromUtf8("Büro Müller"));
    const auto replyTo = header->ReplyTo()->getValue<vmime::mailbox>();
    EXPECT_EQ(QString::fromStdString(replyTo->getName().getConvertedText(vmime::charsets::UTF_8)),
              QString::fromUtf8("Müller, Nord"));
    const auto to = header->To()->getValue<vmime::addressList>();
    // A count of one shows that the comma in the quoted name did not split the To list.
    ASSERT_EQ(to->getAddressCount(), 1u);
    const auto erika = vmime::dynamicCast<vmime::mailbox>(to->getAddressAt(0));
    EXPECT_EQ(erika->getEmail().toString(), "erika@example.com");
    EXPECT_EQ(QString::fromStdString(erika->getName().getConvertedText(vmime::charsets::UTF_8)), "Kunde, Erika");
}

// Domains go out in their ASCII form everywhere; a local part with umlauts stays as
// written (for SMTPUTF8), and no address is ever an encoded word.
TEST(BuildMessage, InternationalAddressesStayAddresses) {
    // mdn is set so that the Disposition-Notification-To line is checked as well.
    MailRequest r = request(QStringLiteral("s"), QStringLiteral("b"), true);
    r.from = QString::fromUtf8("Büro Müller <buero@müller-bau.example>");
    r.to = QString::fromUtf8("jürgen@straße.example");
    r.replyTo = QString::fromUtf8("\"Müller, Nord\" <nord@müller-bau.example>");
    const BuiltMessage built = build(r);
    // The exact lines are expected: the display name as an encoded word, the domain in its ASCII
    // form.
    EXPECT_EQ(headerLine(built.data, "From"),
              "From: =?UTF-8?B?QsO8cm8gTcO8bGxlcg==?= <buero@xn--mller-bau-q9a.example>");
    // The local part keeps its raw UTF-8 bytes, and no encoded word appears, since an address may
    // not be one.
    EXPECT_EQ(headerLine(built.data, "To"), "To: j\xc3\xbcrgen@xn--strae-oqa.example");
    EXPECT_EQ(headerLine(built.data, "Reply-To"),
              "Reply-To: =?UTF-8?B?TcO8bGxlciwgTm9yZA==?= <nord@xn--mller-bau-q9a.example>");
    EXPECT_EQ(headerLine(built.data, "Disposition-Notification-To"),
              "Disposition-Notification-To: =?UTF-8?B?QsO8cm8gTcO8bGxlcg==?= <buero@xn--mller-bau-q9a.example>");
    EXPECT_NE(built.messageId.find("@xn--mller-bau-q9a.example>"), std::string::npos) << built.messageId;
    // The To line is the only one with 8-bit bytes.
    std::string rest = built.data;
    // Only the To field's text is erased from the copy; its CR LF stays, so the rest still forms
    // proper lines for the check.
    rest.erase(rest.find("To: j"), headerLine(built.data, "To").size());
    expectSafeForSmtp(rest, "everything but the UTF-8 address");
}

// Each case gives a written address and the exact To line it must produce.
TEST(BuildMessage, DisplayNamesAsPhraseQuotedOrEncoded) {
    const struct {
        const char* written;
        const char* line;
    } cases[] = {
        {"Buero Nord <a@b.de>", "To: Buero Nord <a@b.de>"},
        {"\"Meier, Dr. A.\" <a@b.de>", "To: \"Meier, Dr. A.\" <a@b.de>"},
        {"=?x?= <a@b.de>", "To: =?UTF-8?B?PT94Pz0=?= <a@b.de>"},
        {"<a@b.de>", "To: a@b.de"},
    };
    for (const auto& c : cases) {
        MailRequest r = request(QStringLiteral("s"), QStringLiteral("b"));
        r.to = QString::fromUtf8(c.written);
        EXPECT_EQ(headerLine(build(r).data, "To"), c.line) << c.written;
    }
}

TEST(ContentType, FollowsTheExtension) {
    const struct {
        const char* name;
        const char* type;
    } cases[] = {
        {"a.pdf", "application/pdf"}, {"A.PDF", "application/pdf"},         {"brief.txt", "text/plain"},
        {"foto.JPG", "image/jpeg"},   {"ohne", "application/octet-stream"}, {"x.unbekannt", "application/octet-stream"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contentTypeFor(QString::fromUtf8(c.name)), QString::fromUtf8(c.type)) << c.name;
}

TEST(MessageId, IsFreshAndUsesTheSendersDomain) {
    const std::string a = newMessageId(QStringLiteral("firma.example"));
    const std::string b = newMessageId(QStringLiteral("firma.example"));
    // The random part makes two ids made one after another differ.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.front(), '<');
    EXPECT_NE(a.find("@firma.example>"), std::string::npos) << a;
    // An empty domain falls back to cmail.invalid.
    EXPECT_NE(newMessageId(QString()).find("@cmail.invalid>"), std::string::npos);
}

// A read report names only the Message-ID: an envelope id that fits one begins it, one
// that does not is left out rather than making the Message-ID invalid.
TEST(MessageId, BeginsWithAnEnvelopeIdThatFits) {
    const struct Case {
        const char* envid;
        bool begins;
    } cases[] = {{"sw-0-Brief_123456_2024-07-15", true},
                 {"sw-1-Rechnung+C3+A4_654321", true},
                 {"a..b", false},
                 {"a(b)", false},
                 {"", false}};
    for (const Case& c : cases) {
        const std::string id = newMessageId(QStringLiteral("firma.example"), QString::fromLatin1(c.envid));
        // rfind(prefix, 0) == 0 is a prefix test. For "" the prefix is "<.", which never matches
        // because the random hex follows "<" directly.
        EXPECT_EQ(id.rfind(std::string("<") + c.envid + '.', 0) == 0, c.begins) << c.envid << " -> " << id;
    }
}

}  // namespace
}  // namespace sendwerk::cmail
