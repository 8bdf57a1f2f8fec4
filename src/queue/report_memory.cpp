/*
 * Keeps the error report mail from repeating: ProblemOrders::waiting lists the waiting problem
 * orders as sorted lines of folder, name, size and change time, and sendErrorReportIfChanged
 * compares them with the lines the memory file kept from the last report, then sends, skips or
 * forgets. NoAddressWatch collects, during a run, the orders whose recipient had no address, so
 * they can join that set and the report text.
 */
#include "queue/report_memory.h"

#include <optional>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/office_text.h"
#include "queue/filing.h"
#include "queue/folders.h"
#include "queue/pacing.h"
#include "queue/queue_context.h"
#include "queue/report_mail.h"
#include "state/screen.h"
#include "state/shared.h"

namespace sendwerk {

namespace {

// The first line of the file: "gemeldet 15.07.24 um 09:00:32".
const QString kReportedAt = QStringLiteral("gemeldet ");

// The memory file's content: the date-and-time text of the report and the order lines it covered.
struct LastReport {
    QString when;
    QStringList orders;
};

std::optional<LastReport> readLastReport(const QString& cDatver, const FileSystem& files) {
    const Result<QByteArray> bytes = files.read(reportMemoryPath(cDatver));
    if (!bytes) return std::nullopt;
    // Empty lines are dropped, so the trailing newline rememberReport writes adds no empty order
    // line.
    QStringList lines = QString::fromUtf8(*bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Content without the "gemeldet " first line counts as no report remembered, so a damaged file
    // never suppresses a mail.
    if (lines.isEmpty() || !lines.first().startsWith(kReportedAt)) return std::nullopt;
    const QString when = lines.takeFirst().mid(kReportedAt.size());
    return LastReport{when, lines};
}

Result<> rememberReport(const QString& cDatver, const FileSystem& files, const ProblemOrders& orders,
                        const QString& when) {
    const QString text =
        kReportedAt + when + QLatin1Char('\n') + orders.lines().join(QLatin1Char('\n')) + QLatin1Char('\n');
    return files.writeWhole(reportMemoryPath(cDatver), text.toUtf8());
}

void addToOutboxPane(const Shared& shared, const QString& text) {
    // Appends rather than replaces, so the closing report already in the pane stays above the
    // note.
    shared.screen.oMle1->setData(shared.screen.oMle1->data() + text);
}

}  // namespace

ProblemOrders ProblemOrders::waiting(const QString& cDatver, const FileSystem& files,
                                     const QStringList& withoutAddress) {
    ProblemOrders set;
    const QString outbox = folderPath(cDatver, Folder::Outbox);
    const auto add = [&](const QString& folder, const QStringList& names) {
        for (const QString& name : names) {
            const std::optional<FileSystem::Stamp> stamp = files.stamp(folder + name);
            if (!stamp) continue;  // gone meanwhile: it no longer waits
            // With data root "C:\ZUMA\" a 3-byte set-aside file gives
            // "CMail\Ausgang\Brief_3_x.ausg.ablagefehler 3 " followed by its change time in
            // nanoseconds.
            set.lines_ << QStringLiteral("%1%2 %3 %4")
                              .arg(folder.mid(cDatver.size()), name)
                              .arg(stamp->size)
                              .arg(stamp->changedNs);
        }
    };
    add(folderPath(cDatver, Folder::Failure), files.list(orderPattern(cDatver, Folder::Failure)));
    add(folderPath(cDatver, Folder::Quarantine), files.list(orderPattern(cDatver, Folder::Quarantine)));
    add(outbox, files.list(unfiledPattern(cDatver)));
    add(outbox, withoutAddress);
    // Sorting makes the comparison independent of listing order; removing duplicates keeps a file
    // listed twice as one line.
    set.lines_.sort();
    set.lines_.removeDuplicates();
    return set;
}

QString reportMemoryPath(const QString& cDatver) { return cDatver + QStringLiteral("CMail\\Fehlermail.gemeldet"); }

ErrorReport sendErrorReportIfChanged(Shared& shared, QueueContext& context, const ConnectionData& connection,
                                     const QString& reportText, const ProblemOrders& waiting) {
    if (waiting.isEmpty()) {
        (void)context.files.erase(reportMemoryPath(shared.cDatver));
        return ErrorReport::NotNeeded;
    }
    if (const std::optional<LastReport> last = readLastReport(shared.cDatver, context.files);
        last && last->orders == waiting.lines()) {
        addToOutboxPane(shared, CRLF + CRLF +
                                    QStringLiteral("Keine neue Fehler-Meldung per Mail: es warten dieselben "
                                                   "Aufträge wie bei der Meldung vom ") +
                                    last->when + QLatin1Char('.'));
        return ErrorReport::LeftOut;
    }
    // The mail goes out before the memory is written, so a failed write costs a repeated mail on
    // the next run, never a missing one.
    sendSendwerkErrorReport(shared, context, connection, reportText);
    const QString when = context.clock.dateText() + QStringLiteral(" um ") + context.clock.timeText();
    if (const Result<> kept = rememberReport(shared.cDatver, context.files, waiting, when); !kept)
        addToOutboxPane(shared, CRLF + CRLF + QStringLiteral("Die Fehler-Meldung ist nicht vermerkt (") + kept.cause() +
                                    QStringLiteral("); der nächste Lauf sendet sie noch einmal."));
    screenPause(context, 5);
    return ErrorReport::Sent;
}

QString withoutAddressText(const QStringList& names) {
    if (names.isEmpty()) return {};
    // Each name follows on its own line: two names give the header, CR LF, the first, CR LF, the
    // second.
    QString text = CRLF + CRLF + QStringLiteral("ABER:") + CRLF +
                   QStringLiteral("Ohne Adresse (bleiben im Ausgang, werden bei jedem Lauf erneut geprüft):");
    for (const QString& name : names) text += CRLF + name;
    return text;
}

NoAddressWatch::NoAddressWatch(QueueContext& context) : context_(context), told_(context.recipientFiled) {
    // The lambda captures this; the destructor puts the previous observer back, so no call reaches
    // a destroyed watch.
    context_.recipientFiled = [this](const OrderNames& names, ListPosition position, FilingOutcome outcome,
                                     const Recipient& recipient) {
        // A list order is filed once per recipient; the contains test keeps its name once, where
        // it was first met.
        if (outcome == FilingOutcome::NoAddress && !orders_.contains(names.F)) orders_ << names.F;
        if (told_) told_(names, position, outcome, recipient);
    };
}

NoAddressWatch::~NoAddressWatch() { context_.recipientFiled = told_; }

QStringList NoAddressWatch::stillWaiting(const QString& cDatver, const FileSystem& files) const {
    QStringList waiting;
    for (const QString& name : orders_)
        if (files.fileExists(folderPath(cDatver, Folder::Outbox) + name)) waiting << name;
    return waiting;
}

}  // namespace sendwerk
