/*
 * Derives the short printer name shown to the operator from a printer setting. A setting starting
 * with '|' is split like a command line and reduced to its lp or lpr queue, or else to the
 * program's file name. Any other setting is returned trimmed, and an empty one becomes
 * "Standarddrucker".
 */
#include "print/printer_name.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace sendwerk {

namespace {

const QString kDefaultPrinter = QStringLiteral("Standarddrucker");

// The queue an lp or lpr command names ("-d NAME", "-dNAME", "-P NAME", "-PNAME").
QString queueOf(const QStringList& command, const QString& option) {
    // Starts at 1 to skip the program itself, and the first match wins. The exact option is
    // checked before the prefix, so "-d NAME" takes the next word. A trailing "-d" gives an empty
    // queue through value().
    for (qsizetype i = 1; i < command.size(); ++i) {
        if (command[i] == option) return command.value(i + 1);
        if (command[i].startsWith(option)) return command[i].mid(option.size());
    }
    return {};
}

}  // namespace

QString printerName(const QString& setting) {
    const QString trimmed = setting.trimmed();
    if (trimmed.isEmpty()) return kDefaultPrinter;
    if (!trimmed.startsWith(QLatin1Char('|'))) return trimmed;
    const QStringList command = QProcess::splitCommand(trimmed.mid(1));
    if (command.isEmpty()) return trimmed;
    const QString program = QFileInfo(command.first()).fileName();
    // Compares only the file name, so "/usr/bin/lp" counts as lp. An lp or lpr command without a
    // queue prints to the default printer.
    if (program == u"lp" || program == u"lpr") {
        const QString queue = queueOf(command, program == u"lp" ? QStringLiteral("-d") : QStringLiteral("-P"));
        return queue.isEmpty() ? kDefaultPrinter : queue;
    }
    return program;
}

}  // namespace sendwerk
