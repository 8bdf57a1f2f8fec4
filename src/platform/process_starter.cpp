#include "platform/process_starter.h"

#include "platform/child_process.h"
#include "platform/child_reaper.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace sendwerk {

QString unpassableCause(const QList<QByteArray>& arguments) {
    // MAX_ARG_STRLEN of Linux: 32 pages, the terminating NUL included.
    constexpr qsizetype kernelLimit = 32 * 4096;
    for (const QByteArray& a : arguments) {
        if (a.contains('\0')) return QStringLiteral("ein Teil des Aufrufs enthält ein NUL-Zeichen");
        if (a.size() + 1 > kernelLimit)
            return QStringLiteral("ein Teil des Aufrufs ist mit %1 Bytes länger als 128 KiB").arg(a.size());
    }
    return {};
}

PosixProcessStarter::PosixProcessStarter(const FileSystem& files, QStringList editorCommand)
    : programs_(files, std::move(editorCommand)), reaper_(std::make_unique<ChildReaper>()) {}

PosixProcessStarter::~PosixProcessStarter() = default;

bool PosixProcessStarter::startDetached(const QString& dosProgram, const QList<QByteArray>& arguments) {
    const QStringList command = programs_.commandFor(dosProgram);
    if (command.isEmpty()) return false;
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) return false;
    ChildSetup setup;
    setup.input = nothing;
    setup.output = nothing;
    setup.grouping = ChildSetup::Grouping::OwnSession;
    const SpawnedChild child = spawnChild(command, programs_.argumentsFor(dosProgram, arguments), setup);
    ::close(nothing);
    if (!child.started()) return false;
    reaper_->adopt(child.pid);
    return true;
}

int PosixProcessStarter::runAndWait(const QString& dosProgram, const QList<QByteArray>& arguments,
                                    const std::function<void()>& whileWaiting) {
    const QStringList command = programs_.commandFor(dosProgram);
    if (command.isEmpty()) return -1;
    const SpawnedChild child = spawnChild(command, programs_.argumentsFor(dosProgram, arguments), {});
    if (!child.started()) return -1;
    const ChildEnd end(child.pid);
    int status = 0;
    for (;;) {
        const pid_t ended = waitForChild(child.pid, status, WNOHANG);
        if (ended == child.pid) return exitStatusOf(status);
        if (ended < 0) return -1;
        if (whileWaiting) whileWaiting();
        end.waitUpTo(std::chrono::milliseconds(20));
    }
}

}  // namespace sendwerk
