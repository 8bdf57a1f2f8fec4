// The grid and the browser window against real send log files: editing cells with the
// keys handed on through the application event queue, what reaches the file (read back
// by python3-dbfread and by a fresh open), record locks and writes of another process,
// records appended meanwhile, and the window's loop.
#include "browse/table_browser.h"

#include <QDialog>
#include <QFont>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "browse/browse_test_support.h"
#include "browse/browse_view.h"
#include "browse/browsed_table.h"
#include "browse/edit_column.h"
#include "browse/entry_settings.h"
#include "dbf/work_areas.h"
#include "raw_tables.h"
#include "support/take.h"
#include "widgets/key_codes.h"

namespace sendwerk {
namespace {

using dbf::ShareMode;
using dbf::Table;

// The area in which the tests without a window open the log.
constexpr int kGridArea = 50;
// Another table already open in this area makes the window take the next free area, as the area
// test checks.
constexpr int kWindowArea = 29;  // the lowest area the window is given
// The send log's six character fields, as the browser finds them in the office.
const QList<dbf::FieldDef> kLogFields{{"AUFTRNR", 'C', 6, 0}, {"ART", 'C', 1, 0},       {"DATUM", 'C', 10, 0},
                                      {"ZEIT", 'C', 8, 0},    {"FORMULAR", 'C', 50, 0}, {"ADRESSE", 'C', 50, 0}};
// A Python script that acts as a second process on the table, either locking a record or writing a
// field.
const QString kPeer = QStringLiteral(SENDWERK_BROWSE_TESTDATA "/record_peer.py");

class BrowserTest : public ::testing::Test {
protected:
    // The beep hook records only the frequency, so the tests compare beeps by hertz.
    BrowserTest() : settings(queue, [this](int hertz, double) { beeps << hertz; }), areas(PathResolver{}) {}
    ~BrowserTest() override {
        // The window, and with it the view that refers to the grid, goes first; then the grid,
        // then the areas.
        delete window;
        grid.reset();
        areas.closeAll();
    }

    QString file() const { return dir.path() + "/LOG_SENDWERK.DBF"; }

    // A send log of `records` records: AUFTRNR 1, 2, ..., ADRESSE "a1@x", "a2@x", ...
    void makeLog(int records, const QList<dbf::FieldDef>& fields = kLogFields) {
        // Created, then reopened exclusively to be filled; AUFTRNR and ADRESSE are set only where
        // those fields exist, so a test can pass other field lists.
        EXPECT_TRUE(Table::create(file(), fields));
        std::unique_ptr<Table> table;
        ASSERT_TRUE(testing::take(table, Table::open(file(), ShareMode::Exclusive)));
        for (int i = 1; i <= records; ++i) {
            table->appendBlank();
            if (table->hasField("AUFTRNR")) table->put("AUFTRNR", QByteArray::number(i));
            if (table->hasField("ADRESSE")) table->put("ADRESSE", "a" + QByteArray::number(i) + "@x");
        }
        table->commit();
    }

    // The grid as the window builds it, in a plain window and without the window's loop.
    BrowseView& openGrid(bool readOnly = false) {
        {
            // Opens the log in kGridArea under the alias LOG, with that area selected only inside
            // this block.
            dbf::ScopedSelection selection(areas, kGridArea);
            EXPECT_TRUE(areas.use(file(), ShareMode::Shared, "LOG").ok());
        }
        // A refused value beeps and records its cause, so a test can check both.
        grid = std::make_unique<BrowsedTable>(areas, kGridArea, readOnly, [this](const QString& cause) {
            settings.beep();
            refusals << cause;
        });
        window = new QWidget;
        window->resize(900, 300);
        browse = GuiBrowseDB(*window, *grid, queue, settings);
        addFieldColumns(*browse, *grid, readOnly);
        // Keys posted without a target go to the focus widget, so the test waits until the grid
        // has the focus.
        EXPECT_TRUE(testing::focusIn(*window, *browse));
        // Putting the cursor on record 1 gives the columns their first arrival.
        browse->showRecord(1);
        return *browse;
    }

    // A null target sends the key to whichever widget has the focus, as the loop of the real
    // window does.
    void press(int code) { testing::press(queue, code, nullptr); }
    void type(const QString& text) {
        for (QChar c : text) press(c.unicode());
    }
    // Enter on the current cell, its text emptied and `text` typed in.
    void retype(const QString& text) {
        // Enter opens the cell for editing and Ctrl+Y empties it before the new text is typed.
        press(key::Enter);
        press(key::CtrlY);
        type(text);
    }

    // Field `name` of record `number` as a fresh open of the file reads it.
    QByteArray stored(int number, const QString& name) const {
        std::unique_ptr<Table> table;
        // A separate Shared open, so the result is what is on disk, not what the grid's table
        // holds in memory.
        if (!testing::take(table, Table::open(file(), ShareMode::Shared))) return "(cannot open)";
        table->goTo(number);
        return table->text(name);
    }
    // What the model shows, which can differ from stored() after a value has been refused.
    QString shown(int row, int column) const { return browse->model()->index(row, column).data().toString(); }

    QTemporaryDir dir;
    EventQueue queue;
    QList<int> beeps;
    QStringList refusals;  // the causes the grid gave for values it did not store
    EntrySettings settings;
    dbf::WorkAreas areas;
    std::unique_ptr<BrowsedTable> grid;
    QWidget* window = nullptr;
    BrowseView* browse = nullptr;
};

// Another process on the table (tests/browse/record_peer.py).
class Peer {
public:
    explicit Peer(const QStringList& arguments) {
        // Only the start is awaited here; the script's output is read later by saysLocked or
        // finishedWell.
        process_.start("/usr/bin/python3", QStringList{kPeer} + arguments);
        process_.waitForStarted();
    }
    ~Peer() {
        // Closes the script's standard input, then waits up to 30 seconds for it to end.
        process_.closeWriteChannel();
        process_.waitForFinished(30000);
    }
    // True only when the script's first line, within 30 seconds, reads "locked".
    bool saysLocked() { return process_.waitForReadyRead(30000) && process_.readLine().trimmed() == "locked"; }
    bool finishedWell() {
        return process_.waitForFinished(30000) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == 0;
    }

private:
    QProcess process_;
};

TEST_F(BrowserTest, ATypedValueLeftWithEnterIsInTheFileAndEditingGoesOnOneRowDown) {
    makeLog(3);
    BrowseView& b = openGrid();
    b.lastColumn();
    press(key::Enter);
    EditColumn* adresse = b.currentColumn();
    ASSERT_TRUE(adresse->active());
    EXPECT_EQ(adresse->activeGet()->geometry(), b.cellRect(0, 5)) << "the editor lies over its cell";
    press(key::CtrlY);
    type(QString::fromUtf8("jörg@kunde.example"));
    press(key::Enter);

    QProcess dbfread;
    // python3-dbfread reads the file without any of this program's table code, so the check covers
    // the file's format as well as its values.
    dbfread.start("/usr/bin/python3", {QStringLiteral(SENDWERK_SOURCE_DIR "/tests/dbf/dbfread_dump.py"), file()});
    ASSERT_TRUE(dbfread.waitForFinished(60000)) << "python3-dbfread";
    const QJsonArray records = QJsonDocument::fromJson(dbfread.readAllStandardOutput()).object()["records"].toArray();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].toArray()[5].toString(), QString::fromUtf8("jörg@kunde.example"));
    EXPECT_EQ(records[0].toArray()[0].toString(), "1") << "the other fields as they were";
    EXPECT_EQ(records[1].toArray()[5].toString(), "a2@x");

    // Enter stored the value and moved the cursor one row down, with the same column still reading
    // there.
    EXPECT_EQ(b.rowPos(), 1);
    EXPECT_TRUE(adresse->active());
    EXPECT_EQ(adresse->activeGet()->text().trimmed(), "a2@x") << "editing goes on in the next row";
    EXPECT_EQ(shown(0, 5).trimmed(), QString::fromUtf8("jörg@kunde.example"));
}

TEST_F(BrowserTest, EnterOnTheLastRowStoresTheValueAndKeepsEditingThere) {
    makeLog(2);
    BrowseView& b = openGrid();
    // On the last row Enter has nowhere to go, so moveTo writes the cell and reads it again
    // instead of moving.
    b.goBottom();
    retype("9");
    press(key::Enter);
    EXPECT_EQ(stored(2, "AUFTRNR"), "9");
    EXPECT_EQ(b.rowPos(), 1);
    EXPECT_TRUE(b.currentColumn()->active());
}

TEST_F(BrowserTest, TabAndShiftTabCarryTheEditFromCellToCellWrappingAtTheRowsEnds) {
    makeLog(2);
    BrowseView& b = openGrid();
    const struct {
        int key;
        int row;
        int column;
    } steps[] = {
        {key::Tab, 0, 1},      {key::ShiftTab, 0, 0},
        {key::ShiftTab, 0, 5},  // the first cell of all: no row above, so the row's last cell
        {key::Tab, 1, 0},       // the last cell of a row: the next row's first
        {key::ShiftTab, 0, 5},  // the first cell of a row: the last one of the row above
    };
    // Enter opens the first cell; each Tab or Shift+Tab then carries the open edit to the next
    // cell.
    press(key::Enter);
    for (const auto& step : steps) {
        press(step.key);
        const std::string what = "after key " + std::to_string(step.key) + " to " + std::to_string(step.row) + "/" +
                                 std::to_string(step.column);
        EXPECT_EQ(b.rowPos(), step.row) << what;
        EXPECT_EQ(b.colPos(), step.column) << what;
        EXPECT_EQ(b.activeColumn, b.getColumn(step.column)) << what;
        ASSERT_NE(b.activeColumn, nullptr) << what;
        // After each move the editor, not the grid, holds the focus.
        EXPECT_TRUE(b.activeColumn->activeGet()->hasFocus()) << what;
    }
}

TEST_F(BrowserTest, ACellLeftIsStoredUnlessTheWindowIsReadOnly) {
    const struct {
        bool readOnly;
        int leaveWith;
        const char* stored;
    } cases[] = {{false, key::Tab, "77"}, {false, key::Down, "77"}, {true, key::Enter, "1"}, {true, key::Tab, "1"}};
    for (const auto& c : cases) {
        makeLog(1);
        openGrid(c.readOnly);
        retype("77");
        press(c.leaveWith);
        EXPECT_EQ(stored(1, "AUFTRNR"), c.stored) << c.readOnly << " " << c.leaveWith;
        // Each case takes down the window, the grid and the areas and deletes the file, so the
        // next makeLog starts from nothing.
        delete window;
        window = nullptr;
        grid.reset();
        areas.closeAll();
        QFile::remove(file());
    }
}

TEST_F(BrowserTest, KeysTypedAheadOfTheLoopGoToTheCellsTheKeysBeforeThemOpened) {
    makeLog(2);
    BrowseView& b = openGrid();
    // All held in the queue before the first is handed on, as while a send run is busy.
    QTest::keyClick(&b, Qt::Key_Return);
    QTest::keyClick(&b, Qt::Key_Tab);
    QTest::keyClicks(&b, "Z");
    QTest::keyClick(&b, Qt::Key_Return);
    // Only now are the keys handed on: Enter opens AUFTRNR, Tab carries the edit to ART, Z is
    // typed there, and Enter stores it and moves down.
    testing::handAll(queue);
    EXPECT_EQ(stored(1, "ART"), "Z");
    EXPECT_EQ(stored(1, "AUFTRNR"), "1");
    EXPECT_EQ(b.rowPos(), 1);
}

TEST_F(BrowserTest, EscDropsTheEditAndLeavesEditMode) {
    makeLog(2);
    BrowseView& b = openGrid();
    press(key::Enter);
    type("X");
    press(key::Escape);  // inside the text: the field undoes
    // The text keeps the field's width of six, and Escape inside it took back the X.
    EXPECT_EQ(b.activeColumn->activeGet()->text(), "1     ");
    type("X");
    press(key::Home);
    press(key::Escape);  // on the first position: the column restores and ends the edit
    EXPECT_EQ(b.activeColumn, nullptr);
    EXPECT_FALSE(b.currentColumn()->active());
    // When the edit ends, the focus returns to the grid.
    EXPECT_TRUE(b.hasFocus());
    press(key::Down);
    // The dropped edit is not written when the cursor leaves the row.
    EXPECT_EQ(stored(1, "AUFTRNR"), "1");
    EXPECT_EQ(shown(0, 0).trimmed(), "1");
}

TEST_F(BrowserTest, AnUnchangedCellIsNeverWritten) {
    makeLog(3);
    BrowseView& b = openGrid();
    int writes = 0;
    // A copy of column 0's data link whose write counts each call before passing it on; it is
    // added as an extra last column.
    DataLink counting = b.getColumn(0)->dataLink();
    counting.write = [&, write = counting.write](const QString& v) {
        ++writes;
        write(v);
    };
    auto* column = new EditColumn(b, "ZAEHLER", counting);
    b.addColumn(column);
    b.lastColumn();
    press(key::Enter);
    press(key::Down);
    press(key::Down);
    press(key::Up);
    // Moving through rows in edit mode without changing anything writes nothing.
    EXPECT_EQ(writes, 0);
    type("5");
    press(key::Down);
    // One changed cell that is left gives exactly one write.
    EXPECT_EQ(writes, 1);
}

TEST_F(BrowserTest, StartingToReadInAnotherColumnDropsTheFirstColumnsEdit) {
    makeLog(1);
    BrowseView& b = openGrid();
    press(key::Enter);
    type("8");
    // Starting to read in another column closes the first column's editor without writing the 8
    // typed there.
    b.getColumn(1)->read();
    EXPECT_FALSE(b.getColumn(0)->active());
    EXPECT_FALSE(b.getColumn(0)->activeGet()->isVisible());
    press(key::Down);
    EXPECT_EQ(stored(1, "AUFTRNR"), "1");
}

TEST_F(BrowserTest, ARecordLockedByAnotherProcessIsNotStoredAndTheRowShowsTheStoredValue) {
    makeLog(2);
    BrowseView& b = openGrid();
    Peer peer({"lock", file(), "1"});
    // The peer locks record 1 and reports it before the grid edits.
    ASSERT_TRUE(peer.saysLocked());
    retype("55");
    press(key::Down);
    // The refused write leaves both the file and the row as they were, yet the cursor still moves
    // on.
    EXPECT_EQ(stored(1, "AUFTRNR"), "1");
    EXPECT_EQ(shown(0, 0).trimmed(), "1");
    EXPECT_EQ(b.rowPos(), 1);
}

TEST_F(BrowserTest, AValueAnotherProcessWroteIntoAnotherFieldMeanwhileSurvivesAnEdit) {
    makeLog(2);
    BrowseView& b = openGrid();
    b.lastColumn();
    retype("neu@x");
    {
        // Writes ZEIT into record 1 while the grid's edit of ADRESSE is still open.
        Peer writer({"put", file(), "1", "ZEIT", "11:11:11"});
        ASSERT_TRUE(writer.finishedWell());
    }
    press(key::Enter);
    EXPECT_EQ(stored(1, "ADRESSE"), "neu@x");
    // The grid writes only its own field, so the other process's ZEIT stays in the record.
    EXPECT_EQ(stored(1, "ZEIT"), "11:11:11");
}

TEST_F(BrowserTest, AValueThatDoesNotFitIsRefusedWithABeepAndTheStoredValueShown) {
    // A date field of width 8 and a numeric field of width 6 with 2 decimals.
    makeLog(1, {{"TAG", 'D', 8, 0}, {"BETRAG", 'N', 6, 2}});
    BrowseView& b = openGrid();
    press(key::Enter);
    type("31022024");
    // Digits typed into a date field are shown in the TT.MM.JJJJ form.
    EXPECT_EQ(b.activeColumn->activeGet()->text(), "31.02.2024");
    press(key::Enter);
    // One refusal gives one beep at 1000 Hz.
    EXPECT_EQ(beeps, QList<int>{1000});
    EXPECT_EQ(refusals,
              QStringList{QString::fromUtf8("„31.02.2024“ ist kein Datum (JJJJMMTT oder TT.MM.JJJJ) für TAG")});
    EXPECT_EQ(stored(1, "TAG"), "");
    // The empty stored date is shown as ten blanks.
    EXPECT_EQ(shown(0, 0), "          ");

    b.goTop();
    press(key::Enter);
    type("15072024");
    // Tab stores the good date in the field's JJJJMMTT form and carries the edit on to BETRAG.
    press(key::Tab);
    EXPECT_EQ(stored(1, "TAG"), "20240715") << "a good date is stored";
    type("12,5");
    press(key::Enter);
    // A decimal comma is accepted; the value is stored with a point and two decimals.
    EXPECT_EQ(stored(1, "BETRAG"), "12.50");
}

TEST_F(BrowserTest, RecordsAppendedMeanwhileAppear) {
    makeLog(2);
    BrowseView& b = openGrid();
    {
        // A second table object on the same file appends record 3, as another program would.
        std::unique_ptr<Table> other;
        ASSERT_TRUE(testing::take(other, Table::open(file(), ShareMode::Shared)));
        other->appendBlank();
        other->put("AUFTRNR", "3");
        other->commit();
        other->unlockAll();
    }
    // Called directly instead of waiting for the view's timer.
    b.followAppends();
    EXPECT_EQ(b.model()->rowCount(), 3);
    // Ctrl+PgDn goes to the bottom, which now includes the new record.
    press(key::CtrlPageDown);
    EXPECT_EQ(b.rowPos(), 2);
    EXPECT_EQ(shown(2, 0).trimmed(), "3");
}

TEST_F(BrowserTest, MemoFieldsGetNoColumnTheOthersOneEachWithTheFieldName) {
    makeLog(1,
            {{"NAME", 'C', 5, 0}, {"BETRAG", 'N', 6, 2}, {"TAG", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTIZ", 'M', 10, 0}});
    BrowseView& b = openGrid();
    QStringList headings;
    for (int i = 0; i < b.colCount(); ++i) headings << b.getColumn(i)->heading();
    // The memo field NOTIZ gets no column; the other four keep their order.
    EXPECT_EQ(headings, (QStringList{"NAME", "BETRAG", "TAG", "OK"}));
}

TEST_F(BrowserTest, DeletedRecordsAreShownStruckThroughTheOthersPlain) {
    makeLog(3);
    {
        std::unique_ptr<Table> table;
        ASSERT_TRUE(testing::take(table, Table::open(file(), ShareMode::Exclusive)));
        table->goTo(2);
        // Marks record 2 as deleted, so only row 1 should be struck through and have a tooltip
        // that mentions "gelöscht".
        table->setDeleted(true);
        table->commit();
    }
    BrowseView& b = openGrid();
    for (int row = 0; row < 3; ++row) {
        const QVariant font = b.model()->index(row, 0).data(Qt::FontRole);
        const bool struck = font.isValid() && font.value<QFont>().strikeOut();
        EXPECT_EQ(struck, row == 1) << "row " << row;
        EXPECT_EQ(b.model()->index(row, 5).data(Qt::ToolTipRole).toString().contains(QString::fromUtf8("gelöscht")),
                  row == 1)
            << "row " << row;
    }
    EXPECT_EQ(shown(1, 0).trimmed(), "2") << "its values are shown as they are";
}

// A table of another program in DOS 850: shown and stored in 850; a character that 850
// cannot hold is refused, and the cause names the field and the character.
TEST_F(BrowserTest, ATableInDos850IsShownAndEditedInItsOwnCodePage) {
    makeLog(1);
    {
        QFile table(file());
        ASSERT_TRUE(table.open(QIODevice::ReadWrite));
        // Rewrites the header's code page byte (byte 29, as a refusal text below names it) so that
        // the table is read as the DOS 850 table of the heading.
        table.seek(29);
        table.write("\x02", 1);
    }
    {
        std::unique_ptr<Table> table;
        ASSERT_TRUE(testing::take(table, Table::open(file(), ShareMode::Exclusive)));
        table->goTo(1);
        table->put("FORMULAR", "Stra\xE1\x65 M\x81ller");  // "Straße Müller" in 850
        table->commit();
    }
    BrowseView& b = openGrid();
    EXPECT_EQ(shown(0, 4).trimmed(), QString::fromUtf8("Straße Müller"));
    b.lastColumn();
    press(key::Enter);
    press(key::CtrlY);
    type("K");
    press(0x80);  // the euro sign of the keyboard's Windows page
    type("ln");
    press(key::Enter);
    EXPECT_EQ(refusals,
              QStringList{QString::fromUtf8("Der Wert für ADRESSE enthält Zeichen, die DOS 850 nicht kennt: €")});
    // The refused value leaves the stored address unchanged.
    EXPECT_EQ(stored(1, "ADRESSE"), "a1@x");
    b.goTop();
    retype(QString::fromUtf8("Köln"));
    press(key::Enter);
    // ö is stored as its DOS 850 byte and shown as ö again.
    EXPECT_EQ(stored(1, "ADRESSE"), "K\x94ln");
    EXPECT_EQ(shown(0, 5).trimmed(), QString::fromUtf8("Köln"));
}

TEST_F(BrowserTest, TheEditorStaysOverItsCellWhenColumnsChangeSize) {
    makeLog(1);
    BrowseView& b = openGrid();
    b.right();
    press(key::Enter);
    // Widening column 0 shifts column 1, and the header's sectionResized signal places the editor
    // over its cell again.
    b.setColumnWidth(0, b.columnWidth(0) + 40);
    EXPECT_EQ(b.activeColumn->activeGet()->geometry(), b.cellRect(0, 1));
    EXPECT_TRUE(b.activeColumn->activeGet()->hasFocus());
}

// Read-only, the grid moves but never opens an editor (no caret to type into), and a
// key that would start an edit beeps instead of vanishing.
TEST_F(BrowserTest, AReadOnlyGridOpensNoEditorAndBeepsOnEditingKeys) {
    makeLog(3);
    BrowseView& b = openGrid(true);
    const auto click = [&](int row, int column) {
        // Clicks the cell's centre and hands the queued events on, as the window's loop would.
        QTest::mouseClick(b.viewport(), Qt::LeftButton, {}, b.cellRect(row, column).center());
        testing::handAll(queue);
    };
    click(1, 5);
    click(1, 5);  // a second click on the cursor's cell would open it for editing
    EXPECT_EQ(b.rowPos(), 1);
    EXPECT_EQ(b.colPos(), 5);
    press(key::Enter);
    type("x7");
    press(key::Down);
    EXPECT_EQ(b.rowPos(), 2);
    EXPECT_EQ(b.activeColumn, nullptr);
    for (int column = 0; column < b.colCount(); ++column) {
        const EntryField* editor = b.getColumn(column)->activeGet();
        EXPECT_TRUE(editor == nullptr || !editor->isVisible()) << column;
    }
    EXPECT_EQ(beeps, (QList<int>{1000, 1000, 1000})) << "Enter, x and 7";
    // The typed keys stored nothing.
    EXPECT_EQ(stored(2, "ADRESSE"), "a2@x");
}

TEST_F(BrowserTest, AClickReadsTheCellOnceTheCursorStandsOnItAndWritesTheCellItLeaves) {
    makeLog(3);
    BrowseView& b = openGrid();
    const auto click = [&](int row, int column) {
        QTest::mouseClick(b.viewport(), Qt::LeftButton, {}, b.cellRect(row, column).center());
        testing::handAll(queue);
    };
    click(2, 5);
    EXPECT_EQ(b.rowPos(), 2);
    ASSERT_EQ(b.activeColumn, b.getColumn(5));
    EXPECT_EQ(b.activeColumn->activeGet()->text().trimmed(), "a3@x");
    press(key::CtrlY);
    type("neu@x");
    // A click on another cell of the same row writes the open edit before the new cell reads.
    click(2, 0);
    EXPECT_EQ(stored(3, "ADRESSE"), "neu@x") << "the cell left in the same row is written first";
    ASSERT_EQ(b.activeColumn, b.getColumn(0));
    EXPECT_FALSE(b.getColumn(5)->active());
    click(0, 0);
    EXPECT_EQ(b.rowPos(), 0);
    // Clicking another row moves the edit along with the cursor, and the new cell reads its own
    // record.
    EXPECT_EQ(b.activeColumn->activeGet()->text().trimmed(), "1") << "editing follows the cursor";
}

TEST_F(BrowserTest, SkipMovesNoFurtherThanTheTableGoesAndCountsWhatItMoved) {
    makeLog(5);
    openGrid();
    const struct {
        int from;
        int n;
        int moved;
    } cases[] = {{4, 5, 1}, {1, -1, 0}, {3, -2, -2}, {2, 0, 0}, {5, 1, 0}};
    for (const auto& c : cases) {
        grid->goTo(c.from);
        EXPECT_EQ(grid->skip(c.n), c.moved) << c.from << " + " << c.n;
        EXPECT_EQ(grid->recNo(), c.from + c.moved);
    }
}

// The window itself, with its loop: `inside` runs once the window is up and posts the
// events that the loop then takes.
class BrowserWindowTest : public BrowserTest {
protected:
    Result<void> run(const std::function<void(QDialog&, BrowseView&)>& inside, bool readOnly = false,
                     const QString& name = {}) {
        BrowserContext context{queue, areas, settings, {}, readOnly};
        // A zero-time single shot runs once the window's loop is running. It finds the visible
        // dialog, records its title, geometry and starting record, and then lets `inside` post its
        // keys.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(w);
                if (dialog == nullptr || !dialog->isVisible()) continue;
                auto* view = dialog->findChild<BrowseView*>();
                EXPECT_TRUE(testing::focusIn(*dialog, *view));
                title = dialog->windowTitle();
                geometry = dialog->geometry();
                startRecord = view->rowPos() + 1;
                inside(*dialog, *view);
                return;
            }
            // With no dialog found, Quit ends the loop, so the test fails instead of hanging.
            ADD_FAILURE() << "no window";
            queue.postEvent(event::Quit, 0, 0, nullptr);
        });
        // EditBrowX runs the window's own loop and returns only once the window has closed.
        return EditBrowX(context, kWindowArea, name.isEmpty() ? file() : name);
    }
    // Posted rather than handed on: the window's loop takes them itself.
    void post(int code) { queue.postEvent(event::Keyboard, code, 0, nullptr); }

    QString title;
    QRect geometry;
    int startRecord = 0;
};

TEST_F(BrowserWindowTest, OpensNearTheEndOfTheTableCentredOnTheDesktop) {
    // (1280 − 600) / 2 = 340 and (1024 − 400) / 2 = 312.
    EXPECT_EQ(CenterPos({600, 400}, {1280, 1024}), QPoint(340, 312));
    // With 10 records the window starts on record 1; with 100 it starts on record 85, near the
    // end.
    for (const auto& [records, start] : {std::pair{10, 1}, std::pair{100, 85}}) {
        makeLog(records);
        const Result<void> result = run([&](QDialog&, BrowseView&) { post(key::Escape); });
        ASSERT_TRUE(result.ok()) << result.cause().toStdString();
        EXPECT_EQ(startRecord, start) << records << " records";
        EXPECT_EQ(title, QString::fromUtf8("Das Logbuch für Sendwerk"));
        EXPECT_EQ(geometry.size(), QSize(600, 400));
        const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
        EXPECT_EQ(geometry.topLeft(), QPoint((desktop.width() - 600) / 2, (desktop.height() - 400) / 2));
        EXPECT_FALSE(areas.isOpen(kWindowArea)) << "the table is closed with the window";
        QFile::remove(file());
    }
}

TEST_F(BrowserWindowTest, AReadOnlyWindowSaysSoInItsTitle) {
    makeLog(1);
    ASSERT_TRUE(run([&](QDialog&, BrowseView&) { post(key::Escape); }, true).ok());
    EXPECT_EQ(title, QString::fromUtf8("Das Logbuch für Sendwerk  (nur lesen)"));
}

TEST_F(BrowserWindowTest, TakesTheFirstFreeAreaFromTheOneGivenAndLeavesTheTableOpenThereAlone) {
    makeLog(1);
    const QString other = dir.path() + "/ANDERE.DBF";
    ASSERT_TRUE(Table::create(other, {{"NAME", 'C', 5, 0}}).ok());
    {
        dbf::ScopedSelection selection(areas, kWindowArea);
        ASSERT_TRUE(areas.use(other, ShareMode::Shared).ok());
    }
    int windowArea = 0;
    ASSERT_TRUE(run([&](QDialog&, BrowseView&) {
                    for (int area = kWindowArea; area <= kWindowArea + 2; ++area)
                        if (areas.alias(area) == "LOG") windowArea = area;
                    post(key::Escape);
                }).ok());
    // Area 29 already holds ANDERE, so the window takes 30.
    EXPECT_EQ(windowArea, kWindowArea + 1);
    EXPECT_FALSE(areas.isOpen(kWindowArea + 1)) << "the window's table is closed with it";
    EXPECT_EQ(areas.alias(kWindowArea), "ANDERE") << "the table that was there stays open";
}

TEST_F(BrowserWindowTest, EnterStoresATypedValueEscClosesWithoutStoringTheRest) {
    makeLog(3);
    const Result<void> result = run([&](QDialog&, BrowseView&) {
        post(key::Enter);
        post(key::CtrlY);
        post('7');
        post(key::Enter);  // stored; editing goes on in record 2
        post('8');
        post(key::Escape);  // record 2's edit is dropped and the window closes
    });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(stored(1, "AUFTRNR"), "7");
    EXPECT_EQ(stored(2, "AUFTRNR"), "2");
}

TEST_F(BrowserWindowTest, AltF4InACellAndTheCloseBoxCloseTheWindowWithoutStoring) {
    makeLog(1);
    const std::function<void(QDialog&, BrowseView&)> closers[] = {
        [&](QDialog&, BrowseView&) {
            post(key::Enter);
            post('5');
            post(key::AltF4);
        },
        [&](QDialog& dialog, BrowseView&) {
            post(key::Enter);
            post('6');
            dialog.close();  // waits its turn behind the keys
        },
    };
    for (const auto& closer : closers) {
        ASSERT_TRUE(run(closer).ok());
        EXPECT_EQ(stored(1, "AUFTRNR"), "1");
        EXPECT_FALSE(areas.isOpen(kWindowArea));
    }
}

TEST_F(BrowserWindowTest, ATableThatCannotBeOpenedIsRefusedWithTheEnginesCause) {
    makeLog(1);
    std::unique_ptr<Table> holder;
    // Holding the log exclusively makes the window's open of the same file fail.
    ASSERT_TRUE(testing::take(holder, Table::open(file(), ShareMode::Exclusive)));
    const QString notATable = dir.path() + "/KEIN.DBF";
    {
        QFile garbage(notATable);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        // 15 bytes, too short for a table header, as the expected cause says.
        garbage.write("no table at all");
    }
    const QString unknownPage = dir.path() + "/SEITE.DBF";
    {
        QByteArray bytes = dbf::testing::readFile(file());
        // Sets the header's code page byte to a value that the table code does not know.
        bytes[29] = 0x7B;
        QFile other(unknownPage);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(bytes);
    }
    const struct {
        QString name;
        QString cause;
    } cases[] = {
        {dir.path() + "/FEHLT.DBF", QString::fromUtf8("kann nicht geöffnet werden: nicht vorhanden")},
        {file(), QString::fromUtf8("die Tabelle wird von einem anderen Programm benutzt")},
        {notATable, QString::fromUtf8("ist keine Tabelle: zu kurz für einen Tabellenkopf (15 Bytes)")},
        {unknownPage, QString::fromUtf8("nennt im Tabellenkopf (Byte 29) die unbekannte Codeseite 0x7B")},
    };
    BrowserContext context{queue, areas, settings, {}, false};
    for (const auto& c : cases) {
        const Result<void> result = EditBrowX(context, kWindowArea, c.name);
        ASSERT_FALSE(result.ok()) << c.name.toStdString();
        // Every cause names the file as well as the reason.
        EXPECT_TRUE(result.cause().contains(c.name)) << result.cause().toStdString();
        EXPECT_TRUE(result.cause().contains(c.cause)) << result.cause().toStdString();
    }
    EXPECT_EQ(cannotOpenMessage(dir.path() + "/FEHLT.DBF"),
              QString::fromUtf8("Datei kann nicht geöffnet werden\n\n") + dir.path() + "/FEHLT.DBF");
    const QString message = cannotOpenMessage("C:\\X.DBF", "C:\\X.DBF: ist keine Tabelle");
    EXPECT_EQ(message,
              QString::fromUtf8("Datei kann nicht geöffnet werden\n\nC:\\X.DBF\n\nC:\\X.DBF: ist keine Tabelle"));
    // The message box shows the message text unchanged.
    EXPECT_EQ(cannotOpenBox(message)->text(), message);
}

// FoxPro 2 and Visual FoxPro tables of python3-dbf open in the second attempt: one
// column for each C, N, F, D, L and I field (none for M, Y, T, B and the null flags),
// and an edit is read back by dbfread with nothing else in the file changed.
TEST_F(BrowserWindowTest, FoxProTablesOpenInTheSecondAttemptWithTheirColumnsAndTakeAnEdit) {
    const struct {
        const char* kind;
        QStringList headings;
        int column;
        QString typed;
        QVariant read;  // by dbfread
    } cases[] = {
        {"foxpro", {"NAME", "BETRAG", "KURS", "TAG", "OK"}, 0, QString::fromUtf8("Größe"), QString::fromUtf8("Größe")},
        {"visualfoxpro", {"NAME", "BETRAG", "KURS", "ANZAHL", "TAG", "OK"}, 3, "-43", -43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString table = dir.path() + "/" + c.kind + ".dbf";
        QProcess peer;
        // python3-dbf writes the FoxPro or Visual FoxPro table of the case.
        peer.start("/usr/bin/python3",
                   {QStringLiteral(SENDWERK_SOURCE_DIR "/tests/dbf/python_dbf_tables.py"), c.kind, table});
        ASSERT_TRUE(peer.waitForFinished(60000) && peer.exitCode() == 0) << peer.readAllStandardError().toStdString();
        // The bytes from before the edit, to show afterwards that only the edited field changed.
        const QByteArray before = dbf::testing::readFile(table);
        QStringList headings;
        const Result<void> result = run(
            [&](QDialog&, BrowseView& view) {
                for (int i = 0; i < view.colCount(); ++i) headings << view.getColumn(i)->heading();
                view.showRecord(1);
                // Moves right to the case's column before Enter opens it.
                for (int i = 0; i < c.column; ++i) view.right();
                post(key::Enter);
                post(key::CtrlY);
                for (QChar ch : c.typed) post(ch.unicode());
                post(key::Enter);
                post(key::Escape);
            },
            false, table);
        ASSERT_TRUE(result.ok()) << result.cause().toStdString();
        EXPECT_EQ(headings, c.headings);

        QProcess dbfread;
        dbfread.start("/usr/bin/python3",
                      {QStringLiteral(SENDWERK_SOURCE_DIR "/tests/dbf/dbfread_dump.py"), table, "--by-mark"});
        ASSERT_TRUE(dbfread.waitForFinished(60000));
        const QJsonArray records =
            QJsonDocument::fromJson(dbfread.readAllStandardOutput()).object()["records"].toArray();
        ASSERT_EQ(records.size(), 2);
        // dbfread reads back the typed value: text for the FoxPro name, a number for Visual
        // FoxPro's ANZAHL.
        EXPECT_EQ(records[0].toArray()[c.column].toVariant(), c.read);
        // Nothing but the edited field's bytes changed.
        std::unique_ptr<Table> opened;
        // Opened with the FoxPro dialect only to learn the header and record lengths for the byte
        // comparison.
        ASSERT_TRUE(testing::take(opened, Table::open(table, ShareMode::Shared, dbf::Dialect::FoxPro)));
        const QByteArray after = dbf::testing::readFile(table);
        const int first = opened->headerLength();
        ASSERT_EQ(after.size(), before.size());
        // The header, and everything after the first record, stay byte for byte as they were.
        EXPECT_EQ(after.left(first), before.left(first));
        EXPECT_EQ(after.mid(first + opened->recordLength()), before.mid(first + opened->recordLength()));
        const QByteArray oldRecord = before.mid(first, opened->recordLength());
        const QByteArray newRecord = after.mid(first, opened->recordLength());
        for (int i = 0; i < opened->fields().size(); ++i) {
            if (i == c.column) continue;
            // Every field of record 1 except the edited one keeps its old bytes.
            EXPECT_EQ(opened->fieldIn(newRecord, i), opened->fieldIn(oldRecord, i)) << i;
        }
    }
}

}  // namespace
}  // namespace sendwerk
