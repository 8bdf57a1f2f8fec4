/*
 * Reads the office's address export, turns the fifth field of each record into a whitelist line,
 * and then sets the export aside so it is not imported twice. newAddressLines does the conversion
 * on bytes alone. importNewAddresses checks for the file, reads it and converts it before it moves
 * anything, so the lines are in hand even when the move fails.
 */
#include "queue/address_import.h"

#include "dbf/delimited_reader.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace sendwerk {
namespace {

const QString kExport = QStringLiteral("CMail\\NeueWMails.csv");
const QString kExportCopy = QStringLiteral("CMail\\NeueWMails.old");

}  // namespace

QByteArray newAddressLines(const QByteArray& exportText) {
    dbf::DelimitedReader reader(exportText);
    // The first record is dropped as the header, whatever it holds.
    reader.next();  // the header
    QByteArray lines;
    while (!reader.atEnd()) {
        const QList<QByteArray> fields = reader.next();
        // Index 4 is the fifth field; a blank line or a short record adds nothing.
        if (fields.size() < 5) continue;
        lines += fields.at(4) + ",\r\n";
    }
    return lines;
}

Result<AddressImport> importNewAddresses(const QString& cDatver, const FileSystem& files, Clock& clock) {
    const QString exportPath = cDatver + kExport;
    if (!files.fileExists(exportPath))
        return Failure{
            QStringLiteral("Stellen Sie zunächst die MailExportdatei CMail\\NeueWMails.csv bereit!\r\n"
                           "Starten Sie dann neu.")};
    const Result<QByteArray> content = files.read(exportPath);
    if (!content.ok())
        return Failure{QStringLiteral("Die MailExportdatei CMail\\NeueWMails.csv kann nicht gelesen werden: ") +
                       content.cause()};

    // The lines are built before the move, so a failed move still returns them, with the reason in
    // exportKept.
    AddressImport out{newAddressLines(*content), {}};
    // One step: an export that could not be set aside stays whole, and one that was
    // set aside is gone, so it is never imported twice.
    if (const Result<> moved = files.move(exportPath, cDatver + kExportCopy, FileSystem::Replacing::Yes); !moved.ok()) {
        out.exportKept = QStringLiteral(
                             "Die MailExportdatei CMail\\NeueWMails.csv konnte nicht in "
                             "CMail\\NeueWMails.old umbenannt werden: ") +
                         moved.cause() +
                         QStringLiteral("\r\nDie MailExportdatei CMail\\NeueWMails.csv bleibt erhalten.");
        return out;
    }
    // The pause follows only a completed move.
    clock.pause(1);
    return out;
}

}  // namespace sendwerk
