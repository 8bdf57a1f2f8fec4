// sendwerk-senden --dry-run: what a send run would do with each order in the outbox,
// without doing it: the recipient checks (whitelist, the "Email" and "Notiz"
// placeholders looked up in the order table, addresses without "@") and the mail client
// call each recipient that passes would get, as it would be made (the password goes
// through the client's standard input, never in an argument, and is not shown).
// Starts no client, moves, logs and writes nothing (the order table is only read).
// Single-threaded; uses work area 1 for the lookups as the send run does.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace sendwerk {

struct QueueContext;

namespace senden {

QString dryRun(const QString& cDatver, QueueContext& context);

// The client call as a command line a person can read: every argument decoded from
// Windows-1252, quoted where a shell would need it, line breaks shown as \r and \n.
QString shownCall(const QString& program, const QList<QByteArray>& arguments);

}  // namespace senden
}  // namespace sendwerk
