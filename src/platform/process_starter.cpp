/*
 * Implements PosixProcessStarter: each start looks the program up, spawns it through
 * child_process.h, and hands hidden children to the ChildReaper, so nothing here waits for them.
 * Input for a hidden child is put whole into a pipe before the spawn, so the child reads it
 * whenever it likes. Watched starts also pipe the child's standard error to the reaper, together
 * with the shared ChildOutcome it fills. runAndWait instead waits for its child itself, checking
 * for the child's end between calls of whileWaiting.
 */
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
    // The first argument that fails decides the cause given.
    for (const QByteArray& a : arguments) {
        if (a.contains('\0')) return QStringLiteral("ein Teil des Aufrufs enthält ein NUL-Zeichen");
        // The +1 counts the terminating NUL: 131,071 bytes pass, 131,072 do not.
        if (a.size() + 1 > kernelLimit)
            return QStringLiteral("ein Teil des Aufrufs ist mit %1 Bytes länger als 128 KiB").arg(a.size());
    }
    return {};
}

PosixProcessStarter::PosixProcessStarter(const FileSystem& files, QStringList editorCommand)
    : programs_(files, std::move(editorCommand)), reaper_(std::make_unique<ChildReaper>()) {}

PosixProcessStarter::~PosixProcessStarter() = default;

namespace {

// The reading end of a pipe that holds `bytes` and then ends; -1 when it cannot be made
// or the bytes do not all fit without a reader.
int pipeHolding(const QByteArray& bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    // Empty input writes nothing; 0 equals the size, so the child gets a pipe that ends at once.
    const ssize_t written = bytes.isEmpty() ? 0 : ::write(ends[1], bytes.constData(), size_t(bytes.size()));
    ::close(ends[1]);
    // The child reads as usual, waiting for data, not failing for want of it.
    if (written != bytes.size() || ::fcntl(ends[0], F_SETFL, 0) != 0) {
        ::close(ends[0]);
        return -1;
    }
    return ends[0];
}

}  // namespace

bool PosixProcessStarter::startDetached(const QString& dosProgram, const QList<QByteArray>& arguments) {
    // -1 gives the child /dev/null as input; no outcome means nothing follows the child.
    return startHidden(dosProgram, arguments, -1, nullptr);
}

bool PosixProcessStarter::startDetachedWithInput(const QString& dosProgram, const QList<QByteArray>& arguments,
                                                 const QByteArray& input) {
    // An unwatched start still returns an outcome when the child started, so non-null means
    // started.
    return startWithInput(dosProgram, arguments, input, false) != nullptr;
}

std::shared_ptr<const ChildOutcome> PosixProcessStarter::startWatched(const QString& dosProgram,
                                                                      const QList<QByteArray>& arguments,
                                                                      const QByteArray& input) {
    return startWithInput(dosProgram, arguments, input, true);
}

std::shared_ptr<const ChildOutcome> PosixProcessStarter::startWithInput(const QString& dosProgram,
                                                                        const QList<QByteArray>& arguments,
                                                                        const QByteArray& input, bool watched) {
    // Input beyond the limit is refused before any pipe is made.
    if (input.size() > kDetachedInputLimit) return nullptr;
    const int pipe = pipeHolding(input);
    if (pipe < 0) return nullptr;
    // The outcome is made for every start, but it is handed to startHidden only when watched, so
    // an unwatched one only marks the start.
    auto outcome = std::make_shared<ChildOutcome>();
    const bool started = startHidden(dosProgram, arguments, pipe, watched ? outcome : nullptr);
    ::close(pipe);
    return started ? outcome : nullptr;
}

bool PosixProcessStarter::startHidden(const QString& dosProgram, const QList<QByteArray>& arguments, int input,
                                      const std::shared_ptr<ChildOutcome>& outcome) {
    const QStringList command = programs_.commandFor(dosProgram);
    if (command.isEmpty()) return false;
    // /dev/null serves as input when none is given and as output always.
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) return false;
    int errors[2] = {-1, -1};
    if (outcome) {
        if (::pipe2(errors, O_CLOEXEC) != 0) {
            ::close(nothing);
            return false;
        }
        // The reaper reads as the child writes; it must never wait on a quiet pipe.
        ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    }
    ChildSetup setup;
    setup.input = input >= 0 ? input : nothing;
    setup.output = nothing;
    setup.errors = errors[1];
    setup.grouping = ChildSetup::Grouping::OwnSession;
    const SpawnedChild child = spawnChild(command, programs_.argumentsFor(dosProgram, arguments), setup);
    ::close(nothing);
    if (errors[1] >= 0) ::close(errors[1]);
    if (!child.started()) {
        // On failure the reaper never gets the read end, so it is closed here.
        if (errors[0] >= 0) ::close(errors[0]);
        return false;
    }
    if (outcome)
        reaper_->adopt(child.pid, errors[0], outcome);
    else
        reaper_->adopt(child.pid);
    return true;
}

int PosixProcessStarter::runAndWait(const QString& dosProgram, const QList<QByteArray>& arguments,
                                    const std::function<void()>& whileWaiting) {
    const QStringList command = programs_.commandFor(dosProgram);
    if (command.isEmpty()) return -1;
    // A default ChildSetup is used here, unlike the hidden starts.
    const SpawnedChild child = spawnChild(command, programs_.argumentsFor(dosProgram, arguments), {});
    if (!child.started()) return -1;
    const ChildEnd end(child.pid);
    int status = 0;
    for (;;) {
        // WNOHANG keeps the check from blocking, so whileWaiting keeps being called.
        const pid_t ended = waitForChild(child.pid, status, WNOHANG);
        if (ended == child.pid) return exitStatusOf(status);
        // A failed wait gives -1, the same value as a program that could not be started.
        if (ended < 0) return -1;
        if (whileWaiting) whileWaiting();
        // Sleeps at most 20 ms before the next check.
        end.waitUpTo(std::chrono::milliseconds(20));
    }
}

}  // namespace sendwerk
