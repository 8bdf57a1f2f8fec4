// Tables, memos and indexes exchanged with engines nobody here wrote: python3-dbf
// writes, python3-dbfread and Perl's dbf_dump and index_dump read (dbf/testing/table_peers.h).
#include "dbf/ntx_builder.h"
#include "dbf/table.h"
#include "dbf/testing/table_peers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

#include <gtest/gtest.h>
#include "support/take.h"

using sendwerk::dbf::testing::python;
using sendwerk::dbf::testing::runPeer;
using sendwerk::testing::take;

namespace sendwerk::dbf {
namespace {

// One record's expected values, in the order of the test table's columns. notiz holds the memo
// bytes, and deleted is the record's deletion flag.
struct Row {
    QByteArray name;  // Windows-1252
    double betrag;
    QDate tag;
    // nullopt stands for a logical field that was left blank.
    std::optional<bool> ok;
    QByteArray notiz;
    bool deleted;
};

// Each test gets its own temporary directory, so the files written by peers and by the engine
// never collide.
class InteropTest : public ::testing::Test {
protected:
    // Builds a file name inside the temporary directory.
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

// The peer script writes peer.dbf. Here it is opened by its bare name, with no extension, and read
// record by record.
TEST_F(InteropTest, ReadsATableWrittenByPythonDbf) {
    python("python_dbf_write.py", {path("peer.dbf")});
    std::unique_ptr<Table> table;
    // take stores the opened table, and the assertion stops the test if opening failed.
    ASSERT_TRUE(take(table, Table::open(path("PEER"), ShareMode::Shared)));
    // The rows are listed in physical record order, including one deleted record, because skip()
    // walks every record here.
    const Row rows[] = {
        {"M\xFCller", -3.5, QDate(2024, 7, 15), true, "Email: k@f\r\nZweite Zeile \xE4\xF6\xFC", false},
        {"Wei\xDF", 12345.67, QDate(), false, "", false},
        {"gel\xF6scht", 1, QDate(1999, 12, 31), std::nullopt, "weg", true},
    };
    ASSERT_EQ(table->recCount(), 3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(table->text("NAME"), row.name);
        EXPECT_EQ(table->number("BETRAG"), row.betrag);
        EXPECT_EQ(table->date("TAG"), row.tag);
        EXPECT_EQ(table->logical("OK"), row.ok);
        EXPECT_EQ(table->memo("NOTIZ"), row.notiz);
        EXPECT_EQ(table->deleted(), row.deleted);
        table->skip();
    }
    EXPECT_TRUE(table->eof());
    // BETRAG is the second field; its two decimals must survive the round trip through the peer.
    EXPECT_EQ(table->fields()[1].decimals, 2);
}

// Our table in three steps: created and filled, a memo rewritten, records appended by
// a second open in shared mode.
class OurTableTest : public InteropTest {
protected:
    // Builds the table in three steps. First it creates the table and adds two records in
    // exclusive mode. Then it rewrites the first record's memo. Last it reopens in shared mode to
    // append two more records. The peers must then read the table as the engine left it.
    void SetUp() override {
        EXPECT_TRUE(Table::create(path("OURS"), {{"NAME", 'C', 12, 0},
                                                 {"BETRAG", 'N', 8, 2},
                                                 {"TAG", 'D', 8, 0},
                                                 {"OK", 'L', 1, 0},
                                                 {"NOTIZ", 'M', 10, 0}}));
        const auto write = [](Table& table, const Row& row) {
            table.appendBlank();
            table.put("NAME", row.name);
            table.putNumber("BETRAG", row.betrag);
            table.putDate("TAG", row.tag);
            // With nullopt the logical is never written, so it stays blank.
            if (row.ok) table.putLogical("OK", *row.ok);
            table.putMemo("NOTIZ", row.notiz);
            table.setDeleted(row.deleted);
        };
        std::unique_ptr<Table> table;
        ASSERT_TRUE(take(table, Table::open(path("OURS"), ShareMode::Exclusive)));
        write(*table, rows[0]);
        // Writes an interim memo first, so that record 1 gets a block that will later be
        // abandoned.
        table->putMemo("NOTIZ", "erst dies");
        write(*table, rows[1]);
        table->goTo(1);
        // The rewrite leaves the "erst dies" block unused in the memo file. Readers must follow
        // record 1's new block pointer.
        table->putMemo("NOTIZ", rows[0].notiz);  // rewritten: goes to a new block
        table->commit();
        // Closes the exclusive handle before the shared open.
        table.reset();
        ASSERT_TRUE(take(table, Table::open(path("OURS"), ShareMode::Shared)));
        // These appends, with their memos, go through the shared-mode locking.
        for (int i = 2; i < 4; ++i) write(*table, rows[i]);
        table->commit();
    }

    // rows[1] is deleted, and rows[2] has an empty date, a blank logical and an empty memo.
    // rows[3] has a 700-byte memo, which is longer than one 512-byte block.
    const Row rows[4] = {
        {"M\xFCller", -3, QDate(2024, 7, 15), true, "Email: k@f\r\nZweite Zeile \xE4\xF6\xFC", false},
        {"gel\xF6scht", 0.5, QDate(1999, 12, 31), false, "weg", true},
        {"Wei\xDF", 12345.67, QDate(), std::nullopt, "", false},
        {"Stra\xDF"
         "e",
         -0.25, QDate(2026, 2, 28), false, QByteArray(700, 'x'), false},
    };
};

TEST_F(OurTableTest, IsReadValueForValueByDbfread) {
    // The peer prints JSON with "records" for live rows, "deleted" for deleted rows, and "fields"
    // for the field names.
    const QJsonObject read = QJsonDocument::fromJson(python("dbfread_dump.py", {path("OURS.DBF")})).object();
    ASSERT_FALSE(read.isEmpty());
    const auto expected = [](const Row& row) {
        // Names are Windows-1252 bytes. Converting them as Latin-1 gives the same characters here,
        // as noted below.
        QJsonArray values{QString::fromLatin1(row.name), row.betrag};
        // An empty QDate is expected as JSON null.
        values.append(row.tag.isValid() ? QJsonValue(row.tag.toString(Qt::ISODate)) : QJsonValue());
        values.append(row.ok ? QJsonValue(*row.ok) : QJsonValue());
        // A memo field without a block is "no memo" to dbfread.
        values.append(row.notiz.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(row.notiz)));
        return values;
    };
    // Latin-1 and 1252 agree on every byte the rows use.
    const auto text = [](const QJsonArray& array) { return QJsonDocument(array).toJson().toStdString(); };
    // Both sides are compared as serialized JSON text, so the numbers must print the same, not
    // just compare equal.
    EXPECT_EQ(text(read["records"].toArray()), text({expected(rows[0]), expected(rows[2]), expected(rows[3])}));
    QJsonArray deleted;
    deleted.append(expected(rows[1]));
    EXPECT_EQ(text(read["deleted"].toArray()), text(deleted));
    // Field order must match the order given to Table::create.
    EXPECT_EQ(read["fields"].toArray(), (QJsonArray{"NAME", "BETRAG", "TAG", "OK", "NOTIZ"}));
}

TEST_F(OurTableTest, IsReadValueForValueByPerlDbfDump) {
    // Uses "|" to separate fields and "<END>" plus a newline to end each record, so the 700-byte
    // memo and the memo's own line break can be told from record ends.
    const QByteArray dump = runPeer("/usr/bin/dbf_dump", {"--fs", "|", "--rs", "<END>\n", path("OURS.DBF")});
    // dbf_dump leaves deleted records out, shows numbers as numbers and logicals as 1/0.
    const QByteArray expected =
        "M\xFCller|-3|20240715|1|Email: k@f\r\nZweite Zeile \xE4\xF6\xFC<END>\n"
        "Wei\xDF|12345.67|||<END>\n"
        "Stra\xDF"
        "e|-0.25|20260228|0|" +
        QByteArray(700, 'x') + "<END>\n";
    // The blank logical, the empty date and the empty memo of the second live row show as empty
    // fields.
    EXPECT_EQ(dump, expected);
}

// Gives each order number a name: "K" plus six digits. The modulus is below 1000000, so six digits
// always suffice. For example, -50000 gives "K000000", and -49963 gives 37 × 7 = 259, so
// "K000259".
QByteArray nameOf(int number) { return "K" + QByteArray::number((number + 50000) * 7 % 100003).rightJustified(6, '0'); }

// Builds one char index and one numeric index over 10000 records. Perl's index_dump must list both
// in key order and point each key at the right record, and the engine's seek must find every
// value.
TEST_F(InteropTest, IndexesOfTenThousandRecordsAreListedInOrderByPerl) {
    constexpr int count = 10000;
    EXPECT_TRUE(Table::create(path("BEST"), {{"AUFTRNR", 'N', 6, 0}, {"NAME", 'C', 10, 0}}));
    std::unique_ptr<Table> table;
    ASSERT_TRUE(take(table, Table::open(path("BEST"), ShareMode::Exclusive)));
    std::vector<int> numbers(count);
    // The values run from -50000 to 319963 in steps of 37, and all fit N(6).
    for (int i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = i * 37 - 50000;  // negatives too
    // The fixed seed shuffles the records the same way on every run, so the index builder never
    // gets them already sorted.
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(1));
    for (int n : numbers) {
        table->appendBlank();
        table->putNumber("AUFTRNR", n);
        table->put("NAME", nameOf(n));
    }
    table->commit();
    // NAME is a plain C field, so it gets Text keys. AUFTRNR is plain N, so it gets Numeric keys,
    // encoded by numericKey.
    buildIndex(*table, path("NAME.NTX"), "NAME");
    buildIndex(*table, path("NR.NTX"), "AUFTRNR");

    // Lists each index with the dump type index_dump needs, the field it covers, and how keys are
    // compared.
    const struct {
        const char* file;
        const char* type;
        const char* field;
        bool numeric;
    } indexes[] = {{"NAME.NTX", "-type=char", "NAME", false}, {"NR.NTX", "-type=num", "AUFTRNR", true}};
    for (const auto& index : indexes) {
        SCOPED_TRACE(index.file);
        const QList<QByteArray> lines =
            runPeer("/usr/bin/index_dump", {index.type, path(index.file), "notag"}).split('\n');
        QList<QByteArray> keys;
        for (const QByteArray& line : lines) {
            if (line.isEmpty()) continue;
            // The record number is after the last blank, because char keys keep their trailing
            // padding, such as "K000259   ".
            const qsizetype blank = line.lastIndexOf(' ');
            const QByteArray key = line.left(blank);
            // Moves to the record the dump names, so its field can be checked against the key.
            table->goTo(line.mid(blank + 1).toInt());
            if (index.numeric)
                EXPECT_EQ(key.toDouble(), *table->number(index.field)) << line.toStdString();
            else
                EXPECT_EQ(key, table->rawField(index.field)) << line.toStdString();
            keys.append(key);
        }
        // Every record must appear exactly once in the dump's count.
        ASSERT_EQ(keys.size(), count);
        if (index.numeric)
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), [](const QByteArray& a, const QByteArray& b) {
                return a.toDouble() < b.toDouble();
            }));
        else
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

        // Loads the index just checked, so each seek below goes through it.
        table->setIndex(path(index.file));
        for (int n : numbers) {
            table->goTo(1);
            // A numeric seek passes a double, so searchKey encodes it like a stored key. A char
            // seek passes the name bytes.
            const bool hit = index.numeric ? table->seek(double(n)) : table->seek(nameOf(n));
            ASSERT_TRUE(hit) << n;
            if (index.numeric) {
                ASSERT_EQ(table->number("AUFTRNR"), n);
            }
        }
    }
}

}  // namespace
}  // namespace sendwerk::dbf
