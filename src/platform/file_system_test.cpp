/*
 * Tests FileSystem against a temporary office whose drive C: is mapped to the office's root
 * folder. Each test lays out files through the office helpers, calls FileSystem with DOS paths,
 * and checks both the Result and what is left on disk. Permission failures are provoked under
 * asOrdinaryUser, because root passes permission bits. A full disk is imitated in a forked child
 * with a file-size limit. Moves across file systems use a second FileSystem whose drive D: points
 * into /dev/shm.
 */
#include "platform/file_system.h"
#include "platform/reserved_file.h"

#include "support/ordinary_user.h"
#include "support/temp_office.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sendwerk {
namespace {

using testing::asOrdinaryUser;
using testing::TempOffice;

class FileSystemTest : public ::testing::Test {
protected:
    // Lists hidden entries too, so a leftover dot-named temporary file would show up in the
    // comparisons; the folders themselves (. and ..) are left out.
    QStringList entries(const QString& relative) const {
        return QDir(office.native(relative))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Only the permission bits are kept, so the file type bits never take part in a comparison; a
    // failed stat leaves `info` zeroed and yields 0.
    mode_t modeOf(const QString& relative) const {
        struct stat info {};
        ::stat(QFile::encodeName(office.native(relative)).constData(), &info);
        return info.st_mode & 0777;
    }
    // Declared before `files` on purpose: members are built in declaration order, and `files`
    // reads office.drives() in its initializer.
    TempOffice office;
    FileSystem files{PathResolver(office.drives())};
};

// The traps: a hidden dot file, a folder named like a match, x.ausg.bak (no match for *.ausg), a
// symlink to a file (listed) and a dangling symlink (not listed). Names equal ignoring case keep a
// fixed order, Beta.ausg before beta.AUSG.
TEST_F(FileSystemTest, ListsNormalFilesByPatternInCaseInsensitiveOrder) {
    for (const char* name :
         {"Zeta.AUSG", "alpha.ausg", "Beta.ausg", "beta.AUSG", "note.txt", "README", "x.ausg.bak", ".hidden.ausg"})
        office.write(QString("ZUMA/CMail/Ausgang/") + name, "x");
    office.makeFolder("ZUMA/CMail/Ausgang/failure.ausg");
    ASSERT_EQ(::symlink("alpha.ausg", QFile::encodeName(office.native("ZUMA/CMail/Ausgang/link.ausg")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(office.native("ZUMA/CMail/Ausgang/dead.ausg")).constData()), 0);
    // "*.*" also matches README, which has no dot, as in DOS. A pattern that names a folder, a
    // missing folder and an unmapped drive all list nothing rather than fail.
    struct Case {
        const char* pattern;
        QStringList expected;
    } cases[] = {
        {"C:\\ZUMA\\CMail\\Ausgang\\*.ausg", {"alpha.ausg", "Beta.ausg", "beta.AUSG", "link.ausg", "Zeta.AUSG"}},
        {"c:\\zuma\\CMAIL\\AUSGANG\\?ETA.*", {"Beta.ausg", "beta.AUSG", "Zeta.AUSG"}},
        {"C:\\ZUMA\\CMail\\Ausgang\\*.*",
         {"alpha.ausg", "Beta.ausg", "beta.AUSG", "link.ausg", "note.txt", "README", "x.ausg.bak", "Zeta.AUSG"}},
        {"C:\\ZUMA\\CMail\\Ausgang\\readme", {"README"}},
        {"C:\\ZUMA\\CMail\\Ausgang\\failure.ausg", {}},
        {"C:\\ZUMA\\CMail\\gesendet\\*.ausg", {}},
        {"Q:\\ZUMA\\*.ausg", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(files.list(c.pattern), c.expected) << c.pattern;
}

// "C:*.AUSG" has no folder and resolves to the root of C:. A pattern with no drive resolves
// against the process's current folder, which is restored afterwards for the tests that follow.
TEST_F(FileSystemTest, ListsWithoutFolderRelativeToDriveOrCurrentFolder) {
    office.write("A.ausg", "x");
    EXPECT_EQ(files.list("C:*.AUSG"), QStringList{"A.ausg"});
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(office.root()));
    EXPECT_EQ(files.list("*.ausg"), QStringList{"A.ausg"});
    QDir::setCurrent(before);
}

// Paths resolve case-insensitively, a trailing backslash still names the folder, and an unmapped
// drive simply does not exist.
TEST_F(FileSystemTest, ExistenceTellsFilesFromFolders) {
    office.write("ZUMA/CMail/Verbindung.dat", "x");
    EXPECT_TRUE(files.fileExists("C:\\zuma\\cmail\\VERBINDUNG.DAT"));
    EXPECT_FALSE(files.folderExists("C:\\zuma\\cmail\\VERBINDUNG.DAT"));
    EXPECT_TRUE(files.folderExists("C:\\ZUMA\\CMAIL\\"));
    EXPECT_FALSE(files.fileExists("C:\\ZUMA\\CMAIL"));
    EXPECT_FALSE(files.fileExists("C:\\ZUMA\\nothing"));
    EXPECT_FALSE(files.fileExists("Q:\\ZUMA\\CMail\\Verbindung.dat"));
}

TEST_F(FileSystemTest, ReadTellsMissingFromEmpty) {
    office.write("empty.txt", "");
    // A NUL byte, a non-ASCII byte and CR LF check that bytes come back raw, with no text
    // translation.
    office.write("data.bin", QByteArray("\x00\xE4\r\n", 4));
    const Result<QByteArray> empty = files.read("C:\\EMPTY.TXT");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    const Result<QByteArray> data = files.read("C:\\data.bin");
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, QByteArray("\x00\xE4\r\n", 4));
    const Result<QByteArray> missing = files.read("C:\\missing.txt");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.cause().contains("missing.txt")) << missing.cause().toStdString();
    EXPECT_EQ(files.readWhole("C:\\missing.txt"), QByteArray());
    EXPECT_EQ(files.readWhole("C:\\data.bin").size(), 4);
}

// Mode 0640 is set before a writeWhole() that gives no mode, so the replaced file must keep 0640.
// The differently cased path must find the existing WhiteList.mad and not create a second file.
TEST_F(FileSystemTest, WriteReplacesAtomicallyAndKeepsTheMode) {
    office.write("ZUMA/CMail/WhiteList.mad", "old");
    ::chmod(QFile::encodeName(office.native("ZUMA/CMail/WhiteList.mad")).constData(), 0640);
    EXPECT_TRUE(files.writeWhole("C:\\ZUMA\\CMAIL\\whitelist.MAD", "new list\r\n"));
    EXPECT_EQ(office.read("ZUMA/CMail/WhiteList.mad"), "new list\r\n");
    EXPECT_EQ(modeOf("ZUMA/CMail/WhiteList.mad"), mode_t(0640));
    EXPECT_TRUE(files.writeWhole("C:\\ZUMA\\CMail\\Neu.txt", ""));
    // Exactly the two names remain, so neither write left its temporary file in the folder.
    EXPECT_EQ(entries("ZUMA/CMail"), (QStringList{"Neu.txt", "WhiteList.mad"}));  // no temporary left
}

// For a missing folder the cause names the native path. For an unmapped drive there is no native
// path, so it names the DOS path.
TEST_F(FileSystemTest, WriteFailsIntoMissingFolderOrUnmappedDrive) {
    const Result<> noFolder = files.writeWhole("C:\\nicht\\da\\x.txt", "x");
    EXPECT_FALSE(noFolder);
    EXPECT_TRUE(noFolder.cause().contains(office.native("nicht/da/x.txt"))) << noFolder.cause().toStdString();
    const Result<> noDrive = files.writeWhole("Q:\\x.txt", "x");
    EXPECT_FALSE(noDrive);
    EXPECT_TRUE(noDrive.cause().contains("Q:\\x.txt")) << noDrive.cause().toStdString();
}

// The four failures are a missing source, a missing target folder (whose name has a space), a
// source that is a folder and an unmapped target drive; each cause must name the part that failed.
TEST_F(FileSystemTest, CopyIsCompleteAndReportsEveryFailure) {
    const QByteArray big(300000, 'z');
    office.write("ZUMA/CMail/Ausgang/a.ausg", big);
    office.makeFolder("ZUMA/CMail/gesendet");
    EXPECT_TRUE(files.copy("C:\\ZUMA\\CMail\\Ausgang\\A.AUSG", "C:\\ZUMA\\CMail\\gesendet\\a.ausg"));
    EXPECT_EQ(office.read("ZUMA/CMail/gesendet/a.ausg"), big);
    EXPECT_EQ(office.read("ZUMA/CMail/Ausgang/a.ausg"), big);

    struct Case {
        const char* from;
        const char* to;
        const char* named;
    } failures[] = {
        {"C:\\ZUMA\\CMail\\Ausgang\\missing.ausg", "C:\\ZUMA\\x.ausg", "missing.ausg"},
        {"C:\\ZUMA\\CMail\\Ausgang\\a.ausg", "C:\\ZUMA\\CMail\\nicht da\\a.ausg", "nicht da"},
        {"C:\\ZUMA\\CMail\\Ausgang", "C:\\ZUMA\\x.ausg", "Ausgang"},
        {"C:\\ZUMA\\CMail\\Ausgang\\a.ausg", "Q:\\a.ausg", "Q:\\a.ausg"},
    };
    for (const Case& c : failures) {
        const Result<> result = files.copy(c.from, c.to);
        EXPECT_FALSE(result) << c.from << " -> " << c.to;
        EXPECT_TRUE(result.cause().contains(c.named)) << result.cause().toStdString();
    }
    // Two of the failed copies aimed at C:\ZUMA\x.ausg; no partial target may remain there.
    EXPECT_FALSE(office.exists("ZUMA/x.ausg"));
}

// The folder is made read-only (0555) and the copy runs as an ordinary user, since root would pass
// the bit. The lambda's value becomes `status`.
TEST_F(FileSystemTest, CopyIntoReadOnlyFolderFailsWithoutTrace) {
    office.write("a.ausg", "x");
    office.makeFolder("locked");
    ::chmod(QFile::encodeName(office.native("a.ausg")).constData(), 0644);
    ::chmod(QFile::encodeName(office.native("locked")).constData(), 0555);
    const int status = asOrdinaryUser(office, [&] {
        const Result<> result = files.copy("C:\\a.ausg", "C:\\locked\\a.ausg");
        return result.ok() ? 1 : result.cause().contains("locked") ? 0 : 2;
    });
    ::chmod(QFile::encodeName(office.native("locked")).constData(), 0755);
    EXPECT_EQ(status, 0) << "1: reported success, 2: error does not name the folder";
    EXPECT_TRUE(entries("locked").isEmpty());
}

// A full disk, played by a file-size limit in a child process (no root needed): the
// operation fails naming the file, and the old target stays whole.
TEST_F(FileSystemTest, CopyAndWriteOntoAFullDiskFailAndKeepTheOldTarget) {
    // 200000 bytes exceed the 65536-byte limit set in the child, so the write fails partway
    // through instead of at the start.
    const QByteArray big(200000, 'p');
    office.write("big.pdf", big);
    const struct Case {
        const char* name;
        std::function<Result<>(const FileSystem&)> operation;
    } cases[] = {
        {"copy", [](const FileSystem& f) { return f.copy("C:\\big.pdf", "C:\\archive\\big.pdf"); }},
        {"write", [&big](const FileSystem& f) { return f.writeWhole("C:\\archive\\big.pdf", big); }},
    };
    for (const Case& c : cases) {
        // The old target is written again for each case, so both cases start from the same "old
        // copy".
        office.write("archive/big.pdf", "old copy");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of killing the
        // child. The limit binds only the child. _exit ends the child without unwinding, so the
        // child neither runs the fixture's teardown nor carries on with gtest.
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limit = {65536, 65536};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const Result<> result = c.operation(files);
            ::_exit(result.ok() ? 1 : result.cause().contains("big.pdf") ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << " (1: reported success, 2: error does not name the file)";
        // The old target must be unchanged and alone in its folder, so the failed attempt left no
        // temporary file beside it.
        EXPECT_EQ(office.read("archive/big.pdf"), "old copy") << c.name;
        EXPECT_EQ(entries("archive"), QStringList{"big.pdf"}) << c.name;
    }
}

// The same move within one file system (a rename) and across two (drive D: on another
// one: a copy and an erase): it completes, or leaves both names as they were.
TEST_F(FileSystemTest, MoveCompletesOrLeavesBothNamesAsTheyWere) {
    // Drive D: points into /dev/shm, a memory file system. When the office lies on another file
    // system, a move from C: to D: takes the copy-and-erase path rather than a rename.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/sendwerk-move-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    QMap<QChar, QString> drives = office.drives();
    drives.insert('D', elsewhere.path());
    const FileSystem twoDisks{PathResolver(drives)};
    const struct {
        const char* name;
        const char* to;
        const char* targetBefore;  // nullptr: none
        FileSystem::Replacing replacing;
        bool moves;
    } cases[] = {
        {"rename", "C:\\ziel\\a.ausg", nullptr, FileSystem::Replacing::No, true},
        {"rename over an older file", "C:\\ziel\\a.ausg", "alt", FileSystem::Replacing::Yes, true},
        {"rename refused by a file of that name", "C:\\ziel\\a.ausg", "alt", FileSystem::Replacing::No, false},
        {"copy and erase", "D:\\ziel\\a.ausg", nullptr, FileSystem::Replacing::No, true},
        {"copy over an older file", "D:\\ziel\\a.ausg", "alt", FileSystem::Replacing::Yes, true},
        {"copy refused by a file of that name", "D:\\ziel\\a.ausg", "alt", FileSystem::Replacing::No, false},
        {"into a missing folder", "C:\\fehlt\\a.ausg", nullptr, FileSystem::Replacing::No, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts fresh: the source is rewritten, the target folder exists but the target
        // file does not, and "fehlt" is removed so that the missing-folder case really lacks its
        // folder.
        office.write("a.ausg", "auftrag");
        const QString target = twoDisks.native(QString::fromLatin1(c.to));
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QDir(office.native("fehlt")).removeRecursively();
        if (c.targetBefore) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.targetBefore);
        }
        const Result<> moved = twoDisks.move("C:\\a.ausg", QString::fromLatin1(c.to), c.replacing);
        EXPECT_EQ(moved.ok(), c.moves) << moved.cause().toStdString();
        EXPECT_EQ(office.exists("a.ausg"), !c.moves);
        QFile file(target);
        // "(none)" stands for an absent target, so a single comparison covers a moved file, an
        // untouched older file and no file at all.
        const QByteArray after = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        EXPECT_EQ(after, c.moves ? "auftrag" : c.targetBefore ? c.targetBefore : "(none)");
        if (!c.moves) {
            EXPECT_TRUE(moved.cause().contains("a.ausg")) << moved.cause().toStdString();
        }
        // Only the root of C: is checked: no name containing ".~" may remain there.
        EXPECT_EQ(entries("").filter(QStringLiteral(".~")), QStringList()) << "no temporary left";
    }
}

// A source that may not be erased (its folder is read-only) stays where it was, and
// no copy of it is left at the target, on one file system or across two.
TEST_F(FileSystemTest, MoveWhoseSourceCannotBeErasedLeavesNoCopy) {
    // Every folder the copy or rename writes into is made 0777 so the ordinary user may write
    // there. The "failure" folder gets 0555, so its file can be neither unlinked nor renamed out.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/sendwerk-move-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0777);
    QMap<QChar, QString> drives = office.drives();
    drives.insert('D', elsewhere.path());
    const FileSystem twoDisks{PathResolver(drives)};
    office.write("failure/a.ausg", "auftrag");
    office.makeFolder("Ausgang");
    ::chmod(QFile::encodeName(office.native("failure")).constData(), 0555);
    ::chmod(QFile::encodeName(office.native("Ausgang")).constData(), 0777);
    // On C: the rename itself is refused. On D: the copy succeeds, the erase of the source fails,
    // and the copy must be removed again, which is what the check that the target does not exist
    // verifies.
    for (const char* to : {"C:\\Ausgang\\a.ausg", "D:\\a.ausg"}) {
        const int status = asOrdinaryUser(office, [&] {
            const Result<> moved =
                twoDisks.move("C:\\failure\\a.ausg", QString::fromLatin1(to), FileSystem::Replacing::No);
            return moved.ok() ? 1 : moved.cause().contains("keine Berechtigung") ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << to << " (1: reported a move, 2: the cause is not named)";
        EXPECT_EQ(office.read("failure/a.ausg"), "auftrag") << to;
        EXPECT_FALSE(QFileInfo::exists(twoDisks.native(QString::fromLatin1(to)))) << to;
    }
    ::chmod(QFile::encodeName(office.native("failure")).constData(), 0755);
}

// An order that a producer still holds open for writing is not read; one that nobody
// writes is read whole. Whose file it is not, the lease cannot tell (and says why).
TEST_F(FileSystemTest, ASnapshotTellsAFileBeingWrittenOnThisMachine) {
    // While the producer's append handle is open, the snapshot reports WriterPresent and reads
    // nothing. Once the handle closes at the end of the block, it reads the whole file.
    office.write("a.ausg", "ok@x.de|||Betr");
    {
        QFile producer(office.native("a.ausg"));
        ASSERT_TRUE(producer.open(QIODevice::WriteOnly | QIODevice::Append));
        const Result<FileSystem::Snapshot> held = files.readSnapshot("C:\\a.ausg");
        ASSERT_TRUE(held);
        EXPECT_EQ(held->writers, ReadLease::Answer::WriterPresent);
        EXPECT_EQ(held->bytes, "");
    }
    const Result<FileSystem::Snapshot> closed = files.readSnapshot("C:\\a.ausg");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->writers, ReadLease::Answer::NoWriter);
    EXPECT_EQ(closed->bytes, "ok@x.de|||Betr");
    EXPECT_FALSE(files.readSnapshot("C:\\fehlt.ausg"));

    // As an ordinary user the file belongs to someone else. The bytes are still read, but the
    // writers are CannotTell, with a reason that mentions the owner ("Eigentümer").
    const int status = asOrdinaryUser(office, [&] {
        const Result<FileSystem::Snapshot> foreign = files.readSnapshot("C:\\a.ausg");
        if (!foreign || foreign->bytes != "ok@x.de|||Betr") return 1;
        return foreign->writers == ReadLease::Answer::CannotTell && foreign->whyNotTold.contains("Eigentümer") ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "1: not read, 2: another's file not told as such";
}

// Bytes that arrived after a file was read are never erased with it, nor a file that a
// producer still writes.
TEST_F(FileSystemTest, EraseIfHoldsErasesOnlyExactlyWhatWasRead) {
    // `read` is 14 bytes. The "grown" case appends "eff", giving 17, and its cause must quote both
    // sizes. The same-size rewrite can only be caught by comparing content.
    const QByteArray read = "ok@x.de|||Betr";
    const struct {
        const char* name;
        QByteArray now;
        bool writerOpen;
        bool erased;
        const char* cause;
    } cases[] = {
        {"as read", read, false, true, ""},
        {"grown", read + "eff", false, false, "hat sich nach dem Lesen geändert (17 statt 14 Bytes)"},
        {"rewritten, same size", "ok@y.de|||Betr", false, false, "geändert"},
        {"still written", read, true, false, "wird noch von einem Programm beschrieben"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        office.write("a.ausg", c.now);
        // Declared in the loop, so the producer's handle closes at the end of each iteration and
        // never holds the next case's file.
        QFile producer(office.native("a.ausg"));
        if (c.writerOpen) {
            ASSERT_TRUE(producer.open(QIODevice::WriteOnly | QIODevice::Append));
        }
        const Result<> erased = files.eraseIfHolds("C:\\a.ausg", read);
        EXPECT_EQ(erased.ok(), c.erased) << erased.cause().toStdString();
        // The "as read" case expects an empty cause, which any cause contains.
        EXPECT_TRUE(erased.cause().contains(QString::fromUtf8(c.cause))) << erased.cause().toStdString();
        EXPECT_EQ(office.exists("a.ausg"), !c.erased);
        if (!c.erased) {
            EXPECT_EQ(office.read("a.ausg"), c.now);
        }
    }
    EXPECT_TRUE(files.eraseIfHolds("C:\\fehlt.ausg", read)) << "a missing file is gone already";
}

// A reservation's temporary file is held for its writer as long as the writer has it.
TEST_F(FileSystemTest, AReservationIsHeldForItsWriterUntilItIsCommitted) {
    // While the reservation is alive, its temporary file marks x.result as being written. After
    // commit() and the destruction of the ReservedFile, only the committed content remains and the
    // mark is gone.
    Result<std::unique_ptr<ReservedFile>> reserved = ReservedFile::reserve(office.native("x.result"), 4096);
    ASSERT_TRUE(reserved) << reserved.cause().toStdString();
    EXPECT_TRUE(files.beingWritten("C:\\x.result"));
    EXPECT_FALSE(files.beingWritten("C:\\y.result"));
    ASSERT_TRUE((*reserved)->commit("{}"));
    reserved->reset();
    EXPECT_FALSE(files.beingWritten("C:\\x.result"));
    EXPECT_EQ(office.read("x.result"), "{}");
}

// A second erase of the same file, and an erase in a missing folder, both succeed. A folder is
// refused and stays where it is.
TEST_F(FileSystemTest, EraseAcceptsMissingFilesButNotFolders) {
    office.write("ZUMA/x.result", "x");
    EXPECT_TRUE(files.erase("C:\\zuma\\X.RESULT"));
    EXPECT_FALSE(office.exists("ZUMA/x.result"));
    EXPECT_TRUE(files.erase("C:\\zuma\\X.RESULT"));
    EXPECT_TRUE(files.erase("C:\\nicht\\da\\x"));
    EXPECT_FALSE(files.erase("C:\\ZUMA"));
    EXPECT_TRUE(office.exists("ZUMA"));
}

TEST_F(FileSystemTest, MakeFoldersCreatesParentsOnce) {
    office.makeFolder("ZUMA/CMail");
    // The existing ZUMA/CMail is found despite the different case, so the three new levels go
    // under it. The repeat call, with a trailing backslash, succeeds because everything is already
    // there.
    EXPECT_TRUE(files.makeFolders("C:\\zuma\\cmail\\gesendet\\123456\\Sterbefall"));
    EXPECT_TRUE(office.exists("ZUMA/CMail/gesendet/123456/Sterbefall"));
    EXPECT_TRUE(files.makeFolders("C:\\ZUMA\\CMail\\gesendet\\123456\\Sterbefall\\"));
    office.write("ZUMA/datei", "x");
    // A file standing where a folder is needed makes the call fail, and the cause names that file.
    // The same holds when the path is itself the file, and for an unmapped drive.
    const Result<> onFile = files.makeFolders("C:\\ZUMA\\datei\\unter");
    EXPECT_FALSE(onFile);
    EXPECT_TRUE(onFile.cause().contains("datei")) << onFile.cause().toStdString();
    EXPECT_FALSE(files.makeFolders("C:\\ZUMA\\datei"));
    EXPECT_FALSE(files.makeFolders("Q:\\x"));
}

}  // namespace
}  // namespace sendwerk
