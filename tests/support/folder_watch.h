// Waiting for something a private server or a child process does, by condition and never for a fixed time:
// `done` is asked at once, again whenever something is created, written, moved or removed
// directly inside one of `folders` (inotify), and at least every `tick` for what the
// folders do not show. Returns as soon as `done` holds, false when `limit` passes first.
// For tests only.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace sendwerk::testing {

bool awaitInFolders(const QStringList& folders, const std::function<bool()>& done, std::chrono::milliseconds limit,
                    std::chrono::milliseconds tick = std::chrono::milliseconds(50));

}  // namespace sendwerk::testing
