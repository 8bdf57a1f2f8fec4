// sendwerk-senden --dry-run: what a send run would do with each order in the outbox,
// without doing it: whether the mail client is there (and, when not, the file to
// provide), the recipient checks (whitelist, the "Email" and "Notiz" placeholders
// looked up in the order table, addresses without "@") and the mail client call each
// recipient that passes would get, as it would be made (the password goes through the
// client's standard input, never in an argument, and is not shown).
// Starts no client, moves, logs and writes nothing (the order table is only read).
// Single-threaded; uses work area 1 for the lookups as the send run does.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sendwerk {

struct QueueContext;

namespace senden {

// The native command a DOS program name stands for; empty when nothing executable is
// found (PosixProcessStarter::commandFor).
using ProgramFinder = std::function<QStringList(const QString& dosProgram)>;

QString dryRun(const QString& cDatver, QueueContext& context, const ProgramFinder& findProgram);

// The client call as a command line a person can read: every argument decoded from
// Windows-1252, quoted where a shell would need it, line breaks shown as \r and \n.
QString shownCall(const QString& program, const QList<QByteArray>& arguments);

}  // namespace senden
}  // namespace sendwerk
