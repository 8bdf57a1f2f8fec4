// The account's mailbox on its IMAP server, as the queue reads its reports
// (queue/report_mailbox.h): vmime's IMAP through the account library
// (mailaccount/secure_login.h), so the same rules hold as for sending: TLS before the
// login, on its own port (imaps) or by STARTTLS on a plain one, and nothing in clear
// when the server offers no STARTTLS; the certificate checked against the configured
// name and the trust store plus [mail] cafile; one login mechanism; the user and
// password of the connection data.
//
// reports() reads the inbox without changing it (examined, never selected for writing;
// nothing marked as seen): the headers of every mail, and of those that may be reports
// the first kLongestRead bytes, which hold a report's parts, whatever a returned copy
// of the mail makes it weigh. fileHandled() moves the handled ones by their UID into
// the folder "Sendwerk-Berichte", created when missing: by the server's MOVE, else by
// COPY and UID EXPUNGE of exactly those (UIDPLUS); a server with neither keeps them in
// the inbox and says so. Nothing is ever deleted otherwise.
//
// Every wait on the server ends at a deadline: kConnectSeconds for connecting and
// logging in, kRoundSeconds for the whole round. Failures are German causes naming the
// server. One object per round; not thread-safe.
#pragma once

#include "mailaccount/secure_login.h"
#include "mailaccount/server_account.h"
#include "queue/report_mailbox.h"

#include <vmime/net/store.hpp>

#include <QString>

#include <chrono>
#include <memory>

namespace sendwerk::mailreports {

inline constexpr char kReportsFolder[] = "Sendwerk-Berichte";

struct ReportsServer {
    mailaccount::ServerAccount account;
    bool imaps = true;  // TLS from the first byte; false: STARTTLS on a plain port
    QString caFile;
};

class ImapReportMailbox final : public ReportMailbox {
public:
    static constexpr qsizetype kLongestRead = 1024 * 1024;
    static constexpr int kConnectSeconds = 10;
    static constexpr int kRoundSeconds = 60;

    explicit ImapReportMailbox(ReportsServer server);
    ~ImapReportMailbox() override;

    Result<QList<MailboxReport>> reports() override;
    Result<> fileHandled(const QStringList& ids) override;

private:
    void connect();
    void moveByUid(const QStringList& uids);
    // The German cause, always naming the server.
    QString failureText(const std::exception& error) const;

    ReportsServer server_;
    mailaccount::SecureLogin login_;
    std::shared_ptr<std::chrono::steady_clock::time_point> deadline_;
    vmime::shared_ptr<vmime::net::store> store_;
};

}  // namespace sendwerk::mailreports
