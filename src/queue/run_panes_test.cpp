#include "queue/run_panes.h"

#include <gtest/gtest.h>

#include "queue/memory_screen.h"
#include "queue/pane_text.h"

namespace sendwerk {
namespace {

// One step of a run on the outbox pane: a mark of an order (n = 0) or of list
// recipient n.
struct Step {
    const char* F;
    int n;
    const char* mark;
};

// The line edits give the texts that setting the whole text gave.
TEST(RunPanes, LineEditsGiveTheWholeTextsOfTheRules) {
    const QString listing = QStringLiteral(
        "\r\nMailAusgang\r\nDiese Mails sind zu versenden um 09:00:00 Uhr:\r\nab.ausg\r\nb.ausg\r\nL_1_x.ausg\r\n"
        "M_2_x.ausg\r\nc.ausg\r\nx.ausg_c.ausg\r\n");
    const QStringList names = {"ab.ausg", "b.ausg",        "L_1_x.ausg", "M_2_x.ausg",
                               "c.ausg",  "x.ausg_c.ausg", "fehlt.ausg"};
    const struct {
        const char* name;
        QList<Step> steps;
    } cases[] = {
        {"singles", {{"ab.ausg", 0, " - erledigt!"}, {"c.ausg", 0, " - Fehler!"}}},
        // "b.ausg" first occurs inside "ab.ausg", marked or not.
        {"name inside an earlier name", {{"b.ausg", 0, " - erledigt!"}, {"ab.ausg", 0, " - Fehler!"}}},
        {"earlier mark before a later occurrence",
         {{"ab.ausg", 0, " - erledigt!"}, {"b.ausg", 0, " - Fehler!"}, {"x.ausg_c.ausg", 0, " - Adresse?"}}},
        {"lists",
         {{"L_1_x.ausg", 1, " erledigt!"},
          {"L_1_x.ausg", 2, " Fehler!"},
          {"L_1_x.ausg", 3, " Adresse?"},
          {"M_2_x.ausg", 1, " erledigt!"},
          {"M_2_x.ausg", 2, " @Fehler!"},
          {"c.ausg", 0, " - erledigt!"}}},
        // Recipient 2 left no line: 3 goes below the first line, 4 below 3.
        {"gap in a list",
         {{"L_1_x.ausg", 1, " erledigt!"},
          {"L_1_x.ausg", 3, " Fehler!"},
          {"L_1_x.ausg", 4, " erledigt!"},
          {"M_2_x.ausg", 2, " erledigt!"},
          {"M_2_x.ausg", 3, " erledigt!"},
          {"c.ausg", 0, " - Fehler!"}}},
        {"name not listed", {{"fehlt.ausg", 0, " - erledigt!"}, {"fehlt.ausg", 2, " erledigt!"}}},
    };
    for (const auto& c : cases) {
        MemoryPane pane;
        pane.setData(listing);
        RunPanes panes(pane, listing, names);
        QString text = listing;
        for (const Step& s : c.steps) {
            const QString F = QString::fromUtf8(s.F), mark = QString::fromUtf8(s.mark);
            if (s.n == 0) {
                panes.mark(F, mark);
                text = markFirst(text, F, mark);
            } else {
                panes.markRecipient(F, s.n, mark);
                text = markListRecipient(text, F, s.n, mark);
            }
            ASSERT_EQ(pane.data(), text) << c.name << " at " << s.F << ' ' << s.n;
        }
    }
}

TEST(RunPanes, FolderLinesAsTheRulesAddThem) {
    const QString heading = QStringLiteral("Fehler im Failure-Ordner:");
    const struct {
        const char* before;
        QStringList lines;
    } cases[] = {
        {"", {"a.ausg - FEHLER", "b.ausg - FEHLER"}},
        {"\r\nFailure-Ordner ist leer.", {"a.ausg - FEHLER", "b.ausg - FEHLER"}},
        {"Fehler im Failure-Ordner:\r\nalt.ausg - FEHLER", {"a.ausg - FEHLER"}},
        // A name with "leer" in it makes the next line replace the text, as ever.
        {"", {"a.ausg - FEHLER", "leer_1.ausg - FEHLER", "c.ausg - FEHLER", "d.ausg - FEHLER"}},
    };
    for (const auto& c : cases) {
        MemoryPane outbox, folder;
        folder.setData(QString::fromUtf8(c.before));
        RunPanes panes(outbox, {}, {});
        QString text = QString::fromUtf8(c.before);
        for (const QString& line : c.lines) {
            panes.addFolderLine(folder, heading, line);
            text = addFolderLine(text, heading, line);
            EXPECT_EQ(folder.data(), text) << c.before << ' ' << line.toStdString();
        }
    }
}

}  // namespace
}  // namespace sendwerk
