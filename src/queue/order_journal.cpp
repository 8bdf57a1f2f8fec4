/*
 * Records each recipient's progress through an order in a file that starts with a header tied to
 * the order's bytes, followed by one line per step. open() reads the file back and replays every
 * whole line through apply(). Each step method builds a line, and write() puts it on disk and then
 * replays the same line into recipients_. Memory and disk therefore go through one set of rules,
 * and a step that fails to write is not remembered.
 */
#include "queue/order_journal.h"

#include <QCryptographicHash>
#include <QList>

#include "platform/file_system.h"

namespace sendwerk {

namespace {

const QByteArray kSending = "sendet";
const QByteArray kUnresolved = "offen";
const QByteArray kOutcome = "ergebnis";
const QByteArray kLogged = "protokolliert";
const QByteArray kFiled = "abgelegt";

QByteArray headerFor(const QByteArray& order) {
    // The SHA-256 of the order bytes is part of the header, so a journal of different bytes under
    // the same name fails the startsWith check in open().
    return "sendwerk-auftragsjournal 1 sha256=" + QCryptographicHash::hash(order, QCryptographicHash::Sha256).toHex() +
           '\n';
}

// One line "<n> <step> [<art>] [<address in hex, "-" when empty>]" applied to the recipients read so far.
void apply(const QByteArray& line, QMap<int, OrderJournal::Recipient>& recipients) {
    const QList<QByteArray> parts = line.split(' ');
    bool numeric = false;
    const int n = parts.value(0).toInt(&numeric);
    if (!numeric || n < 0 || parts.size() < 2) return;
    const QByteArray& step = parts[1];
    if (step == kUnresolved) {
        recipients.remove(n);
        return;
    }
    // operator[] creates a None entry when the number is new, and the last line removes it again
    // if no valid step applied.
    OrderJournal::Recipient& r = recipients[n];
    // Sending restarts the recipient from scratch, clearing any art, whatever step it had reached.
    if (step == kSending && parts.size() == 3) {
        r = {OrderJournal::Step::Sending, 0, QByteArray::fromHex(parts[2])};
    } else if (step == kOutcome && parts.size() == 4 && parts[2].size() == 1 && QByteArray("MFQ").contains(parts[2])) {
        r = {OrderJournal::Step::Outcome, parts[2][0], QByteArray::fromHex(parts[3])};
    } else if (step == kLogged && r.step == OrderJournal::Step::Outcome) {
        r.step = OrderJournal::Step::Logged;
    } else if (step == kFiled && r.step == OrderJournal::Step::Logged) {
        r.step = OrderJournal::Step::Filed;
    }
    if (r.step == OrderJournal::Step::None) recipients.remove(n);
}

}  // namespace

OrderJournal::OrderJournal(const FileSystem& files, QString path, QByteArray header)
    : files_(&files), path_(std::move(path)), header_(std::move(header)) {}

QString OrderJournal::pathOf(const QString& cMailAusName) { return cMailAusName + QStringLiteral(".journal"); }

QString OrderJournal::pattern(const QString& outboxFolder) { return outboxFolder + QStringLiteral("*.ausg.journal"); }

OrderJournal OrderJournal::open(const FileSystem& files, const QString& cMailAusName, const QByteArray& order) {
    OrderJournal journal(files, pathOf(cMailAusName), headerFor(order));
    const Result<QByteArray> text = files.read(journal.path_);
    // An unreadable file, or one made for other bytes, gives an empty journal with onDisk_ false,
    // so the first step overwrites the file.
    if (!text || !text->startsWith(journal.header_)) return journal;
    journal.onDisk_ = true;
    QList<QByteArray> lines = text->mid(journal.header_.size()).split('\n');
    // For "1 sendet X\n1 protokol" the split gives "1 sendet X" and "1 protokol", and only the
    // first is replayed. A header with nothing after it leaves no lines.
    lines.removeLast();  // after the last line break: empty, or a line cut short
    for (const QByteArray& line : lines) apply(line, journal.recipients_);
    return journal;
}

Result<> OrderJournal::write(int n, const QByteArray& step) {
    const QByteArray line = QByteArray::number(n) + ' ' + step + '\n';
    // The first step of this order replaces whatever lay under the name (a journal of
    // another order of the same name, which a crash left behind); later ones append.
    const Result<> written = onDisk_ ? files_->appendSynced(path_, line) : files_->writeWhole(path_, header_ + line);
    // On failure recipients_ is left as it was, so memory never runs ahead of the disk.
    if (!written) return Failure{QStringLiteral("Auftragsjournal: ") + written.cause()};
    onDisk_ = true;
    // The line break is chopped so that the last part compares equal to the step words.
    apply(line.chopped(1), recipients_);
    return {};
}

namespace {

// An empty address is written as "-". It reads back as an empty address, as the test of sending(2,
// {}) shows.
QByteArray hexOf(const QByteArray& address) { return address.isEmpty() ? QByteArray("-") : address.toHex(); }

}  // namespace

Result<> OrderJournal::sending(int n, const QByteArray& address) { return write(n, kSending + ' ' + hexOf(address)); }
Result<> OrderJournal::unresolved(int n) {
    const Result<> written = write(n, kUnresolved);
    // Nothing left to remember: no journal at all.
    if (written && recipients_.isEmpty()) return remove();
    return written;
}
Result<> OrderJournal::outcome(int n, char art, const QByteArray& address) {
    return write(n, kOutcome + ' ' + art + ' ' + hexOf(address));
}
Result<> OrderJournal::logged(int n) { return write(n, kLogged); }
Result<> OrderJournal::filed(int n) { return write(n, kFiled); }

Result<> OrderJournal::remove() {
    // The map is cleared even when erasing fails. In that case onDisk_ stays true, so later steps
    // append to the old file.
    recipients_.clear();
    if (!onDisk_) return {};
    const Result<> erased = files_->erase(path_);
    if (!erased) return Failure{QStringLiteral("Auftragsjournal: ") + erased.cause()};
    onDisk_ = false;
    return {};
}

}  // namespace sendwerk
