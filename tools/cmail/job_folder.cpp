/*
 * Hands out mail jobs from one folder, one at a time. The constructor sets an inotify watch on the
 * folder when it can. next() lists the job files, reads each, and returns the first one that
 * mailJobArguments() accepts with the session token. It remembers other paths so each is reported
 * only once. When no job fits, next() waits on the watch, or sleeps at most 20 ms a round, until
 * the idle time is used up. taken() erases the file of a returned job.
 */
#include "job_folder.h"

#include "platform/mail_job.h"

#include <QFile>

#include <cstdio>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace sendwerk::cmail {

JobFolder::JobFolder(const FileSystem& files, QString dosFolder, QByteArray token)
    : files_(files), folder_(std::move(dosFolder)), token_(std::move(token)) {
    // folder_ + name must form a path, so a separator is added when it is missing.
    if (!folder_.endsWith('\\') && !folder_.endsWith('/')) folder_ += '\\';
    watch_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // Jobs are renamed into place; without a watch the folder is looked at every 20 ms.
    if (watch_ >= 0 && ::inotify_add_watch(watch_, QFile::encodeName(files_.native(folder_)).constData(),
                                           IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        ::close(watch_);
        watch_ = -1;
    }
}

JobFolder::~JobFolder() {
    if (watch_ >= 0) ::close(watch_);
}

std::optional<MailJob> JobFolder::next(std::chrono::milliseconds idle) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + idle;
    for (;;) {
        // Each round lists the folder anew, so jobs that arrived during the wait are found.
        for (const QString& name : files_.list(folder_ + QStringLiteral("*") + QLatin1String(kMailJobSuffix))) {
            const QString path = folder_ + name;
            const Result<QByteArray> bytes = files_.read(path);
            if (!bytes) continue;  // taken away meanwhile
            std::optional<QList<QByteArray>> arguments = mailJobArguments(*bytes, token_);
            if (!arguments) {
                // Another session's (a later run's, while this one idles out) or a
                // stranger's: not sent, and left alone.
                if (!foreign_.contains(path))
                    std::fprintf(stderr, "cmail: Auftrag %s ohne den Schlüssel dieser Sitzung, nicht gesendet\n",
                                 qPrintable(files_.native(path)));
                // The path is inserted after the check, so the message appears only the first time
                // the path is seen.
                foreign_.insert(path);
                continue;
            }
            return MailJob{path, std::move(*arguments)};
        }
        // The deadline is fixed at the start of the call, so time spent scanning also counts
        // against idle.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd wait{watch_, POLLIN, 0};
        // With no watch, poll() gets no descriptors and simply sleeps. With 150 ms left, it sleeps
        // 20 ms and then scans again.
        const int timeout = watch_ >= 0 ? int(left.count()) : int(std::min<long>(left.count(), 20));
        if (::poll(&wait, watch_ >= 0 ? 1 : 0, timeout) > 0) {
            char events[4096];
            // The events only wake the loop, and their content is not used. The descriptor is
            // non-blocking, so draining stops once the queue is empty.
            while (::read(watch_, events, sizeof events) > 0) {}
        }
    }
}

void JobFolder::taken(const MailJob& job) const { static_cast<void>(files_.erase(job.dosPath)); }

}  // namespace sendwerk::cmail
