/*
 * Tests that drive Modaldialog_FM through its own modal loop. Each test arms whenDialogIsUp with a
 * step, then calls the editor. The step runs once the window is active and plays the operator's
 * keys. When the call returns, the test checks the result, the file in the temporary office, the
 * messages and the recorded printouts. The fixture routes the message box and both printouts into
 * string lists. The printouts answer with pagePrinted and textPrinted, so a test can choose a
 * printer name or a Failure. The owner window gives the editor a parent to open over, and its line
 * edit is the widget whose focus must come back.
 */
#include "config/text_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "config/dialog_test_support.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "support/temp_office.h"
#include "widgets/geometry.h"

namespace sendwerk {
namespace {

// With this title the window shows it unchanged, as KeyTable checks; the whitelist title in the
// centring test gets a key hint appended instead.
const QString kEditorTitle = QStringLiteral("E-Mail-Daten eingeben/ändern");
// A DOS path; the fixture's PathResolver maps it into the temporary office as
// ZUMA/CMail/WhiteList.mad.
const QString kWhitelist = QStringLiteral("C:\\ZUMA\\CMail\\WhiteList.mad");

// The editor over a temporary office, with the operator's keys played from inside its loop.
class TextEditorTest : public ::testing::Test {
protected:
    // The owner is shown so the editor has a visible window to open over and to hand the focus
    // back to.
    TextEditorTest() {
        owner.resize(400, 300);
        owner.show();
    }

    // Opens the editor; `step` runs once the window is up and active.
    QString open(const QString& path, const QString& title, int width, int height, std::function<void(QWidget&)> step,
                 const QString& aText = {}, const QString& cNeu = {}) {
        // The step has to be armed before the call, because Modaldialog_FM does not return until
        // the editor closes; the step runs from inside that loop.
        testing::whenDialogIsUp(&owner, std::move(step));
        return Modaldialog_FM(env, path, title, &owner, width, height, aText, cNeu);
    }

    // Both lookups go by object name and return null if no child has that name.
    static QPlainTextEdit* paneOf(QWidget& dialog) { return dialog.findChild<QPlainTextEdit*>("editorText"); }
    static QPushButton* okOf(QWidget& dialog) { return dialog.findChild<QPushButton*>("okButton"); }

    testing::TempOffice office;
    // Resolves every "C:\\..." path the tests pass against the temporary office's drives, so
    // nothing outside it is touched.
    FileSystem files{PathResolver(office.drives())};
    EventQueue events;
    VirtualClock clock;
    QStringList messages, pagePrints, textPrints;
    // What the printouts report: the printer's name, or a failure.
    Result<QString> pagePrinted = QStringLiteral("Standarddrucker");
    Result<QString> textPrinted = QStringLiteral("zeilendrucker");
    // Members are initialised in declaration order, so everything env refers to is declared above
    // it. The lambdas read pagePrinted and textPrinted when they are called, so later assignments
    // take effect.
    EditorEnvironment env{{events, clock},
                          files,
                          [this](const QString& m) { messages << m; },
                          {[this](const QString& t) {
                               pagePrints << t;
                               return pagePrinted;
                           },
                           [this](const QString& t) {
                               textPrints << t;
                               return textPrinted;
                           }}};
    QWidget owner;
    QLineEdit other{&owner};
};

// A file that cannot be read is not opened as an empty text (a save would replace it):
// the operator is told why, and no editor window comes up.
TEST_F(TextEditorTest, AFileThatCannotBeReadIsNotOpened) {
    // A folder where the file should be makes the read fail. This differs from a file that does
    // not exist, which opens empty (see AMissingOrderFileOpensEmptyAndTheSaveCreatesIt).
    office.makeFolder("ZUMA/CMail/F1.txt");
    EXPECT_EQ(Modaldialog_FM(env, QStringLiteral("C:\\ZUMA\\CMail\\F1.txt"), kEditorTitle, &owner, 800, 600), "");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Die Datei wird nicht geöffnet"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("F1.txt"))) << messages[0].toStdString();
    // No step is armed, so the editor window must never have come up.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TextEditorTest, OpensCentredAndModalOnTheFileAndGivesTheFocusBack) {
    office.write("ZUMA/CMail/WhiteList.mad", "kunde@example.org,\r\n");
    owner.activateWindow();
    other.setFocus();
    // Window systems deliver focus asynchronously, so the test waits up to five seconds for
    // `other` to really hold it before opening the editor.
    const QDeadlineTimer deadline(5000);
    while (QApplication::focusWidget() != &other && !deadline.hasExpired()) QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &other);

    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    // The pane's layout is expressed with y pointing up; qtRectFromYUp converts it using the
    // window height of 600.
    const DialogLayout l = dialogLayout(desktop.width(), owner.width(), 600, 600);
    const QString title = "Whitelist der Mail-Adressen eingeben/ändern";
    const QString result = open(kWhitelist, title, 600, 600, [&](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), title + "  -  STRG-W zum Speichern dieser Adressen  -  Esc-Taste zum Beenden");
        EXPECT_EQ(dialog.size(), QSize(600, 600));
        // Centred on the primary screen, not on the owner: a 1920 x 1080 desktop gives an offset
        // of (660, 240).
        EXPECT_EQ(dialog.pos(), desktop.topLeft() + QPoint((desktop.width() - 600) / 2, (desktop.height() - 600) / 2));
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(paneOf(dialog)->geometry(), qtRectFromYUp(l.pane.topLeft(), l.pane.size(), 600));
        EXPECT_EQ(paneOf(dialog)->toPlainText(), "kunde@example.org,\n");
        EXPECT_EQ(okOf(dialog)->text(), "OK");
        EXPECT_EQ(QApplication::focusWidget(), paneOf(dialog));
        // A tick has no effect, typing elsewhere reaches nothing.
        events.postEvent(event::TimerTick, 0, 0, &owner);
        QTest::keyClicks(&other, "anderswo");
        testing::playKeys({"Esc"});
    });
    EXPECT_EQ(result, "kunde@example.org,\r\n");
    EXPECT_EQ(other.text(), "");
    const QDeadlineTimer back(5000);
    while (QApplication::focusWidget() != &other && !back.hasExpired()) QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &other);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Each file holds "  alt" with two leading blanks. The result drops them, while the file and the
// printouts keep them. Example: ^P after typing gives a textPrint of "  alt neu" and an F10 result
// of "alt neu". In the key names, "^" is Ctrl and "@" is Alt, as the case names show.
TEST_F(TextEditorTest, KeyTable) {
    struct Case {
        const char* name;
        bool focusOnOk;
        QStringList keys;
        QByteArray file;  // the file afterwards; it held "  alt"
        QString result;
        QStringList pagePrints, textPrints;
    };
    // clang-format off
    const Case cases[] = {
        {"Ctrl+W saves and the window stays open", false, {"^End", " neu", "^W", " mehr", "Esc"},
         "  alt neu", "alt neu mehr", {}, {}},
        {"Alt+W saves", false, {"^End", " neu", "@W", "Esc"}, "  alt neu", "alt neu", {}, {}},
        {"Ctrl+S saves", false, {"^End", " neu", "^S", "F10"}, "  alt neu", "alt neu", {}, {}},
        {"a second save writes the text of that moment", false, {"^End", " neu", "^W", " mehr", "^W", "Esc"},
         "  alt neu mehr", "alt neu mehr", {}, {}},
        {"Esc after edits leaves the file", false, {"^End", " neu", "Esc"}, "  alt", "alt neu", {}, {}},
        {"F10 returns the text as loaded", false, {"^End", " neu", "F10"}, "  alt", "alt", {}, {}},
        {"F10 returns the text as last saved", false, {"^End", " neu", "^W", " mehr", "F10"},
         "  alt neu", "alt neu", {}, {}},
        {"Enter in the pane is a line break", false, {"^End", "Enter", "x", "Esc"}, "  alt", "alt\r\nx", {}, {}},
        {"Enter on OK closes like OK", true, {"Enter"}, "  alt", "alt", {}, {}},
        {"save and print keys on the button do nothing", true, {"^W", "@D", "^P", "F10"}, "  alt", "alt", {}, {}},
        {"Alt+D prints pages without trailing blanks", false, {"^End", " neu  ", "@D", "F10"},
         "  alt", "alt", {"  alt neu"}, {}},
        {"Ctrl+P prints the text and takes it over", false, {"^End", " neu", "^P", " mehr", "F10"},
         "  alt", "alt neu", {}, {"  alt neu"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        office.write("ZUMA/CMail/F1.txt", "  alt");
        pagePrints.clear();
        textPrints.clear();
        const QString result = open("C:\\ZUMA\\CMail\\F1.txt", kEditorTitle, 800, 600, [&](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle(), kEditorTitle) << c.name;
            // Focus on OK checks that Enter closes and that the save and print keys are ignored
            // while the button has the focus.
            if (c.focusOnOk) okOf(dialog)->setFocus();
            testing::playKeys(c.keys);
        });
        EXPECT_EQ(office.read("ZUMA/CMail/F1.txt"), c.file) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(pagePrints, c.pagePrints) << c.name;
        EXPECT_EQ(textPrints, c.textPrints) << c.name;
    }
    EXPECT_EQ(messages, QStringList());
}

TEST_F(TextEditorTest, TheCloseBoxClosesLikeEscWithoutSaving) {
    office.write("ZUMA/CMail/F1.txt", "alt");
    const QString result = open("C:\\ZUMA\\CMail\\F1.txt", kEditorTitle, 800, 600, [](QWidget& dialog) {
        testing::playKeys({"^End", " neu"});
        // close() only queues a request behind the typed keys. The result "alt neu" shows that the
        // typing was taken, and the unchanged file shows that nothing was saved.
        dialog.close();
        // The request waits behind the typing; the window stays up until it is taken.
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_EQ(result, "alt neu");
    EXPECT_EQ(office.read("ZUMA/CMail/F1.txt"), "alt");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TextEditorTest, TheHelpTextKeepsItsUmlautsThroughASave) {
    // The last bytes include one that the pane shows as a control character; the save must write
    // it back as the same byte.
    const QByteArray help =
        "Bedienungsanleitung\r\n\xC4nderungen f\xFCr \xDC"
        "bersicht: \xE4\xF6\xFC\xDF \x80 \x81";
    office.write("ZUMA/CMail/F1.txt", help);
    open("C:\\ZUMA\\CMail\\F1.txt", kEditorTitle, 800, 600, [&](QWidget& dialog) {
        EXPECT_EQ(paneOf(dialog)->toPlainText(),
                  QString::fromUtf8("Bedienungsanleitung\nÄnderungen für Übersicht: äöüß € \u0081"));
        testing::playKeys({"^W", "Esc"});
    });
    // Byte-for-byte equality shows that decoding and encoding round-trip, including the CRLF.
    EXPECT_EQ(office.read("ZUMA/CMail/F1.txt"), help);
}

// The folder exists but the file does not; the editor opens empty and the first save creates the
// file.
TEST_F(TextEditorTest, AMissingOrderFileOpensEmptyAndTheSaveCreatesIt) {
    const QString path = "C:\\ZUMA\\CMail\\Ausgang\\failure\\Sterbefall_1_2024-07-15";
    office.makeFolder("ZUMA/CMail/Ausgang/failure");
    open(path, kEditorTitle, 800, 600, [&](QWidget& dialog) {
        EXPECT_EQ(paneOf(dialog)->toPlainText(), "");
        testing::playKeys({"neu", "^W", "Esc"});
    });
    EXPECT_EQ(office.read("ZUMA/CMail/Ausgang/failure/Sterbefall_1_2024-07-15"), "neu");
}

// Each case seeds the pane with aText. Its keys try a save, then type "!" and press Esc. The
// result aText + "!" shows the window stayed open and kept its text after the refused save.
TEST_F(TextEditorTest, ASaveThatCannotBeDoneIsReportedAndWritesNothing) {
    struct Case {
        const char* name;
        QString path;
        QString aText;
        QString messageStart;
    };
    const Case cases[] = {
        {"missing folder", "C:\\ZUMA\\Fehlt\\WhiteList.mad", "a@x.de,", "Der Text wurde nicht gespeichert: "},
        {"character outside Windows-1252", kWhitelist, QString::fromUtf8("Grüße → a@x.de"),
         QString::fromUtf8("Der Text wurde nicht gespeichert. Diese Zeichen kann die Datei "
                           "C:\\ZUMA\\CMail\\WhiteList.mad nicht aufnehmen (Windows-1252): „→“ (U+2192)")},
    };
    for (const Case& c : cases) {
        // The whitelist is rewritten and the messages cleared for each case, so exactly one
        // message and an unchanged "alt," can be checked.
        office.write("ZUMA/CMail/WhiteList.mad", "alt,");
        messages.clear();
        const QString result = open(
            c.path, kEditorTitle, 600, 600,
            [&](QWidget&) {
                // After the refused save the window is still open with the text.
                testing::playKeys({"^End", "^W", "!", "Esc"});
            },
            c.aText);
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_TRUE(messages[0].startsWith(c.messageStart)) << c.name << ": " << messages[0].toStdString();
        EXPECT_EQ(result, c.aText + "!") << c.name;
        EXPECT_EQ(office.read("ZUMA/CMail/WhiteList.mad"), "alt,") << c.name;
        // The missing-folder case must not create the folder while trying to save.
        EXPECT_FALSE(office.exists("ZUMA/Fehlt")) << c.name;
    }
}

// A save or a printout shows in the title, and the window stays open without a box to
// close; a failure shows there too, after its message.
TEST_F(TextEditorTest, SavesAndPrintoutsAreToldInTheTitle) {
    struct Case {
        const char* name;
        QString path;
        QStringList keys;
        Result<QString> textPrinted;
        QString titleEnd;
    };
    const QString help = QStringLiteral("C:\\ZUMA\\CMail\\F1.txt");
    const Case cases[] = {
        {"saved", help, {"^W"}, QStringLiteral("zeilendrucker"), "  -  gespeichert 09:00:00"},
        {"not saved",
         QStringLiteral("C:\\ZUMA\\Fehlt\\F1.txt"),
         {"^W"},
         QStringLiteral("zeilendrucker"),
         "  -  nicht gespeichert"},
        {"pages printed", help, {"@D"}, QStringLiteral("zeilendrucker"), "  -  gedruckt auf Standarddrucker 09:00:00"},
        {"text printed", help, {"^P"}, QStringLiteral("zeilendrucker"), "  -  gedruckt auf zeilendrucker 09:00:00"},
        {"text not printed", help, {"^P"}, Failure{QStringLiteral("kein Drucker")}, "  -  nicht gedruckt"},
        {"the last one counts",
         help,
         {"^W", "@D"},
         QStringLiteral("zeilendrucker"),
         "  -  gedruckt auf Standarddrucker 09:00:00"},
    };
    for (const Case& c : cases) {
        office.write("ZUMA/CMail/F1.txt", "Hilfe");
        textPrinted = c.textPrinted;
        QString title;
        bool stillOpen = false;
        open(c.path, kEditorTitle, 800, 600, [&](QWidget& dialog) {
            testing::playKeys(c.keys);
            // Looked at once the editor's loop has taken the keys.
            QTimer::singleShot(0, &owner, [&] {
                title = dialog.windowTitle();
                stillOpen = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
                testing::playKeys({"Esc"});
            });
        });
        EXPECT_EQ(title, kEditorTitle + c.titleEnd) << c.name;
        EXPECT_TRUE(stillOpen) << c.name;
    }
}

}  // namespace
}  // namespace sendwerk
