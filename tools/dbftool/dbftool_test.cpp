// dbftool run as a program, as an operator would: exit codes, output, one-line errors.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "raw_tables.h"
#include "support/temp_office.h"

namespace {

// Exit code and both output streams of one run, kept separate so that tests can check stdout byte
// for byte.
struct ToolRun {
    int code;
    QByteArray out;
    QByteArray err;
};

// Each test gets a fresh QTemporaryDir, removed when the fixture ends, so tables from one test
// never reach another.
class DbftoolTest : public ::testing::Test {
protected:
    // A table written by python3-dbf (tests/dbf/python_dbf_tables.py).
    void peerTable(const QStringList& arguments) {
        // Runs the peer script with python3 and fails the test, showing the script's stderr, if
        // the script does not finish within 30 s or exits non-zero.
        QProcess peer;
        peer.start("/usr/bin/python3",
                   QStringList{sendwerk::testing::sourceDir() + "/tests/dbf/python_dbf_tables.py"} + arguments);
        ASSERT_TRUE(peer.waitForFinished(30000) && peer.exitCode() == 0) << peer.readAllStandardError().toStdString();
    }
    ToolRun dbftool(const QStringList& arguments) {
        QProcess process;
        // Runs in the temporary folder, so relative table names such as "best" resolve there.
        process.setWorkingDirectory(dir.path());
        process.start(sendwerk::testing::binaryDir() + QStringLiteral("/tools/dbftool/dbftool"), arguments);
        // A hang is reported as code -1 with "did not finish" on stderr, so the expectations fail
        // instead of blocking the run.
        if (!process.waitForFinished(30000)) return {-1, {}, "did not finish"};
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
    QTemporaryDir dir;
};

// The steps run in order against one table, each relying on the ones before it. The second append
// names the table "BEST.DBF" and still reaches the same file, as the two-record dump shows. The
// seek for "    43" expects code 1 and an empty stdout, because the not-found message goes to
// stderr.
TEST_F(DbftoolTest, CreateAppendDumpIndexAndSeek) {
    const struct {
        QStringList arguments;
        int code;
        QByteArray out;
    } steps[] = {
        {{"create", "best", "AUFTRNR:N:6", "NAME:C:10", "BETRAG:N:8:2", "TAG:D", "OK:L", "NOTIZ:M"}, 0, ""},
        {{"append", "best", "AUFTRNR=42", QString::fromUtf8("NAME=Müller €"), "BETRAG=-3", "TAG=20240715", "OK=T",
          "NOTIZ=Email: k@f\r\nZeile 2"},
         0,
         ""},
        {{"append", "BEST.DBF", "AUFTRNR=7", "NAME=a,\"b\"", "OK=f"}, 0, ""},
        {{"dump", "best"},
         0,
         "RECNO\tDELETED\tAUFTRNR\tNAME\tBETRAG\tTAG\tOK\tNOTIZ\n"
         "1\t\t42\tM\xC3\xBCller \xE2\x82\xAC\t-3.00\t20240715\tT\tEmail: k@f\\r\\nZeile 2\n"
         "2\t\t7\ta,\"b\"\t\t\tF\t\n"},
        {{"dump", "best", "--csv"},
         0,
         "RECNO,DELETED,AUFTRNR,NAME,BETRAG,TAG,OK,NOTIZ\n"
         "1,,42,M\xC3\xBCller \xE2\x82\xAC,-3.00,20240715,T,\"Email: k@f\r\nZeile 2\"\n"
         "2,,7,\"a,\"\"b\"\"\",,,F,\n"},
        {{"index", "best", "xauftrnr.ntx", "STR(AUFTRNR,6)"}, 0, ""},
        {{"seek", "best", "xauftrnr.ntx", "     7"}, 0, "2\t\t7\ta,\"b\"\t\t\tF\t\n"},
        {{"seek", "best", "xauftrnr.ntx", "    43"}, 1, ""},
        {{"info", "best"}, 0, ""},
    };
    for (const auto& step : steps) {
        const ToolRun run = dbftool(step.arguments);
        const std::string what = step.arguments.join(' ').toStdString();
        EXPECT_EQ(run.code, step.code) << what << ": " << run.err.toStdString();
        // info's output includes the last update date, so it is not compared whole; only stable
        // lines are checked after the loop.
        if (step.arguments[0] != "info") {
            EXPECT_EQ(run.out, step.out) << what;
        }
    }
    // Named in the case of the name: LibreOffice on Linux looks for "best.dbt" beside "best.dbf".
    EXPECT_EQ(QDir(dir.path()).entryList({"best.*"}, QDir::Files, QDir::Name), (QStringList{"best.dbf", "best.dbt"}));
    const ToolRun info = dbftool({"info", "best"});
    EXPECT_TRUE(info.out.contains("records: 2\n")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("  BETRAG N 8 2\n")) << info.out.toStdString();
    // 0x83 is the version byte the tool reports for a dBASE III table with a memo field, here
    // NOTIZ.
    EXPECT_TRUE(info.out.contains("version: 0x83")) << info.out.toStdString();
}

TEST_F(DbftoolTest, DumpsAPeerTableWithUmlautsMemosAndADeletedRecord) {
    QProcess peer;
    peer.start("/usr/bin/python3",
               {sendwerk::testing::sourceDir() + "/tests/dbf/python_dbf_write.py", dir.path() + "/peer.dbf"});
    ASSERT_TRUE(peer.waitForFinished(30000) && peer.exitCode() == 0) << peer.readAllStandardError().toStdString();
    // "peer" finds peer.dbf written by python3-dbf. Its third record is deleted, so its DELETED
    // column holds "*" while its values are still dumped.
    const ToolRun run = dbftool({"dump", "peer"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "RECNO\tDELETED\tNAME\tBETRAG\tTAG\tOK\tNOTIZ\n"
              "1\t\tM\xC3\xBCller\t-3.50\t20240715\tT\tEmail: k@f\\r\\nZweite Zeile \xC3\xA4\xC3\xB6\xC3\xBC\n"
              "2\t\tWei\xC3\x9F\t12345.67\t\tF\t\n"
              "3\t*\tgel\xC3\xB6scht\t1.00\t19991231\t\tweg\n");
}

TEST_F(DbftoolTest, DumpsFoxProAndVisualFoxProTablesInTheirCodePages) {
    // Writes the two peer tables into the fixture's folder before any case reads them.
    peerTable({"foxpro", dir.path() + "/fox.dbf"});
    peerTable({"visualfoxpro", dir.path() + "/vfp.dbf"});
    const struct {
        const char* table;
        QByteArray dump;
        QByteArray info;  // a line of the info
    } cases[] = {
        {"fox",
         "RECNO\tDELETED\tNAME\tBETRAG\tKURS\tTAG\tOK\tNOTIZ\n"
         "1\t\tM\xC3\xBCller\t-3.50\t1.500\t20240715\tT\tMemo \xC3\xA4\xC3\xB6\xC3\xBC\n"
         "2\t\tWei\xC3\x9F\t12345.67\t\t\tF\t\n",
         "code page: 0x02 (DOS 850)\n"},
        {"vfp",
         "RECNO\tDELETED\tNAME\tBETRAG\tKURS\tANZAHL\tTAG\tOK\tNOTIZ\tPREIS\tWANN\tWERT\n"
         "1\t\tM\xC3\xBCller\t-3.50\t1.500\t42\t20240715\tT\tMemo \xC3\xA4\xC3\xB6\xC3\xBC\t12.5000\t"
         "20240715 12:34:56\t2.5\n"
         "2\t\tWei\xC3\x9F\t12345.67\t\t-7\t\tF\t\t0.0000\t\t0\n",
         "version: 0x30 (Visual FoxPro)\n"},
    };
    // Each case checks the full dump and one info line, the code page or the version, that sets
    // the table apart.
    for (const auto& c : cases) {
        const ToolRun dump = dbftool({"dump", c.table});
        EXPECT_EQ(dump.code, 0) << c.table << ": " << dump.err.toStdString();
        EXPECT_EQ(dump.out, c.dump) << c.table;
        const ToolRun info = dbftool({"info", c.table});
        EXPECT_TRUE(info.out.contains(c.info)) << info.out.toStdString();
    }
}

// What other programs write for no value reads as empty: a number of asterisks, a
// date of zeros; a deleted record carries its mark.
TEST_F(DbftoolTest, OtherProgramsEmptyMarkersReadEmptyAndDeletedRecordsAreMarked) {
    // Each raw record string is 14 characters: a deletion flag, five for N and eight for TAG. The
    // second record starts with "*".
    sendwerk::dbf::testing::writeFile(
        dir.path() + "/leer.dbf",
        sendwerk::dbf::testing::rawTable({{"N", 'N', 5}, {"TAG", 'D', 8}},
                                         {" *****00000000", "*   4220240715", "     0        "}));
    const ToolRun run = dbftool({"dump", "leer"});
    // Record 1 reads empty for both the asterisks and the zero date. Record 2 is marked deleted
    // and reads 42. Record 3 keeps "0", since a zero is not empty, while its blank date reads
    // empty.
    EXPECT_EQ(run.out, "RECNO\tDELETED\tN\tTAG\n1\t\t\t\n2\t*\t42\t20240715\n3\t\t0\t\n");
}

TEST_F(DbftoolTest, NumbersKeepEveryDigitAndTablesTheirCodePage) {
    ASSERT_EQ(dbftool({"create", "zahlen", "Z:N:20", "P:N:20:4", "NAME:C:10"}).code, 0);
    EXPECT_TRUE(QFile::exists(dir.path() + "/zahlen.dbf")) << "a name in small letters, small extensions";
    EXPECT_TRUE(dbftool({"info", "zahlen"}).out.contains("code page: 0x03 (Windows-1252)\n"));
    // Z keeps all 20 digits. P is given with a decimal comma, which the dump shows with a point.
    ASSERT_EQ(dbftool({"append", "zahlen", "Z=12345678901234567890", "P=-12345678901234,5678",
                       QString::fromUtf8("NAME=€ „x“")})
                  .code,
              0);
    EXPECT_EQ(dbftool({"dump", "zahlen"}).out,
              "RECNO\tDELETED\tZ\tP\tNAME\n1\t\t12345678901234567890\t-12345678901234.5678\t\xE2\x82\xAC "
              "\xE2\x80\x9Ex\xE2\x80\x9C\n");
    // Five decimals cannot go into a field with four, so the append fails with exit 2 rather than
    // rounding.
    const ToolRun rounded = dbftool({"append", "zahlen", "P=1.23456"});
    EXPECT_EQ(rounded.code, 2);
    EXPECT_TRUE(rounded.err.contains(
        QString::fromUtf8("„1.23456“ passt nicht in P: höchstens 4 Stellen nach dem Komma").toUtf8()))
        << rounded.err.toStdString();

    // A table in code page 850 from the peer script. "Köln" fits its code page and is appended,
    // while the euro sign does not and is refused.
    peerTable({"codepage", dir.path() + "/west.dbf", "cp850", QString::fromUtf8("Müller Straße")});
    ASSERT_EQ(dbftool({"append", "west", QString::fromUtf8("NAME=Köln")}).code, 0);
    const ToolRun euro = dbftool({"append", "west", QString::fromUtf8("NAME=5 €")});
    EXPECT_EQ(euro.code, 2);
    EXPECT_TRUE(euro.err.contains(QString::fromUtf8("die DOS 850 nicht kennt: €").toUtf8())) << euro.err.toStdString();
    // Only two records appear, showing that the refused append wrote nothing.
    EXPECT_EQ(dbftool({"dump", "west"}).out,
              "RECNO\tDELETED\tNAME\tNR\n1\t\tM\xC3\xBCller Stra\xC3\x9F"
              "e\t1\n2\t\tK\xC3\xB6ln\t\n");
}

TEST_F(DbftoolTest, AppendNamesTheIndexesBesideTheTableThatNeedRebuilding) {
    ASSERT_EQ(dbftool({"create", "best", "AUFTRNR:N:6", "NAME:C:10"}).code, 0);
    ASSERT_EQ(dbftool({"create", "other", "KUNDE:C:10"}).code, 0);
    // With no .ntx file in the folder yet, append prints nothing on stderr.
    ASSERT_EQ(dbftool({"append", "best", "AUFTRNR=1"}).err, "") << "no index yet, nothing to say";
    ASSERT_EQ(dbftool({"index", "best", "XAUFTRNR.NTX", "STR(AUFTRNR,6)"}).code, 0);
    // This index lies in the same folder, but its key KUNDE is not a field of best, so append must
    // not name it.
    ASSERT_EQ(dbftool({"index", "other", "xkunde.ntx", "KUNDE"}).code, 0);

    const ToolRun run = dbftool({"append", "best", "AUFTRNR=42"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err,
              "dbftool: XAUFTRNR.NTX beside the table does not hold the new record; rebuild it: "
              "dbftool index best XAUFTRNR.NTX 'STR(AUFTRNR,6)'\n")
        << "the index of the other table is not named";
    // The stale index does not find 42 until it is rebuilt; after that the same seek succeeds.
    EXPECT_EQ(dbftool({"seek", "best", "XAUFTRNR.NTX", "    42"}).code, 1) << "the stale index, as the notice says";
    ASSERT_EQ(dbftool({"index", "best", "XAUFTRNR.NTX", "STR(AUFTRNR,6)"}).code, 0);
    EXPECT_EQ(dbftool({"seek", "best", "XAUFTRNR.NTX", "    42"}).code, 0);
}

TEST_F(DbftoolTest, ErrorsAreOneLineNamingTheFileAndChangeNothing) {
    // One table that every failing case below is tried against; none of the cases may change it.
    ASSERT_EQ(dbftool({"create", "T", "NAME:C:5", "N:N:3"}).code, 0);
    const struct {
        QStringList arguments;
        const char* names;    // the file the message names
        const char* message;  // part of it
    } cases[] = {
        {{"append", "T", QString::fromUtf8("NAME=ĉ")}, "T.DBF", "Windows-1252 nicht kennt"},
        {{"append", "T", "N=1000"}, "T.DBF", "passt nicht"},
        {{"append", "T", "NAME=sechs6"}, "T.DBF", "„sechs6“ ist zu lang für NAME (höchstens 5 Zeichen)"},
        {{"append", "T", QString::fromUtf8("NAME=Müller")}, "T.DBF", "zu lang für NAME"},
        {{"append", "T", "N=zwei"}, "T.DBF", "keine Zahl"},
        {{"append", "T", "FEHLT=1"}, "T.DBF", "no field FEHLT"},
        {{"append", "T", "NAME"}, "T.DBF", "NAME=VALUE"},
        {{"dump", "fehlt"}, "fehlt.DBF", "kann nicht geöffnet werden: nicht vorhanden"},
        {{"create", "U", "NAME:C"}, "U.DBF", "width of C must be 1 to 254"},
        {{"create", "U", "VIELZULANGERNAME:C:5"}, "U.DBF", "1 to 10 characters"},
        {{"create", "U", "X"}, "U", "NAME:TYPE:WIDTH"},
        {{"seek", "T", "fehlt.ntx", "1"}, "fehlt.ntx", "kann nicht geöffnet werden: nicht vorhanden"},
        {{"index", "T", "x.ntx", "UPPER(NAME)"}, "x.ntx", "is supported"},
    };
    // Every failure must end with exit 2 and a single stderr line that begins "dbftool: " and
    // names the file concerned.
    for (const auto& c : cases) {
        const ToolRun run = dbftool(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.code, 2) << what;
        EXPECT_TRUE(run.err.startsWith("dbftool: ")) << what << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.names)) << what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << what << ": " << run.err.toStdString();
    }
    // After every refused append, T still has only its header line.
    EXPECT_EQ(dbftool({"dump", "T"}).out, "RECNO\tDELETED\tNAME\tN\n") << "no record was appended";
    // An unknown command falls through to the usage text and exit 2.
    EXPECT_EQ(dbftool({"frobnicate"}).code, 2);
}

}  // namespace
