#include "platform/reserved_file.h"

#include "platform/temporary_files.h"
#include "support/traced_child.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/syscall.h>

namespace sendwerk {
namespace {

using testing::fileChangingCalls;
using testing::TracedChild;

// What a restarting dispatcher does with the temporary files it finds: a file that no
// live writer holds is the leftover of an interrupted write.
void removeUnheldTemporaries(const QString& folder) {
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (isTemporarySibling(name) && !isHeldByWriter(folder + '/' + name)) QFile::remove(folder + '/' + name);
}

// A cmail at work reserves its result file; a restart's clean-up runs at each step of
// that (as the reservation is made, locked, sized, written, named). The result must
// arrive every time: a reservation is never seen unheld.
TEST(ReservedFile, AReservationIsNeverTakenForALeftoverWhileItIsMade) {
    std::set<long> steps = fileChangingCalls();
    steps.insert({SYS_open, SYS_openat, SYS_fcntl});
    for (int step = 1;; ++step) {
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/Brief_1_x.result");
        TracedChild writer([&] {
            Result<std::unique_ptr<ReservedFile>> reserved = ReservedFile::reserve(target, 4096);
            return reserved && (*reserved)->commit("{\"ok\":true}") ? 0 : 1;
        });
        const bool stopped = writer.stopAtCall(steps, step);
        if (stopped) removeUnheldTemporaries(dir.path());
        ASSERT_EQ(writer.finish(), 0) << "clean-up at step " << step;
        QFile result(target);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly)) << "clean-up at step " << step;
        EXPECT_EQ(result.readAll(), "{\"ok\":true}") << "clean-up at step " << step;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Brief_1_x.result"})
            << "clean-up at step " << step;
        if (!stopped) break;
    }
}

}  // namespace
}  // namespace sendwerk
