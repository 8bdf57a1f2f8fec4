// The report panes of one send run, written line by line: each order's mark goes to
// its line of the outbox pane, a list recipient's line below the one before it, a
// failed or quarantined order's line below the folder pane's last, all without the
// pane being read back, searched and set again, so an order costs the same however
// long the queue is. The texts are those of queue/pane_text.h: a mark follows the
// first occurrence of the order's name (also inside a longer name listed earlier,
// "b.ausg" in "ab.ausg"), recipient n's line goes below recipient n - 1's, or below
// the first line when that left none, a folder pane that is empty or says "leer" is
// replaced. Names that only a mark's own text holds (a cause naming a path) are not
// looked for, nor names with a line break.
//
// Built from the outbox listing the run has just set, with the names it will mark.
// GUI thread.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace sendwerk {

class Pane;

class RunPanes {
public:
    RunPanes(Pane& outbox, const QString& listing, const QStringList& names);

    // As markFirst().
    void mark(const QString& F, const QString& mark);
    // As markListRecipient().
    void markRecipient(const QString& F, int n, const QString& mark);
    // As addFolderLine(), on `pane` (the failure or the quarantine pane).
    void addFolderLine(Pane& pane, const QString& heading, const QString& line);

private:
    struct Occurrence {
        int line = 0;  // of the listing
        int column = 0;
    };
    // A list recipient's line: below the listing's line `anchor`, in its block.
    struct Below {
        int anchor = 0;
    };
    struct FolderPane {
        bool replaced = true;  // the next line replaces the text
    };

    int lineNow(int listingLine) const;
    void insertBelow(int anchor, int blockIndex, const QString& key, const QString& text);

    Pane& outbox_;
    QHash<QString, Occurrence> first_;
    // Marks inserted into each listing line, as (column, length): later occurrences
    // on the same line move by them.
    QHash<int, QList<std::pair<int, int>>> insertedInLine_;
    // Lines inserted below each listing line (a Fenwick tree over the listing's lines),
    // and their keys ("F-n") in order.
    std::vector<int> belowCount_;
    QHash<int, QStringList> blocks_;
    QHash<QString, int> blockOf_;
    QHash<const Pane*, FolderPane> folders_;
};

}  // namespace sendwerk
