/*
 * Tests the start-up configuration modes end to end: the mapping from held keys to a mode, then
 * each mode run over a temporary office tree. A callback waits for the editor dialog, records its
 * title, size and text, and plays keys into it. Messages and Yes/No questions go into fixture
 * lists instead of boxes, and each case queues the answers to give. Files read back after the run
 * show what was saved, what was set aside and what stayed untouched.
 */
#include "config/configuration_modes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "config/dialog_test_support.h"
#include "config/text_editor.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "support/temp_office.h"

namespace sendwerk {
namespace {

// Copies of the texts the code shows. The tests compare whole messages and titles, so a change
// there has to be repeated here.
const QString kClosing = QStringLiteral("Das Programm wird beendet. Starten Sie es bei Bedarf neu.");
const QString kNoExport =
    QStringLiteral("Stellen Sie zunächst die MailExportdatei CMail\\NeueWMails.csv bereit!\r\nStarten Sie dann neu.");
const QString kWhitelistTitle = QStringLiteral("Whitelist der Mail-Adressen eingeben/ändern");
// Added to the whitelist title by the editor; the connection data title carries its own hint,
// checked in full below.
const QString kAddressHint = QStringLiteral("  -  STRG-W zum Speichern dieser Adressen  -  Esc-Taste zum Beenden");

// Without Ctrl every combination starts normally. With Ctrl, Shift wins over Alt, so
// Ctrl+Shift+Alt is the connection data mode, matching the order of the checks in startModeFor.
TEST(StartMode, FromTheKeysHeld) {
    struct Case {
        Qt::KeyboardModifiers held;
        StartMode mode;
    };
    const Case cases[] = {
        {Qt::NoModifier, StartMode::Normal},
        {Qt::ShiftModifier, StartMode::Normal},
        {Qt::AltModifier, StartMode::Normal},
        {Qt::ShiftModifier | Qt::AltModifier, StartMode::Normal},
        {Qt::ControlModifier | Qt::ShiftModifier, StartMode::ConnectionData},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, StartMode::ConnectionData},
        {Qt::ControlModifier | Qt::AltModifier, StartMode::WhitelistImport},
        {Qt::ControlModifier, StartMode::WhitelistEdit},
    };
    for (const Case& c : cases) EXPECT_EQ(startModeFor(c.held), c.mode) << int(c.held);
}

// What the operator saw in the one editor of a mode.
struct Seen {
    QString title;
    QSize size;
    // The pane holds its lines with "\n"; replacing them with CR LF lets the text be compared with
    // the files' bytes.
    QString text;  // with CR LF line breaks
};

class ConfigurationMode : public ::testing::Test {
protected:
    // Runs `mode`; `keys` is played into the editor once it is up (with the focus in its
    // pane). Returns what the editor showed, if one opened.
    std::optional<Seen> run(StartMode mode, const QStringList& keys) { return run(mode, keys, env); }
    // runConfigurationMode returns only after the mode's last message, so the dialog can only be
    // inspected and driven from the callback set up before the call.
    std::optional<Seen> run(StartMode mode, const QStringList& keys, const EditorEnvironment& on,
                            const std::function<void(QWidget&)>& more = {}) {
        std::optional<Seen> seen;
        testing::whenDialogIsUp(&timerOwner, [&](QWidget& dialog) {
            auto* pane = dialog.findChild<QPlainTextEdit*>("editorText");
            seen = Seen{dialog.windowTitle(), dialog.size(), pane->toPlainText().replace(u'\n', "\r\n")};
            // The keys go to whatever has the focus, so the pane gets it before anything is
            // played.
            pane->setFocus();
            testing::playKeys(keys);
            // Runs after the keys, for the cases that close the dialog some other way than a key.
            if (more) more(dialog);
        });
        // The DOS data root, resolved to the temporary office through the drives given to `files`.
        runConfigurationMode(mode, "C:\\ZUMA\\", on);
        return seen;
    }

    // Ctrl+W saves and Esc closes, as the editor title's hint says.
    const QStringList saveAndClose = {"^W", "Esc"};
    const QStringList close = {"Esc"};

    testing::TempOffice office;
    FileSystem files{PathResolver(office.drives())};
    EventQueue events;
    VirtualClock clock;
    QStringList messages;
    // The Yes/No questions asked, and the answers to give in turn (Yes when none is left).
    QStringList questions;
    QList<bool> answers;
    // The dialog environment is built on the fixture's event queue and virtual clock. Messages are
    // collected in order, and the Yes/No asker records each question and takes the next queued
    // answer.
    EditorEnvironment env{{events, clock},
                          files,
                          [this](const QString& m) { messages << m; },
                          {},
                          [this](const QString& text, const QString&) {
                              questions << text;
                              return answers.isEmpty() || answers.takeFirst();
                          }};
    QObject timerOwner;  // a timer of a mode that opened no editor dies with the test
};

// The edit copy already holds other text, yet the editor shows the send run's file, converted to
// CR LF. Down then "neu" type at the start of the second line, which gives "neubuero" in the saved
// copy. The send run's file keeps its LF bytes unchanged.
TEST_F(ConfigurationMode, ConnectionDataIsEditedInItsCopyAndTheSendRunsFileStays) {
    const QByteArray sendRunData = "smtp.example.org\nbuero\ngeheim\n587\nbuero@example.org\nantwort@example.org\n";
    office.write("ZUMA/CMail/Verbindung.dat", sendRunData);
    office.write("ZUMA/CMail/Verbindungs.daten", "ein altes Exemplar");
    const std::optional<Seen> seen = run(StartMode::ConnectionData, {"Down", "neu", "^W", "Esc"});
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title,
              "Verbindungsdaten eingeben/ändern  -  STRG-W zum Speichern dieses Textes  -  Esc-Taste zum Beenden");
    EXPECT_EQ(seen->size, QSize(800, 600));
    EXPECT_EQ(seen->text, "smtp.example.org\r\nbuero\r\ngeheim\r\n587\r\nbuero@example.org\r\nantwort@example.org\r\n");
    EXPECT_EQ(office.read("ZUMA/CMail/Verbindungs.daten"),
              "smtp.example.org\r\nneubuero\r\ngeheim\r\n587\r\nbuero@example.org\r\nantwort@example.org\r\n");
    EXPECT_EQ(office.read("ZUMA/CMail/Verbindung.dat"), sendRunData);
    EXPECT_EQ(messages, QStringList{"Die Verbindungsdaten sind gespeichert in C:\\ZUMA\\CMail\\Verbindungs.daten (" +
                                    office.native("ZUMA/CMail/Verbindungs.daten") +
                                    ").\r\nDie Sende-Runde liest weiter C:\\ZUMA\\CMail\\Verbindung.dat (" +
                                    office.native("ZUMA/CMail/Verbindung.dat") +
                                    "), bis Sie diese Datei durch die gespeicherte ersetzen.\r\n\r\n" + kClosing});

    // Closed without a save: the message says that nothing was kept.
    messages.clear();
    // Runs again in the same fixture: the copy is now there from the first run, and closing
    // without a save leaves its stamp unchanged, which gives the not-saved message.
    ASSERT_TRUE(run(StartMode::ConnectionData, {"Down", "anders", "Esc"}));
    EXPECT_EQ(messages, QStringList{"Die Verbindungsdaten wurden nicht gespeichert; die Sende-Runde liest weiter "
                                    "C:\\ZUMA\\CMail\\Verbindung.dat (" +
                                    office.native("ZUMA/CMail/Verbindung.dat") + ").\r\n\r\n" + kClosing});
    EXPECT_TRUE(questions.isEmpty()) << "this mode closes as the editor always does";
}

// The window comes up at 600 by 600 for the whitelist. A save without any edit still rewrites the
// LF lines with CR LF.
TEST_F(ConfigurationMode, WhitelistWithLfLinesIsShownAndSavedWithCrLf) {
    office.write("ZUMA/CMail/WhiteList.mad", "a@x.de,\nb@x.de,\n");
    const std::optional<Seen> seen = run(StartMode::WhitelistEdit, saveAndClose);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, kWhitelistTitle + kAddressHint);
    EXPECT_EQ(seen->size, QSize(600, 600));
    EXPECT_EQ(seen->text, "a@x.de,\r\nb@x.de,\r\n");
    EXPECT_EQ(office.read("ZUMA/CMail/WhiteList.mad"), "a@x.de,\r\nb@x.de,\r\n");
    EXPECT_EQ(messages, QStringList{kClosing});
}

TEST_F(ConfigurationMode, ImportAppendsTheExportsAddressesToTheWhitelist) {
    const QByteArray header = "Nr,Name,Vorname,Ort,EMail\r\n";
    // The second record has no address and is left out. The fourth holds a Windows-1252 byte that
    // is shown as "ü" and written back as that one byte.
    const QByteArray three = header + "1,A,B,Ort,b@x.de\r\n2,C,D,Ort\r\n3,E,F,Ort,c@x.de\r\n4,G,H,Ort,d\xFC@x.de\r\n";
    struct Case {
        const char* name;
        std::optional<QByteArray> whitelist;
        QByteArray exportText;
        bool save;
        QString shown;
        QByteArray whitelistAfter;
    };
    // With only a header nothing is added and the list is shown as it is. A list without a final
    // line break gets the first new address right after its last comma. Without a list the editor
    // shows only the new addresses.
    const Case cases[] = {
        {"header only", QByteArray("a@x.de,\r\n"), header, false, "a@x.de,\r\n", "a@x.de,\r\n"},
        {"three records, closed without saving", QByteArray("a@x.de,\r\n"), three, false,
         QString::fromUtf8("a@x.de,\r\nb@x.de,\r\nc@x.de,\r\ndü@x.de,\r\n"), "a@x.de,\r\n"},
        {"three records after a whitelist without its last line break", QByteArray("a@x.de,"), three, true,
         QString::fromUtf8("a@x.de,b@x.de,\r\nc@x.de,\r\ndü@x.de,\r\n"),
         "a@x.de,b@x.de,\r\nc@x.de,\r\nd\xFC@x.de,\r\n"},
        {"no whitelist yet", std::nullopt, three, true, QString::fromUtf8("b@x.de,\r\nc@x.de,\r\ndü@x.de,\r\n"),
         "b@x.de,\r\nc@x.de,\r\nd\xFC@x.de,\r\n"},
    };
    // Each case gets its own temporary office and environment, so set-aside exports and saved
    // lists from one case never meet the next.
    for (const Case& c : cases) {
        testing::TempOffice fresh;
        FileSystem freshFiles{PathResolver(fresh.drives())};
        EditorEnvironment freshEnv{{events, clock}, freshFiles, [this](const QString& m) { messages << m; }, {}};
        messages.clear();
        if (c.whitelist) fresh.write("ZUMA/CMail/WhiteList.mad", *c.whitelist);
        fresh.write("ZUMA/CMail/NeueWMails.csv", c.exportText);

        const std::optional<Seen> seen = run(StartMode::WhitelistImport, c.save ? saveAndClose : close, freshEnv);
        ASSERT_TRUE(seen) << c.name;
        EXPECT_EQ(seen->title, kWhitelistTitle + kAddressHint) << c.name;
        EXPECT_EQ(seen->text, c.shown) << c.name;
        EXPECT_EQ(fresh.read("ZUMA/CMail/WhiteList.mad"), c.whitelistAfter) << c.name;
        // The export is moved to the .old file in every case, even with only a header or without a
        // save.
        EXPECT_EQ(fresh.read("ZUMA/CMail/NeueWMails.old"), c.exportText) << c.name;
        EXPECT_FALSE(fresh.exists("ZUMA/CMail/NeueWMails.csv")) << c.name;
        EXPECT_EQ(messages, QStringList{kClosing}) << c.name;
    }
}

// The export is set aside before the editor opens: closing without the new addresses
// saved asks first, whichever way the editor is closed.
TEST_F(ConfigurationMode, ImportAsksBeforeDroppingTheNewAddresses) {
    const QByteArray exportText = "Nr,Name,Vorname,Ort,EMail\r\n1,A,B,Ort,b@x.de\r\n";
    const QString question =
        "Die neuen Adressen sind noch nicht in der Whitelist gespeichert (STRG-W).\r\n"
        "Ohne sie beenden? Sie bleiben in CMail\\NeueWMails.old.";
    struct Case {
        const char* name;
        StartMode mode;
        QStringList keys;
        std::function<void(QWidget&)> more;
        QList<bool> answers;
        int questions;
        QByteArray whitelistAfter;
    };
    // Closes the dialog as the title bar's close box does; pressOk clicks the dialog's OK button,
    // found by its object name.
    const auto closeBox = [](QWidget& dialog) { dialog.close(); };
    const auto pressOk = [](QWidget& dialog) {
        QTest::mouseClick(dialog.findChild<QWidget*>("okButton"), Qt::LeftButton);
    };
    const Case cases[] = {
        {"Esc, Yes: dropped", StartMode::WhitelistImport, {"Esc"}, {}, {true}, 1, "a@x.de,\r\n"},
        {"Esc, No: stays open and is saved",
         StartMode::WhitelistImport,
         {"Esc", "^W", "Esc"},
         {},
         {false},
         1,
         "a@x.de,\r\nb@x.de,\r\n"},
        {"F10, Yes: dropped", StartMode::WhitelistImport, {"F10"}, {}, {true}, 1, "a@x.de,\r\n"},
        {"the close box, No, then saved",
         StartMode::WhitelistImport,
         {},
         closeBox,
         {false},
         1,
         "a@x.de,\r\nb@x.de,\r\n"},
        {"OK, Yes: dropped", StartMode::WhitelistImport, {}, pressOk, {true}, 1, "a@x.de,\r\n"},
        {"saved first: no question", StartMode::WhitelistImport, {"^W", "Esc"}, {}, {}, 0, "a@x.de,\r\nb@x.de,\r\n"},
        {"the edit mode keeps its keys", StartMode::WhitelistEdit, {"x", "Esc"}, {}, {}, 0, "a@x.de,\r\n"},
    };
    for (const Case& c : cases) {
        testing::TempOffice fresh;
        FileSystem freshFiles{PathResolver(fresh.drives())};
        // The asker of a copy of the fixture's environment still writes to the fixture's questions
        // and answers; only the file system is swapped for the fresh office's.
        EditorEnvironment freshEnv = env;
        EditorEnvironment on{freshEnv.dialog, freshFiles, freshEnv.message, {}, freshEnv.askYesNo};
        fresh.write("ZUMA/CMail/WhiteList.mad", "a@x.de,\r\n");
        fresh.write("ZUMA/CMail/NeueWMails.csv", exportText);
        messages.clear();
        questions.clear();
        answers = c.answers;
        // After a No at the close box the editor is still open: save and close it.
        const std::function<void(QWidget&)> more = [&](QWidget& dialog) {
            if (!c.more) return;
            c.more(dialog);
            // The keys are deferred through a zero-delay timer, so they run only once the close
            // attempt and its question have been handled and the editor is still open.
            if (c.answers == QList<bool>{false})
                QTimer::singleShot(0, &timerOwner, [] { testing::playKeys({"^W", "Esc"}); });
        };
        ASSERT_TRUE(run(c.mode, c.keys, on, more)) << c.name;
        // The question the given number of times, so "saved first" and the edit mode expect none
        // at all.
        EXPECT_EQ(questions, QStringList(c.questions, question)) << c.name;
        EXPECT_EQ(fresh.read("ZUMA/CMail/WhiteList.mad"), c.whitelistAfter) << c.name;
        EXPECT_EQ(messages.last(), kClosing) << c.name;
    }
}

// No editor opens and only the missing-export message is shown, not even the closing message;
// neither the .old file nor the whitelist is touched.
TEST_F(ConfigurationMode, ImportWithoutExportFileEndsAfterItsMessage) {
    office.write("ZUMA/CMail/WhiteList.mad", "a@x.de,\r\n");
    EXPECT_FALSE(run(StartMode::WhitelistImport, close));
    EXPECT_EQ(messages, QStringList{kNoExport});
    EXPECT_FALSE(office.exists("ZUMA/CMail/NeueWMails.old"));
    EXPECT_EQ(office.read("ZUMA/CMail/WhiteList.mad"), "a@x.de,\r\n");
}

// A folder named like the .old file stops the export from being moved. The editor still opens with
// the new address, the first message says that the export stays, and the closing message follows.
TEST_F(ConfigurationMode, AnExportThatCannotBeSetAsideStaysAndIsSaid) {
    const QByteArray exportText = "Nr,Name,Vorname,Ort,EMail\r\n1,A,B,Ort,b@x.de\r\n";
    office.write("ZUMA/CMail/NeueWMails.csv", exportText);
    office.makeFolder("ZUMA/CMail/NeueWMails.old");
    const std::optional<Seen> seen = run(StartMode::WhitelistImport, saveAndClose);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->text, "b@x.de,\r\n");
    EXPECT_EQ(office.read("ZUMA/CMail/NeueWMails.csv"), exportText);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].endsWith("Die MailExportdatei CMail\\NeueWMails.csv bleibt erhalten."))
        << messages[0].toStdString();
    EXPECT_EQ(messages[1], kClosing);
}

// A file that could not be read opened as an empty editor (the import even set its
// export aside first), and a save replaced the whole whitelist. No editor opens now;
// the message names the file and why, and the export stays where it was.
TEST_F(ConfigurationMode, AFileThatCannotBeReadOpensNoEditor) {
    const QByteArray exportText = "Nr,Name,Vorname,Ort,EMail\r\n1,A,B,Ort,b@x.de\r\n";
    const struct {
        const char* name;
        StartMode mode;
        const char* unreadable;  // a folder of the file's name: it is there and cannot be read
        QString said;            // the start of the first message
        qsizetype messages;
    } cases[] = {
        {"whitelist", StartMode::WhitelistEdit, "WhiteList.mad", "Die Whitelist wird nicht geöffnet: ", 2},
        {"import", StartMode::WhitelistImport, "WhiteList.mad", "Die Whitelist wird nicht geöffnet: ", 1},
        {"connection data", StartMode::ConnectionData, "Verbindung.dat",
         "Die Verbindungsdaten werden nicht geöffnet: ", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempOffice fresh;
        FileSystem freshFiles{PathResolver(fresh.drives())};
        EditorEnvironment on{env.dialog, freshFiles, env.message, {}, env.askYesNo};
        fresh.makeFolder(QStringLiteral("ZUMA/CMail/") + QString::fromLatin1(c.unreadable));
        fresh.write("ZUMA/CMail/NeueWMails.csv", exportText);
        messages.clear();
        // No editor opens, so the dialog callback never runs and `run` returns nothing.
        EXPECT_FALSE(run(c.mode, saveAndClose, on));
        ASSERT_EQ(messages.size(), c.messages);
        EXPECT_TRUE(messages[0].startsWith(c.said)) << messages[0].toStdString();
        // The message names the unreadable file by its native path.
        EXPECT_TRUE(
            messages[0].contains(fresh.native(QStringLiteral("ZUMA/CMail/") + QString::fromLatin1(c.unreadable))))
            << messages[0].toStdString();
        EXPECT_EQ(fresh.read("ZUMA/CMail/NeueWMails.csv"), exportText);
        EXPECT_FALSE(fresh.exists("ZUMA/CMail/NeueWMails.old"));
    }
}

}  // namespace
}  // namespace sendwerk
