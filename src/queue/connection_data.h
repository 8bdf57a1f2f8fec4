// The mail server account from "CMail\Verbindung.dat": six values, one per line, in
// the file's bytes (Windows-1252, handed to the mail client unchanged). Read afresh at
// every send run. A file with fewer than six values gives no connection data, so a run
// never starts with missing values; surplus lines are ignored. A file that is there but
// cannot be read gives none either, and says why.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/result.h"

namespace sendwerk {

class FileSystem;

struct ConnectionData {
    QByteArray cSend_Host;
    QByteArray cSend_User;
    QByteArray cSend_PW;
    QByteArray cSend_Port;
    QByteArray cSend_From;
    QByteArray cSend_Back;
};

struct ConnectionRead {
    std::optional<ConnectionData> data{};  // empty when fewer than six values were found
    int valueCount = 0;                    // lines found in the file
    QString unreadable{};                  // why a file that is there could not be read

    // Without data: what is wrong, in one German sentence without the final stop. A file
    // that cannot be read says so with its cause, rather than "0 of 6 values".
    QString shortfall() const;
};

// Before every LF that is not the first character and does not follow a CR, a CR is
// inserted. Also used for the whitelist.
QByteArray normaliseLineBreaks(const QByteArray& text);

// The file's text split into lines of at most 80 characters (a longer line wraps and
// continues as the next line), each without its trailing blanks.
ConnectionRead parseConnectionData(const QByteArray& fileText);

ConnectionRead readConnectionData(const QString& cDatver, const FileSystem& files);

// True for the files that hold the password: "Verbindung.dat" and its edit copy
// "Verbindungs.daten" (any folder, any letter case). They are written for their owner
// only.
bool holdsPassword(const QString& path);

// The whole text with normalised line breaks, for editing; a missing file is the empty
// text. Fails, with the file and the cause, when the file is there and cannot be read:
// the operator would otherwise type the data anew into an empty editor.
Result<QByteArray> connectionTextForEditing(const QString& cDatver, const FileSystem& files);

}  // namespace sendwerk
