// The exit statuses of sendwerk-senden, as the systemd unit, cron or a script reads
// them. The numbers are fixed: README, the man page, the usage text and the unit's
// SuccessExitStatus= name them; a new outcome gets a number of its own.
#pragma once

namespace sendwerk::senden::exit_status {

// Everything sent or the outbox empty; also a listing, a dry run, help and version.
inline constexpr int Done = 0;
// Start-up refused: no central server, no settings table, a missing settings file or
// outbox folder.
inline constexpr int StartRefused = 1;
// Bad arguments, or a runtime error.
inline constexpr int BadCall = 2;
// The mail client did not answer or could not be started: the run ended early.
inline constexpr int NoAnswer = 3;
// The run was completed, with orders failed, quarantined or without address.
inline constexpr int NotAllSent = 4;
// The connection data are incomplete: nothing was sent.
inline constexpr int NoConnectionData = 5;
// The mail account cannot be used (no connection, TLS refused or untrusted, login
// refused): the run ended early, every order waits in the outbox for a later run.
inline constexpr int AccountFailure = 6;
// --reports: the mailbox of the reports is not set ([reports] imap), cannot be reached or
// read, or the delivery table cannot be written.
inline constexpr int ReportsUnread = 7;
// Another copy or the window holds the queue (and sends): nothing was done, and
// nothing is wrong. 75 is "try again later" (EX_TEMPFAIL of sysexits.h).
inline constexpr int CopyRunning = 75;

}  // namespace sendwerk::senden::exit_status
