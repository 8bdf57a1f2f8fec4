// The error report mail of a completed send run goes out only when the set of problem
// orders that wait has changed since the last report; otherwise the outbox pane says
// that the report was left out and why. A queue with a failed order and the timer's
// two-minute rhythm would else mail the same report thirty times an hour.
//
// What waits: every order of the failure and the quarantine folder, every order set
// aside in the outbox ("….ausg.ablagefehler"), and every order the run left in the
// outbox because a recipient has no address. Each counts by its folder, its name, and
// the size and time of its last change, so a new order, one gone, or one written anew
// (a retried order that failed again) makes a changed set.
//
// The set of the last report is kept in "CMail\Fehlermail.gemeldet" below the data
// root: the window and sendwerk-senden work the same queue (one at a time) and both
// read it, and it outlives a restart. A file that is missing or cannot be read counts
// as no report remembered, so the report goes out; one that cannot be written leaves
// the next run to report again (said in the pane). When nothing waits any more the
// file is removed, so an order that fails later is reported again.
// GUI thread or the headless command; one run at a time.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "queue/connection_data.h"
#include "queue/queue_context.h"

namespace sendwerk {

struct Shared;
class FileSystem;

// The problem orders waiting at the end of a run, each as one line of text
// ("failure\Brief_1_x.ausg 512 1721034032123456789"), sorted.
class ProblemOrders {
public:
    // `withoutAddress`: outbox file names the run found a recipient without address in
    // (those no longer in the outbox are left out).
    static ProblemOrders waiting(const QString& cDatver, const FileSystem& files, const QStringList& withoutAddress);

    bool isEmpty() const { return lines_.isEmpty(); }
    const QStringList& lines() const { return lines_; }
    bool operator==(const ProblemOrders&) const = default;

private:
    QStringList lines_;
};

// The file of the last report: DOS path below the data root.
QString reportMemoryPath(const QString& cDatver);

// Sends the error report mail with `reportText` (the closing report, already in the
// outbox pane) unless `waiting` is the set of the last report, remembers what it sent,
// and notes a report left out in the outbox pane. With nothing waiting it sends nothing
// and forgets the last report. Pauses 5 seconds after a mail, as the run always did.
ErrorReport sendErrorReportIfChanged(Shared& shared, QueueContext& context, const ConnectionData& connection,
                                     const QString& reportText, const ProblemOrders& waiting);

// The closing report's lines for the orders left in the outbox without an address
// (CR LF first); empty for none.
QString withoutAddressText(const QStringList& names);

// For the time it lives, collects the orders whose recipient the run found without an
// address, by wrapping the context's recipientFiled observer (which is still told).
class NoAddressWatch {
public:
    explicit NoAddressWatch(QueueContext& context);
    ~NoAddressWatch();
    NoAddressWatch(const NoAddressWatch&) = delete;
    NoAddressWatch& operator=(const NoAddressWatch&) = delete;

    // The orders' outbox file names that still lie in the outbox, each once, in the
    // order the run met them (a list order leaves it with its last recipient).
    QStringList stillWaiting(const QString& cDatver, const FileSystem& files) const;

private:
    QueueContext& context_;
    decltype(QueueContext::recipientFiled) told_;
    QStringList orders_;
};

}  // namespace sendwerk
