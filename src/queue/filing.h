// Files one recipient's outcome: appends the send log record first (a crash while the
// files move must not lose the history of what was sent), then files the order's bytes
// into the archive, the failure or the quarantine folder, and marks the panes and the
// retry buttons. Each step is noted in the order's journal (queue/order_journal.h), so
// a run that is cut short goes on where it stopped: a record that was written is not
// written again, a recipient that was filed is only shown.
//
// What is filed is the order as it was read and mailed (the bytes of the state), never
// a later state of the file. The order leaves the outbox with its single recipient or
// the last one of its list, and only when it still holds exactly those bytes and no
// process of this machine writes it; otherwise, or when a filed copy or the erase
// failed, it is renamed there to "….ausg.ablagefehler", so no later run sends or logs
// it again (bytes that arrived after the reading are kept there), and the closing
// report names it. A recipient that is still open (its order table look-up failed)
// keeps the order in the outbox. Every fault is named, with its cause, on the
// recipient's outbox pane line after " - Ablagefehler!"; a record that cannot be
// written (the log stays locked by another program) too. Without an attachment (empty
// path or missing file) the archive copy of it is skipped.
// GUI thread; panes and retry buttons of `Shared` must be attached.
#pragma once

#include <QByteArray>
#include <QString>

#include "queue/order_names.h"

namespace sendwerk {

struct Shared;
struct QueueContext;

enum class FilingOutcome { Quarantine, NoAddress, Failure, Accepted, Neither };

struct Recipient {
    QByteArray written;   // as in the order
    QByteArray resolved;  // after the placeholder lookup
};

// Position of a recipient: n of N for a list, 0 of 0 for a single recipient.
struct ListPosition {
    int n = 0;
    int N = 0;
    bool isList() const { return N > 0; }
};

class OrderJournal;
class RunPanes;

// What an order's filing remembers from one recipient to the next.
struct OrderFilingState {
    QByteArray orderBytes;            // the order as read (and mailed)
    OrderJournal* journal = nullptr;  // the order's journal; none: nothing is noted
    bool orderCopyFailed = false;
    bool keepInOutbox = false;  // a recipient is still open: the order stays for the next run
    RunPanes* panes = nullptr;  // the run's panes (queue/run_panes.h); none: the texts are set whole
};

// `names` carry the recipient suffix for list recipients. `note` goes into the outbox
// pane line after the mark (why the client was not started, say). A recipient that the
// journal has as filed already is only shown (and the order leaves after its last).
void fileOutcome(Shared& shared, QueueContext& context, FilingOutcome outcome, const OrderNames& names,
                 ListPosition position, const Recipient& recipient, const QByteArray& cMail_Anhang,
                 OrderFilingState& state, const QString& note = {});

// The heading of the failure folder's pane, above one line per failed order.
QString failureHeading();

// A recipient that cannot be decided now (its order table look-up failed: `cause`):
// nothing is sent, filed or logged for it, the order stays in the outbox for the next
// run (which goes on with the recipients still open), and its line says why.
void keepRecipientOpen(Shared& shared, QueueContext& context, const OrderNames& names, ListPosition position,
                       const Recipient& recipient, OrderFilingState& state, const QString& cause);

// The pattern of the orders set aside in the outbox, for the closing report.
QString unfiledPattern(const QString& cDatver);

// The outbox mark of an order that cannot be handled (unusable name, empty or
// unreadable file): the order stays in the outbox, nothing is logged.
inline const char* const kMarkUnusableName = " - Dateiname?";
inline const char* const kMarkEmptyFile = " - Datei ohne Inhalt!";
inline const char* const kMarkUnreadable = " - nicht lesbar!";
// Still being written by the program that makes it: it waits for the next run.
inline const char* const kMarkStillWritten = " - wird noch geschrieben";
inline const char* const kMarkFilingFault = " - Ablagefehler!";
// A recipient whose order table look-up failed: the order waits for the next run.
inline const char* const kMarkNoLookUp = " - Auftragstabelle?";

}  // namespace sendwerk
