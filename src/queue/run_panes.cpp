#include "queue/run_panes.h"

#include <QSet>

#include "platform/office_text.h"
#include "state/screen.h"

namespace sendwerk {

namespace {

const QString kExtension = QStringLiteral(".ausg");

}  // namespace

RunPanes::RunPanes(Pane& outbox, const QString& listing, const QStringList& names) : outbox_(outbox) {
    const QStringList lines = listing.split(CRLF);
    belowCount_.assign(size_t(lines.size()) + 1, 0);
    const QSet<QString> wanted(names.cbegin(), names.cend());
    // Every name ends in ".ausg": an occurrence ends where the line has one. The lines
    // are read in order and each end from the left, so the first hit of a name is its
    // first occurrence.
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        for (qsizetype end = line.indexOf(kExtension, 0, Qt::CaseInsensitive); end >= 0;
             end = line.indexOf(kExtension, end + 1, Qt::CaseInsensitive)) {
            const qsizetype stop = end + kExtension.size();
            for (qsizetype start = 0; start < end; ++start) {
                const QString candidate = line.mid(start, stop - start);
                if (wanted.contains(candidate) && !first_.contains(candidate))
                    first_.insert(candidate, {i, int(start)});
            }
        }
    }
}

int RunPanes::lineNow(int listingLine) const {
    int below = 0;
    for (int i = listingLine; i > 0; i -= i & -i) below += belowCount_[size_t(i)];
    return listingLine + below;
}

void RunPanes::mark(const QString& F, const QString& mark) {
    const auto it = first_.constFind(F);
    if (it == first_.cend()) return;
    int column = it->column;
    QList<std::pair<int, int>>& inserted = insertedInLine_[it->line];
    for (const auto& [at, length] : inserted)
        if (at <= column) column += length;
    column += int(F.size());
    outbox_.insertInLine(lineNow(it->line), column, mark);
    inserted.append({column, int(mark.size())});
}

void RunPanes::insertBelow(int anchor, int blockIndex, const QString& key, const QString& text) {
    QStringList& block = blocks_[anchor];
    block.insert(blockIndex, key);
    blockOf_.insert(key, anchor);
    outbox_.insertLine(lineNow(anchor) + 1 + blockIndex, text);
    // Lines below `anchor` move every later listing line down by one.
    for (size_t i = size_t(anchor) + 1; i < belowCount_.size(); i += i & -i) ++belowCount_[i];
}

void RunPanes::markRecipient(const QString& F, int n, const QString& mark) {
    const QString key = F + '-' + QString::number(n);
    if (n == 1) {
        this->mark(F, QStringLiteral("-1") + mark);
        // Its line is the listing line that now holds "F-1".
        if (const auto it = first_.constFind(F); it != first_.cend()) blockOf_.insert(key, it->line);
        return;
    }
    const QString previous = F + '-' + QString::number(n - 1);
    const QString text = key + mark;
    const auto it = blockOf_.constFind(previous);
    if (it == blockOf_.cend()) {
        // No line of the recipient before: below the first line of the pane.
        insertBelow(0, 0, key, text);
        return;
    }
    const int anchor = *it;
    // The recipient before is either the listing line itself (n - 1 = 1) or a line of
    // the block below it.
    insertBelow(anchor, int(blocks_[anchor].indexOf(previous)) + 1, key, text);
}

void RunPanes::addFolderLine(Pane& pane, const QString& heading, const QString& line) {
    auto it = folders_.find(&pane);
    if (it == folders_.end()) {
        const QString text = pane.data();
        it = folders_.insert(&pane, {text.isEmpty() || text.contains(QStringLiteral("leer"))});
    }
    if (it->replaced)
        pane.setData(heading + CRLF + line);
    else
        pane.appendLine(line);
    it->replaced = line.contains(QStringLiteral("leer"));
}

}  // namespace sendwerk
