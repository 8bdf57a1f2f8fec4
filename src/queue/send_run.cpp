#include "queue/send_run.h"

#include <optional>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/office_text.h"
#include "queue/account_failure.h"
#include "queue/archive_folders.h"
#include "queue/earlier_start.h"
#include "queue/filing.h"
#include "queue/folders.h"
#include "queue/leftovers.h"
#include "queue/listings.h"
#include "queue/mail_client.h"
#include "queue/mail_session.h"
#include "queue/order_file.h"
#include "queue/order_journal.h"
#include "queue/order_names.h"
#include "queue/pacing.h"
#include "queue/queue_context.h"
#include "queue/recipient_check.h"
#include "queue/report_mail.h"
#include "queue/report_memory.h"
#include "queue/run_panes.h"
#include "queue/send_limits.h"
#include "queue/report_round.h"
#include "state/screen.h"
#include "state/shared.h"
#include "queue/whitelist.h"

#include <map>

namespace sendwerk {

namespace {

enum class OrderEnd {
    Done,            // handled: the pending and current-mail panes are cleared
    Skipped,         // quarantined, no address or not usable: straight to the next order
    NoAnswer,        // the mail client did not answer: the run ends
    NoClient,        // the mail client could not be started: the run ends
    AccountFailure,  // the mail account cannot be used: the run ends
    HourLimit,       // the provider's hourly limit is reached: the run ends, the order waits
};

// The end of the run an order's mail brings about, if any.
std::optional<OrderEnd> endingOutcome(MailOutcome outcome) {
    if (outcome == MailOutcome::NoAnswer) return OrderEnd::NoAnswer;
    if (outcome == MailOutcome::NotStarted) return OrderEnd::NoClient;
    if (outcome == MailOutcome::AccountFailure) return OrderEnd::AccountFailure;
    return std::nullopt;
}

FilingOutcome filingOutcome(MailOutcome outcome) {
    switch (outcome) {
    case MailOutcome::Accepted: return FilingOutcome::Accepted;
    case MailOutcome::Failure:
    // An order whose client call cannot be made would stop every run at itself: it is
    // filed as a failure, with the cause, and the run goes on.
    case MailOutcome::CannotCall: return FilingOutcome::Failure;
    default: return FilingOutcome::Neither;
    }
}

FilingOutcome filingOutcome(char art) {
    return art == 'M' ? FilingOutcome::Accepted : art == 'F' ? FilingOutcome::Failure : FilingOutcome::Quarantine;
}

FilingOutcome filingOutcome(Verdict verdict) {
    return verdict == Verdict::Quarantine ? FilingOutcome::Quarantine : FilingOutcome::NoAddress;
}

void markOutbox(RunPanes& panes, const QString& F, const QString& mark) { panes.mark(F, mark); }

void markOutbox(RunPanes& panes, const QString& F, const char* mark) {
    markOutbox(panes, F, QString::fromLatin1(mark));
}

// The office's programs write order files in place. An order is taken only when it has
// not changed since the listing, at least the settle time ago, and reads as long as it
// was then; otherwise it waits for the next run, so no half-written order goes out.
class SettleCheck {
public:
    SettleCheck(QueueContext& context, const QString& cDatver, const QStringList& workList)
        : context_(context), listedAt_(context.clock.now()) {
        for (const QString& F : workList)
            if (const auto stamp = context.files.stamp(folderPath(cDatver, Folder::Outbox) + F)) listed_[F] = *stamp;
    }

    bool unchangedSinceListing(const QString& F, const QString& cMailAusName) {
        const double waited = listedAt_.msecsTo(context_.clock.now()) / 1000.0;
        if (waited < context_.settleSeconds) context_.clock.pause(context_.settleSeconds - waited);
        const auto it = listed_.find(F);
        return it != listed_.end() && context_.files.stamp(cMailAusName) == it->second;
    }
    bool readAsListed(const QString& F, const QByteArray& text) const {
        const auto it = listed_.find(F);
        return it != listed_.end() && text.size() == it->second.size;
    }

private:
    QueueContext& context_;
    QDateTime listedAt_;
    std::map<QString, FileSystem::Stamp> listed_;
};

class OrderHandler {
public:
    OrderHandler(Shared& shared, QueueContext& context, const ConnectionData& connection, const Whitelist& whitelist,
                 SettleCheck& settle, SendLimits& limits, RunPanes& panes, MailSession* session)
        : shared_(shared),
          context_(context),
          connection_(connection),
          whitelist_(whitelist),
          settle_(settle),
          limits_(limits),
          panes_(panes),
          session_(session) {}

    OrderEnd handle(const QString& F) {
        const std::optional<OrderNames> names = deriveOrderNames(shared_.cDatver, F);
        if (!names) {
            markOutbox(panes_, F, kMarkUnusableName);
            return OrderEnd::Skipped;
        }
        if (!settle_.unchangedSinceListing(F, names->cMailAusName)) {
            markOutbox(panes_, F, kMarkStillWritten);
            return OrderEnd::Skipped;
        }
        // Read while no process of this machine writes it; one that still has it open
        // for writing (its producer, or the file server it writes through) is not done.
        const Result<FileSystem::Snapshot> read = context_.files.readSnapshot(names->cMailAusName);
        if (!read) {
            markOutbox(panes_, F, kMarkUnreadable);
            return OrderEnd::Skipped;
        }
        const QByteArray& text = read->bytes;
        if (read->writers == ReadLease::Answer::WriterPresent || !settle_.readAsListed(F, text)) {
            markOutbox(panes_, F, kMarkStillWritten);
            return OrderEnd::Skipped;
        }
        if (text.isEmpty()) {
            markOutbox(panes_, F, kMarkEmptyFile);
            return OrderEnd::Skipped;
        }
        // A mail that went out must be filed: without its archive no mail of it goes out.
        UnpacedClock unpaced(context_.clock);
        if (const Result<> made = createArchiveFolders(shared_.cDatver, names->cAuftrag, names->cMailForm,
                                                       context_.files, screenClock(context_, unpaced));
            !made) {
            markOutbox(panes_, F, QString::fromLatin1(kMarkFilingFault) + QStringLiteral(" (") + made.cause() + ')');
            return OrderEnd::Skipped;
        }
        const MailOrder order = parseOrder(text);
        // What an earlier run that was cut short did with exactly this order.
        OrderJournal journal = OrderJournal::open(context_.files, names->cMailAusName, text);
        OrderFilingState state{text, &journal};
        state.panes = &panes_;
        if (!order.isList()) return handleRecipient(*names, *names, {}, order.recipientField, order, state);
        const QList<QByteArray> recipients = splitRecipients(order.recipientField);
        const int N = int(recipients.size());
        for (int n = 1; n <= N; ++n) {
            const OrderEnd end =
                handleRecipient(*names, withRecipientSuffix(*names, n), {n, N}, recipients[n - 1], order, state);
            if (end == OrderEnd::NoAnswer || end == OrderEnd::NoClient || end == OrderEnd::AccountFailure ||
                end == OrderEnd::HourLimit)
                return end;
        }
        return OrderEnd::Done;
    }

    // Why the run ends at this order, when it is known: the account's failure, or why
    // the mail client ended without an answer.
    const QString& stopCause() const { return stopCause_; }

private:
    // One recipient (`filed` carries its list suffix). Done when its mail was handed to
    // the client, Skipped when it was not mailed.
    OrderEnd handleRecipient(const OrderNames& names, const OrderNames& filed, ListPosition position,
                             const QByteArray& written, const MailOrder& order, OrderFilingState& state) {
        const OrderJournal::Recipient earlier = state.journal->at(position.n);
        if (earlier.step >= OrderJournal::Step::Outcome) {
            fileOutcome(shared_, context_, filingOutcome(earlier.art), filed, position, {written, earlier.address},
                        order.cMail_Anhang, state);
            return OrderEnd::Skipped;
        }
        std::optional<MailResult> sent;
        QByteArray address = earlier.address;
        if (earlier.step == OrderJournal::Step::Sending)
            sent = earlierClientResult(shared_, context_, names.cMailAusName, names.cMailResName,
                                       orderMailFor(names.cMailResName, order, address));
        if (!sent) {
            const RecipientResult check = checkRecipient(written, names.cAuftrag, position.isList(), whitelist_,
                                                         context_.areas, context_.orderTableFolder);
            address = check.address;
            if (check.verdict == Verdict::NoLookUp) {
                keepRecipientOpen(shared_, context_, filed, position, {written, address}, state, check.cause);
                return OrderEnd::Skipped;
            }
            if (check.verdict != Verdict::Send) {
                fileOutcome(shared_, context_, filingOutcome(check.verdict), filed, position, {written, address},
                            order.cMail_Anhang, state);
                return OrderEnd::Skipped;
            }
            // The provider's limit is met before anything of this recipient is noted:
            // a later run takes it up as if this one had not come to it.
            if (!limits_.awaitTurn()) return OrderEnd::HourLimit;
            sent = send(names, order, address, position.n, *state.journal);
        }
        // A client that did not start, an answer that decides nothing, or an account that
        // could not be used (nothing went out; once the account is mended the mail must,
        // and the old answer would stop every run): a later run starts this recipient
        // anew. Should that not be noted, the later run looks for the same answer again:
        // nothing is lost.
        if (sent->outcome == MailOutcome::NotStarted || sent->outcome == MailOutcome::Neither ||
            sent->outcome == MailOutcome::AccountFailure)
            static_cast<void>(state.journal->unresolved(position.n));
        if (const auto end = endingOutcome(sent->outcome)) {
            stopCause_ = sent->cause;
            return *end;
        }
        fileOutcome(shared_, context_, filingOutcome(sent->outcome), filed, position, {written, address},
                    order.cMail_Anhang, state, sent->cause);
        return OrderEnd::Done;
    }

    // `n` is the recipient's place in the list, 0 for a single one: its envelope id says so.
    MailResult send(const OrderNames& names, const MailOrder& order, const QByteArray& address, int n,
                    OrderJournal& journal) {
        const OrderMail mail = orderMailFor(names.cMailResName, order, address, names.F, n);
        const auto noteStart = [&]() -> Result<> {
            const Result<> noted = journal.sending(n, address);
            if (noted) limits_.started();
            return noted;
        };
        if (session_) return session_->send(names.cMailAusName, names.cMailResName, mail, noteStart);
        return sendOrderMail(shared_, context_, connection_, names.cMailAusName, names.cMailResName, mail, noteStart);
    }

    Shared& shared_;
    QueueContext& context_;
    const ConnectionData& connection_;
    const Whitelist& whitelist_;
    SettleCheck& settle_;
    SendLimits& limits_;
    RunPanes& panes_;
    MailSession* session_;  // the fast pace's: all mails over one connection
    QString stopCause_;
};

QString hourLimitText(const SendLimits& limits, int waiting) {
    return QStringLiteral("Stundengrenze erreicht: %1 Mails in der letzten Stunde ([queue] perhour=%1).")
               .arg(limits.perHour()) +
           CRLF +
           QStringLiteral("%1 Aufträge bleiben im Ausgang; die nächste Runde sendet weiter, ab %2 Uhr.")
               .arg(waiting)
               .arg(limits.nextFreeAt().time().toString(QStringLiteral("hh:mm:ss")));
}

QString pendingText(const QStringList& workList) {
    QString text = QStringLiteral("Noch zu versendende E-Mails:") + CRLF;
    for (const QString& name : workList) text += name + CRLF;
    return text;
}

// The pending pane: the orders of the run still to be sent, the one in hand first. The
// office's pace empties it after each order that was handed to the client and shows
// the rest with the next; the fast pace, which would show the empty pane for no time
// at all, keeps the list. Either way the list is built once per run: an order takes
// its line off, and the office's pace sets the list aside while the pane is empty, so
// an order costs the same however long the list.
class PendingPane {
public:
    PendingPane(Pane& pane, bool fast) : pane_(pane), fast_(fast) {}

    void show(const QStringList& workList) {
        if (shown_) {
            pane_.removeLine(1);  // the order before left the list without emptying the pane
            return;
        }
        // What an earlier run set aside is not this run's list.
        if (!(setAside_ && pane_.showAgain())) pane_.setData(pendingText(workList));
        shown_ = true;
    }
    void orderDone() {
        if (fast_) return;
        pane_.removeLine(1);
        pane_.setAside();
        setAside_ = true;
        shown_ = false;
    }
    // The last order has left the list.
    void runDone() {
        if (fast_ && shown_) pane_.setData(QString());
    }

private:
    Pane& pane_;
    bool fast_;
    bool shown_ = false;
    bool setAside_ = false;
};

// `limitNote`: the run stopped at the provider's hourly limit, and why the rest waits.
void closingReport(Shared& shared, QueueContext& context, const ConnectionData& connection,
                   const QStringList& withoutAddress, const QString& limitNote) {
    QString addition;
    if (!context.files.list(orderPattern(shared.cDatver, Folder::Failure)).isEmpty())
        addition += CRLF + CRLF + QStringLiteral("ABER:") + CRLF + QStringLiteral("Dateien im Failure-Ordner.") +
                    SendeFehler(shared.cDatver, context.files);
    if (!context.files.list(orderPattern(shared.cDatver, Folder::Quarantine)).isEmpty())
        addition += CRLF + CRLF + QStringLiteral("ABER:") + CRLF + QStringLiteral("Dateien im Quarantine-Ordner.") +
                    SendeFehler(shared.cDatver, context.files, 2);
    const QStringList unfiled = context.files.list(unfiledPattern(shared.cDatver));
    if (!unfiled.isEmpty()) {
        addition += CRLF + CRLF + QStringLiteral("ABER:") + CRLF +
                    QStringLiteral("Erledigt, aber nicht abgelegt (im Ausgang, werden nicht erneut gesendet):");
        for (const QString& name : unfiled) addition += CRLF + name;
    }
    addition += withoutAddressText(withoutAddress);
    const QString report = shared.screen.oMle1->data() + CRLF + CRLF + QStringLiteral("Abschluss-Meldung um ") +
                           context.clock.timeText() + QStringLiteral(" Uhr:") + CRLF +
                           (limitNote.isEmpty() ? QStringLiteral("alle Sendungen bearbeitet!") : limitNote) + addition;
    shared.screen.oMle1->setData(report);
    context.errorReport = sendErrorReportIfChanged(
        shared, context, connection, report, ProblemOrders::waiting(shared.cDatver, context.files, withoutAddress));
}

// A client that cannot even be started is named as such: "no answer from the mail
// server" would send the operator looking at the wrong machine.
QString problemText(const Shared& shared, QueueContext& context, RunEnd end, const QString& clientProblem) {
    // A client that ended without a result said why (a full disk, say): that is the
    // cause, not a silent server.
    if (!clientProblem.isEmpty()) return CRLF + QStringLiteral("Ursache:") + CRLF + clientProblem;
    if (end == RunEnd::NoClient) {
        const QString program = mailProgram(shared.cDatver);
        return CRLF + QStringLiteral("Ursache:") + CRLF + QStringLiteral("Das Mail-Programm ") + program +
               QStringLiteral(" fehlt oder lässt sich nicht starten (") + context.files.native(program) +
               QStringLiteral(").");
    }
    return CRLF + QStringLiteral("Vermutlich:") + CRLF + QStringLiteral("Keine Rückmeldung vom Mail-Server.");
}

void noAnswerReport(Shared& shared, QueueContext& context, const ConnectionData& connection, RunEnd end,
                    const QString& clientProblem) {
    const QString problem = problemText(shared, context, end, clientProblem);
    sendMailClientErrorReport(shared, context, connection, problem);
    if (context.messageDialog)
        context.messageDialog(QStringLiteral("Probleme beim Senden!") + problem, QStringLiteral("Abschluss-Meldung:"),
                              500, 500);
}

QString incompleteConnectionText(const ConnectionRead& connection) {
    return CRLF + connection.shortfall() + QLatin1Char('.') + CRLF + QStringLiteral("Es wurde nichts gesendet.");
}

RunEnd workOutbox(Shared& shared, QueueContext& context) {
    context.errorReport = ErrorReport::NotNeeded;
    context.hourLimitNote.clear();
    const ConnectionRead connection = readConnectionData(shared.cDatver, context.files);
    if (!connection.data) {
        shared.screen.oMle1->setData(incompleteConnectionText(connection));
        return RunEnd::NoConnectionData;
    }
    QStringList workList = context.files.list(orderPattern(shared.cDatver, Folder::Outbox));
    if (workList.isEmpty()) {
        shared.screen.oMle1->setData(CRLF + QStringLiteral("MailAusgang ist leer"));
        // A report may bring an order back: then the closing report and its error mail.
        if (readDeliveryReports(shared, context, *connection.data).returned > 0)
            closingReport(shared, context, *connection.data, {}, {});
        return RunEnd::EmptyOutbox;
    }
    const NoAddressWatch withoutAddress(context);
    QString stopCause;
    const RunEnd end = Mails_Senden(shared, context, *connection.data, workList, &stopCause);
    if (end == RunEnd::AccountFailure) {
        reportAccountFailure(shared, context, stopCause);
        return end;
    }
    if (end != RunEnd::Completed && end != RunEnd::HourLimit) {
        noAnswerReport(shared, context, *connection.data, end, stopCause);
        return end;
    }
    if (end == RunEnd::HourLimit) context.hourLimitNote = stopCause;
    // Before the closing report, so an order a report brought back is in it and its mail.
    readDeliveryReports(shared, context, *connection.data);
    closingReport(shared, context, *connection.data, withoutAddress.stillWaiting(shared.cDatver, context.files),
                  context.hourLimitNote);
    return end;
}

RunEnd runOnce(Shared& shared, QueueContext& context) {
    context.leftoversRemoved += removeLeftovers(shared.cDatver, context.files);
    const RunEnd end = workOutbox(shared, context);
    if (!context.leftoversRemoved.isEmpty()) {
        shared.screen.oMle1->setData(shared.screen.oMle1->data() + leftoversNote(context.leftoversRemoved));
        context.leftoversRemoved.clear();
    }
    return end;
}

}  // namespace

RunEnd Mails_Senden(Shared& shared, QueueContext& context, const ConnectionData& aLines, QStringList& aDirAusgang,
                    QString* stopCause) {
    const Whitelist whitelist = Whitelist::read(shared.cDatver, context.files);
    QString listing = MailAusgang(shared.cDatver, context.files, context.clock);
    // Every recipient then goes to quarantine, as the rules say; the pane says why.
    if (whitelist.missing())
        listing += QStringLiteral("ACHTUNG: ") + Whitelist::path(shared.cDatver) +
                   QStringLiteral(" fehlt, jeder Empfänger kommt in die Quarantäne!") + CRLF;
    shared.screen.oMle1->setData(listing);
    RunPanes panes(*shared.screen.oMle1, listing, aDirAusgang);
    SettleCheck settle(context, shared.cDatver, aDirAusgang);
    SendLimits limits(context.pace, shared.cDatver, context.files, context.clock);
    // Declared before the handler and so ended after it: the client says goodbye once
    // the last order is done.
    std::optional<MailSession> session;
    if (context.pace.fast()) session.emplace(shared, context, aLines);
    OrderHandler handler(shared, context, aLines, whitelist, settle, limits, panes, session ? &*session : nullptr);
    PendingPane pending(*shared.screen.oMle20, context.pace.fast());
    while (!aDirAusgang.isEmpty()) {
        const QString F = aDirAusgang.first();
        pending.show(aDirAusgang);
        screenPause(context, 1);
        const OrderEnd end = handler.handle(F);
        if (end == OrderEnd::HourLimit) {
            markOutbox(panes, F, QStringLiteral(" - wartet (Stundengrenze)"));
            if (stopCause) *stopCause = hourLimitText(limits, int(aDirAusgang.size()));
            return RunEnd::HourLimit;
        }
        if (end == OrderEnd::NoAnswer) {
            if (!handler.stopCause().isEmpty()) {
                markOutbox(panes, F, QStringLiteral(" - nicht gesendet! (") + handler.stopCause() + ')');
                if (stopCause) *stopCause = handler.stopCause();
            }
            return RunEnd::NoAnswer;
        }
        if (end == OrderEnd::NoClient) return RunEnd::NoClient;
        if (end == OrderEnd::AccountFailure) {
            if (stopCause) *stopCause = handler.stopCause();
            return RunEnd::AccountFailure;
        }
        if (end == OrderEnd::Done) {
            pending.orderDone();
            shared.screen.oMle30->setData(QString());
            screenPause(context, 2.5);
        }
        aDirAusgang.removeFirst();
    }
    pending.runDone();
    return RunEnd::Completed;
}

RunEnd Senden(Shared& shared, QueueContext& context) {
    if (shared.nAufSendung == 1) return RunEnd::Busy;
    shared.nAufSendung = 1;
    shared.screen.oXbpBS->setColorBG(kSendingColour);
    shared.screen.oXbpBH->setColorBG(kButtonDefaultColour);
    const auto finish = [&shared] {
        shared.nAufSendung = 0;
        shared.screen.oXbpBS->setColorBG(kSentColour);
    };
    RunEnd end;
    try {
        end = runOnce(shared, context);
    } catch (...) {
        // A runtime error (a missing order table, say) must not leave the guard set.
        finish();
        throw;
    }
    finish();
    return end;
}

}  // namespace sendwerk
