// Damaged and unusual table files: each gives a clear DbfError naming the file and the
// fault, or a defined result, never a crash or a read outside the file.
#include "dbf/table.h"

#include "raw_tables.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>
#include "support/take.h"

using sendwerk::testing::take;

namespace sendwerk::dbf {
namespace {

using testing::RawField;
using testing::rawTable;
using testing::writeFile;

// A record is one flag byte plus widths 4 and 3, so 8 bytes. The header is 32 + 2 × 32 + 1 = 97
// bytes: field descriptors start at 32 and 64, and the terminator is at 96.
const QList<RawField> twoFields = {{"NAME", 'C', 4}, {"ZAHL", 'N', 3}};

// Returns a patched copy; the caller keeps the offset inside the bytes. The tests use offset 0 for
// the version byte, 1 for the year and 29 for the code page.
QByteArray withByte(QByteArray bytes, int at, char value) {
    bytes[at] = value;
    return bytes;
}

// Writes a little-endian 16-bit word; offset 8 is the header length and offset 10 the record
// length.
QByteArray withU16(QByteArray bytes, int at, quint16 value) {
    qToLittleEndian<quint16>(value, bytes.data() + at);
    return bytes;
}

// Offset 4 holds the 32-bit record count.
QByteArray withU32(QByteArray bytes, int at, quint32 value) {
    qToLittleEndian<quint32>(value, bytes.data() + at);
    return bytes;
}

class BadInputTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

// Each case patches a copy of a valid table, and the error text must contain both the cause
// fragment and "T.DBF". For "field width 0", the record length is also set to 4 (1 + 0 + 3), so
// the width is the only fault.
TEST_F(BadInputTest, DamagedHeadersAreRefusedWithFileAndCause) {
    const QByteArray good = rawTable(twoFields, {" abcd  1"});
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty file", "", "ist keine Tabelle: zu kurz für einen Tabellenkopf (0 Bytes)"},
        {"20 bytes", good.left(20), "zu kurz für einen Tabellenkopf"},
        {"garbage", QByteArray(300, 'G'), "ist keine dBASE-Tabelle (unbekanntes Versionsbyte 0x47)"},
        {"dBASE IV memo", withByte(good, 0, char(0x8B)),
         "ist eine dBASE-IV-Tabelle mit Memos (Versionsbyte 0x8B); der dBASE-Treiber liest nur dBASE-III-Tabellen"},
        {"FoxPro memo", withByte(good, 0, char(0xF5)), "ist eine FoxPro-Tabelle mit Memos (Versionsbyte 0xF5)"},
        {"Visual FoxPro 0x30", withByte(good, 0, 0x30), "ist eine Visual-FoxPro-Tabelle (Versionsbyte 0x30)"},
        {"Visual FoxPro 0x32", withByte(good, 0, 0x32), "ist eine Visual-FoxPro-Tabelle (Versionsbyte 0x32)"},
        {"header length beyond the file", withU16(good, 8, 4000), "Kopflänge 4000 reicht über das Dateiende"},
        {"header length too small", withU16(good, 8, 40), "Kopflänge 40 ist zu klein"},
        {"record length too small for the fields", withU16(good, 10, 5), "die Satzlänge ist aber 5"},
        {"record length 0", withU16(good, 10, 0), "Satzlänge 0 ist zu klein"},
        {"no fields", withByte(good, 32, 0x0D), "beschreibt keine Felder"},
        {"unknown field type", withByte(good, 32 + 11, 'X'), "Feld NAME hat den unbekannten Typ 0x58"},
        {"field width 0", withU16(withByte(good, 32 + 16, 0), 10, 4), "Feld NAME hat die Breite 0"},
        {"name with control bytes", withByte(good, 33, 0x07), "außerhalb von ASCII"},
        {"name empty", withByte(good, 32, 0), "hat keinen Namen"},
        // One damaged word: every record would be read shifted or counted wrongly.
        {"header length one too large", withU16(good, 8, 98), "Kopflänge 98 passt nicht zu 2 Feldbeschreibungen"},
        {"header length one too small", withU16(good, 8, 96), "Kopflänge 96 passt nicht"},
        {"record length one too large", withU16(good, 10, 9), "die Felder brauchen 8 Bytes"},
        {"record length high byte damaged", withU16(good, 10, 8 + 256), "die Satzlänge ist aber 264"},
        {"no terminator", withByte(good, 96, 'N'), "haben kein Endezeichen"},
        {"code page not known", withByte(good, 29, 0x7B),
         "nennt im Tabellenkopf (Byte 29) die unbekannte Codeseite 0x7B"},
    };
    for (const auto& c : cases) {
        writeFile(path("T.DBF"), c.bytes);
        std::unique_ptr<Table> table;
        try {
            // The path is given without its extension; open finds T.DBF. The cases expect value()
            // to throw DbfError rather than return a table.
            table = std::move(Table::open(path("T"), ShareMode::Shared).value());
            ADD_FAILURE() << c.what << ": opened";
        } catch (const DbfError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
            EXPECT_NE(text.find("T.DBF"), std::string::npos) << c.what << ": " << text;
        }
    }
}

// A larger record length made the table read as empty, and the next append wrote over
// every old record. Whatever the damage, the file must stay byte for byte as it was.
TEST_F(BadInputTest, ATableWithADamagedHeaderIsNeverWrittenInto) {
    // 9 and 264 make the record length disagree with the fields, and 98 and 129 are wrong header
    // lengths for two fields. Each must refuse the append and leave the three records untouched.
    const QByteArray good = rawTable(twoFields, {" abcd  1", " efgh  2", " ijkl  3"});
    const QByteArray cases[] = {withU16(good, 10, 9), withU16(good, 10, 8 + 256), withU16(good, 8, 98),
                                withU16(good, 8, 129)};
    for (const QByteArray& damaged : cases) {
        writeFile(path("T.DBF"), damaged);
        EXPECT_THROW((void)Table::open(path("T"), ShareMode::Shared).value()->appendRecord({{"NAME", "neu"}}),
                     DbfError);
        EXPECT_EQ(testing::readFile(path("T.DBF")), damaged);
    }
}

TEST_F(BadInputTest, AMissingTableIsAHardErrorNotInUse) {
    std::unique_ptr<Table> table;
    // A missing file throws DbfError from open itself instead of returning a result.
    EXPECT_THROW(Table::open(path("fehlt"), ShareMode::Shared), DbfError);
    EXPECT_EQ(table, nullptr);
}

// A claimed count beyond the file is clipped in both modes; a smaller claim is kept only in
// Exclusive mode. Example: the file is 97 + 24 + 1 bytes; cutting 4 bytes removes the end byte and
// 3 bytes of record 3, which leaves 2 full records.
TEST_F(BadInputTest, RecordCountFollowsWhatTheFileHolds) {
    const QByteArray three = rawTable(twoFields, {" a     1", " b     2", " c     3"});
    const struct {
        const char* what;
        QByteArray bytes;
        ShareMode mode;
        int count;
    } cases[] = {
        {"header claims 1000, exclusive", withU32(three, 4, 1000), ShareMode::Exclusive, 3},
        {"header claims 1000, shared", withU32(three, 4, 1000), ShareMode::Shared, 3},
        {"header claims 1, shared counts the file", withU32(three, 4, 1), ShareMode::Shared, 3},
        {"header claims 1, exclusive trusts it", withU32(three, 4, 1), ShareMode::Exclusive, 1},
        {"last record cut off", three.left(three.size() - 4), ShareMode::Shared, 2},
        {"no end-of-file byte", three.left(three.size() - 1), ShareMode::Shared, 3},
        {"header only, no records", rawTable(twoFields, {}).chopped(1), ShareMode::Shared, 0},
    };
    for (const auto& c : cases) {
        writeFile(path("T.DBF"), c.bytes);
        std::unique_ptr<Table> table;
        ASSERT_TRUE(take(table, Table::open(path("T"), c.mode))) << c.what;
        EXPECT_EQ(table->recCount(), c.count) << c.what;
        int seen = 0;
        for (table->goTop(); !table->eof(); table->skip()) ++seen;
        EXPECT_EQ(seen, c.count) << c.what;
        // Going one past the last record must land on eof, not read beyond the file.
        table->goTo(c.count + 1);
        EXPECT_TRUE(table->eof()) << c.what;
    }
}

TEST_F(BadInputTest, HeaderLengthIsTrustedForBothTerminators) {
    // 0x0D 0x00 terminator: header length 32n + 34, record 1 starts after the 0x00.
    QByteArray bytes = rawTable(twoFields, {});
    bytes.chop(1);
    bytes += '\0';
    bytes = withU16(bytes, 8, static_cast<quint16>(bytes.size()));
    bytes += QByteArray(" wxyz 42") + '\x1A';
    writeFile(path("T.DBF"), bytes);
    std::unique_ptr<Table> table;
    ASSERT_TRUE(take(table, Table::open(path("T"), ShareMode::Shared)));
    EXPECT_EQ(table->text("NAME"), "wxyz");
    EXPECT_EQ(table->number("ZAHL"), 42.0);
}

// The year byte maps as 126 → 2026, 100 → 2000, 99 → 1999 and 24 → 2024.
TEST_F(BadInputTest, YearByteOfEitherKindOfWriter) {
    const struct {
        char year;
        int expected;
    } cases[] = {{126, 2026}, {100, 2000}, {99, 1999}, {24, 2024}};
    for (const auto& c : cases) {
        writeFile(path("T.DBF"), withByte(rawTable(twoFields, {}), 1, c.year));
        std::unique_ptr<Table> table;
        ASSERT_TRUE(take(table, Table::open(path("T"), ShareMode::Shared)));
        EXPECT_EQ(table->lastUpdate(), QDate(c.expected, 7, 15)) << int(c.year);
    }
}

TEST_F(BadInputTest, WideCharacterFieldsKeepTheirHighWidthByte) {
    // Width 300 stored as 44 + 256 * 1 in the decimals byte; the record length decides.
    QByteArray bytes = rawTable({{"LANG", 'C', 44, 1}}, {}).chopped(1);
    bytes = withU32(withU16(bytes, 10, 301), 4, 1);
    writeFile(path("T.DBF"), bytes + " " + QByteArray(299, 'x') + "y\x1A");
    std::unique_ptr<Table> table;
    ASSERT_TRUE(take(table, Table::open(path("T"), ShareMode::Shared)));
    EXPECT_EQ(table->fields()[0].width, 300);
    EXPECT_EQ(table->text("LANG").size(), 300);
}

TEST_F(BadInputTest, BadMemoPointersAndFiles) {
    const QList<RawField> memo = {{"M", 'M', 10}};
    // Block 0 names 3 as the next free block. Block 1 holds "eins" ended by 0x1A bytes, and block
    // 2 runs to the end of the file.
    QByteArray dbt(512, '\0');
    dbt[0] = 3;
    dbt += QByteArray("eins\x1A\x1A").leftJustified(512, '\0');
    dbt += "ohne Ende";  // block 2 without terminator: read up to the end of the file
    writeFile(path("T.DBT"), dbt);
    writeFile(path("T.DBF"),
              rawTable(memo, {"          1", "          2", "        999", " kaputt!!!!", "           "}, char(0x83)));
    std::unique_ptr<Table> table;
    ASSERT_TRUE(take(table, Table::open(path("T"), ShareMode::Shared)));
    const struct {
        int record;
        const char* memo;     // expected text, or null for an error
        const char* message;  // part of the error
    } cases[] = {
        {1, "eins", nullptr},
        {2, "ohne Ende", nullptr},
        {3, nullptr, "Memoblock 999 liegt hinter dem Ende"},
        {4, nullptr, "kaputten Memoverweis im Feld M"},
        {5, "", nullptr},
    };
    for (const auto& c : cases) {
        table->goTo(c.record);
        if (c.memo) {
            EXPECT_EQ(table->memo("M"), c.memo) << c.record;
            continue;
        }
        try {
            table->memo("M");
            ADD_FAILURE() << c.record << ": no error";
        } catch (const DbfError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.record << ": " << e.what();
        }
    }
    // A header that points into used blocks must not make a new memo overwrite them.
    table->goTo(5);
    table->putMemo("M", "neu");
    EXPECT_EQ(table->rawField("M"), "         3");
    table->goTo(1);
    EXPECT_EQ(table->memo("M"), "eins");
    table->goTo(2);
    EXPECT_TRUE(table->memo("M").startsWith("ohne Ende"));
}

TEST_F(BadInputTest, AMemoTableWithoutItsDbtIsRefused) {
    // A memo table (0x83) with no T.DBT beside it is refused, and the error names the memo file.
    writeFile(path("T.DBF"), rawTable({{"M", 'M', 10}}, {}, char(0x83)));
    std::unique_ptr<Table> table;
    try {
        table = std::move(Table::open(path("T"), ShareMode::Shared).value());
        ADD_FAILURE() << "opened";
    } catch (const DbfError& e) {
        EXPECT_NE(std::string(e.what()).find("die Memodatei"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace sendwerk::dbf
