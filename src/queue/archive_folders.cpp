/*
 * Makes the order's archive folder, then its form subfolder, skipping each level that exists and
 * stopping at the first that cannot be made.
 */
#include "queue/archive_folders.h"

#include "platform/clock.h"
#include "platform/file_system.h"
#include "queue/folders.h"

namespace sendwerk {

Result<> createArchiveFolders(const QString& cDatver, const QString& cAuftrag, const QString& cMailForm,
                              const FileSystem& files, Clock& clock) {
    const QString orderFolder = archiveRoot(cDatver) + cAuftrag;
    for (const QString& folder : {orderFolder, orderFolder + '\\' + cMailForm}) {
        if (files.folderExists(folder)) continue;
        const Result<> made = files.makeFolders(folder);
        // The pause follows every attempt, a failed one included.
        clock.pause(1);
        if (!made) return made;
    }
    return {};
}

}  // namespace sendwerk
