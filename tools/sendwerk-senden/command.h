// The whole of sendwerk-senden as one call: main() passes its arguments with the real
// clock, stdout and stderr; the tests pass a virtual clock, memory streams and an
// in-process mail client, and so run every case of the command in their own process
// without the office's pauses.
//
// Without options it makes the start-up checks (and so never runs beside the window or
// another copy), runs Senden() once, prints one line per order and a summary, and
// returns one of the statuses of exit_status.h: everything sent (or the outbox empty),
// completed with failed, quarantined or unaddressable orders, no connection data, no
// answer of the mail client, the mail account unusable (no connection, TLS, login: the
// run ended early, every order waits in the outbox, the cause on `err`), the queue held
// by the window or another copy (nothing done, no fault), start-up refused (the message on `err`; also a missing outbox
// folder), bad arguments (usage on `err`) or a runtime error (file and cause on `err`).
// Quiet, a run that changed nothing prints nothing. --list and --dry-run only read;
// --requeue does what the WIEDERHOLEN buttons do, and with --dry-run only shows it.
//
// The settings file is found as always (SENDWERK_CONFIG, ...); relative DOS paths start
// in the current folder. Never throws. One call at a time: the queue is single-threaded.
#pragma once

#include <QStringList>

#include <cstdio>

namespace sendwerk {

class Clock;
class ProcessStarter;

namespace senden {

struct CommandContext {
    // For the office's pauses and the start-up checks' waits.
    Clock& clock;
    // Where order lines, panes, listings and the summary go.
    std::FILE* out = stdout;
    // Where refusals, the office's messages and runtime errors go.
    std::FILE* err = stderr;
    // Starts the mail client; nullptr: the real starter, with the editor of the settings.
    ProcessStarter* starter = nullptr;
};

// `arguments` excludes the program name; returns the exit status.
int runCommand(const QStringList& arguments, const CommandContext& context);

}  // namespace senden
}  // namespace sendwerk
