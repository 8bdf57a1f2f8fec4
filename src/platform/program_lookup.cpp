/*
 * Maps a DOS program name to a native command and its arguments. A name whose last path part is
 * notepad.exe, in any case, gives the configured editor command. Any other name is resolved
 * through the drive map and must be a regular file the process may execute; for a name ending in
 * ".exe", the same path without the suffix is tried next. argumentsFor rewrites arguments only for
 * the editor.
 */
#include "platform/program_lookup.h"

#include "platform/code_page.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace sendwerk {

namespace {

bool isExecutableFile(const QString& nativePath) {
    // stat follows symlinks, and S_ISREG rejects folders, which access(X_OK) alone would accept
    // because X on a folder means search.
    struct stat info {};
    const QByteArray path = QFile::encodeName(nativePath);
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.constData(), X_OK) == 0;
}

bool isNotepad(const QString& dosProgram) {
    // With no separator both lookups give -1, so cut + 1 is 0 and the whole name is compared.
    const qsizetype cut = std::max(dosProgram.lastIndexOf(QLatin1Char('\\')), dosProgram.lastIndexOf(QLatin1Char('/')));
    return dosProgram.mid(cut + 1).compare(QLatin1String("notepad.exe"), Qt::CaseInsensitive) == 0;
}

}  // namespace

ProgramLookup::ProgramLookup(const FileSystem& files, QStringList editorCommand)
    : files_(files), editorCommand_(std::move(editorCommand)) {}

QStringList ProgramLookup::commandFor(const QString& dosProgram) const {
    // Returned as configured; an empty editor command is the same "not found" answer as a missing
    // program.
    if (isNotepad(dosProgram)) return editorCommand_;
    const QString program = files_.native(dosProgram);
    if (program.isEmpty()) return {};
    if (isExecutableFile(program)) return {program};
    // Reached only when the name as given is not executable, so an existing executable "X.exe"
    // beats "X".
    if (dosProgram.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        const QString withoutExe = files_.native(dosProgram.chopped(4));
        if (isExecutableFile(withoutExe)) return {withoutExe};
    }
    return {};
}

QList<QByteArray> ProgramLookup::argumentsFor(const QString& dosProgram, const QList<QByteArray>& arguments) const {
    if (!isNotepad(dosProgram)) return arguments;
    QList<QByteArray> resolved;
    for (const QByteArray& argument : arguments) {
        const QString native = files_.native(decode1252(argument));
        // Arguments that do not resolve keep their original bytes.
        resolved.append(native.isEmpty() ? argument : QFile::encodeName(native));
    }
    return resolved;
}

}  // namespace sendwerk
