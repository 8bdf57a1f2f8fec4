// Modaldialog_FM: the program's text editor, a modal window with one large text pane and
// an "OK" button, opened on a text file (the help text, an order file, the connection
// data, the whitelist). Its own loop on the application event queue applies the key
// table before handing each key on:
//   Esc                       close, nothing saved; the result is the pane's text
//   Enter on "OK", "OK"       the same
//   F10                       close; the result is the text as loaded, saved or printed
//   Ctrl+W, Alt+W, Ctrl+S     save (focus in the pane); the window stays open
//   Alt+D                     page print of the text (focus in the pane)
//   Ctrl+P                    text print of the text (focus in the pane)
// A save or a printout is acknowledged in the window's title ("gespeichert 10:42:07",
// "gedruckt auf zeilendrucker 10:42:09"), never with a box that must be closed; a
// failure says "nicht gespeichert" or "nicht gedruckt" there, after its message.
// The close box closes like Esc. Every other window takes no input meanwhile; the main
// window's timer tick waits for the main window's own loop. The focus goes back to the part that had it.
//
// Files are Windows-1252 on disk and decoded on loading. A save writes the whole text
// in Windows-1252, atomically (a crash never leaves half a whitelist); a character that
// Windows-1252 cannot hold, or a file that cannot be written, is reported in a message
// box and nothing is written, the text stays in the pane. GUI thread only.
#pragma once

#include <QString>
#include <functional>

#include "config/dialog_window.h"
#include "platform/result.h"
#include "state/screen.h"

class QWidget;

namespace sendwerk {

class FileSystem;

// The editor's two printouts; an empty one does nothing. Each returns the name of the
// printer it went to, or fails when the printout could not be made or delivered (the
// operator has been told why).
struct EditorPrinting {
    // The pane's text without trailing blanks, as pages on the default printer.
    std::function<Result<QString>(const QString& text)> pagePrint;
    // The pane's text in the printing mode of the moment (normally the text printer).
    std::function<Result<QString>(const QString& text)> textPrint;
};

struct EditorEnvironment {
    DialogEnvironment dialog;
    const FileSystem& files;
    // Tells the operator why a save did not happen.
    MessageBox message;
    EditorPrinting printing;
    // A Yes/No question (text, title), true for Yes; only an editor opened with a
    // question before dropping its text asks it.
    std::function<bool(const QString& text, const QString& title)> askYesNo = {};
};

// cString is the file's DOS path; aText, when not empty, is edited instead of the file's
// content; otherwise cNeu, when not empty, is appended to the file's content. Returns
// the text at closing (see above) without leading blanks. `dropQuestion`, when not
// empty, is asked (Yes/No) before the editor closes without a save since it opened, by
// any of Esc, F10, "OK" and the close box: No keeps it open with its text.
QString Modaldialog_FM(const EditorEnvironment& env, const QString& cString, const QString& cTitle, QWidget* oDlg1,
                       int nXsize, int nYsize, const QString& aText = {}, const QString& cNeu = {},
                       const QString& dropQuestion = {});

// The editor the main window opens for F1 and Ctrl+E: 800 x 600, over the active window.
using TextEditorOpener = std::function<void(const QString& dosPath, const QString& title)>;
TextEditorOpener textEditorFor(EditorEnvironment env);

}  // namespace sendwerk
