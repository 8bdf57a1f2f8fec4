/*
 * Waits until done() holds or the limit passes, asking it once up front and then after each
 * wake-up. A wake-up is either an inotify event in one of the folders or the end of one tick. The
 * events themselves are read only to clear them; the answer always comes from done(). When inotify
 * cannot be set up, the watch descriptor is negative, poll ignores it, and each round simply
 * sleeps one tick.
 */
#include "support/folder_watch.h"

#include <QFile>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>

namespace sendwerk::testing {

bool awaitInFolders(const QStringList& folders, const std::function<bool()>& done, std::chrono::milliseconds limit,
                    std::chrono::milliseconds tick) {
    using Steady = std::chrono::steady_clock;
    const auto deadline = Steady::now() + limit;
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // Without inotify the tick alone paces the looks.
    if (watch >= 0) {
        for (const QString& folder : folders)
            ::inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                                IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
    }
    bool ok = done();
    while (!ok && Steady::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        struct pollfd changed = {watch, POLLIN, 0};
        ::poll(&changed, 1, int(std::clamp<long long>(left.count(), 1, tick.count())));
        char events[4096];
        // Empties the non-blocking queue until read fails. Left unread, the events would keep the
        // descriptor readable, and every later poll would return at once.
        while (watch >= 0 && ::read(watch, events, sizeof events) > 0) {}
        ok = done();
    }
    if (watch >= 0) ::close(watch);
    return ok;
}

}  // namespace sendwerk::testing
