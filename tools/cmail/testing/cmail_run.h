// cmail as the dispatcher starts it, for the tests: a process of its own with byte
// arguments (QProcess would re-encode them as UTF-8), SENDWERK_CONFIG set, the password
// waiting on its standard input as the starter hands it over, and its stderr collected.
// For tests only, on one thread.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <vector>

namespace sendwerk::testing {

struct Finished {
    int exitCode = -1;
    QByteArray errorOutput;
    qint64 milliseconds = 0;
};

struct Started {
    pid_t pid = -1;
    int errorOutput = -1;  // read end of the child's stderr
};

// Starts `program` in `folder` with `input` on its standard input (a pipe, closed after
// the bytes; none: the caller's) and, when given, a file size limit (a full disk).
Started startProgram(const QByteArray& program, const std::vector<QByteArray>& arguments, const QByteArray& folder,
                     const QByteArray& config, const std::optional<QByteArray>& input,
                     std::optional<rlim_t> fileSizeLimit = std::nullopt);

// Collects the stderr of a started program until it ends; kills it after 30 s.
Finished collect(const Started& started, const QElapsedTimer& clock);

Finished runProgram(const QByteArray& program, const std::vector<QByteArray>& arguments, const QByteArray& folder,
                    const QByteArray& config, const std::optional<QByteArray>& input,
                    std::optional<rlim_t> fileSizeLimit = std::nullopt);

// The built cmail in `officeRoot`, with the settings file `config`.
Finished runCmailIn(const QString& officeRoot, const QString& config, const std::vector<QByteArray>& arguments,
                    const std::optional<QByteArray>& input, std::optional<rlim_t> fileSizeLimit = std::nullopt);

// The dispatcher's pieces, in Windows-1252, changed one option at a time.
struct Pieces {
    std::vector<QByteArray> list;

    // The value of the piece "option:value"; empty when there is none.
    QByteArray value(const QByteArray& option) const;
    // Replaces the piece of `option`, appends it when missing, removes it for nullopt.
    Pieces& set(const QByteArray& option, std::optional<QByteArray> value);
};

}  // namespace sendwerk::testing
