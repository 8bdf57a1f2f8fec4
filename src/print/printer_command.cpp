/*
 * Hands a finished printout to a printer, either by running a command with the data on its
 * standard input or by writing it straight into a file or device path. Both routes turn each
 * failure into one German sentence that names the printer, for the caller to show to the operator.
 * Success is an empty Result.
 */
#include "print/printer_command.h"

#include "platform/piped_run.h"
#include "platform/system_error.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <QLocale>

namespace sendwerk {

Result<> sendToPrinterCommand(const QString& printer, const QStringList& command, const QByteArray& data,
                              std::chrono::milliseconds timeLimit, const std::function<void()>& whileWaiting) {
    // value(0) yields an empty string for an empty command list, so that case is reported instead
    // of indexing past the end.
    const QString program = command.value(0);
    if (program.isEmpty())
        return Failure{QStringLiteral("Druck auf %1 nicht möglich: kein Befehl angegeben.").arg(printer)};
    // The checks below go in this order: a run that never started, then one over the time limit,
    // and only then the exit status, which is meaningful only for a run that finished in time.
    const PipedRun run = runWithInput(command, data, timeLimit, whileWaiting);
    if (!run.started)
        return Failure{
            QStringLiteral("Druck auf %1 nicht möglich: %2 startet nicht (%3).").arg(printer, program, run.failure)};
    if (run.timedOut) {
        // For example, 30000 ms gives 30 and 2500 ms gives "2,5": German locale, at most three
        // significant digits.
        const double seconds = std::chrono::duration<double>(timeLimit).count();
        return Failure{QStringLiteral("Druck auf %1 abgebrochen: %2 ist nach %3 Sekunden nicht fertig.")
                           .arg(printer, program, QLocale(QLocale::German).toString(seconds, 'g', 3))};
    }
    // The command's own output is appended as its message. The final trimmed() drops the trailing
    // blank when that output is empty.
    if (run.exitStatus != 0)
        return Failure{QStringLiteral("Druck auf %1 fehlgeschlagen: %2 endet mit %3. %4")
                           .arg(printer, program)
                           .arg(run.exitStatus)
                           .arg(QString::fromLocal8Bit(run.output).trimmed())
                           .trimmed()};
    return {};
}

Result<> sendToPrinterFile(const QString& printer, const QString& path, const QByteArray& data, FileMode mode) {
    // Append adds to an existing file or device. Any other mode truncates it first. A missing file
    // is created with 0644, reduced by the umask.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == FileMode::Append ? O_APPEND : O_TRUNC);
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0644);
    if (fd < 0)
        return Failure{QStringLiteral("Druck auf %1 nicht möglich: %2 (%3).").arg(printer, path, germanCause(errno))};
    qsizetype written = 0;
    int error = 0;
    // Loops over partial writes and retries after EINTR. A write that returns zero counts as EIO
    // so the loop cannot spin forever.
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        written += n;
    }
    // A failure reported by close also counts, but only when no write error came first, so the
    // first cause is the one reported.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0)
        return Failure{QStringLiteral("Druck auf %1 unvollständig: %2 (%3).").arg(printer, path, germanCause(error))};
    return {};
}

}  // namespace sendwerk
