// Creates the two archive levels "CMail\gesendet\<order number>\<form name>" below the
// data root when they are missing, directly through the file system, with the
// one-second pause after each creation that the office's timing expects. Fails, naming
// the folder and the cause, when a level cannot be made: the send run then mails
// nothing of that order, since a mail that went out could not be filed. GUI thread.
#pragma once

#include <QString>

#include "platform/result.h"

namespace sendwerk {

class FileSystem;
class Clock;

Result<> createArchiveFolders(const QString& cDatver, const QString& cAuftrag, const QString& cMailForm,
                              const FileSystem& files, Clock& clock);

}  // namespace sendwerk
