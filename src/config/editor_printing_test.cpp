/*
 * Tests the editor's two printouts, with both printers set to files in a temporary folder. The
 * page print always yields the PDF and leaves cLPT as it was. The text print follows cLPT.
 * Printers that cannot be written make both printouts fail, and each failure is reported once.
 */
#include "config/editor_printing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/settings.h"
#include "print/printout.h"
#include "state/shared.h"

namespace sendwerk {
namespace {

// An unreadable or missing file gives an empty array, so the checks on its content fail.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page printer is a PDF file and the text printer a plain file, as in an office
// without printers.
class EditorPrintingTest : public ::testing::Test {
protected:
    // Static, so the member initialiser of printing can call it. The members are built in
    // declaration order (dir, printing, shared, print), and dir must exist before its paths are
    // taken.
    static Settings printers(const QTemporaryDir& dir) {
        Settings s;
        s.pagePrinter = dir.filePath("seite.pdf");
        s.textPrinter = dir.filePath("lpt1");
        return s;
    }

    QTemporaryDir dir;
    Printing printing{printers(dir)};
    Shared shared;
    // editorPrintingFor keeps references to shared and printing. Both are declared before print,
    // so both outlive it.
    EditorPrinting print = editorPrintingFor(shared, printing);
};

TEST_F(EditorPrintingTest, PagePrintUsesThePagePrinterInTextModeAndLeavesTheModeAsItWas) {
    // Text mode is set on purpose, to show that the page print ignores it and puts cLPT back.
    shared.cLPT = QStringLiteral("LPT1");
    const Result<QString> printed = print.pagePrint(QString::fromUtf8("Grüße aus dem Büro\r\nzweite Zeile"));
    ASSERT_TRUE(printed.ok()) << printed.cause().toStdString();
    EXPECT_EQ(*printed, dir.filePath("seite.pdf"));
    EXPECT_EQ(shared.cLPT, "LPT1");
    EXPECT_FALSE(QFile::exists(dir.filePath("lpt1")));

    QProcess pdftotext;
    // Needs pdftotext on the path, and waits up to 30 seconds for it.
    pdftotext.start("pdftotext", {dir.filePath("seite.pdf"), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QString::fromUtf8("Grüße aus dem Büro"))) << text.toStdString();
    EXPECT_TRUE(text.contains("zweite Zeile")) << text.toStdString();
}

TEST_F(EditorPrintingTest, TextPrintGoesWhereThePrintingModeSays) {
    // With the default cLPT of Shared, the text goes to the text printer's file.
    EXPECT_EQ(print.textPrint(QString::fromUtf8("Grüße")).value(), dir.filePath("lpt1"));
    // Checks the raw bytes written to the text printer's file, not the Unicode text.
    EXPECT_TRUE(contentOf(dir.filePath("lpt1"))
                    .contains("Gr\x81\xE1"
                              "e"))
        << contentOf(dir.filePath("lpt1")).toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("seite.pdf")));

    // In "LPTA" mode the text print goes to the page printer and returns its name.
    shared.cLPT = QStringLiteral("LPTA");
    EXPECT_EQ(print.textPrint(QStringLiteral("Seite")).value(), dir.filePath("seite.pdf"));
    EXPECT_TRUE(QFile::exists(dir.filePath("seite.pdf")));
}

// The editor tells "gedruckt" only for a printout that went out: a printer that cannot
// take it fails (and is reported once, as always); a character the text printer's code
// page lacks is reported, but the text went out.
TEST(EditorPrinting, APrintoutThatDidNotGoOutFails) {
    QTemporaryDir dir;
    Settings settings;
    // Both paths lie in a subfolder that does not exist, so neither printout can be written.
    settings.pagePrinter = dir.filePath("fehlt/seite.pdf");
    settings.textPrinter = dir.filePath("fehlt/lpt1");
    Printing printing(settings);
    QStringList reported;
    printing.report = [&](const QString& cause) { reported << cause; };
    Shared shared;
    const EditorPrinting print = editorPrintingFor(shared, printing);
    EXPECT_FALSE(print.pagePrint(QStringLiteral("Seite")).ok());
    EXPECT_FALSE(print.textPrint(QStringLiteral("Text")).ok());
    // Each failed printout is reported once: the page print's wrapper passes the cause on to this
    // report.
    EXPECT_EQ(reported.size(), 2);

    // A second Printing is built from the changed settings, so only its text printer can be
    // written.
    settings.textPrinter = dir.filePath("lpt1");
    Printing textOnly(settings);
    textOnly.report = [&](const QString& cause) { reported << cause; };
    const Result<QString> printed = editorPrintingFor(shared, textOnly).textPrint(QString::fromUtf8("Pfeil →"));
    EXPECT_TRUE(printed.ok()) << printed.cause().toStdString();
    // The arrow is reported as missing, bringing the count from 2 to 3, while the printout still
    // succeeds.
    EXPECT_EQ(reported.size(), 3) << "the missing character is told";
}

}  // namespace
}  // namespace sendwerk
