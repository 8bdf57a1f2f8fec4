// Shared use between processes: share locks on open, record locks, concurrent appends.
// Children are forked and talk to the test over pipes, so no step waits on time.
#include "dbf/file_handle.h"
#include "dbf/lock_offsets.h"
#include "dbf/table.h"
#include "platform/clock.h"

#include <QTemporaryDir>

#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include "support/take.h"

using sendwerk::testing::take;

namespace sendwerk::dbf {
namespace {

// A forked child running `body`; `tell()` / `hear()` pass single bytes both ways.
class Child {
public:
    explicit Child(const std::function<int(Child&)>& body) {
        // Both pipes exist before fork, so each process inherits all four ends and then closes the
        // two it does not use.
        if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild_[1]);
            ::close(toParent_[0]);
            int code = 3;
            try {
                // _exit skips the destructors and exit handlers of the forked copy; a thrown
                // exception becomes exit code 2, distinct from the tests' 1 for a failed open.
                code = body(*this);
            } catch (...) {
                code = 2;
            }
            ::_exit(code);
        }
        ::close(toChild_[0]);
        ::close(toParent_[1]);
    }
    ~Child() {
        // A failed assertion must not leave the child waiting for a byte.
        ::close(toChild_[1]);
        ::close(toParent_[0]);
        // Reaping here means a test leaving early through a failed ASSERT still waits for its
        // child and leaves no zombie.
        if (pid_ > 0 && !reaped_) wait();
    }

    // In the child: to the parent; in the parent: to the child.
    void tell(char c) { (void)!::write(pid_ == 0 ? toParent_[1] : toChild_[1], &c, 1); }
    // Returns '\0' on end of file or error, so a child that has ended makes the parent's ASSERT_EQ
    // fail instead of hanging.
    char hear() {
        char c = 0;
        return ::read(pid_ == 0 ? toChild_[0] : toParent_[0], &c, 1) == 1 ? c : '\0';
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        // A child ended by a signal gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // 0 inside the child, which is how tell and hear choose their pipe; the child's id in the
    // parent.
    pid_t pid_ = -1;
    bool reaped_ = false;
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
};

class SharedUseTest : public ::testing::Test {
protected:
    // Every test gets a fresh two-field table in its own temporary directory, so no test sees
    // another's records or locks.
    SharedUseTest() { EXPECT_TRUE(Table::create(file(), {{"AUFTRNR", 'C', 6, 0}, {"ART", 'C', 1, 0}})); }
    QString file() const { return dir.path() + "/LOG"; }
    // Succeeds only when Table::open succeeds, judging by the result of take; the opened table is
    // then in `into`.
    bool open(ShareMode mode, std::unique_ptr<Table>& into) const { return take(into, Table::open(file(), mode)); }
    QTemporaryDir dir;
};

TEST_F(SharedUseTest, ShareModesOfTwoProcessesExcludeEachOther) {
    const struct {
        ShareMode holder, other;
        bool opens;
    } cases[] = {
        {ShareMode::Shared, ShareMode::Exclusive, false},
        {ShareMode::Shared, ShareMode::Shared, true},
        {ShareMode::Exclusive, ShareMode::Shared, false},
        {ShareMode::Exclusive, ShareMode::Exclusive, false},
    };
    // Each case holds a table open in a child while the parent tries the other mode; only two
    // shared opens may coexist.
    for (const auto& c : cases) {
        Child child([&](Child& self) {
            std::unique_ptr<Table> table;
            if (!open(c.holder, table)) return 1;
            self.tell('o');
            self.hear();
            return 0;
        });
        // Waiting for 'o' makes sure the child holds its share lock before the parent tries.
        ASSERT_EQ(child.hear(), 'o');
        std::unique_ptr<Table> table;
        EXPECT_EQ(open(c.other, table), c.opens);
        // The parent drops its own table before freeing the child, so the later exclusive open is
        // blocked only by the holder.
        table.reset();
        child.tell('q');
        EXPECT_EQ(child.wait(), 0);
        EXPECT_TRUE(open(ShareMode::Exclusive, table)) << "free again after the holder ends";
    }
}

TEST_F(SharedUseTest, ARecordLockOfOneProcessStopsTheOther) {
    {
        std::unique_ptr<Table> table;
        open(ShareMode::Exclusive, table);
        table->appendBlank();
        table->appendBlank();
        table->commit();
    }
    Child child([&](Child& self) {
        std::unique_ptr<Table> table;
        if (!open(ShareMode::Shared, table) || !table->lockRecord(1)) return 1;
        self.tell('l');
        self.hear();
        table->unlockRecord(1);
        self.tell('u');
        self.hear();
        return 0;
    });
    ASSERT_EQ(child.hear(), 'l');
    std::unique_ptr<Table> table;
    ASSERT_TRUE(open(ShareMode::Shared, table));
    // Record 2 is free, but the child's lock on record 1 also makes the whole-file lock fail;
    // lockFile first drops this table's own lock on record 2.
    EXPECT_FALSE(table->lockRecord(1));
    EXPECT_TRUE(table->lockRecord(2));
    EXPECT_FALSE(table->lockFile());
    child.tell('r');
    ASSERT_EQ(child.hear(), 'u');
    // After 'u' the child has unlocked record 1 but still holds the table open.
    EXPECT_TRUE(table->lockRecord(1));
    child.tell('q');
    EXPECT_EQ(child.wait(), 0);
}

TEST_F(SharedUseTest, LocksOfTwoOpensInOneProcessStaySeparate) {
    std::unique_ptr<Table> first, second;
    ASSERT_TRUE(open(ShareMode::Shared, first));
    first->appendBlank();  // leaves record 1 locked
    ASSERT_TRUE(open(ShareMode::Shared, second));
    EXPECT_FALSE(second->lockRecord(1));
    second.reset();  // closing one descriptor must not drop the other's locks
    std::unique_ptr<Table> third;
    ASSERT_TRUE(open(ShareMode::Shared, third));
    EXPECT_FALSE(third->lockRecord(1));
    // unlockAll on the first open frees record 1 for the third.
    first->unlockAll();
    EXPECT_TRUE(third->lockRecord(1));
}

// Two children append 1000 records each at once through shared opens, and the parent then checks
// count, contents and uniqueness.
TEST_F(SharedUseTest, TwoProcessesAppendingLeaveEveryRecordIntact) {
    constexpr int perProcess = 1000;
    const auto appender = [&](char letter) {
        return [&, letter](Child& self) {
            std::unique_ptr<Table> table;
            if (!open(ShareMode::Shared, table)) return 1;
            self.tell('o');
            self.hear();  // both start together
            for (int i = 0; i < perProcess; ++i) {
                table->appendBlank();
                // Each number is the letter plus five digits, so 'B' and 42 give "B00042"; all
                // 2000 differ and the first letter must equal ART.
                table->put("AUFTRNR", QByteArray(1, letter) + QByteArray::number(i).rightJustified(5, '0'));
                table->put("ART", QByteArray(1, letter));
            }
            table->commit();
            return 0;
        };
    };
    Child a(appender('A'));
    Child b(appender('B'));
    ASSERT_EQ(a.hear(), 'o');
    ASSERT_EQ(b.hear(), 'o');
    a.tell('g');
    b.tell('g');
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);

    std::unique_ptr<Table> table;
    ASSERT_TRUE(open(ShareMode::Exclusive, table));
    // The header count must cover every append of both processes.
    EXPECT_EQ(table->recCount(), 2 * perProcess) << "header count";
    std::set<QByteArray> seen;
    for (table->goTop(); !table->eof(); table->skip()) {
        const QByteArray nr = table->text("AUFTRNR");
        EXPECT_FALSE(table->deleted());
        EXPECT_EQ(nr.left(1), table->text("ART")) << "record " << table->recNo();
        seen.insert(nr);
    }
    // 2000 distinct numbers means no record was overwritten by the other process; the two names
    // check the last of A's run and the first of B's.
    EXPECT_EQ(seen.size(), std::size_t{2 * perProcess});
    EXPECT_EQ(seen.count("A00999") + seen.count("B00000"), 2u);
}

// Another program's lock: a whole-file lock that an append used to ignore, an append
// lock held for ever that used to stall the run for ever. Each wait ends at its limit
// on the virtual clock, with a cause naming the table and nothing written.
TEST_F(SharedUseTest, AppendsWaitForOtherProgramsLocksUpToALimit) {
    const struct {
        const char* what;
        bool wholeFile;        // else the append lock
        double releasedAfter;  // < 0: never
        bool appended;
    } cases[] = {
        {"whole-file lock held", true, -1, false},
        {"append lock held", false, -1, false},
        {"whole-file lock released after 3 s", true, 3, true},
        {"append lock released after 9.5 s", false, 9.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Table> table;
        ASSERT_TRUE(open(ShareMode::Shared, table));
        const int before = table->recCount();
        // A second handle on the DBF takes its lock like another program; locks belong to each
        // open, so the table's append must wait for it.
        FileHandle other = FileHandle::openExisting(file() + ".DBF", FileHandle::Access::ReadWrite);
        // The whole-file case locks the file-lock range; the other locks the single byte at
        // lockBase that append holds around the header.
        const std::int64_t start = c.wholeFile ? fileLockStart : lockBase;
        const std::int64_t length = c.wholeFile ? fileLockLength : 1;
        ASSERT_TRUE(other.lockRange(start, length));
        VirtualClock clock;
        // The unlock is registered on the virtual clock at releasedAfter seconds; cases that never
        // release register nothing.
        if (c.releasedAfter >= 0) clock.after(c.releasedAfter, [&] { other.unlockRange(start, length); });

        // The wait limit is 10 seconds on the virtual clock.
        const Result<void> appended = table->appendRecord({{"ART", "M"}}, LockWait{&clock, 10});
        EXPECT_EQ(appended.ok(), c.appended) << appended.cause().toStdString();
        table.reset();
        // Reopening reads the count again from the file, so an unwritten record cannot be hidden
        // in memory.
        ASSERT_TRUE(open(ShareMode::Shared, table));
        EXPECT_EQ(table->recCount(), before + (c.appended ? 1 : 0));
        if (c.appended) {
            // Within 0.11 seconds of the release the append must go ahead; cases that are never
            // released must wait the full 10 seconds.
            EXPECT_NEAR(clock.pausedSeconds(), c.releasedAfter, 0.11);
        } else {
            EXPECT_NEAR(clock.pausedSeconds(), 10, 0.11);
            EXPECT_TRUE(appended.cause().contains("LOG.DBF")) << appended.cause().toStdString();
            EXPECT_TRUE(appended.cause().contains("gesperrt")) << appended.cause().toStdString();
        }
    }
}

}  // namespace
}  // namespace sendwerk::dbf
