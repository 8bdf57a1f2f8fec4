// The table browser window: a table opened a second time, shared, in a work area of its
// own (the first free one from the area the caller gives), shown in a grid where the
// operator reads and corrects any cell in place (one column per field, memo and other
// types the grid cannot edit left out). The window runs its own event loop until the
// first quit event (Esc anywhere, Alt+F4 in a cell, the window's close box, or any other
// part of the program); every other event is handed on to its window part, so the main
// window stays usable, send runs included. An edit not yet written when the window
// closes is dropped. The table is closed when the window is. GUI thread only.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

#include "platform/result.h"

class QDialog;
class QMessageBox;
class QWidget;

namespace sendwerk {

class BrowseView;
class BrowsedTable;
class EventQueue;
struct EntrySettings;
namespace dbf {
class WorkAreas;
}

struct BrowserContext {
    EventQueue& events;
    dbf::WorkAreas& areas;
    EntrySettings& entry;
    // Run after each event the window's loop handed on (the error report's rethrow).
    std::function<void()> afterEvent;
    // Nothing is written: the title says "(nur lesen)", no cell opens an editor, and a
    // key that would edit beeps.
    bool readOnly = false;
};

inline const QString kLogBrowserTitle = QStringLiteral("Das Logbuch für Sendwerk");

// Opens the table `name` (a DOS path) in the first free work area from `lowestArea` up,
// so that a table open there meanwhile is never closed, shows it and returns when the
// window is closed. Two attempts: the plain dBASE open, then the FoxPro-compatible one.
// Fails when neither opens the table, with the cause the table engine gave in German (it
// names the file: in use by another program, missing, not a table, an unknown code
// page); the operator is shown cannotOpenMessage(name, cause).
Result<void> EditBrowX(BrowserContext& context, int lowestArea, const QString& name,
                       const QString& title = kLogBrowserTitle);

// What the operator is told when the table `name` cannot be opened: the message, two
// line feeds and the name, and beneath them the cause when there is one.
QString cannotOpenMessage(const QString& name, const QString& cause = {});
// The message box that shows such a message, made but not shown.
std::unique_ptr<QMessageBox> cannotOpenBox(const QString& message);

// {(ref width − width) / 2, (ref height − height) / 2}, whole pixels.
QPoint CenterPos(QSize aSize, QSize aRefSize);
// A 600 × 400 dialog centred on the desktop, made but not shown; a press on its close
// box posts the quit event, which the window's loop takes in its turn.
std::unique_ptr<QDialog> GuiStdDialog(EventQueue& events,
                                      const QString& cTitle = QStringLiteral("Standard Dialog Window"));
// A browse view filling `parent`, on the browsed table.
BrowseView* GuiBrowseDB(QWidget& parent, BrowsedTable& table, EventQueue& events, EntrySettings& entry);
// Builds one editable column per field the grid can edit (C, N, F, D, L and I), in
// field order.
void addFieldColumns(BrowseView& browse, BrowsedTable& table, bool readOnly);

}  // namespace sendwerk
