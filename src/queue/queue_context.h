// What a send run, a retry or the start-up checks need besides the shared state: the
// file system, the work areas of the table engine, the clock for the fixed pauses, the
// process starter for the mail client, the message dialog, where the order table
// lives and where error reports go. The caller (window or headless command) builds one and keeps it alive for the
// whole program run; the queue only borrows the references. Not thread-safe.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/settings.h"
#include "queue/connection_data.h"
#include "queue/filing.h"
#include "queue/report_mailbox.h"
#include "state/screen.h"

namespace sendwerk {

class FileSystem;
class Clock;
class ProcessStarter;
class InstanceLock;
namespace dbf {
class WorkAreas;
}

// What a completed send run did about the error report mail.
enum class ErrorReport {
    NotNeeded,  // no problem order waits
    Sent,       // the set of waiting problem orders had changed: the mail went out
    LeftOut,    // the same orders wait as at the last report: no mail
};

struct QueueContext {
    FileSystem& files;
    dbf::WorkAreas& areas;
    Clock& clock;
    ProcessStarter& starter;
    // Shown modally when a send run ends without an answer of the mail client.
    MessageDialog messageDialog;
    // DOS folder of the order table `best` and its index (ending with a backslash);
    // empty means the current folder.
    QString orderTableFolder;
    // Where the error report mails go.
    QString errorReportAddress = QString::fromLatin1(kDefaultErrorReportAddress);
    // Told of each recipient's outcome as it is filed, before the files move (the
    // headless command prints its order lines from here); may be empty.
    std::function<void(const OrderNames& names, ListPosition position, FilingOutcome outcome,
                       const Recipient& recipient)>
        recipientFiled = {};
    // An order is sent only when it has not changed for this long since the listing.
    double settleSeconds = 2;
    // How fast a send run goes, and the provider's limits ([queue] of the settings).
    QueuePace pace{};
    // The program's own temporary files that start-up found (and removed); the next
    // run names them in the outbox pane.
    QStringList leftoversRemoved{};
    // Held from the start-up checks on for the whole program run: no other dispatcher
    // works on the same data root (platform/instance_lock.h).
    std::shared_ptr<InstanceLock> instanceLock{};
    // Set by each completed run's closing report.
    ErrorReport errorReport = ErrorReport::NotNeeded;
    // Set by a run that stopped at the provider's hourly limit: what its closing report
    // says about it; empty otherwise.
    QString hourLimitNote{};
    // Opens the account's mailbox to read the reports of delivery and reading back
    // (queue/report_round.h) after each run that sent or found the outbox empty; empty
    // when the settings name no mailbox ([reports] imap).
    std::function<std::unique_ptr<ReportMailbox>(const ConnectionData&)> openReportMailbox = {};
    // Told each line a round of reports writes into the outbox pane (the headless
    // command prints them); may be empty.
    std::function<void(const QString& line)> reportLine = {};
};

}  // namespace sendwerk
