/*
 * Tests ProgramLookup against a temporary office tree. It checks which DOS names find which
 * executable and when the ".exe" fallback applies. It also checks that every spelling of
 * notepad.exe gives the editor command and that only the editor's arguments become native paths.
 */
#include "platform/program_lookup.h"

#include "support/temp_office.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace sendwerk {
namespace {

using testing::TempOffice;

class ProgramLookupTest : public ::testing::Test {
protected:
    void executable(const QString& relative) const {
        // A minimal script made executable (0755), so the lookup's execute check passes.
        office.write(relative, "#!/bin/sh\ntrue\n");
        ::chmod(QFile::encodeName(office.native(relative)).constData(), 0755);
    }
    TempOffice office;
    FileSystem files{PathResolver(office.drives())};
    ProgramLookup withEditor{files, {"gnome-text-editor", "--wait"}};
};

TEST_F(ProgramLookupTest, ExeNamesFindTheProgram) {
    executable("ZUMA/CMail/cmail.exe");
    executable("ZUMA/CMail/tool");
    // Both names exist, so the exact .exe name must win because it is checked before the fallback.
    executable("ZUMA/bin/both.exe");
    executable("ZUMA/bin/both");
    // Present but not executable and without a "plain" sibling, so it must resolve to nothing.
    office.write("ZUMA/CMail/plain.exe", "not executable");
    struct Case {
        const char* program;
        QStringList expected;  // office-relative for found programs
    } cases[] = {
        {"C:\\ZUMA\\CMail\\cmail.exe", {"ZUMA/CMail/cmail.exe"}},
        {"c:\\zuma\\cmail\\CMAIL.EXE", {"ZUMA/CMail/cmail.exe"}},
        {"C:\\ZUMA\\CMail\\tool.exe", {"ZUMA/CMail/tool"}},
        {"C:\\ZUMA\\CMail\\TOOL.EXE", {"ZUMA/CMail/tool"}},
        {"C:\\ZUMA\\bin\\both.exe", {"ZUMA/bin/both.exe"}},
        {"C:\\ZUMA\\CMail\\plain.exe", {}},
        {"C:\\ZUMA\\CMail\\missing.exe", {}},
        {"C:\\ZUMA\\CMail", {}},
        {"Q:\\cmail.exe", {}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        // Expected paths are stored office-relative and made native here; an empty list means not
        // found.
        for (const QString& part : c.expected) expected << office.native(part);
        EXPECT_EQ(withEditor.commandFor(c.program), expected) << c.program;
    }
    for (const char* notepad : {"Notepad.exe", "NOTEPAD.EXE", "C:\\WINDOWS\\notepad.exe", "Q:/x/Notepad.Exe"})
        EXPECT_EQ(withEditor.commandFor(notepad), (QStringList{"gnome-text-editor", "--wait"})) << notepad;
    // Without an editor command, Notepad yields the same empty list as a missing program.
    EXPECT_TRUE(ProgramLookup(files, {}).commandFor("Notepad.exe").isEmpty());
}

TEST_F(ProgramLookupTest, OnlyTheEditorGetsItsFilesAsNativePaths) {
    office.write("ZUMA/CMail/F1.txt", "Hilfe");
    const QByteArray f1 = QFile::encodeName(office.native("ZUMA/CMail/F1.txt"));
    struct Case {
        const char* program;
        QList<QByteArray> arguments, expected;
    } cases[] = {
        {"Notepad.exe", {"C:\\ZUMA\\CMAIL\\f1.TXT"}, {f1}},
        {"Notepad.exe", {"Q:\\unbekannt.txt"}, {"Q:\\unbekannt.txt"}},
        {"C:\\ZUMA\\CMail\\cmail.exe", {"C:\\ZUMA\\CMAIL\\f1.TXT"}, {"C:\\ZUMA\\CMAIL\\f1.TXT"}},
    };
    // The Q: argument does not resolve and stays as written; the cmail.exe case shows that a
    // non-editor program gets DOS paths unchanged even when they resolve.
    for (const Case& c : cases)
        EXPECT_EQ(withEditor.argumentsFor(c.program, c.arguments), c.expected)
            << c.program << " " << c.arguments[0].constData();
}

}  // namespace
}  // namespace sendwerk
