#include "mailreports/mailbox_opener.h"

#include "support/temp_office.h"

#include <gtest/gtest.h>

namespace sendwerk::mailreports {
namespace {

const ConnectionData kConnection{"smtp.example.org",
                                 "b\xfc"
                                 "ro@example.org",
                                 "geheim",
                                 "587",
                                 "",
                                 ""};

// [reports] as the office writes it: the server, the port and which TLS that port speaks.
TEST(MailboxOpener, TheSettingsNameTheServerAndItsTls) {
    const struct Case {
        const char* section;
        const char* host;
        int port;
        bool imaps;
    } cases[] = {
        {"imap=mail.example.org:993", "mail.example.org", 993, true},
        {"imap=mail.example.org:143", "mail.example.org", 143, false},
        {"imap=mail.example.org:1993\ntls=imaps", "mail.example.org", 1993, true},
        {"imap=mail.example.org:993\ntls=STARTTLS", "mail.example.org", 993, false},
    };
    for (const Case& c : cases) {
        testing::TempOffice office;
        office.write(QStringLiteral("s.conf"), QByteArray("[reports]\n") + c.section + '\n');
        const Settings settings = Settings::read(office.native(QStringLiteral("s.conf"))).value();
        const Result<ReportsServer> server = reportsServer(settings, kConnection);
        ASSERT_TRUE(server) << c.section << ": " << server.cause().toStdString();
        EXPECT_EQ(server->account.host, QString::fromLatin1(c.host)) << c.section;
        EXPECT_EQ(server->account.port, c.port) << c.section;
        EXPECT_EQ(server->imaps, c.imaps) << c.section;
        // The login of the connection data, read as Windows-1252.
        EXPECT_EQ(server->account.user, QString::fromUtf8("büro@example.org")) << c.section;
        EXPECT_EQ(server->account.password, "geheim") << c.section;
    }
}

// A setting that cannot be used is one clear line in the run, like a server out of reach;
// no setting at all switches the reports off.
TEST(MailboxOpener, ASettingThatCannotBeUsedSaysWhy) {
    for (const char* section : {"imap=mail.example.org", "imap=mail.example.org:0", "imap=:993x", "imap=x:70000",
                                "imap=mail.example.org:993\ntls=ssl"}) {
        testing::TempOffice office;
        office.write(QStringLiteral("s.conf"), QByteArray("[reports]\n") + section + '\n');
        const Settings settings = Settings::read(office.native(QStringLiteral("s.conf"))).value();
        const MailboxOpener open = mailboxOpener(settings);
        ASSERT_TRUE(open) << section;
        const Result<QList<MailboxReport>> reports = open(kConnection)->reports();
        ASSERT_FALSE(reports) << section;
        EXPECT_TRUE(reports.cause().startsWith(QStringLiteral("[reports]"))) << reports.cause().toStdString();
        EXPECT_TRUE(reports.cause().contains(settings.file)) << reports.cause().toStdString();
    }
    EXPECT_FALSE(mailboxOpener(Settings{}));
}

}  // namespace
}  // namespace sendwerk::mailreports
