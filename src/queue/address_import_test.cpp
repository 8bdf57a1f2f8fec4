/*
 * Tests the export conversion on table-driven inputs, and tests the file handling of
 * importNewAddresses against a temporary office tree with a virtual clock. The fixture's
 * PathResolver maps the office's drives, so the data root "C:\ZUMA\" reaches the files the tests
 * write under "ZUMA/". The obstruction cases run the import through asOrdinaryUser, so folder
 * permissions decide whether the export can be moved.
 */
#include "queue/address_import.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "support/ordinary_user.h"
#include "support/temp_office.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/stat.h>

namespace sendwerk {
namespace {

TEST(NewAddressLines, FieldFiveOfEveryRecordAfterTheHeader) {
    const QByteArray header = "Nr,Name,Vorname,Ort,EMail\r\n";
    // In the quoted-comma case, the comma inside quotes does not split the second field. The fifth
    // field, which opens with a blank before its quote, comes back with the blank and the quotes
    // as read.
    const struct {
        const char* name;
        QByteArray exportText;
        QByteArray lines;
    } cases[] = {
        {"header only", header, ""},
        {"empty file", "", ""},
        {"three records in file order", header + "1,A,B,Ort,a@x.de\r\n2,C,D,Ort,c@x.de\r\n3,E,F,Ort,e@x.de\r\n",
         "a@x.de,\r\nc@x.de,\r\ne@x.de,\r\n"},
        {"LF lines and no final break", "h\n1,A,B,Ort,a@x.de\n2,C,D,Ort,c@x.de", "a@x.de,\r\nc@x.de,\r\n"},
        {"short records skipped", header + "1,A,B,a@x.de\r\n2,C,D,Ort,c@x.de\r\n\r\n3\r\n", "c@x.de,\r\n"},
        {"fields after the fifth ignored", header + "1,A,B,Ort,a@x.de,mehr,noch\r\n", "a@x.de,\r\n"},
        {"quoted commas and blanks as read", header + "1,\"M\xFCller, A\",B,Ort, \"a@x.de\"\r\n", " \"a@x.de\",\r\n"},
        {"quoted value", header + "1,A,B,Ort,\"b\xE4r@x.de\"\r\n", "b\xE4r@x.de,\r\n"},
        {"empty fifth field kept", header + "1,A,B,Ort,\r\n", ",\r\n"},
    };
    // Each case carries its name into the failure message, so a failing case is identified among
    // the others.
    for (const auto& c : cases) EXPECT_EQ(newAddressLines(c.exportText), c.lines) << c.name;
}

class ImportFiles : public ::testing::Test {
protected:
    testing::TempOffice office;
    FileSystem files{PathResolver(office.drives())};
    VirtualClock clock;
    const QString cDatver = QStringLiteral("C:\\ZUMA\\");
    const QByteArray exportText = "Nr,Name,Vorname,Ort,EMail\r\n7,A,B,Ort,neu@kunde.de\r\n";
};

TEST_F(ImportFiles, TheExportIsSetAsideAsOldReplacingAnOlderOne) {
    office.write("ZUMA/CMail/NeueWMails.csv", exportText);
    // The older copy is there to show that the move replaces it rather than failing.
    office.write("ZUMA/CMail/NeueWMails.old", "an older export");

    const Result<AddressImport> imported = importNewAddresses(cDatver, files, clock);
    ASSERT_TRUE(imported.ok()) << imported.cause().toStdString();
    EXPECT_EQ(imported->cNeu, "neu@kunde.de,\r\n");
    EXPECT_EQ(imported->exportKept, "");
    EXPECT_EQ(office.read("ZUMA/CMail/NeueWMails.old"), exportText);
    EXPECT_FALSE(office.exists("ZUMA/CMail/NeueWMails.csv"));
    // Exactly one second, the pause after a completed move.
    EXPECT_DOUBLE_EQ(clock.pausedSeconds(), 1.0);
}

TEST_F(ImportFiles, NoExportFileChangesNothing) {
    const Result<AddressImport> imported = importNewAddresses(cDatver, files, clock);
    ASSERT_FALSE(imported.ok());
    EXPECT_EQ(imported.cause(),
              "Stellen Sie zunächst die MailExportdatei CMail\\NeueWMails.csv bereit!\r\n"
              "Starten Sie dann neu.");
    EXPECT_FALSE(office.exists("ZUMA/CMail/NeueWMails.old"));
    // No pause when there was nothing to move.
    EXPECT_DOUBLE_EQ(clock.pausedSeconds(), 0.0);
}

// The export was copied, then erased: when the erase failed the export stayed beside
// its copy and was imported again at the next start. Now it is set aside in one step
// or left whole, never both.
TEST_F(ImportFiles, AnExportThatCannotBeSetAsideIsKeptWholeAndAlone) {
    // Each case blocks the move in its own way; the export must then stay in place with no ".old"
    // beside it.
    const struct {
        const char* name;
        std::function<void()> obstruct;
    } cases[] = {
        {"a folder in the place of the old copy", [&] { office.makeFolder("ZUMA/CMail/NeueWMails.old"); }},
        // Anyone may add files, only the export's owner may remove it.
        {"the export may not be removed",
         [&] { ::chmod(QFile::encodeName(office.native("ZUMA/CMail")).constData(), 01777); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        office.write("ZUMA/CMail/NeueWMails.csv", exportText);
        ::chmod(QFile::encodeName(office.native("ZUMA/CMail")).constData(), 0777);
        // Mode 01777 sets the sticky bit on the folder. The ordinary user may then add files there
        // but may not remove the export, which belongs to the test's own user.
        c.obstruct();
        // The checks run inside the lambda and are reduced to an int, since only that status comes
        // back to the test.
        const int status = testing::asOrdinaryUser(office, [&] {
            const Result<AddressImport> imported = importNewAddresses(cDatver, files, clock);
            if (!imported.ok() || imported->cNeu != "neu@kunde.de,\r\n") return 1;
            return imported->exportKept.contains("bleibt erhalten") ? 0 : 2;
        });
        ::chmod(QFile::encodeName(office.native("ZUMA/CMail")).constData(), 0777);
        EXPECT_EQ(status, 0) << "1: not imported, 2: the kept export not said";
        EXPECT_EQ(office.read("ZUMA/CMail/NeueWMails.csv"), exportText);
        // isFile rather than exists: in the folder case the folder itself still stands at the
        // ".old" path, and it is no copy.
        EXPECT_FALSE(QFileInfo(office.native("ZUMA/CMail/NeueWMails.old")).isFile()) << "no copy beside it";
        // This removes the folder from the first case, so the next case starts without it.
        QDir(office.native("ZUMA/CMail/NeueWMails.old")).removeRecursively();
    }
}

}  // namespace
}  // namespace sendwerk
