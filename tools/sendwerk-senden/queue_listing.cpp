/*
 * Builds the text of --list by reading only: for the outbox, the failure folder and the quarantine
 * folder, in that order, one heading with the folder's data-root path, its native path and its
 * order count. Under each heading comes one line per order, with the name padded to the folder's
 * longest name, the age, the size in bytes and the recipients. An order that cannot be read shows
 * the cause instead of its recipients.
 */
#include "queue_listing.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "order_count.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "queue/folders.h"
#include "queue/order_file.h"

namespace sendwerk::senden {

namespace {

struct FolderView {
    Folder folder;
    const char* title;
};

constexpr FolderView kFolders[] = {
    {Folder::Outbox, "Ausgang"},
    {Folder::Failure, "Failure-Ordner"},
    {Folder::Quarantine, "Quarantine-Ordner"},
};

}  // namespace

// Picks the unit by range and truncates. 59 stays "59 s", 3599 gives "59 min", 7200 gives "2 h"
// and 172800 gives "2 Tage". A negative age, from a file dated after now, shows as "0 s".
QString ageText(qint64 seconds) {
    if (seconds < 60) return QStringLiteral("%1 s").arg(std::max<qint64>(seconds, 0));
    if (seconds < 3600) return QStringLiteral("%1 min").arg(seconds / 60);
    if (seconds < 2 * 86400) return QStringLiteral("%1 h").arg(seconds / 3600);
    return QStringLiteral("%1 Tage").arg(seconds / 86400);
}

// A list order's field is split and each recipient decoded with decode1252, then joined with ", ".
// A single recipient is decoded as a whole.
QString orderRecipients(const QByteArray& orderText) {
    const MailOrder order = parseOrder(orderText);
    if (!order.isList()) return decode1252(order.recipientField);
    QStringList shown;
    for (const QByteArray& recipient : splitRecipients(order.recipientField)) shown << decode1252(recipient);
    return shown.join(QStringLiteral(", "));
}

QString queueListing(const QString& cDatver, const FileSystem& files, const QDateTime& now) {
    QString text;
    for (const FolderView& view : kFolders) {
        const QString folder = folderPath(cDatver, view.folder);
        const QStringList orders = files.list(orderPattern(cDatver, view.folder));
        text += QStringLiteral("%1 %2 (%3): %4\n")
                    .arg(QString::fromLatin1(view.title), folder, files.native(folder), orderCount(orders.size()));
        qsizetype nameWidth = 0;
        // The widest name is found first, so the columns of every row line up within this folder.
        for (const QString& name : orders) nameWidth = std::max(nameWidth, name.size());
        for (const QString& name : orders) {
            const QFileInfo info(files.native(folder + name));
            const Result<QByteArray> content = files.read(folder + name);
            const QString recipients =
                content.ok() ? orderRecipients(*content) : QStringLiteral("(nicht lesbar: %1)").arg(content.cause());
            text += QStringLiteral("  %1  %2  %3 B  %4\n")
                        .arg(name.leftJustified(nameWidth), ageText(info.lastModified().secsTo(now)).rightJustified(7),
                             QString::number(info.size()).rightJustified(6), recipients);
        }
    }
    return text;
}

}  // namespace sendwerk::senden
