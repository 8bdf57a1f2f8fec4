// The Linux settings file: the one place where Sendwerk learns what a Windows office
// takes for granted (which folder is drive C:, which editor stands for Notepad, where
// the text printer is). Everything the office configures itself stays in its own files
// and tables; this file holds only the Linux side.
//
// Search order: $SENDWERK_CONFIG, else $XDG_CONFIG_HOME/sendwerk/sendwerk.conf
// (XDG_CONFIG_HOME defaulting to ~/.config), else /etc/sendwerk/sendwerk.conf.
// When none of them exists the settings are empty (no drives mapped) and say where they
// were searched; a SENDWERK_CONFIG that names a missing file, or a file that cannot be
// read, is a failure, never empty settings in disguise. INI format, for example:
//
//   [drives]
//   C=/srv/zuma
//   T=/mnt/server/zuma
//   [programs]
//   editor=gnome-text-editor --wait
//   textprinter=|lp -d office
//   textcodepage=850
//   pageprinter=office-laser
//   [tables]
//   orderfolder=C:\ZUMA\   (a folder: ends with a backslash)
//   [mail]
//   cafile=/etc/sendwerk/office-ca.pem
//   reportto=it@buero.example
//   [queue]
//   settle=2               (seconds an order must stay unchanged before it is sent)
//   pace=office            (or fast; with interval= and perhour=: platform/queue_pace.h)
//   [reports]
//   imap=mail.buero.example:993   (where delivery and read reports are read; off when unset)
//   tls=imaps              (or starttls; without it: imaps on port 993, else starttls)
#pragma once

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/queue_pace.h"
#include "platform/result.h"

namespace sendwerk {

// The operator's mailbox for error reports when the settings name none.
inline constexpr char kDefaultErrorReportAddress[] = "sendwerk-fehler@localhost";

struct Settings {
    // Drive letter (upper case) to native folder.
    QMap<QChar, QString> drives;
    // Command line of the desktop editor that stands for "Notepad.exe"; it must not
    // return before the file is closed. Split into arguments at blanks; double quotes
    // keep an argument with blanks together.
    QStringList editor;
    // Where text output for "LPT1" goes: a device file, or "|command" to pipe into.
    QString textPrinter;
    // The code page of the bytes sent to the text printer: "850" (the default, what the
    // office's printers on LPT1 got), "1252" or "UTF-8".
    QString textCodePage = QStringLiteral("850");
    // The printer of page printouts ("LPTA"): empty for the desktop's default printer, a
    // CUPS printer name, "|command" that gets the job as PDF, or a path ending in ".pdf".
    QString pagePrinter;
    // DOS folder of the order table `best` (ending with a backslash); empty means the
    // current folder.
    QString orderTableFolder;
    // Extra CA bundle the mail client trusts besides the system store; may be empty.
    QString caFile;
    // Where the error report mails of the send run go.
    QString errorReportAddress = QString::fromLatin1(kDefaultErrorReportAddress);
    // The office's programs write order files in place: an order is taken only once
    // it has not changed for this many seconds.
    double settleSeconds = 2;
    // How fast the send run may go, and the provider's limits.
    QueuePace queuePace;
    // The account's mailbox the reports of delivery and reading come back to, as
    // "host:port" (IMAP; the login of the connection data); empty: they are not read.
    QString reportsImap;
    // How that connection is secured: "imaps" (TLS from the first byte), "starttls", or
    // empty for imaps on port 993 and STARTTLS on any other. Lower case.
    QString reportsTls;

    // The file these settings were read from; empty when none was found, and then the
    // places searched, in order.
    QString file;
    QStringList searched;
    // Sections and keys of the file that no setting has ("[mail] reporto"), as written;
    // they change nothing.
    QStringList unknown;

    // One German line for the operator: which file was read (and what in it was not
    // understood), or where none was found.
    QString origin() const;

    // The file the search order picks, or an empty string when none exists (and then
    // `searched`, when given, lists the places). Failure when SENDWERK_CONFIG names a
    // file that does not exist.
    static Result<QString> locate(QStringList* searched = nullptr);
    // Reads the file `locate()` picks; empty settings when there is none.
    static Result<Settings> load();
    // Reads one given INI file; fails, naming it and the cause, when it cannot be read.
    static Result<Settings> read(const QString& path);
};

}  // namespace sendwerk
