// Tables of several code pages and long numbers exchanged, both ways, with programs that
// decode text by the table's code page: GDAL's ogr2ogr (by byte 29), LibreOffice's
// headless Calc (by the character set of its import, as an operator picks it), dbfread
// (by byte 29) and python3-dbf as a writer (dbf/testing/table_peers.h).
#include "dbf/code_pages.h"
#include "dbf/field_text.h"
#include "dbf/table.h"
#include "raw_tables.h"
#include "dbf/testing/table_peers.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "support/take.h"

namespace sendwerk::dbf {
namespace {

using sendwerk::testing::take;
using testing::csvRows;
using testing::dbfread;
using testing::gdalRows;
using testing::gdalWrite;
using testing::libreOfficeRows;
using testing::libreOfficeWrite;
using testing::python;

// LibreOffice's numbers of the character sets.
constexpr int kLibreOffice1252 = 1;
constexpr int kLibreOffice850 = 4;
constexpr int kLibreOffice1250 = 33;

class CodePageInteropTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    std::unique_ptr<Table> open(const QString& name) {
        std::unique_ptr<Table> table;
        EXPECT_TRUE(take(table, Table::open(path(name), ShareMode::Shared)));
        return table;
    }

    // The NAME of every record, decoded in the table's code page.
    QStringList names(const QString& table) {
        std::unique_ptr<Table> t = open(table);
        QStringList result;
        if (!t) return result;
        for (t->goTop(); !t->eof(); t->skip()) result << t->codePage().decode(t->text("NAME"));
        return result;
    }

    // Appends a record with `name` and changes record 1's NAME to `first`, through the
    // office's rules of typed text.
    void appendAndEdit(const QString& table, const QString& name, const QString& first) {
        std::unique_ptr<Table> t = open(table);
        ASSERT_NE(t, nullptr);
        const FieldDef field = t->fields().at(t->fieldIndex("NAME"));
        const QByteArray appended = storedBytes(field, name, t->codePage()).value();
        ASSERT_TRUE(t->appendRecord({{"NAME", appended}}).ok());
        t->goTo(1);
        t->put("NAME", storedBytes(field, first, t->codePage()).value());
        t->commit();
    }

    void writeText(const QString& name, const QByteArray& text) { testing::writeFile(path(name), text); }

    static QStringList column(const QList<QStringList>& rows, int index) {
        QStringList values;
        for (const QStringList& row : rows) values << row.value(index).trimmed();
        return values;
    }
    static QStringList column(const QJsonObject& read, int index) {
        QStringList values;
        for (const QJsonValue& row : read["records"].toArray()) values << row.toArray().at(index).toString().trimmed();
        return values;
    }

    QTemporaryDir dir;
};

// Every code page the engine knows reads each of its characters as GDAL reads it, byte
// for byte. (0x00 is the office's own 1252, which GDAL leaves undecoded; for 0x57 GDAL
// takes ISO-8859-1, which differs in 0x80-0x9F.)
TEST_F(CodePageInteropTest, EveryKnownCodePageReadsAsGdalReadsIt) {
    int pages = 0;
    for (int mark = 1; mark < 256; ++mark) {
        const CodePage* page = codePageOfMark(std::uint8_t(mark));
        if (page == nullptr || mark == 0x57) continue;
        ++pages;
        QByteArray bytes;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const QChar c = page->decode(QByteArray(1, char(byte))).at(0);
            const bool undefined = (c.unicode() >= 0x80 && c.unicode() < 0xA0) || c.unicode() >= 0xF780;
            if (undefined) continue;  // a byte the page leaves undefined
            if (c == QLatin1Char(',') || c == QLatin1Char('"')) continue;
            bytes += char(byte);
        }
        QByteArray table = testing::rawTable({{"NAME", 'C', 128}}, {" " + bytes});
        table[29] = char(mark);
        testing::writeFile(path("PAGE.DBF"), table);
        const QList<QStringList> rows = gdalRows(path("PAGE.DBF"));
        ASSERT_EQ(rows.size(), 1) << page->name().toStdString();
        EXPECT_EQ(rows[0].value(0), page->decode(bytes))
            << page->name().toStdString() << " (0x" << std::hex << mark << ")";
    }
    EXPECT_GE(pages, 8);
}

// Tables in DOS 850 and Windows-1250, written by python3-dbf and by GDAL, read right
// here; a record appended and a name changed here are read right by GDAL, dbfread and
// LibreOffice, and the rest of each table stays as the peer wrote it.
TEST_F(CodePageInteropTest, TablesOfOtherCodePagesWrittenByPeersReadAndEditedRight) {
    const QStringList west = {QString::fromUtf8("Müller Straße"), QString::fromUtf8("Ärger Öl Übel"), "Köln"};
    const QStringList central = {QString::fromUtf8("Łódź Řehoř"), QString::fromUtf8("Müller € „x“ – Žďár"),
                                 QString::fromUtf8("Śląsk")};
    writeText("west.csv", "NAME,NR\n" + west.join(",1\n").toUtf8() + ",1\n");
    writeText("west.csvt", "String(30),Integer(5)\n");
    writeText("central.csv", "NAME,NR\n" + central.join(",1\n").toUtf8() + ",1\n");
    writeText("central.csvt", "String(30),Integer(5)\n");
    python("python_dbf_tables.py", QStringList{"codepage", path("py850.dbf"), "cp850"} + west);
    python("python_dbf_tables.py", QStringList{"codepage", path("py1250.dbf"), "cp1250"} + central);
    gdalWrite(path("gdal850.dbf"), path("west.csv"), 0x02);
    gdalWrite(path("gdal1250.dbf"), path("central.csv"), 0xC8);

    const struct {
        const char* table;
        std::uint8_t mark;
        QStringList written;
        QString added;
        QString changed;
        int libreOffice;
    } cases[] = {
        {"py850.dbf", 0x02, west, QString::fromUtf8("Größe ½"), QString::fromUtf8("Müller ÄÖÜ"), kLibreOffice850},
        {"gdal850.dbf", 0x02, west, QString::fromUtf8("Größe ½"), QString::fromUtf8("Müller ÄÖÜ"), kLibreOffice850},
        {"py1250.dbf", 0xC8, central, QString::fromUtf8("Ťuk € „ď“"), QString::fromUtf8("Łódź ß"), kLibreOffice1250},
        {"gdal1250.dbf", 0xC8, central, QString::fromUtf8("Ťuk € „ď“"), QString::fromUtf8("Łódź ß"), kLibreOffice1250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_EQ(open(c.table)->codePage().mark(), c.mark);
        EXPECT_EQ(names(c.table), c.written);
        const QByteArray before = testing::readFile(path(c.table));
        appendAndEdit(c.table, c.added, c.changed);
        QStringList expected = c.written;
        expected[0] = c.changed;
        expected << c.added;
        EXPECT_EQ(names(c.table), expected);
        EXPECT_EQ(column(gdalRows(path(c.table)), 0), expected);
        EXPECT_EQ(column(dbfread(path(c.table), {"--by-mark"}), 0), expected);
        EXPECT_EQ(column(libreOfficeRows(path(c.table), c.libreOffice, dir.path()), 0), expected);
        // Records 2 and 3 and the header's layout are the peer's bytes still.
        const QByteArray after = testing::readFile(path(c.table));
        const int headerLength = open(c.table)->headerLength();
        const int recordLength = open(c.table)->recordLength();
        EXPECT_EQ(after.mid(8, headerLength - 8), before.mid(8, headerLength - 8));
        EXPECT_EQ(after.mid(headerLength + recordLength, 2 * recordLength),
                  before.mid(headerLength + recordLength, 2 * recordLength));
    }
}

// A table made here is marked Windows ANSI, so GDAL and dbfread decode its euro sign,
// quotes, dash and umlauts (0x80-0x9F included) without being told; LibreOffice with
// the Windows character set. A table LibreOffice writes carries no mark (0x00), the
// office's own Windows-1252, and reads right here.
TEST_F(CodePageInteropTest, OurTablesAreMarkedWindowsAnsiAndLibreOfficesUnmarkedOnesAreWindows1252) {
    const QStringList rows = {QString::fromUtf8("Bestätigung „Müller“ – 5 €"), QString::fromUtf8("Straße ÄÖÜ äöü ß"),
                              QString::fromUtf8("‚einfach‘ … Œuvre ™")};
    ASSERT_TRUE(Table::create(path("OURS"), {{"NAME", 'C', 40, 0}}).ok());
    {
        std::unique_ptr<Table> table = open("OURS");
        const FieldDef field = table->fields().at(0);
        for (const QString& row : rows)
            ASSERT_TRUE(table->appendRecord({{"NAME", storedBytes(field, row, table->codePage()).value()}}).ok());
        table->commit();
    }
    EXPECT_EQ(column(gdalRows(path("OURS.DBF")), 0), rows);
    EXPECT_EQ(column(dbfread(path("OURS.DBF"), {"--by-mark"}), 0), rows);
    EXPECT_EQ(dbfread(path("OURS.DBF"), {"--by-mark"})["encoding"].toString(), "cp1252");
    EXPECT_EQ(column(libreOfficeRows(path("OURS.DBF"), kLibreOffice1252, dir.path()), 0), rows);

    writeText("lo.csv", "NAME\n" + rows.join('\n').toUtf8() + '\n');
    const QString written = libreOfficeWrite(path("lo.csv"), kLibreOffice1252, dir.path());
    EXPECT_EQ(testing::readFile(written).at(29), 0x00);
    std::unique_ptr<Table> table;
    ASSERT_TRUE(take(table, Table::open(written, ShareMode::Shared)));
    QStringList read;
    for (table->goTop(); !table->eof(); table->skip()) read << table->codePage().decode(table->text("NAME"));
    EXPECT_EQ(read, rows);
}

// Numbers of 20 digits, and of 20 places with 4 decimals, keep every digit: typed here
// and read by dbfread digit for digit; written by GDAL and read here as GDAL wrote them.
TEST_F(CodePageInteropTest, NumbersOfTwentyPlacesKeepEveryDigit) {
    ASSERT_TRUE(Table::create(path("ZAHLEN"), {{"Z", 'N', 20, 0}, {"P", 'N', 20, 4}}).ok());
    const QStringList typed[] = {{"12345678901234567890", "123456789012345.6789"},
                                 {"-1234567890123456789", "-12345678901234.5678"},
                                 {"98765432109876543210", "0,0001"}};
    {
        std::unique_ptr<Table> table = open("ZAHLEN");
        for (const QStringList& row : typed) {
            FieldValues values;
            for (int i = 0; i < 2; ++i)
                values.append(
                    {table->fields()[i].name, storedBytes(table->fields()[i], row[i], table->codePage()).value()});
            ASSERT_TRUE(table->appendRecord(values).ok());
        }
        table->commit();
    }
    const QJsonArray read = dbfread(path("ZAHLEN.DBF"), {"--exact"})["records"].toArray();
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0], (QJsonArray{"12345678901234567890", "123456789012345.6789"}));
    EXPECT_EQ(read[1], (QJsonArray{"-1234567890123456789", "-12345678901234.5678"}));
    EXPECT_EQ(read[2], (QJsonArray{"98765432109876543210", "0.0001"}));
    // GDAL takes N 20 for a double; what it shows is that double.
    const QList<QStringList> gdal = gdalRows(path("ZAHLEN.DBF"));
    ASSERT_EQ(gdal.size(), 3);
    EXPECT_EQ(gdal[0][0].toDouble(), 12345678901234567890.0);

    writeText("gdal.csv", "Z,P\n-1234567890123456789,123456789012345.5\n");
    writeText("gdal.csvt", "Integer64(20),Real(20.4)\n");
    gdalWrite(path("gdal.dbf"), path("gdal.csv"), 0x03);
    std::unique_ptr<Table> table = open("gdal.dbf");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(fieldText(table->fields()[0], table->rawField("Z"), table->codePage()).trimmed(), "-1234567890123456789");
    EXPECT_EQ(fieldText(table->fields()[1], table->rawField("P"), table->codePage()).trimmed(),
              dbfread(path("gdal.dbf"), {"--exact"})["records"].toArray()[0].toArray()[1].toString());
}

}  // namespace
}  // namespace sendwerk::dbf
