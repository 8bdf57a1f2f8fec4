/*
 * Starts a program as a process of its own with byte arguments, a SENDWERK_CONFIG entry that
 * replaces any inherited one, optional bytes on its standard input and an optional file size
 * limit, then reads its stderr until it ends. startProgram hands back the pid and the read end of
 * the stderr pipe; collect must follow, since it closes that end and reaps the child. runProgram
 * chains the two with a clock started before the spawn, and Pieces edits a list of "option:value"
 * pieces.
 */
#include "testing/cmail_run.h"

#include "support/temp_office.h"

#include <QDeadlineTimer>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace sendwerk::testing {

Started startProgram(const QByteArray& program, const std::vector<QByteArray>& arguments, const QByteArray& folder,
                     const QByteArray& config, const std::optional<QByteArray>& input,
                     std::optional<rlim_t> fileSizeLimit) {
    std::vector<char*> argv{const_cast<char*>(program.constData())};
    for (const QByteArray& a : arguments) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    const QByteArray configEntry = "SENDWERK_CONFIG=" + config;
    std::vector<char*> envp{const_cast<char*>(configEntry.constData())};
    // Every inherited entry is copied except SENDWERK_CONFIG (16 characters with its "="), so the
    // entry set above is the only one the child sees.
    for (char** e = environ; *e; ++e) {
        if (qstrncmp(*e, "SENDWERK_CONFIG=", 16) != 0) envp.push_back(*e);
    }
    envp.push_back(nullptr);

    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of the child; dup2 below gives the child a copy on stderr
    // without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    int inputFds[2] = {-1, -1};
    if (input) {
        // The whole input is written and the write end closed before the spawn, so the child reads
        // the bytes and then end of file.
        if (pipe2(inputFds, O_CLOEXEC) != 0 ||
            write(inputFds[1], input->constData(), size_t(input->size())) != input->size())
            throw std::runtime_error("input pipe failed");
        close(inputFds[1]);
        posix_spawn_file_actions_adddup2(&actions, inputFds[0], STDIN_FILENO);
    }
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // The child inherits the limit; this process writes nothing while it holds it.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    if (fileSizeLimit) {
        const rlimit limited{*fileSizeLimit, before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    Started started;
    const int rc = posix_spawn(&started.pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    setrlimit(RLIMIT_FSIZE, &before);
    posix_spawn_file_actions_destroy(&actions);
    // Without closing the parent's write end, read would never return 0 and collect would wait for
    // the deadline.
    close(pipeFds[1]);
    if (inputFds[0] >= 0) close(inputFds[0]);
    if (rc != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + program.toStdString());
    }
    started.errorOutput = pipeFds[0];
    return started;
}

Finished collect(const Started& started, const QElapsedTimer& clock) {
    Finished finished;
    // One deadline for the whole collection, 30000 ms, however many reads it takes.
    const QDeadlineTimer deadline(30000);
    for (;;) {
        pollfd wait{started.errorOutput, POLLIN, 0};
        // A timeout or a poll error kills the child; waitpid below still reaps it, and the exit
        // code becomes -1.
        if (poll(&wait, 1, int(deadline.remainingTime())) <= 0) {
            kill(started.pid, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t n = read(started.errorOutput, buffer, sizeof buffer);
        // 0 means the child closed its stderr; a negative value is a read error.
        if (n <= 0) break;
        finished.errorOutput.append(buffer, n);
    }
    close(started.errorOutput);
    int status = 0;
    // Blocks until the child ends, even when it closed stderr early; the elapsed time is taken
    // after that.
    waitpid(started.pid, &status, 0);
    finished.milliseconds = clock.elapsed();
    finished.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return finished;
}

Finished runProgram(const QByteArray& program, const std::vector<QByteArray>& arguments, const QByteArray& folder,
                    const QByteArray& config, const std::optional<QByteArray>& input,
                    std::optional<rlim_t> fileSizeLimit) {
    QElapsedTimer clock;
    clock.start();
    return collect(startProgram(program, arguments, folder, config, input, fileSizeLimit), clock);
}

Finished runCmailIn(const QString& officeRoot, const QString& config, const std::vector<QByteArray>& arguments,
                    const std::optional<QByteArray>& input, std::optional<rlim_t> fileSizeLimit) {
    return runProgram(QFile::encodeName(binaryDir() + QStringLiteral("/tools/cmail/cmail")), arguments,
                      QFile::encodeName(officeRoot), QFile::encodeName(config), input, fileSizeLimit);
}

// The first match wins: with {"to:a", "budget:5"}, value("budget") gives "5".
QByteArray Pieces::value(const QByteArray& option) const {
    for (const QByteArray& piece : list)
        if (piece.startsWith(option + ':')) return piece.mid(option.size() + 1);
    return {};
}

// `value` is the whole new piece, not only what follows the colon. With {"a:1", "b", "a:2"},
// set("a", "a:3") gives {"a:3", "b"}: later matches are dropped, and nullopt drops them all.
Pieces& Pieces::set(const QByteArray& option, std::optional<QByteArray> value) {
    std::vector<QByteArray> out;
    bool done = false;
    for (const QByteArray& piece : list) {
        if (piece.startsWith(option + ':') || piece == option) {
            if (value && !done) out.push_back(*value);
            done = true;
        } else {
            out.push_back(piece);
        }
    }
    if (value && !done) out.push_back(*value);
    list = out;
    return *this;
}

}  // namespace sendwerk::testing
