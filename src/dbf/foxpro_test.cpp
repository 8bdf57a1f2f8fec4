// FoxPro 2, Visual FoxPro and dBASE IV tables through the FoxPro-compatible open:
// written by python3-dbf or byte by byte, read field by field by type letter, edited
// here and read back by dbfread with nothing else changed.
#include "dbf/table.h"

#include "dbf/code_pages.h"
#include "dbf/field_text.h"
#include "raw_tables.h"
#include "dbf/testing/table_peers.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include "support/take.h"

namespace sendwerk::dbf {
namespace {

using sendwerk::testing::take;
using testing::dbfread;
using testing::python;
using testing::readFile;
using testing::writeFile;

class FoxProTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    std::unique_ptr<Table> open(const QString& name, Dialect dialect = Dialect::FoxPro) {
        std::unique_ptr<Table> table;
        EXPECT_TRUE(take(table, Table::open(path(name), ShareMode::Shared, dialect)));
        return table;
    }

    // Every value of the current record as the office reads it.
    static QStringList shown(const Table& table) {
        QStringList values;
        for (const FieldDef& field : table.fields()) {
            if (field.hidden) continue;
            if (field.type == 'M') {
                values << table.codePage().decode(table.memo(field.name));
                continue;
            }
            values << fieldText(field, table.rawField(field.name), table.codePage()).trimmed();
        }
        return values;
    }

    QTemporaryDir dir;
};

TEST_F(FoxProTest, PeerTablesOfBothFoxProsReadFieldByField) {
    python("python_dbf_tables.py", {"foxpro", path("fox.dbf")});
    python("python_dbf_tables.py", {"visualfoxpro", path("vfp.dbf")});
    const struct {
        const char* table;
        int version;
        std::uint8_t mark;
        QStringList first;
        const char* refusal;  // of the plain dBASE open
    } cases[] = {
        {"fox.dbf", 0xF5, 0x02,
         QStringList{QString::fromUtf8("Müller"), "-3.50", "1.500", "15.07.2024", "T", QString::fromUtf8("Memo äöü")},
         "ist eine FoxPro-Tabelle mit Memos (Versionsbyte 0xF5)"},
        {"vfp.dbf", 0x30, 0x03,
         QStringList{QString::fromUtf8("Müller"), "-3.50", "1.500", "42", "15.07.2024", "T",
                     QString::fromUtf8("Memo äöü"), "", "", ""},
         "ist eine Visual-FoxPro-Tabelle (Versionsbyte 0x30)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        try {
            (void)Table::open(path(c.table), ShareMode::Shared);
            ADD_FAILURE() << "the plain dBASE open took it";
        } catch (const DbfError& e) {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
        std::unique_ptr<Table> table = open(c.table);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->versionByte(), c.version);
        EXPECT_EQ(table->codePage().mark(), c.mark);
        EXPECT_EQ(table->recCount(), 2);
        QStringList first = shown(*table);
        // The binary types the grid does not show have no text form: compare what they hold.
        if (table->hasField("PREIS")) {
            EXPECT_EQ(qFromLittleEndian<qint64>(table->rawField("PREIS").constData()), 125000);  // 12.5
            EXPECT_EQ(table->rawField("WANN").size(), 8);
            first = first.mid(0, 7) + QStringList{"", "", ""};
        }
        EXPECT_EQ(first, c.first);
    }
}

TEST_F(FoxProTest, AnEditChangesOnlyItsOwnBytesAndIsReadBackByDbfread) {
    python("python_dbf_tables.py", {"visualfoxpro", path("vfp.dbf")});
    const QByteArray before = readFile(path("vfp.dbf"));
    {
        std::unique_ptr<Table> table = open("vfp.dbf");
        ASSERT_NE(table, nullptr);
        table->goTo(2);
        const FieldDef& count = table->fields()[table->fieldIndex("ANZAHL")];
        const FieldDef& name = table->fields()[table->fieldIndex("NAME")];
        table->put("ANZAHL", storedBytes(count, "2147483647", table->codePage()).value());
        table->put("NAME", storedBytes(name, QString::fromUtf8("Größe €"), table->codePage()).value());
        table->putMemo("NOTIZ", "neu \x80");
        table->commit();
    }
    const QJsonArray records = dbfread(path("vfp.dbf"), {"--by-mark"})["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].toArray()[0].toString(), QString::fromUtf8("Größe €"));
    EXPECT_EQ(records[1].toArray()[3].toInt(), 2147483647);
    EXPECT_EQ(records[1].toArray()[6].toString(), QString::fromUtf8("neu €"));
    EXPECT_EQ(records[0].toArray()[6].toString(), QString::fromUtf8("Memo äöü")) << "the first memo stays";
    // Only the edited fields of record 2 changed in the table file.
    const QByteArray after = readFile(path("vfp.dbf"));
    std::unique_ptr<Table> table = open("vfp.dbf");
    const qsizetype second = table->headerLength() + table->recordLength();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.left(second), before.left(second));
    const QByteArray oldRecord = before.mid(second, table->recordLength());
    const QByteArray newRecord = after.mid(second, table->recordLength());
    EXPECT_EQ(newRecord.at(0), oldRecord.at(0));
    for (int i = 0; i < table->fields().size(); ++i) {
        const QString name = table->fields()[i].name;
        if (name == "ANZAHL" || name == "NAME" || name == "NOTIZ") continue;
        EXPECT_EQ(table->fieldIn(newRecord, i), table->fieldIn(oldRecord, i)) << name.toStdString();
    }
}

// FoxPro 2 marks a table 0x03 and still keeps its memos in an FPT: the plain dBASE open
// finds no DBT for it, the FoxPro-compatible one reads the FPT.
TEST_F(FoxProTest, ATableMarked03WithAnFptReadsItsMemosInTheFoxProDialect) {
    python("python_dbf_tables.py", {"foxpro", path("fox.dbf")});
    QByteArray bytes = readFile(path("fox.dbf"));
    bytes[0] = 0x03;
    writeFile(path("fox.dbf"), bytes);
    EXPECT_THROW((void)Table::open(path("fox.dbf"), ShareMode::Shared), DbfError);
    std::unique_ptr<Table> table = open("fox.dbf");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->codePage().decode(table->memo("NOTIZ")), QString::fromUtf8("Memo äöü"));
}

// A Visual FoxPro table with a nullable field: its bit in the hidden null flags says
// null; a value written makes the field not null, and the other field's bit stays.
TEST_F(FoxProTest, NullFlagsOfVisualFoxProAreReadAndAValueWrittenClearsItsBit) {
    QByteArray bytes =
        testing::rawTable({{"A", 'C', 3}, {"B", 'C', 3}, {"_NULLFLAGS", '0', 1}},
                          {" abcdef" + QByteArray(1, '\x03'), " ghijkl" + QByteArray(1, '\x00')}, char(0x30));
    bytes[29] = 0x03;
    bytes[32 + 18] = 0x02;  // A nullable: bit 0
    bytes[64 + 18] = 0x02;  // B nullable: bit 1
    bytes[96 + 18] = 0x05;  // the system field of the null flags
    writeFile(path("NULLS.DBF"), bytes);
    std::unique_ptr<Table> table = open("NULLS.DBF");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->fields()[2].hidden);
    EXPECT_TRUE(table->isNull("A"));
    EXPECT_TRUE(table->isNull("B"));
    EXPECT_FALSE(table->nullIn(table->recordAt(2), 0));
    table->put("A", "neu");
    table->commit();
    table->goTo(1);
    EXPECT_FALSE(table->isNull("A"));
    EXPECT_TRUE(table->isNull("B"));
    EXPECT_EQ(table->text("A"), "neu");
    EXPECT_EQ(readFile(path("NULLS.DBF")).at(table->headerLength() + 7), 0x02);
}

// dBASE IV: version 0x8B, memo blocks that start with FF FF 08 00 and their length
// (the eight bytes included).
TEST_F(FoxProTest, DbaseFourMemosAreReadAndWrittenInTheirOwnFormat) {
    QByteArray dbt(512, '\0');
    qToLittleEndian<quint32>(2, dbt.data());
    qToLittleEndian<quint16>(512, dbt.data() + 20);
    QByteArray memo("\xFF\xFF\x08\x00", 4);
    memo += QByteArray(4, '\0') + "vier \xE4\x1A drin";  // 0x1A is text here
    qToLittleEndian<quint32>(quint32(memo.size()), memo.data() + 4);
    writeFile(path("VIER.DBT"), dbt + memo.leftJustified(512, '\0'));
    writeFile(path("VIER.DBF"), testing::rawTable({{"NAME", 'C', 4}, {"NOTIZ", 'M', 10}},
                                                  {" eins         1", " zwei          "}, char(0x8B)));
    std::unique_ptr<Table> table = open("VIER");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->memo("NOTIZ"), "vier \xE4\x1A drin");
    table->goTo(2);
    table->putMemo("NOTIZ", QByteArray(600, 'x'));
    table->commit();
    EXPECT_EQ(table->memo("NOTIZ"), QByteArray(600, 'x'));
    // Perl's reader knows dBASE IV memos (dbfread takes their length for the text's alone).
    EXPECT_EQ(testing::runPeer("/usr/bin/dbf_dump", {"--fs", "|", "--rs", "<END>\n", path("VIER.DBF")}),
              "eins|vier \xE4\x1A drin<END>\nzwei|" + QByteArray(600, 'x') + "<END>\n");
}

// Tools write the newer types into older headers: a 0x03 table with an I field opens
// only in the FoxPro dialect, which reads it by the type letter.
TEST_F(FoxProTest, NewerTypesInAnOlderHeaderAreReadByTheirLetter) {
    writeFile(path("NEU.DBF"), testing::rawTable({{"NR", 'I', 4}}, {" " + QByteArray("\x2A\x00\x00\x00", 4)}));
    EXPECT_THROW((void)Table::open(path("NEU.DBF"), ShareMode::Shared), DbfError);
    std::unique_ptr<Table> table = open("NEU.DBF");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(fieldText(table->fields()[0], table->rawField("NR"), table->codePage()).trimmed(), "42");
}

}  // namespace
}  // namespace sendwerk::dbf
