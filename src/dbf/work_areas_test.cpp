/*
 * Checks WorkAreas against a temporary office whose drive map points C: at a scratch folder. The
 * fixture creates an empty LOG_SENDWERK table before each test. The tests cover alias rules and
 * area numbering, shared and exclusive opening across areas, the split between failed results and
 * thrown DbfError, and seeking through an NTX index.
 */
#include "dbf/work_areas.h"

#include "dbf/ntx_builder.h"
#include "support/temp_office.h"

#include <gtest/gtest.h>

namespace sendwerk::dbf {
namespace {

using sendwerk::testing::TempOffice;

const QList<FieldDef> logFields = {{"AUFTRNR", 'C', 6, 0}, {"ART", 'C', 1, 0}};

class WorkAreasTest : public ::testing::Test {
protected:
    // The resolver is built from the office's drives, so the constructor's create() already runs
    // through the drive map.
    WorkAreasTest() : areas(PathResolver(office.drives())) {
        office.makeFolder("CMail");
        EXPECT_TRUE(areas.create("C:\\CMAIL\\LOG_SENDWERK", logFields));
    }
    TempOffice office;
    WorkAreas areas;
};

TEST_F(WorkAreasTest, OpensThroughTheDriveMapWithTheBaseNameAsAlias) {
    EXPECT_TRUE(office.exists("CMail/LOG_SENDWERK.DBF"));
    areas.select(28);
    // A lower-case DOS path reaches the file created as "CMail/LOG_SENDWERK.DBF", and with no
    // alias given the base name becomes the alias.
    ASSERT_TRUE(areas.use("C:\\cmail\\log_sendwerk", ShareMode::Shared));
    EXPECT_EQ(areas.alias(28), "LOG_SENDWERK");
    EXPECT_TRUE(areas.isOpen(28));
    // Only 28 is taken, so 1 is the lowest free number; once 1 is open it becomes 2.
    EXPECT_EQ(areas.newArea(), 1);
    areas.select(1);
    ASSERT_TRUE(areas.use("C:\\CMail\\LOG_SENDWERK.DBF", ShareMode::Shared, "log"));
    EXPECT_EQ(areas.alias(1), "LOG");
    EXPECT_EQ(areas.newArea(), 2);
    // Alias lookup ignores letter case; the failed lookup after it leaves 28 selected.
    EXPECT_TRUE(areas.selectAlias("log_sendwerk"));
    EXPECT_EQ(areas.selected(), 28);
    EXPECT_FALSE(areas.selectAlias("NOPE"));
    EXPECT_EQ(areas.selected(), 28);
}

// Both areas hold the same file in shared mode, so a record committed through area 28 is read back
// through area 1.
TEST_F(WorkAreasTest, AppendInOneAreaIsSeenInAnother) {
    areas.select(28);
    EXPECT_TRUE(areas.use("C:\\CMAIL\\LOG_SENDWERK", ShareMode::Shared));
    areas.select(1);
    EXPECT_TRUE(areas.use("C:\\CMAIL\\LOG_SENDWERK", ShareMode::Shared, "LOG"));
    areas.select(28);
    areas.current().appendBlank();
    areas.current().put("AUFTRNR", "123456");
    areas.current().commit();
    Table* other = areas.area(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->recCount(), 1);
    other->goTop();
    EXPECT_EQ(other->text("AUFTRNR"), "123456");
}

TEST_F(WorkAreasTest, ExclusiveUseMeetsTheNetworkError) {
    areas.select(28);
    EXPECT_TRUE(areas.use("C:\\CMAIL\\LOG_SENDWERK", ShareMode::Shared));
    areas.select(2);
    // A lock conflict is a failed Result, not an exception, and the failed open leaves area 2
    // empty.
    EXPECT_FALSE(areas.use("C:\\CMAIL\\LOG_SENDWERK", ShareMode::Exclusive));
    EXPECT_FALSE(areas.isOpen(2));
    EXPECT_THROW(areas.current(), DbfError);
    areas.select(28);
    areas.close();
    areas.select(2);
    // After area 28 is closed, nothing else holds the file, so exclusive succeeds, and the
    // following shared open in area 3 is refused.
    EXPECT_TRUE(areas.use("C:\\CMAIL\\LOG_SENDWERK", ShareMode::Exclusive));
    areas.select(3);
    EXPECT_FALSE(areas.use("C:\\CMAIL\\LOG_SENDWERK", ShareMode::Shared));
}

TEST_F(WorkAreasTest, HardErrorsAreExceptions) {
    areas.select(1);
    // A missing table and an unmapped drive throw instead of returning a failure.
    EXPECT_THROW(areas.use("C:\\CMAIL\\FEHLT", ShareMode::Shared), DbfError);
    EXPECT_THROW(areas.use("Q:\\X", ShareMode::Shared), DbfError);  // unmapped drive
    EXPECT_THROW(areas.setIndex("C:\\CMAIL\\X"), DbfError);         // nothing open
    EXPECT_TRUE(areas.use("C:\\CMAIL\\LOG_SENDWERK", ShareMode::Shared));
    EXPECT_THROW(areas.setIndex("C:\\CMAIL\\XAUFTRNR"), DbfError);  // missing index
}

TEST_F(WorkAreasTest, CommitAllAndCloseAll) {
    areas.select(28);
    EXPECT_TRUE(areas.use("C:\\CMAIL\\LOG_SENDWERK", ShareMode::Shared));
    areas.current().appendBlank();
    areas.current().put("ART", "M");
    // commitAll must write the pending record before closeAll destroys the table, or the reopened
    // file would not show "M".
    areas.commitAll();
    areas.closeAll();
    EXPECT_FALSE(areas.isOpen(28));
    areas.select(1);
    EXPECT_TRUE(areas.use("C:\\CMAIL\\LOG_SENDWERK", ShareMode::Exclusive));
    areas.current().goTop();
    EXPECT_EQ(areas.current().text("ART"), "M");
}

TEST_F(WorkAreasTest, OrderLookupThroughAnIndexOnTheDosPath) {
    office.makeFolder("ZUMA");
    EXPECT_TRUE(
        areas.create("C:\\ZUMA\\best", {{"AUFTRNR", 'N', 6, 0}, {"ANSP_KTOI", 'C', 40, 0}, {"NOTIZ", 'M', 10, 0}}));
    areas.select(1);
    ASSERT_TRUE(areas.use("C:\\ZUMA\\BEST", ShareMode::Exclusive));
    for (int nr : {123456, 42, 7}) {
        areas.current().appendBlank();
        areas.current().putNumber("AUFTRNR", nr);
        areas.current().put("ANSP_KTOI", " kunde" + QByteArray::number(nr) + "@example.org ");
        areas.current().putMemo("NOTIZ", "Email: n" + QByteArray::number(nr) + "@example.org\r\n");
    }
    // The index key is STR(AUFTRNR,6), right-aligned to six characters, so 42 is sought as "
    // 42".
    buildIndex(areas.current(), office.native("ZUMA/xauftrnr.ntx"), "STR(AUFTRNR,6)");
    areas.close();

    ASSERT_TRUE(areas.use("C:\\ZUMA\\best", ShareMode::Shared));
    // The file was written as "xauftrnr.ntx"; the upper-case name with no extension still finds
    // it.
    areas.setIndex("C:\\ZUMA\\XAUFTRNR");  // extension added, letter case matched
    Table& best = areas.current();
    EXPECT_EQ(best.indexExpression(), "STR(AUFTRNR,6)");
    ASSERT_TRUE(best.seek(QByteArray("    42")));
    // Field names match regardless of case; text() keeps the leading blank but drops the trailing
    // one.
    EXPECT_EQ(best.text("ansp_ktoi"), " kunde42@example.org");
    EXPECT_EQ(best.memo("notiz"), "Email: n42@example.org\r\n");
    // A missed seek leaves the table at eof, where every field reads empty.
    EXPECT_FALSE(best.seek(QByteArray("    43")));
    EXPECT_TRUE(best.eof());
    EXPECT_EQ(best.text("ANSP_KTOI"), "") << "a missing order reads as empty fields";
}

}  // namespace
}  // namespace sendwerk::dbf
