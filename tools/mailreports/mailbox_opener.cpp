/*
 * Turns the [reports] settings and an office's connection data into a mailbox for reading reports.
 * reportsServer() checks the host:port and tls values and takes the login from the connection
 * data. mailboxOpener() wraps that check in a function that returns a working IMAP mailbox, or an
 * UnusableMailbox that gives back the same cause on every call.
 */
#include "mailreports/mailbox_opener.h"

#include "platform/code_page.h"

namespace sendwerk::mailreports {

namespace {

// Used only when tls is not set: port 993 then means IMAPS.
constexpr int kImapsPort = 993;

// Lets a bad setting fail the round like any other mailbox failure instead of stopping the caller.
class UnusableMailbox final : public ReportMailbox {
public:
    explicit UnusableMailbox(QString cause) : cause_(std::move(cause)) {}
    Result<QList<MailboxReport>> reports() override { return Failure{cause_}; }
    Result<> fileHandled(const QStringList&) override { return Failure{cause_}; }

private:
    QString cause_;
};

}  // namespace

Result<ReportsServer> reportsServer(const Settings& settings, const ConnectionData& connection) {
    const QString& value = settings.reportsImap;
    // The last colon splits off the port: "mail.example.org:993" gives 993, while "imap=:993x" has
    // its colon at 0 and ends as port 0, which is refused.
    const qsizetype colon = value.lastIndexOf(u':');
    bool ok = false;
    const int port = colon > 0 ? value.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || port < 1 || port > 65535)
        return Failure{QStringLiteral("[reports] imap=%1 in %2: erwartet wird Server:Port").arg(value, settings.file)};
    const QString& tls = settings.reportsTls;
    // The value is compared exactly as the settings hold it.
    if (!tls.isEmpty() && tls != u"imaps" && tls != u"starttls")
        return Failure{
            QStringLiteral("[reports] tls=%1 in %2: erlaubt sind imaps und starttls").arg(tls, settings.file)};
    ReportsServer server;
    server.account.host = value.left(colon).trimmed();
    server.account.port = port;
    server.account.user = decode1252(connection.cSend_User);
    server.account.password = decode1252(connection.cSend_PW);
    // With no tls set, 993 means imaps and 143 means STARTTLS; an explicit tls always wins.
    server.imaps = tls.isEmpty() ? port == kImapsPort : tls == u"imaps";
    server.caFile = settings.caFile;
    return server;
}

MailboxOpener mailboxOpener(const Settings& settings) {
    if (settings.reportsImap.isEmpty()) return {};
    // The settings are captured by value, so the opener outlives the caller's copy, and every call
    // checks again with the connection data it is given.
    return [settings](const ConnectionData& connection) -> std::unique_ptr<ReportMailbox> {
        Result<ReportsServer> server = reportsServer(settings, connection);
        if (!server) return std::make_unique<UnusableMailbox>(server.cause());
        return std::make_unique<ImapReportMailbox>(std::move(*server));
    };
}

}  // namespace sendwerk::mailreports
