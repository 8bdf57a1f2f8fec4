#include "password_input.h"

#include "platform/code_page.h"
#include "platform/system_error.h"

#include <QByteArray>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sendwerk::cmail {

namespace {

constexpr qsizetype kLongest = 4096;

}  // namespace

Result<QString> readPassword(int fd, std::chrono::steady_clock::time_point deadline) {
    QByteArray bytes;
    const auto cause = [fd](const QString& why) {
        return Failure{QStringLiteral("Passwort nicht von Deskriptor %1 gelesen: %2").arg(fd).arg(why)};
    };
    for (;;) {
        const qsizetype lineEnd = bytes.indexOf('\n');
        if (lineEnd >= 0) {
            bytes.truncate(lineEnd);
            break;
        }
        if (bytes.size() > kLongest) return cause(QStringLiteral("länger als %1 Bytes").arg(kLongest));
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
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
    if (bytes.endsWith('\r')) bytes.chop(1);
    return decode1252(bytes);
}

}  // namespace sendwerk::cmail
