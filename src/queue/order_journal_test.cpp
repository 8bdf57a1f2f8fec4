/*
 * Tests OrderJournal against files in a temporary office. The first test writes journal texts by
 * hand and checks which step open() reads for recipients 1 and 2. The second drives the step
 * methods and reopens the file to see what reached disk, including when the file goes away. The
 * third checks the message given when the journal cannot be written. header() rebuilds the
 * journal's first line so that texts can be written for these bytes or for other ones.
 */
#include "queue/order_journal.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "platform/file_system.h"
#include "support/temp_office.h"

namespace sendwerk {
namespace {

using Step = OrderJournal::Step;

const QString kOrder = QStringLiteral("C:\\Ausgang\\Liste_100001_x.ausg");
const QByteArray kBytes = "{a@x.de, b@x.de}|||B|||T|||";

QByteArray header(const QByteArray& order) {
    return "sendwerk-auftragsjournal 1 sha256=" + QCryptographicHash::hash(order, QCryptographicHash::Sha256).toHex() +
           '\n';
}

class OrderJournalTest : public ::testing::Test {
protected:
    testing::TempOffice office;
    FileSystem files{PathResolver(office.drives())};
};

// What a restart reads from a journal left behind: only what belongs to these order
// bytes, and only lines that were written whole.
TEST_F(OrderJournalTest, ARestartReadsWhatWasWrittenWholeForTheseBytes) {
    // The hex is written exactly as the journal writes addresses. The leading space in b checks
    // that an address with a space still reads back whole.
    const QByteArray a = QByteArray("a@x.de").toHex();
    const QByteArray b = QByteArray(" b@x.de").toHex();
    const struct {
        const char* name;
        QByteArray text;
        Step first, second;
    } cases[] = {
        {"none", {}, Step::None, Step::None},
        {"sending", header(kBytes) + "1 sendet " + a + '\n', Step::Sending, Step::None},
        {"every step",
         header(kBytes) + "1 sendet " + a + "\n1 ergebnis M " + a + "\n1 protokolliert\n1 abgelegt\n2 ergebnis Q " + b +
             "\n",
         Step::Filed, Step::Outcome},
        {"a line cut short", header(kBytes) + "1 ergebnis M " + a + "\n1 protokol", Step::Outcome, Step::None},
        {"started anew", header(kBytes) + "1 sendet " + a + "\n1 offen\n", Step::None, Step::None},
        {"a step out of order", header(kBytes) + "1 abgelegt\n2 protokolliert\n", Step::None, Step::None},
        {"another order of the name", header("{c@x.de}") + "1 ergebnis M " + a + '\n', Step::None, Step::None},
        {"a header cut short", header(kBytes).left(20), Step::None, Step::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so no case sees what an earlier one left.
        office.write("Ausgang/Liste_100001_x.ausg.journal", c.text);
        const OrderJournal journal = OrderJournal::open(files, kOrder, kBytes);
        EXPECT_EQ(journal.at(1).step, c.first);
        EXPECT_EQ(journal.at(2).step, c.second);
    }
    office.write("Ausgang/Liste_100001_x.ausg.journal", header(kBytes) + "1 ergebnis F " + b + '\n');
    const OrderJournal journal = OrderJournal::open(files, kOrder, kBytes);
    EXPECT_EQ(journal.at(1).art, 'F');
    // The art and the address, leading space included, come back from the line as written.
    EXPECT_EQ(journal.at(1).address, " b@x.de");
}

// Each step is on disk when it returns; the first replaces a journal of another order
// of the same name, and a journal goes with its order or when nothing is left in it.
TEST_F(OrderJournalTest, StepsAreOnDiskAndTheJournalGoesWhenEmptyOrRemoved) {
    // A journal of other bytes with a junk address. open() treats it as empty, and the first
    // sending() replaces the whole file.
    office.write("Ausgang/Liste_100001_x.ausg.journal", header("{c@x.de}") + "1 ergebnis M 00\n");
    OrderJournal journal = OrderJournal::open(files, kOrder, kBytes);
    EXPECT_TRUE(journal.isEmpty());
    ASSERT_TRUE(journal.sending(1, "a@x.de"));
    ASSERT_TRUE(journal.outcome(1, 'M', "a@x.de"));
    ASSERT_TRUE(journal.logged(1));
    ASSERT_TRUE(journal.sending(2, {}));
    // A second open() reads from disk, showing that every step was written by the time it
    // returned.
    const OrderJournal again = OrderJournal::open(files, kOrder, kBytes);
    EXPECT_EQ(again.at(1).step, Step::Logged);
    EXPECT_EQ(again.at(1).address, "a@x.de");
    EXPECT_EQ(again.at(2).step, Step::Sending);
    EXPECT_EQ(again.at(2).address, "");

    ASSERT_TRUE(journal.remove());
    EXPECT_FALSE(office.exists("Ausgang/Liste_100001_x.ausg.journal"));
    // After remove() the next step starts a new file. The unresolved() that follows empties the
    // map, so the file goes again.
    ASSERT_TRUE(journal.sending(1, "a@x.de"));
    ASSERT_TRUE(journal.unresolved(1));
    EXPECT_FALSE(office.exists("Ausgang/Liste_100001_x.ausg.journal")) << "nothing left to remember";
}

TEST_F(OrderJournalTest, AJournalThatCannotBeWrittenSaysSo) {
    // The test expects writing at this path to fail. The message must name the journal and its
    // file.
    OrderJournal journal = OrderJournal::open(files, QStringLiteral("C:\\fehlt\\x.ausg"), kBytes);
    const Result<> written = journal.sending(0, "a@x.de");
    EXPECT_FALSE(written);
    EXPECT_TRUE(written.cause().startsWith(QStringLiteral("Auftragsjournal: "))) << written.cause().toStdString();
    EXPECT_TRUE(written.cause().contains(QStringLiteral("x.ausg.journal"))) << written.cause().toStdString();
}

}  // namespace
}  // namespace sendwerk
