/*
 * Collects each recipient's outcome as the send run files it and prints one line per order.
 * recipientFiled groups consecutive calls by order name and prints an order when it is single, or
 * when its last list recipient arrives. finish must run after the send run: it closes a list that
 * was cut short and adds, as left in the outbox, every run order that was never reached. summary,
 * filedAny and exitStatus then read the same collected orders.
 */
#include "order_report.h"

#include <algorithm>
#include <map>

#include "exit_status.h"
#include "order_count.h"
#include "platform/code_page.h"

namespace sendwerk::senden {

namespace {

QString shownRecipient(const Recipient& recipient) {
    const QString written = decode1252(recipient.written);
    const QString resolved = decode1252(recipient.resolved);
    if (resolved.isEmpty() || resolved == written) return written;
    return written + QStringLiteral(" → ") + resolved;
}

}  // namespace

OrderReport::OrderReport(QStringList runOrders, std::FILE* lines) : runOrders_(std::move(runOrders)), lines_(lines) {}

OrderReport::Kind OrderReport::Order::kind() const {
    Kind worst = Kind::Sent;
    // An order takes the greatest of its recipients' kinds in Kind's declared order; an order with
    // no recipients counts as Sent.
    for (const RecipientLine& r : recipients) worst = std::max(worst, r.kind);
    return worst;
}

QString OrderReport::word(Kind kind) {
    switch (kind) {
    case Kind::Sent: return QStringLiteral("gesendet");
    case Kind::Failure: return QStringLiteral("Fehler");
    case Kind::Quarantine: return QStringLiteral("Quarantäne");
    case Kind::NoAddress: return QStringLiteral("ohne Adresse");
    case Kind::Left: return QStringLiteral("bleibt im Ausgang");
    }
    return {};
}

void OrderReport::recipientFiled(const OrderNames& names, ListPosition position, FilingOutcome outcome,
                                 const Recipient& recipient) {
    Kind kind = Kind::Left;  // no clear result: the order stays where it is
    switch (outcome) {
    case FilingOutcome::Accepted: kind = Kind::Sent; break;
    case FilingOutcome::Failure: kind = Kind::Failure; break;
    case FilingOutcome::Quarantine: kind = Kind::Quarantine; break;
    case FilingOutcome::NoAddress: kind = Kind::NoAddress; break;
    case FilingOutcome::Neither: break;
    }
    // Only the last entry is compared, so a list's recipients join one order only while they
    // arrive one after another.
    if (done_.isEmpty() || done_.last().name != names.F) done_.append({names.F, {}});
    done_.last().recipients.append({shownRecipient(recipient), kind});
    // A single order is printed at once; a list is printed when n reaches N, for example on the
    // third call of a list of 3.
    if (!position.isList() || position.n == position.N) print(done_.last());
}

void OrderReport::finish() {
    // A list whose run stopped at one of its recipients did not leave the outbox.
    if (!done_.isEmpty() && !done_.last().printed) {
        // The added line has no shown text, so it adds no recipient to the printed line, but Left
        // joins the kinds the order's worst is taken from.
        done_.last().recipients.append({QString(), Kind::Left});
        print(done_.last());
    }
    for (const QString& name : runOrders_) {
        // Each run order that got no recipientFiled call is reported as left in the outbox, with
        // no recipients shown.
        const bool reached = std::any_of(done_.cbegin(), done_.cend(), [&](const Order& o) { return o.name == name; });
        if (reached) continue;
        done_.append({name, {{QString(), Kind::Left}}});
        print(done_.last());
    }
}

void OrderReport::print(Order& order) const {
    order.printed = true;
    if (!lines_) return;
    QString line = order.name + QStringLiteral(": ") + word(order.kind());
    QStringList recipients;
    for (const RecipientLine& r : order.recipients) {
        if (r.shown.isEmpty()) continue;
        // With several recipients each one carries its own word; with a single recipient the
        // order's word already covers it, as in "F: gesendet (a@b)".
        recipients << (order.recipients.size() > 1 ? r.shown + QLatin1Char(' ') + word(r.kind) : r.shown);
    }
    if (!recipients.isEmpty()) line += QStringLiteral(" (") + recipients.join(QStringLiteral(", ")) + QLatin1Char(')');
    std::fprintf(lines_, "%s\n", line.toUtf8().constData());
    std::fflush(lines_);
}

QString OrderReport::summary() const {
    std::map<Kind, int> count;
    for (const Order& order : done_) ++count[order.kind()];
    QString text = QStringLiteral("%1: %2 gesendet, %3 Fehler, %4 Quarantäne, %5 ohne Adresse")
                       .arg(orderCount(done_.size()))
                       .arg(count[Kind::Sent])
                       .arg(count[Kind::Failure])
                       .arg(count[Kind::Quarantine])
                       .arg(count[Kind::NoAddress]);
    if (count[Kind::Left] == 1) text += QStringLiteral(", 1 bleibt im Ausgang");
    if (count[Kind::Left] > 1) text += QStringLiteral(", %1 bleiben im Ausgang").arg(count[Kind::Left]);
    return text;
}

bool OrderReport::filedAny() const {
    for (const Order& order : done_)
        for (const RecipientLine& r : order.recipients)
            if (r.kind == Kind::Sent || r.kind == Kind::Failure || r.kind == Kind::Quarantine) return true;
    return false;
}

int OrderReport::exitStatus(RunEnd end) const {
    switch (end) {
    case RunEnd::EmptyOutbox: return exit_status::Done;
    case RunEnd::Completed: {
        const bool allSent =
            std::all_of(done_.cbegin(), done_.cend(), [](const Order& o) { return o.kind() == Kind::Sent; });
        return allSent ? exit_status::Done : exit_status::NotAllSent;
    }
    // Stopped at the provider's hourly limit: nothing went wrong, the orders left in the
    // outbox go out with the next run.
    case RunEnd::HourLimit: {
        // At the hourly limit, orders left in the outbox do not count against the run; only a
        // Failure, Quarantine or NoAddress recipient gives NotAllSent.
        const bool noneFailed = std::all_of(done_.cbegin(), done_.cend(), [](const Order& o) {
            return std::all_of(o.recipients.cbegin(), o.recipients.cend(),
                               [](const RecipientLine& r) { return r.kind == Kind::Sent || r.kind == Kind::Left; });
        });
        return noneFailed ? exit_status::Done : exit_status::NotAllSent;
    }
    case RunEnd::NoConnectionData: return exit_status::NoConnectionData;
    case RunEnd::NoAnswer:
    case RunEnd::NoClient: return exit_status::NoAnswer;
    case RunEnd::AccountFailure: return exit_status::AccountFailure;
    // Busy, like any value the switch does not return for, gives BadCall.
    case RunEnd::Busy: break;
    }
    return exit_status::BadCall;
}

}  // namespace sendwerk::senden
