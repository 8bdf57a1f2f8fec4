/*
 * Writes and reads job files in the layout of mail_job.h: the token line, then each argument
 * followed by a NUL.
 */
#include "platform/mail_job.h"

namespace sendwerk {

QByteArray mailJobBytes(const QByteArray& token, const QList<QByteArray>& arguments) {
    // Token "a1b2" with arguments "-to:x" and "" gives "a1b2\n-to:x\0\0"; an empty argument stays
    // as a lone NUL.
    QByteArray bytes = token + '\n';
    for (const QByteArray& argument : arguments) bytes += argument + '\0';
    return bytes;
}

std::optional<QList<QByteArray>> mailJobArguments(const QByteArray& bytes, const QByteArray& token) {
    const qsizetype lineEnd = bytes.indexOf('\n');
    // An empty token is refused, so a job with an empty first line never matches.
    if (token.isEmpty() || lineEnd < 0 || bytes.left(lineEnd) != token) return std::nullopt;
    QList<QByteArray> arguments;
    qsizetype from = lineEnd + 1;
    // Bytes that end right after the newline give an empty list, which is the job that ends the
    // session.
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\0', from);
        if (end < 0) return std::nullopt;  // a job is written whole; this one is not ours
        arguments.append(bytes.mid(from, end - from));
        from = end + 1;
    }
    return arguments;
}

}  // namespace sendwerk
