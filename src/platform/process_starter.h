// Starting the programs of the office's rules: "without waiting" (hidden: no input,
// its output discarded, its errors on ours, a session of its own) or "visibly and
// waiting". Program names and their arguments follow platform/program_lookup.h.
// Arguments are raw bytes (the office's texts travel as Windows-1252, unchanged); one
// with a NUL byte, or one beyond the kernel's limit per argument, cannot travel
// unchanged, so the program is then not started. Children inherit no descriptor beyond
// 0, 1 and 2 (platform/child_process.h).
//
// Behind an interface so the queue's tests can put an in-process fake client in.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/child_reaper.h"
#include "platform/program_lookup.h"

namespace sendwerk {

class ChildReaper;
class ChildOutcome;

// Why `arguments` cannot reach a program unchanged: a NUL byte in one (it would end the
// argument there), or one longer than the kernel takes (128 KiB). Empty when they can.
QString unpassableCause(const QList<QByteArray>& arguments);

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;

    // Starts the program hidden and returns at once. The child is reaped by the
    // platform, so thousands of starts leave no zombies. False when it could not be
    // started (the office's rules ignore that; the result file tells).
    virtual bool startDetached(const QString& dosProgram, const QList<QByteArray>& arguments) = 0;
    // The same, with `input` on the child's standard input (a pipe that holds the bytes,
    // then ends), for what must not stand in an argument, which every local user can read
    // in the process list: a password. The bytes are in the pipe before the child starts,
    // so no one waits for the child to read them; hence at most kDetachedInputLimit.
    // False, and nothing started, when they do not fit.
    virtual bool startDetachedWithInput(const QString& dosProgram, const QList<QByteArray>& arguments,
                                        const QByteArray& input) = 0;
    // What a pipe holds without a reader, on every Linux.
    static constexpr qsizetype kDetachedInputLimit = 4096;

    // Starts like startDetachedWithInput() and tells what becomes of the child: whether
    // it has ended, its exit status and the start of what it wrote on its standard error
    // (which still reaches ours as well), so a caller that waits for a file the child
    // should write can say why none came. Nothing when it could not be started. This
    // default learns nothing beyond the start (the outcome never ends).
    virtual std::shared_ptr<const ChildOutcome> startWatched(const QString& dosProgram,
                                                             const QList<QByteArray>& arguments,
                                                             const QByteArray& input) {
        return startDetachedWithInput(dosProgram, arguments, input) ? std::make_shared<const ChildOutcome>() : nullptr;
    }

    // Starts the program visibly and waits until it has ended. Returns its exit status,
    // or -1 when it could not be started. `whileWaiting` is called about every 20 ms so
    // a window can keep painting; it must not deliver input.
    virtual int runAndWait(const QString& dosProgram, const QList<QByteArray>& arguments,
                           const std::function<void()>& whileWaiting = {}) = 0;
};

// The real one: posix_spawn with the drive map and the editor from the settings. The
// children started without waiting are reaped by a ChildReaper, whose thread starts
// with the first of them.
class PosixProcessStarter final : public ProcessStarter {
public:
    PosixProcessStarter(const FileSystem& files, QStringList editorCommand);
    ~PosixProcessStarter() override;

    bool startDetached(const QString& dosProgram, const QList<QByteArray>& arguments) override;
    bool startDetachedWithInput(const QString& dosProgram, const QList<QByteArray>& arguments,
                                const QByteArray& input) override;
    std::shared_ptr<const ChildOutcome> startWatched(const QString& dosProgram, const QList<QByteArray>& arguments,
                                                     const QByteArray& input) override;
    int runAndWait(const QString& dosProgram, const QList<QByteArray>& arguments,
                   const std::function<void()>& whileWaiting = {}) override;

private:
    // Starts it hidden with `input` in a pipe on its standard input; `watched`: the
    // outcome follows the child, otherwise it only says that the child started.
    std::shared_ptr<const ChildOutcome> startWithInput(const QString& dosProgram, const QList<QByteArray>& arguments,
                                                       const QByteArray& input, bool watched);
    // Starts it hidden with `input` (a descriptor; -1: none) as its standard input; with
    // an `outcome`, its end and its standard error are noted there.
    bool startHidden(const QString& dosProgram, const QList<QByteArray>& arguments, int input,
                     const std::shared_ptr<ChildOutcome>& outcome);

    ProgramLookup programs_;
    std::unique_ptr<ChildReaper> reaper_;
};

}  // namespace sendwerk
