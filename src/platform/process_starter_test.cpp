#include "platform/process_starter.h"

#include "support/folder_watch.h"
#include "support/temp_office.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace sendwerk {
namespace {

using testing::TempOffice;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(20);

class ProcessStarterTest : public ::testing::Test {
protected:
    // An executable shell script below the office root.
    void script(const QString& relative, const QByteArray& body) const {
        office.write(relative, "#!/bin/sh\n" + body + "\n");
        ::chmod(QFile::encodeName(office.native(relative)).constData(), 0755);
    }
    // Waits for a file that a detached child writes elsewhere and renames into place.
    QByteArray awaitFile(const QString& relative) const {
        testing::awaitInFolders(
            {QFileInfo(office.native(relative)).path()}, [&] { return office.exists(relative); }, kPatience);
        return office.read(relative);
    }
    // A named pipe that a child waits on for a line, and the test's end of it, held open
    // for reading and writing, so neither the child's open nor the test's write waits
    // for the other, and a line written before the child opens stays for it.
    QByteArray makeGate() {
        const QByteArray path = QFile::encodeName(office.native("gate"));
        EXPECT_EQ(::mkfifo(path.constData(), 0600), 0);
        gate_ = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(gate_, 0);
        return path;
    }
    void openGate() const { EXPECT_EQ(::write(gate_, "\n", 1), 1); }
    void TearDown() override {
        if (gate_ >= 0) ::close(gate_);
    }

    TempOffice office;
    FileSystem files{PathResolver(office.drives())};
    PosixProcessStarter starter{files, {}};

private:
    int gate_ = -1;
};

// Waits for a line on the gate given as its argument, at most 20 seconds (so a failing
// test leaves no child behind); ends with 0 when the line came.
constexpr const char* kGateKeeper = "exec timeout 20 head -n 1 \"$1\" > /dev/null";

TEST_F(ProcessStarterTest, RunAndWaitGivesTheExitStatusAndPassesBytesUnchanged) {
    script("bin/echoargs", "for a in \"$@\"; do printf '%s|' \"$a\"; done > \"$(dirname \"$0\")/args.out\"; exit 3");
    const QList<QByteArray> arguments = {"-s",
                                         "Gr\xFC\xDF"
                                         "e an \"alle\"",
                                         "C:\\ZUMA\\x y", "$HOME;*", ""};
    EXPECT_EQ(starter.runAndWait("C:\\BIN\\echoargs.exe", arguments), 3);
    EXPECT_EQ(office.read("bin/args.out"),
              "-s|Gr\xFC\xDF"
              "e an \"alle\"|C:\\ZUMA\\x y|$HOME;*||");
    script("bin/killed", "kill -TERM $$");
    EXPECT_EQ(starter.runAndWait("C:\\bin\\killed", {}), 128 + SIGTERM);
}

TEST_F(ProcessStarterTest, ProgramsThatCannotStartAreReported) {
    office.write("bin/plain", "no program");
    script("bin/broken", "");
    office.write("bin/broken", "#!/nicht/da\n");
    for (const char* program : {"C:\\bin\\missing.exe", "C:\\bin\\plain", "C:\\bin\\broken", "Notepad.exe"}) {
        EXPECT_EQ(starter.runAndWait(program, {}), -1) << program;
        EXPECT_FALSE(starter.startDetached(program, {})) << program;
    }
}

TEST_F(ProcessStarterTest, ArgumentsThatCannotTravelUnchangedStartNothing) {
    script("bin/echoargs", "printf '%s|' \"$@\" > \"$(dirname \"$0\")/args.out\"");
    const struct {
        const char* name;
        QByteArray argument;
    } cases[] = {
        {"a NUL byte", QByteArray("Betreff\0-r boss@example.com", 27)},
        {"longer than the kernel takes", QByteArray(128 * 1024, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(unpassableCause({"-s", c.argument}).isEmpty()) << c.name;
        EXPECT_EQ(starter.runAndWait("C:\\bin\\echoargs", {"-s", c.argument}), -1) << c.name;
        EXPECT_FALSE(starter.startDetached("C:\\bin\\echoargs", {"-s", c.argument})) << c.name;
        EXPECT_FALSE(office.exists("bin/args.out")) << c.name;
    }
    EXPECT_TRUE(unpassableCause({"-s", QByteArray(128 * 1024 - 1, 'x')}).isEmpty());
}

TEST_F(ProcessStarterTest, RunAndWaitKeepsCallingWhileTheChildRuns) {
    // The child ends only once the waiting side has been called back.
    script("bin/waiter", kGateKeeper);
    const QByteArray gate = makeGate();
    int calls = 0;
    const int status = starter.runAndWait("C:\\bin\\waiter", {gate}, [&] {
        if (++calls == 1) openGate();
    });
    EXPECT_EQ(status, 0);
    EXPECT_GE(calls, 1);
}

TEST_F(ProcessStarterTest, NotepadMeansTheEditorWithTheFileResolved) {
    script("bin/editor", "printf '%s|' \"$@\" > \"$(dirname \"$0\")/editor.out\"");
    office.write("ZUMA/CMail/F1.txt", "Hilfe");
    PosixProcessStarter withEditor(files, {office.native("bin/editor"), "--wait"});
    EXPECT_EQ(withEditor.runAndWait("Notepad.exe", {"C:\\ZUMA\\CMAIL\\f1.TXT"}), 0);
    EXPECT_EQ(office.read("bin/editor.out"), QFile::encodeName("--wait|" + office.native("ZUMA/CMail/F1.txt") + "|"));
}

// Waits until this process has no child left, at most until `deadline`. While children
// run it sleeps until one ends (SIGCHLD, held back for sigtimedwait); a child that has
// ended and waits for its reaper gets the processor handed on until the reaper took it.
bool noChildLeft(Clock::time_point deadline) {
    sigset_t childEnded, previous;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    ::pthread_sigmask(SIG_BLOCK, &childEnded, &previous);
    bool none = false;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            none = errno == ECHILD;
            break;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        if (info.si_pid != 0) {
            std::this_thread::yield();
            continue;
        }
        const struct timespec limit = {time_t(left.count() / 1000), long(left.count() % 1000) * 1'000'000};
        ::sigtimedwait(&childEnded, nullptr, &limit);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return none;
}

// What a detached child reads on its standard input, byte for byte, and that its
// arguments never held it; the same for a watched start, which the mail client gets.
TEST_F(ProcessStarterTest, DetachedInputArrivesOnStandardInputAndNowhereElse) {
    script("bin/reader",
           "d=$(dirname \"$0\"); { cat; printf '|%s' \"$@\"; } > \"$d/read.tmp\"; mv \"$d/read.tmp\" \"$d/read\"");
    const struct {
        const char* name;
        QByteArray input;
    } cases[] = {
        {"a password with every kind of byte", QByteArray("ge:heim@1 \xFC\xDF\x80\"'$;")},
        {"nothing", QByteArray()},
        {"as much as the limit", QByteArray(ProcessStarter::kDetachedInputLimit, 'x')},
    };
    const auto start = [&](bool watched, const QString& program, const QList<QByteArray>& arguments,
                           const QByteArray& input) {
        return watched ? starter.startWatched(program, arguments, input) != nullptr
                       : starter.startDetachedWithInput(program, arguments, input);
    };
    for (const bool watched : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (watched ? ", watched" : ""));
            ASSERT_TRUE(start(watched, "C:\\bin\\reader", {"-password-fd:0"}, c.input));
            EXPECT_EQ(awaitFile("bin/read"), c.input + "|-password-fd:0");
            ASSERT_TRUE(files.erase("C:\\bin\\read"));
        }
        EXPECT_FALSE(start(watched, "C:\\bin\\reader", {}, QByteArray(ProcessStarter::kDetachedInputLimit + 1, 'x')));
        EXPECT_FALSE(start(watched, "C:\\bin\\missing", {}, "geheim"));
    }
    EXPECT_TRUE(noChildLeft(Clock::now() + kPatience));
}

TEST_F(ProcessStarterTest, DetachedChildrenNeverStayZombies) {
    script("bin/broken", "");
    office.write("bin/broken", "#!/nicht/da\n");
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(starter.startDetached("/bin/true", {"x"})) << i;
        if (i % 10 == 0) {
            ASSERT_FALSE(starter.startDetached("C:\\bin\\broken", {})) << i;
        }
    }
    EXPECT_TRUE(noChildLeft(Clock::now() + kPatience));
}

TEST_F(ProcessStarterTest, DetachedChildrenAreReapedAfterTheStarterHasGone) {
    script("bin/slow", kGateKeeper);
    const QByteArray gate = makeGate();
    {
        PosixProcessStarter shortLived(files, {});
        ASSERT_TRUE(shortLived.startDetached("C:\\bin\\slow", {gate}));
    }
    openGate();
    EXPECT_TRUE(noChildLeft(Clock::now() + kPatience));
}

// A detached child whose file never came could not say why: its exit status and its
// standard error were lost. Started watched, what it wrote there and how it ended are
// told (and its standard error still reaches ours); a child that writes more than a
// pipe holds is read as it writes, so it never waits.
TEST_F(ProcessStarterTest, AWatchedChildTellsItsExitStatusAndStandardError) {
    const struct {
        const char* name;
        QByteArray body;
        int status;
        QByteArray errors;  // the start of what is kept
    } cases[] = {
        {"full disk", "echo 'cmail: Ergebnisdatei x nicht anzulegen (kein Platz mehr auf dem Datenträger)' >&2; exit 1",
         1, "cmail: Ergebnisdatei x nicht anzulegen (kein Platz mehr auf dem Datentr\xC3\xA4ger)\n"},
        {"silent", "exit 0", 0, ""},
        {"killed", "echo bye >&2; kill -KILL $$", 128 + SIGKILL, "bye\n"},
        {"much output", "head -c 200000 /dev/zero | tr '\\0' e >&2; exit 2", 2, QByteArray(16 * 1024, 'e')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script("bin/child", c.body);
        const std::shared_ptr<const ChildOutcome> outcome = starter.startWatched("C:\\bin\\child", {"x"}, {});
        ASSERT_TRUE(outcome);
        const ChildOutcome::State end = outcome->awaitEnd(kPatience);
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.exitStatus, c.status);
        EXPECT_EQ(end.errors, c.errors);
    }
    EXPECT_EQ(starter.startWatched("C:\\bin\\missing.exe", {}, {}), nullptr);
    EXPECT_TRUE(noChildLeft(Clock::now() + kPatience));
}

// What a child finds: descriptor 200 leaked from the parent? a session of its own?
// signals blocked, or SIGPIPE ignored? and what is its stdin.
constexpr const char* kProbe =
    "d=$(dirname \"$0\"); { [ -e /proc/$$/fd/200 ] && echo leaked || echo closed;"
    " [ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ] && echo own-session || echo caller-session;"
    " blocked=$(sed -n 's/^SigBlk:[[:space:]]*//p' /proc/$$/status);"
    " ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status);"
    " [ $((0x$blocked)) = 0 ] && [ $((0x$ignored & 0x1000)) = 0 ] && echo signals-clean || echo signals-inherited;"
    " readlink /proc/$$/fd/0; } > \"$d/seen.tmp\"; mv \"$d/seen.tmp\" \"$d/seen\"";

TEST_F(ProcessStarterTest, ChildrenInheritNoDescriptorsNorSignalStateAndDetachedOnesNoInput) {
    script("bin/probe", kProbe);
    office.write("ZUMA/CMAIL/LOG_SENDWERK.DBF", "table");
    // A descriptor opened without close-on-exec, holding the table's lock, as a careless
    // library might; SIGPIPE ignored and a signal blocked, as a caller may have them.
    const int plain = ::open(QFile::encodeName(office.native("ZUMA/CMAIL/LOG_SENDWERK.DBF")).constData(), O_RDONLY);
    ASSERT_GE(plain, 0);
    ASSERT_EQ(::dup2(plain, 200), 200);
    ::close(plain);
    ASSERT_EQ(::flock(200, LOCK_SH), 0);
    const auto pipeHandling = std::signal(SIGPIPE, SIG_IGN);
    sigset_t user, mask;
    sigemptyset(&user);
    sigaddset(&user, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &user, &mask);

    EXPECT_EQ(starter.runAndWait("C:\\bin\\probe", {}), 0);
    EXPECT_TRUE(office.read("bin/seen").startsWith("closed\ncaller-session\nsignals-clean\n"))
        << office.read("bin/seen").toStdString();
    ASSERT_TRUE(files.erase("C:\\bin\\seen"));

    EXPECT_TRUE(starter.startDetached("C:\\bin\\probe", {}));
    EXPECT_EQ(awaitFile("bin/seen"), "closed\nown-session\nsignals-clean\n/dev/null\n");
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    std::signal(SIGPIPE, pipeHandling);
    ::close(200);
    // No child keeps a copy of the lock: a new open gets the file exclusively.
    const int fresh = ::open(QFile::encodeName(office.native("ZUMA/CMAIL/LOG_SENDWERK.DBF")).constData(), O_RDONLY);
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(::flock(fresh, LOCK_EX | LOCK_NB), 0);
    ::close(fresh);
}

}  // namespace
}  // namespace sendwerk
