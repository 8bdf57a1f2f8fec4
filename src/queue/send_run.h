// The send run: works through a snapshot of the outbox once, every recipient through
// the whitelist, the mail client and the filing, and ends with the closing report
// (and the error report mail when the problem orders that wait have changed since the
// last one, queue/report_memory.h).
//
// Guarantees: a second call while a run is in progress changes nothing (RunEnd::Busy);
// no order file is erased unless its copy has safely been made; an order that
// cannot be handled stays in the outbox with a mark on its outbox pane line.
// Called from the GUI thread (send button, timer tick) or the headless command. The
// panes and the send and halt buttons of `Shared` must be attached.
#pragma once

#include <QStringList>

#include "queue/connection_data.h"

namespace sendwerk {

struct Shared;
struct QueueContext;

// How a send run ended.
enum class RunEnd {
    Completed,         // the outbox was worked off: each order sent, failed or quarantined
    NoAnswer,          // the mail client did not answer: the run stopped at that order
    NoClient,          // the mail client is missing or cannot be started: stopped there too
    AccountFailure,    // the mail account cannot be used (queue/account_failure.h): stopped there too
    NoConnectionData,  // the connection data are incomplete: nothing was sent
    EmptyOutbox,       // the outbox held no order
    Busy,              // a run was already in progress: nothing was changed
};

// One send run.
RunEnd Senden(Shared& shared, QueueContext& context);

// The order loop over `aDirAusgang` (file names of the outbox, handled from the front
// and removed when done). Completed when the list was worked off; NoAnswer, NoClient or
// AccountFailure when the mail client gave no answer, could not be started or found the
// account unusable (the order in progress and all later ones stay in the list). The
// account's cause, or why a client ended without an answer when it said so, goes into
// `stopCause` when given; the latter also stands on the order's outbox line.
RunEnd Mails_Senden(Shared& shared, QueueContext& context, const ConnectionData& aLines, QStringList& aDirAusgang,
                    QString* stopCause = nullptr);

}  // namespace sendwerk
