// Reads the account's password from a descriptor ("-password-fd:N"): the dispatcher
// writes it into a pipe that is cmail's standard input, so it never stands in an
// argument; by hand, `cmail -password-fd:3 ... 3<file` or a pipe from a password store.
//
// The password is the bytes up to the first line break (LF or CR LF) or the end, in
// Windows-1252 like every argument, at most 4 KiB. Waits for it no longer than until
// `deadline` (a writer that never closes its end must not eat the time budget). The
// cause of a failure is German and never holds any of the bytes read.
#pragma once

#include "platform/result.h"

#include <QString>

#include <chrono>

namespace sendwerk::cmail {

Result<QString> readPassword(int fd, std::chrono::steady_clock::time_point deadline);

// A session ("-session:") reads the password and, on the next line, the session's token
// the same way; a token that does not come is an error.
struct SessionSecrets {
    QString password;
    QByteArray token;
};
Result<SessionSecrets> readSessionSecrets(int fd, std::chrono::steady_clock::time_point deadline);

}  // namespace sendwerk::cmail
