// Running a native command fed on its standard input, for printer commands
// ("|lp -d office"): the program is searched on PATH unless it holds a '/', then come
// its arguments; no shell. The input is written to the command's standard input, which
// is then closed; the run waits for the command to end, at most `timeLimit` from the
// start: then the command and its process group are killed and reaped. A command that
// stops reading gets no more input and does not block the caller past the limit.
// `whileWaiting` is called about every 20 ms.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace sendwerk {

// The outcome of a command that was fed on its standard input.
struct PipedRun {
    bool started = false;   // false: not found or not executable (see `failure`)
    bool timedOut = false;  // the time limit ran out; the command was killed
    int exitStatus = -1;    // its exit status, 128 + signal when a signal ended it
    QByteArray output;      // what it wrote on stdout and stderr, at most 8 KiB
    QString failure;        // why it was not started, in German; empty otherwise

    bool succeeded() const { return started && !timedOut && exitStatus == 0; }
};

PipedRun runWithInput(const QStringList& command, const QByteArray& input, std::chrono::milliseconds timeLimit,
                      const std::function<void()>& whileWaiting = {});

}  // namespace sendwerk
