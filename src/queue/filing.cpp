#include "queue/filing.h"

#include <QStringList>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "queue/folders.h"
#include "queue/order_journal.h"
#include "queue/pacing.h"
#include "queue/pane_text.h"
#include "queue/run_panes.h"
#include "queue/queue_context.h"
#include "state/screen.h"
#include "queue/send_log.h"
#include "state/shared.h"

namespace sendwerk {

namespace {

const QString kFailureHeading = QStringLiteral("Fehler im Failure-Ordner:");
const QString kQuarantineHeading = QStringLiteral("Fehler im Quarantine-Ordner:");

// The suffix an order gets in the outbox when it reached its end (mailed, refused or
// quarantined, and logged) but could not be filed: "*.ausg" no longer lists it, so it
// is neither sent nor logged again, and the closing report names it.
const QString kUnfiledSuffix = QStringLiteral(".ablagefehler");

// The note on the line of a recipient whose outcome an earlier run reached.
const QString kNoteEarlierRun = QStringLiteral(" (aus einem früheren Lauf)");

// Files and erases, never erasing a source whose copy failed; collects the causes.
class SafeMover {
public:
    explicit SafeMover(const FileSystem& files) : files_(files) {}

    bool write(const QString& to, const QByteArray& bytes) { return noted(files_.writeWhole(to, bytes)); }
    // Either at `to` alone or still at `from` alone (platform/file_system.h).
    void move(const QString& from, const QString& to) { noted(files_.move(from, to, FileSystem::Replacing::Yes)); }
    // A result file is there only when the client got to write one.
    void moveIfThere(const QString& from, const QString& to) {
        if (files_.fileExists(from)) move(from, to);
    }
    bool eraseIfHolds(const QString& path, const QByteArray& bytes) { return noted(files_.eraseIfHolds(path, bytes)); }
    void erase(const QString& path) { noted(files_.erase(path)); }
    void note(const QString& fault) { faults_.append(fault); }
    // An order that should have left the outbox and is still there is renamed in it.
    bool setAside(const QString& cMailAusName) {
        const Result<> renamed = files_.rename(cMailAusName, cMailAusName + kUnfiledSuffix, FileSystem::Replacing::No);
        faults_.append(renamed ? QStringLiteral("im Ausgang umbenannt in *%1").arg(kUnfiledSuffix) : renamed.cause());
        return renamed.ok();
    }
    void copyAttachment(const QByteArray& attachment, const QString& to) {
        const QString path = decode1252(attachment);
        if (path.isEmpty() || !files_.fileExists(path)) return;
        noted(files_.copy(path, to));
    }
    // The outbox mark's tail that tells the operator what went wrong; empty when all went well.
    QString faultMark() const {
        if (faults_.isEmpty()) return {};
        return QString::fromLatin1(kMarkFilingFault) + QStringLiteral(" (") + faults_.join(QStringLiteral("; ")) + ')';
    }

private:
    bool noted(const Result<>& result) {
        if (!result) faults_.append(result.cause());
        return result.ok();
    }

    const FileSystem& files_;
    QStringList faults_;
};

char artOf(FilingOutcome outcome) {
    switch (outcome) {
    case FilingOutcome::Quarantine: return 'Q';
    case FilingOutcome::Failure: return 'F';
    case FilingOutcome::Accepted: return 'M';
    default: return 0;
    }
}

void setOutbox(Shared& shared, const OrderNames& names, ListPosition position, const QString& mark, RunPanes* panes) {
    if (panes) {
        if (position.isList())
            panes->markRecipient(names.F, position.n, mark);
        else
            panes->mark(names.F, mark);
        return;
    }
    const QString text = shared.screen.oMle1->data();
    shared.screen.oMle1->setData(position.isList() ? markListRecipient(text, names.F, position.n, mark)
                                                   : markFirst(text, names.F, mark));
}

}  // namespace

QString failureHeading() { return kFailureHeading; }

void keepRecipientOpen(Shared& shared, QueueContext& context, const OrderNames& names, ListPosition position,
                       const Recipient& recipient, OrderFilingState& state, const QString& cause) {
    state.keepInOutbox = true;
    if (context.recipientFiled) context.recipientFiled(names, position, FilingOutcome::Neither, recipient);
    const QString mark = QString::fromLatin1(kMarkNoLookUp);
    setOutbox(shared, names, position, (position.isList() ? mark.mid(2) : mark) + QStringLiteral(" (") + cause + ')',
              state.panes);
}

QString unfiledPattern(const QString& cDatver) {
    return folderPath(cDatver, Folder::Outbox) + QStringLiteral("*.ausg") + kUnfiledSuffix;
}

void fileOutcome(Shared& shared, QueueContext& context, FilingOutcome outcome, const OrderNames& names,
                 ListPosition position, const Recipient& recipient, const QByteArray& cMail_Anhang,
                 OrderFilingState& state, const QString& note) {
    if (context.recipientFiled) context.recipientFiled(names, position, outcome, recipient);
    const bool list = position.isList();
    const bool last = list && position.n == position.N;
    const QString listLine = names.F + '-' + QString::number(position.n);
    const int n = position.n;
    OrderJournal* const journal = state.journal;
    const OrderJournal::Step earlier = journal ? journal->at(n).step : OrderJournal::Step::None;
    const bool filedBefore = earlier == OrderJournal::Step::Filed;
    SafeMover mover(context.files);
    const auto noted = [&](const Result<>& step) {
        if (!step) mover.note(step.cause());
    };

    // The record comes first, as soon as the outcome is known: the log is the office's
    // only history of what was sent to whom, and a crash while the files move must not
    // lose it. The journal has the outcome before the record, and knows when the record
    // is written, so a restart writes it once.
    const auto logRecord = [&](const QByteArray& adresse) {
        const char art = artOf(outcome);
        if (journal && earlier < OrderJournal::Step::Outcome) noted(journal->outcome(n, art, adresse));
        if (earlier >= OrderJournal::Step::Logged) return;
        const Result<> logged =
            appendSendLog(context.areas, context.clock, names.cAuftrag, art, names.cMailFormular, adresse);
        if (!logged) mover.note(QStringLiteral("nicht protokolliert: ") + logged.cause());
        if (journal) noted(journal->logged(n));
    };
    // The order's bytes as read go to each filed copy; a list recipient's copy leaves
    // the order in the outbox for the next one.
    const auto fileOrder = [&](const QString& to) {
        if (!mover.write(to, state.orderBytes)) state.orderCopyFailed = true;
    };
    const auto recipientFiled = [&] {
        if (journal) noted(journal->filed(n));
    };
    // The order leaves the outbox with its single recipient or the last one of its
    // list, if it still holds what was read; else it is set aside so that it is not
    // sent again. Either way its journal and an earlier result set aside go with it.
    const auto orderLeaves = [&] {
        if ((list && !last) || state.keepInOutbox) return;
        bool left = !state.orderCopyFailed && mover.eraseIfHolds(names.cMailAusName, state.orderBytes);
        if (!left && context.files.fileExists(names.cMailAusName)) left = mover.setAside(names.cMailAusName);
        if (!left) return;
        noted(context.files.erase(names.cMailResName + QStringLiteral(".alt")));
        if (journal) noted(journal->remove());
    };
    const auto outboxMark = [&](const QString& singleMark, const QString& listMark) {
        QString mark = (list ? listMark : singleMark) + (note.isEmpty() ? QString() : " (" + note + ')');
        if (earlier >= OrderJournal::Step::Outcome) mark += kNoteEarlierRun;
        if (last && state.orderCopyFailed && mover.faultMark().isEmpty()) mark += QString::fromLatin1(kMarkFilingFault);
        return mark + mover.faultMark();
    };

    // A failed or quarantined recipient lights its retry button and gets a line in its
    // folder's pane; the folder pane's new text is taken before the outbox pane is set,
    // and set after it.
    const auto showInFolder = [&](Button& retryButton, Pane& folderPane, const QString& heading,
                                  const QString& listLineEnd, const QString& singleMark, const QString& listMark) {
        retryButton.setColorBG(kFolderIndicator);
        const QString line = list ? listLine + listLineEnd : names.F + QStringLiteral(" - FEHLER");
        if (state.panes) {
            setOutbox(shared, names, position, outboxMark(singleMark, listMark), state.panes);
            state.panes->addFolderLine(folderPane, heading, line);
            return;
        }
        const QString folderText = addFolderLine(folderPane.data(), heading, line);
        setOutbox(shared, names, position, outboxMark(singleMark, listMark), nullptr);
        folderPane.setData(folderText);
    };

    switch (outcome) {
    case FilingOutcome::Quarantine: {
        if (!filedBefore) {
            logRecord(recipient.written);
            fileOrder(names.cMailQuarantine);
            recipientFiled();
        }
        orderLeaves();
        showInFolder(*shared.screen.oXbpBW2, *shared.screen.oMle3, kQuarantineHeading, QStringLiteral(" Adresse?"),
                     QStringLiteral(" - Adresse?"), QStringLiteral(" Adresse?"));
        if (!list && !filedBefore) screenPause(context, 3);
        return;
    }
    case FilingOutcome::NoAddress:
        setOutbox(shared, names, position, list ? QStringLiteral(" @Fehler!") : QStringLiteral(" - @Fehler!"),
                  state.panes);
        return;
    case FilingOutcome::Failure: {
        if (!filedBefore) {
            logRecord(recipient.resolved);
            fileOrder(names.cMailFailName);
            mover.moveIfThere(names.cMailResName, names.cMailFailure);
            recipientFiled();
        }
        orderLeaves();
        showInFolder(*shared.screen.oXbpBW1, *shared.screen.oMle2, kFailureHeading, QStringLiteral(" FEHLER"),
                     QStringLiteral(" - Fehler!"), QStringLiteral(" Fehler!"));
        return;
    }
    case FilingOutcome::Accepted:
        if (!filedBefore) {
            logRecord(recipient.resolved);
            fileOrder(names.cMailGesendet);
            mover.moveIfThere(names.cMailResName, names.cMailResGesendet);
            mover.copyAttachment(cMail_Anhang, names.cMailAnhGesendet);
            recipientFiled();
        }
        orderLeaves();
        setOutbox(shared, names, position, outboxMark(QStringLiteral(" - erledigt!"), QStringLiteral(" erledigt!")),
                  state.panes);
        return;
    case FilingOutcome::Neither: return;
    }
}

}  // namespace sendwerk
