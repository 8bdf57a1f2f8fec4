// The short name of a printer setting, for a line that tells the operator where a
// printout went ("gedruckt auf zeilendrucker"): the queue of an `lp -d NAME` or
// `lpr -P NAME` command, "Standarddrucker" for the desktop's default printer (an empty
// page printer, a bare `lp` or `lpr`), the program of any other command, and the path
// of a device or file as it stands. Pure; any thread.
#pragma once

#include <QString>

namespace sendwerk {

QString printerName(const QString& setting);

}  // namespace sendwerk
