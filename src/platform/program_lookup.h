// Which native program a program name of the office's rules stands for. Program names
// are DOS paths (resolved through the drive map) and follow the office's Windows
// habits: "X.exe" is "X.exe" when that file is executable, else "X" in the same folder;
// "Notepad.exe" (any case, any folder) stands for the editor of the settings file, whose
// program is searched on PATH when it names no folder. The editor gets a file to open,
// and a DOS path means nothing to a Linux editor: its arguments are resolved through the
// drive map (those that do not resolve stay as they are); every other program gets its
// arguments unchanged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/file_system.h"

namespace sendwerk {

class ProgramLookup {
public:
    ProgramLookup(const FileSystem& files, QStringList editorCommand);

    // The native program and its leading arguments; empty when nothing executable is
    // found.
    QStringList commandFor(const QString& dosProgram) const;
    // The arguments as the program of `dosProgram` gets them.
    QList<QByteArray> argumentsFor(const QString& dosProgram, const QList<QByteArray>& arguments) const;

private:
    const FileSystem& files_;
    QStringList editorCommand_;
};

}  // namespace sendwerk
