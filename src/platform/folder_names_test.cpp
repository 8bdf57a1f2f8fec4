/*
 * Checks FolderNames::find against findByReading, which reads the folder on every call, so the
 * kept names must give the same answer as a fresh read after each kind of change. The changes are
 * creating, removing and renaming entries, moving one out and back in, and replacing or removing
 * the folder itself. Further tests cover changes made by another process, more changes than the
 * kernel queues, more folders than are kept, and folders that cannot be watched or read. Each test
 * gets a fresh temporary directory and a fresh FolderNames.
 */
#include "platform/folder_names.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace sendwerk {
namespace {

// Names that differ only in case, ASCII and not, and the Kelvin sign, which folds to an
// ASCII "k" in the comparison of non-ASCII names only.
const QStringList kNames = {QStringLiteral("Auftrag.ausg"),
                            QStringLiteral("AUFTRAG.AUSG"),
                            QStringLiteral("auftrag.ausg"),
                            QString::fromUtf8("Bücher"),
                            QString::fromUtf8("BÜCHER"),
                            QStringLiteral("k"),
                            QStringLiteral("K"),
                            QString::fromUtf8("\u212A")};

// `folder` is declared after `dir`, so dir.path() is ready when `folder` is initialised. The
// folder is made by each test itself, so a test can replace or remove it while the temporary
// directory keeps the "aside" and "alt" names.
class FolderNamesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
    static void create(const QString& file) { ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly)) << qPrintable(file); }
    static void rename(const QString& from, const QString& to) {
        // std::rename replaces an existing target and does nothing when both names are the same
        // file. The random test relies on both, since the target is drawn from the same pool as
        // the source.
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0)
            << qPrintable(from);
    }
    // Every name of the pool and one that is never there, asked of the kept names and of
    // the folder itself.
    void expectSameAnswers(const char* after) {
        // "fehlt" is never created, so every round also checks that a missing name gives an empty
        // answer both ways.
        for (const QString& name : kNames + QStringList{QStringLiteral("fehlt")})
            ASSERT_EQ(names.find(folder, name), FolderNames::findByReading(folder, name))
                << after << ", asked for " << qPrintable(name);
    }

    QTemporaryDir dir;
    QString folder = dir.path() + QStringLiteral("/Ausgang");
    FolderNames names;
};

TEST_F(FolderNamesTest, AnswersAsReadingTheFolderWouldThroughAnyChanges) {
    ASSERT_TRUE(QDir().mkdir(folder));
    // A fixed seed makes the 400 steps the same on every run, so a failure repeats.
    std::mt19937 random(19);
    auto any = [&] { return kNames.at(int(random() % kNames.size())); };
    int replaced = 0;
    for (int step = 0; step < 400; ++step) {
        const QString name = any();
        const char* change = "";
        // Cases 0 to 5 come in pairs, so creating, removing and renaming entries are each twice as
        // likely as the three changes to the folder itself.
        switch (random() % 9) {
        case 0:
        case 1:
            change = "created";
            if (!QFile::exists(path(name))) create(path(name));
            break;
        case 2:
        case 3:
            change = "removed";
            // Removing an absent name just fails and is ignored; the answers must still agree.
            QFile::remove(path(name));
            break;
        case 4:
        case 5:
            change = "renamed";
            // The new name may equal the old one, differ from it only in case, or be another
            // existing entry, which the rename replaces.
            if (QFile::exists(path(name))) rename(path(name), path(any()));
            break;
        case 6:
            change = "moved out and in";
            // "aside" lies outside the watched folder, so the entry leaves it and comes back,
            // perhaps under another name. "aside" exists only when the first rename happened.
            if (QFile::exists(path(name))) rename(path(name), dir.path() + QStringLiteral("/aside"));
            if (QFile::exists(dir.path() + QStringLiteral("/aside")))
                rename(dir.path() + QStringLiteral("/aside"), path(any()));
            break;
        case 7:
            change = "folder replaced";
            // Each old folder gets its own name (alt1, alt2, ...), because a rename onto a
            // non-empty folder would fail.
            rename(folder, dir.path() + QStringLiteral("/alt%1").arg(++replaced));
            ASSERT_TRUE(QDir().mkdir(folder));
            // Half the time the new folder starts with one entry, half the time empty.
            if (random() % 2) create(path(name));
            break;
        case 8:
            change = "folder removed and made again";
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(QDir().mkdir(folder));
            if (random() % 2) create(path(name));
            break;
        }
        expectSameAnswers(change);
    }
}

TEST_F(FolderNamesTest, ChangesOfOtherProcessesAreSeenAtOnce) {
    ASSERT_TRUE(QDir().mkdir(folder));
    // The first question reads the folder while it is still empty.
    EXPECT_EQ(names.find(folder, QStringLiteral("auftrag.result")), QString());
    // The path goes in as $1 ("sh" fills $0), so the shell never parses it, and the file is made
    // by a process other than this one.
    const int wrote = QProcess::execute(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("touch \"$1\"/Auftrag.RESULT"), QStringLiteral("sh"), folder});
    ASSERT_EQ(wrote, 0);
    // No wait comes between the other process's change and this question.
    EXPECT_EQ(names.find(folder, QStringLiteral("auftrag.result")), QStringLiteral("Auftrag.RESULT"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("/bin/rm"), {path(QStringLiteral("Auftrag.RESULT"))}), 0);
    EXPECT_EQ(names.find(folder, QStringLiteral("auftrag.result")), QString());
}

TEST_F(FolderNamesTest, MoreChangesThanTheKernelQueuesAreNotMissed) {
    ASSERT_TRUE(QDir().mkdir(folder));
    create(path(QStringLiteral("a")));
    ASSERT_EQ(names.find(folder, QStringLiteral("A")), QStringLiteral("a"));
    // Each rename queues two changes; the default queue holds 16,384.
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    // Half the queue limit plus ten renames is sure to overflow it: with 16,384 that is 8,202
    // renames and 16,404 changes.
    const int renames = limit.readAll().trimmed().toInt() / 2 + 10;
    for (int i = 0; i < renames; ++i)
        rename(path(i % 2 ? QStringLiteral("b") : QStringLiteral("a")),
               path(i % 2 ? QStringLiteral("a") : QStringLiteral("b")));
    rename(path(renames % 2 ? QStringLiteral("b") : QStringLiteral("a")), path(QStringLiteral("Letzte")));
    // "a" came and went among the lost changes; only a fresh read can show it is gone now.
    EXPECT_EQ(names.find(folder, QStringLiteral("a")), QString());
    EXPECT_EQ(names.find(folder, QStringLiteral("LETZTE")), QStringLiteral("Letzte"));
}

TEST_F(FolderNamesTest, FoldersBeyondThoseKeptAreStillAnsweredRight) {
    QStringList folders;
    // Fifty folders are more than the few dozen kept, so the first ones are given up as later ones
    // are asked about.
    for (int i = 0; i < 50; ++i) {
        folders << dir.path() + QStringLiteral("/Ordner%1").arg(i);
        ASSERT_TRUE(QDir().mkdir(folders.last()));
        create(folders.last() + QStringLiteral("/Auftrag.ausg"));
        // Asking once makes each folder kept in its turn before later folders push it out.
        ASSERT_EQ(names.find(folders.last(), QStringLiteral("AUFTRAG.AUSG")), QStringLiteral("Auftrag.ausg"));
    }
    // The renames happen only after all folders were asked about, so given-up folders and kept
    // ones alike must see the new spelling.
    for (const QString& each : folders)
        rename(each + QStringLiteral("/Auftrag.ausg"), each + QStringLiteral("/auftrag.AUSG"));
    for (const QString& each : folders)
        EXPECT_EQ(names.find(each, QStringLiteral("AUFTRAG.AUSG")), QStringLiteral("auftrag.AUSG")) << qPrintable(each);
}

TEST_F(FolderNamesTest, FoldersThatCannotBeWatchedOrReadAreAnsweredByReading) {
    struct Case {
        QString folder;
        QString name;
        QString expected;
    } cases[] = {
        {QStringLiteral("/proc/self"), QStringLiteral("STATUS"), QStringLiteral("status")},  // not heard by inotify
        {folder, QStringLiteral("x"), QString()},                                            // not there
        {dir.path() + QStringLiteral("/Datei"), QStringLiteral("x"), QString()},             // not a folder
    };
    // "Datei" is made before any question, so the third case meets a file, not a missing path.
    create(dir.path() + QStringLiteral("/Datei"));
    for (const Case& c : cases) EXPECT_EQ(names.find(c.folder, c.name), c.expected) << qPrintable(c.folder);
}

}  // namespace
}  // namespace sendwerk
