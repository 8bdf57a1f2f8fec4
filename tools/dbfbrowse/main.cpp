// dbfbrowse FILE [--read-only]: any table of the office in the table browser window
// (dBASE, and FoxPro, Visual FoxPro and dBASE IV tables through the browser's second
// attempt), with the same editing rules as the send log's; --read-only refuses every
// write. A table that cannot be opened is told in a message box (the message, the name
// and the cause) and on stderr. Exit status 0 when the window was closed, 1 when the
// table or the display cannot be opened, 2 for a wrong call or a runtime error (its
// message names the file and the cause).
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <memory>

#include "browse/entry_settings.h"
#include "browse/table_browser.h"
#include "dbf/work_areas.h"
#include "platform/dos_path.h"
#include "platform/program_info.h"
#include "widgets/display_guard.h"
#include "widgets/event_queue.h"
#include "widgets/tone.h"

namespace {

const char* const kUsage =
    "usage: dbfbrowse TABLE [--read-only]\n"
    "Shows a table of the office (TABLE.DBF, with its DBT or FPT memo file; dBASE III,\n"
    "FoxPro, Visual FoxPro and dBASE IV, text in the table's own code page) in the table\n"
    "browser window, where every cell can be corrected in place; --read-only refuses every\n"
    "write. Exit status: 0 window closed, 1 the table cannot be opened (told in a message\n"
    "box and on stderr), 2 wrong call or runtime error.\n";

void say(const QString& text) { std::fprintf(stderr, "dbfbrowse: %s\n", text.toLocal8Bit().constData()); }

}  // namespace

int main(int argc, char** argv) {
    if (sendwerk::answersHelpOrVersion(argc, argv, "dbfbrowse", kUsage)) return 0;
    // A wrong call is refused before the window system is asked for, so it needs no display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    const bool readOnly = arguments.removeAll(QStringLiteral("--read-only")) > 0;
    if (arguments.size() != 1 || arguments[0].startsWith(QLatin1String("--"))) {
        say(QStringLiteral("Aufruf: dbfbrowse DATEI [--read-only] (--help erklärt mehr)"));
        return 2;
    }
    auto displayGuard = std::make_unique<sendwerk::DisplayGuard>("dbfbrowse");
    QApplication app(argc, argv);
    displayGuard.reset();
    using namespace sendwerk;
    const QString file = QFileInfo(arguments[0]).absoluteFilePath();
    QString refusal;
    try {
        // The browser's event queue takes every input while it lives; the message box
        // below gets its keys and clicks only once the queue is gone.
        EventQueue events;
        DesktopTone tone;
        EntrySettings entry(events, std::ref(tone));
        dbf::WorkAreas areas{PathResolver()};
        BrowserContext context{events, areas, entry, {}, readOnly};
        const Result<void> shown = EditBrowX(context, areas.newArea(), file, QFileInfo(file).fileName());
        if (!shown) refusal = cannotOpenMessage(file, shown.cause());
    } catch (const std::exception& error) {
        say(QString::fromLocal8Bit(error.what()));
        return 2;
    }
    if (refusal.isEmpty()) return 0;
    say(QString(refusal).replace(QLatin1String("\n\n"), QLatin1String(": ")));
    cannotOpenBox(refusal)->exec();
    return 1;
}
