// sendwerk-senden --requeue FOLDER --dry-run: which orders the retry would bring back
// into the outbox, with their recipients, and which of them would replace an order of
// the same name there. Reads only; moves and writes nothing.
#pragma once

#include <QString>

#include "queue/folders.h"

namespace sendwerk {

class FileSystem;

namespace senden {

QString requeuePreview(const QString& cDatver, const FileSystem& files, Folder from);

}  // namespace senden
}  // namespace sendwerk
