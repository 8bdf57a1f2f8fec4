// The provider's limits on the starts of mails: `[queue] interval=` (the least time
// between two starts) and `[queue] perhour=` (the most starts in any hour), over runs:
// the window and sendwerk-senden, one run and the next, share the start times of the
// last hour in "CMail\Sendezeiten.dat" below the data root (one line per start, its
// milliseconds since 1970 UTC). Each start is appended as it happens; a file that cannot
// be read or written only forgets starts, so the limits are kept as well as the file
// allows and never stop the queue for good. Without limits nothing is read or written.
// Only order mails count: the error report mail goes out after the run, at most once.
// GUI thread.
#pragma once

#include <QDateTime>
#include <QString>

#include <deque>

#include "platform/queue_pace.h"

namespace sendwerk {

class Clock;
class FileSystem;

class SendLimits {
public:
    SendLimits(const QueuePace& pace, const QString& cDatver, const FileSystem& files, Clock& clock);

    static QString historyPath(const QString& cDatver);

    // Waits out the interval since the last start. False, at once, when the hourly
    // limit is reached: the mail must wait for a later run.
    bool awaitTurn();
    // Notes a start now.
    void started();

    int perHour() const { return pace_.perHour; }
    // When the oldest start of the last hour leaves it (the next run may send again).
    QDateTime nextFreeAt() const;

private:
    void forgetOlderThanAnHour();

    QueuePace pace_;
    QString path_;
    const FileSystem& files_;
    Clock& clock_;
    std::deque<qint64> starts_;  // milliseconds since 1970 UTC, oldest first
};

}  // namespace sendwerk
