/*
 * Reads one round of delivery reports from a mailbox, traces each notice back to an archived
 * recipient mail, records it once in the delivery table and files the reports it fully traced.
 * readDeliveryReports builds a Round, which fetches the reports, opens the table, loads the keys
 * already recorded, handles each report and closes the table before asking the mailbox to file the
 * handled ids. trace decides whether a notice belongs to a mail in the archive. record appends the
 * row, and for a failed delivery returnToFailure copies the archived order back into the failure
 * folder and updates the failure pane. The collected lines go to context.reportLine and under
 * kHeading in the outbox pane.
 */
#include "queue/report_round.h"

#include "platform/file_system.h"
#include "platform/office_text.h"
#include "queue/delivery_table.h"
#include "queue/envelope_id.h"
#include "queue/filing.h"
#include "queue/order_names.h"
#include "queue/pane_text.h"
#include "queue/queue_context.h"
#include "state/screen.h"
#include "state/shared.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <optional>

namespace sendwerk {

namespace {

const QString kHeading = QStringLiteral("Zustellberichte:");

// The recipient's mail a notice speaks of, as the archive knows it.
struct TracedMail {
    OrderNames names;  // with the recipient suffix for a list recipient
    QString F;         // the outbox name of the recipient's line: "F" or "F-n"
    QString sentTo;    // the address the result file names
};

// Strips surrounding spaces and one enclosing pair of angle brackets, so "<x@y>" becomes "x@y"; an
// id with only one of the two brackets is trimmed but otherwise kept.
QString bare(const QString& messageId) {
    QString id = messageId.trimmed();
    if (id.startsWith(u'<') && id.endsWith(u'>')) id = id.mid(1, id.size() - 2);
    return id;
}

bool sameAddress(const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

// Uses the envelope id first and falls back to the Message-ID only when the envelope id traces
// nothing. Either way the recipient's archived result file must be readable and must confirm the
// trace: the same envid, ignoring case, or the same bare Message-ID together with a recipient or
// original recipient equal to the address it was sent to. Any failing step gives no mail, which
// leaves the notice untraced.
std::optional<TracedMail> trace(const QString& cDatver, const FileSystem& files, const DeliveryNotice& notice) {
    const auto byEnvelope = tracedByEnvelopeId(notice.envid);
    const auto traced = byEnvelope ? byEnvelope : tracedByMessageId(notice.messageId);
    if (!traced) return std::nullopt;
    const std::optional<OrderNames> names = deriveOrderNames(cDatver, traced->F);
    if (!names) return std::nullopt;
    // When n is positive, the recipient suffix selects that recipient's own result file and
    // failure name; n of 0 keeps the order's names.
    const OrderNames recipientNames = traced->n > 0 ? withRecipientSuffix(*names, traced->n) : *names;
    const Result<QByteArray> result = files.read(recipientNames.cMailResGesendet);
    if (!result) return std::nullopt;
    // A result file that is not a JSON object gives an empty object, so the fields read below come
    // out as empty strings.
    const QJsonObject sent = QJsonDocument::fromJson(*result).object();
    const QString sentTo = sent.value(QStringLiteral("recipient")).toString();
    if (byEnvelope) {
        // The id the mail went out with, not merely one that names an order of the archive.
        if (sent.value(QStringLiteral("envid")).toString().compare(notice.envid, Qt::CaseInsensitive) != 0)
            return std::nullopt;
    } else {
        if (bare(sent.value(QStringLiteral("message_id")).toString()) != notice.messageId) return std::nullopt;
        if (!sameAddress(notice.recipient, sentTo) && !sameAddress(notice.originalRecipient, sentTo))
            return std::nullopt;
    }
    // Example: for place 2 of "Liste_100002_x.ausg" this gives "Liste_100002_x.ausg-2", the form
    // the outbox lines and the failure pane show.
    const QString line = traced->n > 0 ? names->F + u'-' + QString::number(traced->n) : names->F;
    return TracedMail{recipientNames, line, sentTo};
}

// Each event maps to the result word stored in the table; Other, and any value the switch does not
// list, ends in kHandledUnread.
const char* wordFor(DeliveryEvent event) {
    switch (event) {
    case DeliveryEvent::Delivered: return kDelivered;
    case DeliveryEvent::Failed: return kUndeliverable;
    case DeliveryEvent::Delayed: return kDelayed;
    case DeliveryEvent::Read: return kRead;
    case DeliveryEvent::Deleted: return kDeleted;
    case DeliveryEvent::Relayed: return kRelayed;
    case DeliveryEvent::Other: break;
    }
    return kHandledUnread;
}

// Holds the state of one round: the result being built and the keys already in the delivery table.
// run must come before take, and one Round serves one mailbox.
class Round {
public:
    Round(Shared& shared, QueueContext& context) : shared_(shared), context_(context) {}

    // Order matters here. The reports are fetched before the table is opened, so an unreachable
    // mailbox leaves reached false and never touches the table. The table is also closed before
    // the mailbox files anything. A table that cannot be opened sets fault but keeps reached true,
    // and then no report is filed.
    void run(ReportMailbox& mailbox) {
        const Result<QList<MailboxReport>> reports = mailbox.reports();
        if (!reports) {
            result_.fault = reports.cause();
            result_.lines << QStringLiteral("Postfach nicht erreichbar: %1").arg(reports.cause());
            return;
        }
        result_.reached = true;
        if (const Result<> opened = openDeliveryTable(context_.areas, shared_.cDatver); !opened) {
            result_.fault = opened.cause();
            result_.lines << QStringLiteral("Zustelltabelle nicht geöffnet, Berichte bleiben im Posteingang: %1")
                                 .arg(opened.cause());
            return;
        }
        // The keys are loaded once per round, so a report recorded in an earlier round is
        // recognised and not appended again.
        recorded_ = recordedDeliveries(context_.areas);
        QStringList handled;
        for (const MailboxReport& report : *reports)
            if (handle(report)) handled << report.id;
        closeDeliveryTable(context_.areas);
        // Only reports that handle approved are filed; a filing error adds a line, but the counts
        // stay as they are.
        if (!handled.isEmpty())
            if (const Result<> filed = mailbox.fileHandled(handled); !filed)
                result_.lines
                    << QStringLiteral("Berichte nicht verschoben (bleiben im Posteingang): %1").arg(filed.cause());
        result_.lines << QStringLiteral("%1 Bericht(e) erfasst, %2 zurück im Failure-Ordner, %3 nicht zuzuordnen")
                             .arg(result_.handled)
                             .arg(result_.returned)
                             .arg(result_.unmatched);
    }

    // Moves the result out; a second call returns a moved-from round.
    ReportRound take() { return std::move(result_); }

private:
    // True when every notice of the report was traced and recorded.
    bool handle(const MailboxReport& report) {
        // A report with no notices keeps all and any false, so it counts as unmatched.
        bool all = !report.notices.isEmpty();
        bool any = false;
        for (const DeliveryNotice& notice : report.notices) {
            const std::optional<TracedMail> traced = trace(shared_.cDatver, context_.files, notice);
            if (!traced) {
                all = false;
                continue;
            }
            any = true;
            // A failed append stops the report at once: it counts as neither handled nor unmatched
            // and stays in the inbox for a later round.
            if (!record(report, notice, *traced)) return false;
        }
        if (!any) {
            ++result_.unmatched;
            return false;
        }
        ++result_.handled;
        // A report that also speaks of mails of others is recorded for ours and stays.
        return all;
    }

    bool record(const MailboxReport& report, const DeliveryNotice& notice, const TracedMail& traced) {
        // The key joins the report's Message-ID, or its mailbox id when the Message-ID is empty,
        // with the traced address. Each recipient of one report therefore gets its own row, while
        // a report read again gives the same keys.
        const QString bericht = report.messageId.isEmpty() ? report.id : report.messageId;
        const QString key = deliveryKey(bericht, traced.sentTo);
        if (recorded_.contains(key)) return true;  // moved the last time? it was recorded then
        const QString word = QString::fromUtf8(wordFor(notice.event));
        const DeliveryRecord row{traced.names.cAuftrag, traced.names.cMailFormular, traced.sentTo, word, report.date,
                                 notice.status,         notice.diagnostic,          bericht};
        if (const Result<> appended = appendDelivery(context_.areas, context_.clock, row); !appended) {
            result_.lines
                << QStringLiteral("%1 an %2: nicht erfasst (%3)").arg(traced.F, traced.sentTo, appended.cause());
            return false;
        }
        // The key is added only after the append succeeds, so a later notice with the same key in
        // this round is skipped too.
        recorded_.insert(key);
        QString line = QStringLiteral("%1 an %2: %3").arg(traced.F, traced.sentTo, word);
        if (!notice.status.isEmpty()) line += u' ' + notice.status;
        // Only a failed delivery brings the order back, and only after its row is stored.
        if (notice.event == DeliveryEvent::Failed) line += returnToFailure(traced, notice);
        result_.lines << line;
        return true;
    }

    // The words the line of a bounced order ends with.
    QString returnToFailure(const TracedMail& traced, const DeliveryNotice& notice) {
        const QString diagnosis =
            notice.diagnostic.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(notice.diagnostic);
        const FileSystem& files = context_.files;
        // An order already in the failure folder is never overwritten, and it is not counted as
        // returned.
        if (files.fileExists(traced.names.cMailFailName))
            return diagnosis + QStringLiteral(" - liegt schon im Failure-Ordner");
        // Copies from the archive instead of moving, so the archived order stays in place.
        const Result<> copied = files.copy(traced.names.cMailGesendet, traced.names.cMailFailName);
        if (!copied) return diagnosis + QStringLiteral(" - nicht in den Failure-Ordner kopiert: ") + copied.cause();
        // The result file names the server's refusal beside the order, as a failure's does.
        if (files.fileExists(traced.names.cMailResGesendet) && !files.fileExists(traced.names.cMailFailure))
            (void)files.copy(traced.names.cMailResGesendet, traced.names.cMailFailure);
        ++result_.returned;
        // Sets oXbpBW1's background to kFolderIndicator and adds a line such as
        // "Liste_100002_x.ausg-2 - FEHLER 5.1.1" under failureHeading() in oMle2.
        shared_.screen.oXbpBW1->setColorBG(kFolderIndicator);
        shared_.screen.oMle2->setData(addFolderLine(shared_.screen.oMle2->data(), failureHeading(),
                                                    traced.F + QStringLiteral(" - FEHLER ") + notice.status));
        return diagnosis + QStringLiteral(" - zurück im Failure-Ordner");
    }

    Shared& shared_;
    QueueContext& context_;
    ReportRound result_;
    QSet<QString> recorded_;
};

}  // namespace

// A context without a mailbox opener gives an empty round with no lines; an opener that returns
// null gives the same empty result, because run is skipped.
ReportRound readDeliveryReports(Shared& shared, QueueContext& context, const ConnectionData& connection) {
    if (!context.openReportMailbox) return {};
    Round round(shared, context);
    if (const std::unique_ptr<ReportMailbox> mailbox = context.openReportMailbox(connection)) round.run(*mailbox);
    ReportRound result = round.take();
    // Each line is also handed to context.reportLine when that is set.
    if (context.reportLine)
        for (const QString& line : result.lines) context.reportLine(line);
    // The outbox pane keeps its text and gains two line breaks, kHeading, and the lines joined by
    // CRLF.
    if (!result.lines.isEmpty())
        shared.screen.oMle1->setData(shared.screen.oMle1->data() + CRLF + CRLF + kHeading + CRLF +
                                     result.lines.join(CRLF));
    return result;
}

}  // namespace sendwerk
