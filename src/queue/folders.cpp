/*
 * Composes the queue's DOS paths by concatenating onto `cDatver`, which must end in a backslash;
 * each folder result ends in one too, so callers append file names or patterns directly.
 */
#include "queue/folders.h"

namespace sendwerk {

QString sessionFolder(const QString& cDatver) {
    return folderPath(cDatver, Folder::Outbox) + QStringLiteral("sitzung\\");
}

QString folderPath(const QString& cDatver, Folder folder) {
    const QString outbox = cDatver + QStringLiteral("CMail\\Ausgang\\");
    switch (folder) {
    case Folder::Outbox: return outbox;
    case Folder::Failure: return outbox + QStringLiteral("failure\\");
    case Folder::Quarantine: return outbox + QStringLiteral("quarantine\\");
    }
    // Reached only for a value outside the three enumerators; it falls back to the outbox.
    return outbox;
}

QString orderPattern(const QString& cDatver, Folder folder) {
    return folderPath(cDatver, folder) + QStringLiteral("*.ausg");
}

QString archiveRoot(const QString& cDatver) { return cDatver + QStringLiteral("CMail\\gesendet\\"); }

Folder errorFolder(int nFQ) { return nFQ == 0 ? Folder::Failure : Folder::Quarantine; }

}  // namespace sendwerk
