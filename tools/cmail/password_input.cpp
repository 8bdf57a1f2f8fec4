/*
 * Reads one or two lines of secret input from a descriptor, waiting with poll until no later than
 * a deadline. readLines gathers bytes until it has enough line breaks or the input ends, and fails
 * at the size limit or the deadline; it then splits the bytes into lines. readPassword and
 * readSessionSecrets ask it for one or two lines and decode the password line as Windows-1252.
 * Failure texts name only the descriptor and the reason.
 */
#include "password_input.h"

#include "platform/code_page.h"
#include "platform/system_error.h"

#include <QByteArray>
#include <QList>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sendwerk::cmail {

namespace {

constexpr qsizetype kLongest = 4096;

}  // namespace

namespace {

// The first `lines` lines from `fd` (the last one may end with the input).
Result<QList<QByteArray>> readLines(int fd, std::chrono::steady_clock::time_point deadline, int lines) {
    QByteArray bytes;
    const auto cause = [fd](const QString& why) {
        return Failure{QStringLiteral("Passwort nicht von Deskriptor %1 gelesen: %2").arg(fd).arg(why)};
    };
    for (;;) {
        if (bytes.count('\n') >= lines) break;
        // The limit is checked before each read, so the bytes held may pass it by up to one
        // 512-byte buffer: 5000 bytes without a line break fail once 4608 are held.
        if (bytes.size() > kLongest * lines) return cause(QStringLiteral("länger als %1 Bytes").arg(kLongest));
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        // A deadline that has passed gives a timeout of 0, so poll reports only what is already
        // waiting; the time left is worked out again on every pass, also after EINTR.
        const int ready = ::poll(&wait, 1, int(std::max<std::chrono::milliseconds::rep>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return cause(germanCause(errno));
        if (ready == 0) return cause(QStringLiteral("es kam nicht rechtzeitig"));
        if (wait.revents & POLLNVAL) return cause(QStringLiteral("der Deskriptor ist nicht offen"));
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return cause(germanCause(errno));
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    QList<QByteArray> read = bytes.split('\n');
    while (read.size() > lines) read.removeLast();
    for (QByteArray& line : read)
        if (line.endsWith('\r')) line.chop(1);
    return read;
}

}  // namespace

Result<QString> readPassword(int fd, std::chrono::steady_clock::time_point deadline) {
    const Result<QList<QByteArray>> lines = readLines(fd, deadline, 1);
    if (!lines) return Failure{lines.cause()};
    return decode1252(lines->value(0));
}

Result<SessionSecrets> readSessionSecrets(int fd, std::chrono::steady_clock::time_point deadline) {
    const Result<QList<QByteArray>> lines = readLines(fd, deadline, 2);
    if (!lines) return Failure{lines.cause()};
    if (lines->size() < 2 || lines->at(1).isEmpty())
        return Failure{QStringLiteral("Kein Sitzungsschlüssel nach dem Passwort auf Deskriptor %1").arg(fd)};
    return SessionSecrets{decode1252(lines->at(0)), lines->at(1)};
}

}  // namespace sendwerk::cmail
