/*
 * Paces order mails across runs: the constructor loads the start times from the history file into
 * a sorted deque, drops those older than an hour and rewrites the file when fewer starts remain
 * than it has line breaks. Before each mail awaitTurn() trims the deque again, refuses once the
 * hourly count is reached and pauses the clock for what is left of the interval. started() then
 * records the start in memory and by appending one line to the file. nextFreeAt() reads the oldest
 * start kept.
 */
#include "queue/send_limits.h"

#include <QFile>

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace sendwerk {

namespace {

constexpr qint64 kHourMs = 3600 * 1000;

// Either limit turns pacing on; with both at zero the constructor, awaitTurn() and started()
// return at once and never touch the file.
bool limited(const QueuePace& pace) { return pace.intervalSeconds > 0 || pace.perHour > 0; }

}  // namespace

SendLimits::SendLimits(const QueuePace& pace, const QString& cDatver, const FileSystem& files, Clock& clock)
    : pace_(pace), path_(historyPath(cDatver)), files_(files), clock_(clock) {
    if (!limited(pace_)) return;
    const Result<QByteArray> kept = files_.read(path_);
    if (!kept) return;
    // Line breaks are counted before parsing, so a line that does not parse also counts and
    // triggers the rewrite: old, old, recent and "kaputt" give 4 breaks but 1 kept start, leaving
    // only the recent line.
    const qsizetype lines = kept->count('\n');
    for (const QByteArray& line : kept->split('\n')) {
        bool ok = false;
        const qint64 at = line.trimmed().toLongLong(&ok);
        if (ok) starts_.push_back(at);
    }
    // Sorted so that trimming can pop from the front and awaitTurn() can take back() as the latest
    // start.
    std::sort(starts_.begin(), starts_.end());
    forgetOlderThanAnHour();
    // The file keeps only the last hour: rewritten once per run when it holds more.
    if (qsizetype(starts_.size()) < lines) {
        QByteArray text;
        for (const qint64 at : starts_) text += QByteArray::number(at) + '\n';
        static_cast<void>(files_.writeWhole(path_, text));
    }
}

QString SendLimits::historyPath(const QString& cDatver) { return cDatver + QStringLiteral("CMail\\Sendezeiten.dat"); }

void SendLimits::forgetOlderThanAnHour() {
    const qint64 now = clock_.now().toMSecsSinceEpoch();
    while (!starts_.empty() && starts_.front() <= now - kHourMs) starts_.pop_front();
}

bool SendLimits::awaitTurn() {
    if (!limited(pace_)) return true;
    forgetOlderThanAnHour();
    if (pace_.perHour > 0 && qsizetype(starts_.size()) >= pace_.perHour) return false;
    if (pace_.intervalSeconds > 0 && !starts_.empty()) {
        const qint64 since = clock_.now().toMSecsSinceEpoch() - starts_.back();
        // Example: interval 10.5 s, last start 3.2 s ago: 7.3 s left, paused 7.3 s; 7.301 s would
        // pause 7.31 s.
        const double left = pace_.intervalSeconds - double(since) / 1000.0;
        // Rounded up to the clock's hundredths: the interval is a least time.
        if (left > 0) clock_.pause(std::ceil(left * 100.0) / 100.0);
    }
    return true;
}

void SendLimits::started() {
    if (!limited(pace_)) return;
    const qint64 now = clock_.now().toMSecsSinceEpoch();
    starts_.push_back(now);
    // Appended, not rewritten: the cost of a start stays the same however many the
    // hour holds.
    QFile file(files_.native(path_));
    // A file that does not open loses only this line; the start still counts in memory for this
    // run.
    if (file.open(QIODevice::Append)) file.write(QByteArray::number(now) + '\n');
}

QDateTime SendLimits::nextFreeAt() const {
    if (starts_.empty()) return clock_.now();
    return QDateTime::fromMSecsSinceEpoch(starts_.front() + kHourMs);
}

}  // namespace sendwerk
