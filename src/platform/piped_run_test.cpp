/*
 * Runs real commands through runWithInput. A table of cases checks that input arrives unchanged,
 * the exit status and error output, input the command never reads, no input at all, and commands
 * that cannot start. A second test checks that a command that never ends is killed at the time
 * limit, with whileWaiting called in the meantime.
 */
#include "platform/piped_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace sendwerk {
namespace {

using Clock = std::chrono::steady_clock;

TEST(RunWithInput, FeedsTheCommandAndTellsHowItEnded) {
    // "true" exits without reading, so the run must end instead of blocking on a full pipe.
    const QByteArray big(1 << 20, 'x');  // far more than a pipe holds
    struct Case {
        const char* name;
        QStringList command;
        QByteArray input;
        int exitStatus;
        QByteArray output;
        QString failure;  // why it did not start; empty: it started
    } cases[] = {
        {"input arrives unchanged",
         {"cat"},
         QByteArray("\x81"
                    "ber\r\n\f"),
         0,
         QByteArray("\x81"
                    "ber\r\n\f"),
         {}},
        {"exit status", {"sh", "-c", "cat >/dev/null; echo kaputt >&2; exit 3"}, "x", 3, "kaputt\n", {}},
        {"a command that reads nothing", {"true"}, big, 0, "", {}},
        {"no input at all", {"cat"}, "", 0, "", {}},
        {"not found", {"no-such-command-here"}, "x", -1, "", "nicht vorhanden"},
        {"not a program", {"/dev/null"}, "x", -1, "", "keine Berechtigung"},
        {"no command", {}, "x", -1, "", "kein Befehl angegeben"},
    };
    for (const Case& c : cases) {
        // Twenty seconds is far beyond what these commands take, so none of them times out.
        const PipedRun run = runWithInput(c.command, c.input, std::chrono::seconds(20));
        EXPECT_EQ(run.started, c.failure.isEmpty()) << c.name;
        EXPECT_FALSE(run.timedOut) << c.name;
        EXPECT_EQ(run.exitStatus, c.exitStatus) << c.name;
        EXPECT_EQ(run.output, c.output) << c.name;
        EXPECT_EQ(run.failure, c.failure) << c.name;
    }
}

TEST(RunWithInput, AHangingCommandIsStoppedAtTheTimeLimit) {
    int calls = 0;
    const auto start = Clock::now();
    // "tail -f /dev/null" never ends and never reads its input, so 1 MiB of input fills the pipe
    // and stays there.
    const PipedRun run = runWithInput({"tail", "-f", "/dev/null"}, QByteArray(1 << 20, 'x'),
                                      std::chrono::milliseconds(300), [&calls] { ++calls; });
    const auto took = Clock::now() - start;
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.timedOut);
    EXPECT_FALSE(run.succeeded());
    // A kill by SIGKILL (9) is reported as 128 + 9 = 137.
    EXPECT_EQ(run.exitStatus, 128 + SIGKILL);
    // Over 300 ms at about 20 ms a step, far more than three calls come.
    EXPECT_GT(calls, 3);
    EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
}  // namespace sendwerk
