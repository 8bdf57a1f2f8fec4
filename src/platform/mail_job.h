// A mail job of a mail client session: the dispatcher hands one mail to a running
// `cmail -session:FOLDER` by writing a job file "<result file>.job" into that folder
// (atomically, platform/file_system.h), the client takes it, sends the mail over its
// open connection and writes the result file as for a call of its own. A job holds the
// session's token (the first line: the client got it with the password on its standard
// input, so only the process that started the client can hand it mails; a job without
// it is refused), then the mail's arguments as the one-mail call has them, each ended by
// a NUL byte (no argument can hold one). A job with no argument ends the session. Pure
// functions, any thread.
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace sendwerk {

// The name ending of job files; the session's end is "sitzung-ende.job".
inline constexpr char kMailJobSuffix[] = ".job";
inline constexpr char kMailJobEndName[] = "sitzung-ende.job";

QByteArray mailJobBytes(const QByteArray& token, const QList<QByteArray>& arguments);
// The arguments of a job, none when its token is not `token` (or it is cut short).
std::optional<QList<QByteArray>> mailJobArguments(const QByteArray& bytes, const QByteArray& token);

}  // namespace sendwerk
