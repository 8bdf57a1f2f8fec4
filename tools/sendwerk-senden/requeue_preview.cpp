/*
 * Builds the text of --requeue with --dry-run from a folder listing and file reads alone. It gives
 * a heading with the source folder and its order count, then for each order its recipients or why
 * it could not be read. An order whose name already exists in the outbox gets a note that it would
 * replace that file.
 */
#include "requeue_preview.h"

#include <QStringList>

#include "order_count.h"
#include "platform/file_system.h"
#include "queue_listing.h"

namespace sendwerk::senden {

QString requeuePreview(const QString& cDatver, const FileSystem& files, Folder from) {
    const QString folder = folderPath(cDatver, from);
    const QString outbox = folderPath(cDatver, Folder::Outbox);
    const QStringList orders = files.list(orderPattern(cDatver, from));
    QString text = QStringLiteral("Probelauf, es wird nichts verschoben: aus %1 %2 %3 zurück in den Ausgang.\n")
                       .arg(folder, orders.size() == 1 ? QStringLiteral("käme") : QStringLiteral("kämen"),
                            orderCount(orders.size()));
    for (const QString& name : orders) {
        const Result<QByteArray> content = files.read(folder + name);
        text += QStringLiteral("  %1  %2")
                    .arg(name, content.ok() ? orderRecipients(*content)
                                            : QStringLiteral("(nicht lesbar: %1)").arg(content.cause()));
        // Only the name is compared, so the note appears whatever the outbox file holds.
        if (files.fileExists(outbox + name)) text += QStringLiteral("  (ersetzt den gleichnamigen Auftrag im Ausgang)");
        text += QLatin1Char('\n');
    }
    return text;
}

}  // namespace sendwerk::senden
