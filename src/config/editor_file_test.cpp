#include "config/editor_file.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "support/ordinary_user.h"
#include "support/temp_office.h"

namespace sendwerk {
namespace {

class EditorFile : public ::testing::Test {
protected:
    mode_t modeOf(const QString& relative) const {
        struct stat info {};
        ::stat(QFile::encodeName(office.native(relative)).constData(), &info);
        return info.st_mode & 0777;
    }

    testing::TempOffice office;
    FileSystem files{PathResolver(office.drives())};
};

// A file that could not be read opened as an empty text, and a save then replaced the
// whole whitelist with it. Only a missing file opens empty; one that is there and
// cannot be read is refused with the file and the cause.
TEST_F(EditorFile, AFileThatCannotBeReadIsNotOpenedEmpty) {
    office.write("ZUMA/CMail/WhiteList.mad", "kunde@example.org,\r\n");
    ::chmod(QFile::encodeName(office.native("ZUMA/CMail/WhiteList.mad")).constData(), 0600);
    office.makeFolder("ZUMA/CMail/F1.txt");
    const struct {
        const char* name;
        const char* path;
        bool asOrdinaryUser;
        const char* text;  // nullptr: refused
    } cases[] = {
        {"readable", "C:\\ZUMA\\CMail\\WhiteList.mad", false, "kunde@example.org,\r\nneu@x.de,\r\n"},
        {"missing", "C:\\ZUMA\\CMail\\Fehlt.mad", false, "neu@x.de,\r\n"},
        {"no right to read it", "C:\\ZUMA\\CMail\\WhiteList.mad", true, nullptr},
        {"a folder of the name", "C:\\ZUMA\\CMail\\F1.txt", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = [&] {
            const Result<QString> text = editorTextFor(files, QString::fromLatin1(c.path), {}, "neu@x.de,\r\n");
            if (c.text) return text && *text == QString::fromLatin1(c.text) ? 0 : 1;
            if (text) return 1;
            return text.cause().startsWith(
                       QStringLiteral("Die Datei wird nicht geöffnet, denn sie kann nicht gelesen")) &&
                           text.cause().contains(QStringLiteral("CMail/"))
                       ? 0
                       : 2;
        };
        EXPECT_EQ(c.asOrdinaryUser ? testing::asOrdinaryUser(office, check) : check(), 0)
            << "1: the wrong text or opened, 2: the file or the cause not named";
    }
    EXPECT_EQ(office.read("ZUMA/CMail/WhiteList.mad"), "kunde@example.org,\r\n");
}

// The edit copy of the connection data holds the password: it was created readable for
// everyone. It is written for its owner only; other files keep their mode.
TEST_F(EditorFile, TheConnectionDataAreSavedForTheirOwnerOnly) {
    office.write("ZUMA/CMail/WhiteList.mad", "x");
    ::chmod(QFile::encodeName(office.native("ZUMA/CMail/WhiteList.mad")).constData(), 0640);
    const struct {
        const char* path;
        const char* before;  // an older file of that name, or nothing
        mode_t mode;
    } cases[] = {
        {"Verbindungs.daten", nullptr, 0600},
        {"Verbindung.dat", nullptr, 0600},
        {"WhiteList.mad", "x", 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString dos = QStringLiteral("C:\\ZUMA\\CMail\\") + QString::fromLatin1(c.path);
        ASSERT_TRUE(saveEditorText(files, dos, QStringLiteral("smtp.example.org\r\nbuero\r\ngeheim\r\n")));
        EXPECT_EQ(modeOf(QStringLiteral("ZUMA/CMail/") + QString::fromLatin1(c.path)), c.mode);
    }
    // An edit copy that an older version left readable for everyone is closed up.
    office.write("ZUMA/CMail/Verbindungs.daten", "alt");
    ::chmod(QFile::encodeName(office.native("ZUMA/CMail/Verbindungs.daten")).constData(), 0644);
    ASSERT_TRUE(saveEditorText(files, QStringLiteral("C:\\ZUMA\\CMail\\Verbindungs.daten"), QStringLiteral("neu")));
    EXPECT_EQ(modeOf(QStringLiteral("ZUMA/CMail/Verbindungs.daten")), mode_t(0600));
}

}  // namespace
}  // namespace sendwerk
