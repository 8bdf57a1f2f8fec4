// The settings' mailbox for reports ([reports] imap=host:port, tls=imaps|starttls) as the
// opener the window and the headless command put into QueueContext::openReportMailbox.
// The login is that of the connection data (user and password as the office wrote them,
// Windows-1252). A setting that cannot be used opens a mailbox whose reading fails with
// the German cause, so the run shows it as one line like a server out of reach.
#pragma once

#include "mailreports/imap_mailbox.h"
#include "platform/settings.h"
#include "queue/connection_data.h"
#include "queue/report_mailbox.h"

#include <functional>
#include <memory>

namespace sendwerk::mailreports {

using MailboxOpener = std::function<std::unique_ptr<ReportMailbox>(const ConnectionData&)>;

// The server the settings name, or why they name none that can be used.
Result<ReportsServer> reportsServer(const Settings& settings, const ConnectionData& connection);

// Empty when the settings name no mailbox.
MailboxOpener mailboxOpener(const Settings& settings);

}  // namespace sendwerk::mailreports
