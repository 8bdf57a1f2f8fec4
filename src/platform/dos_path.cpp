/*
 * Implements PathResolver: a DOS-form path is split at its drive, a leading separator or neither,
 * and its components are then appended one at a time to a native base folder. A component missing
 * in its exact spelling is looked up through the shared FolderNames object; once one is not found,
 * later components keep their spelling without touching the disk. nativeOrThrow wraps native and
 * tells its two kinds of empty result apart by checking for NUL.
 */
#include "platform/dos_path.h"

#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

#include <stdexcept>

namespace sendwerk {

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// Only "X:" with a letter first counts as a drive; "1:foo" is taken as a relative path.
bool hasDrive(const QString& dosPath) {
    return dosPath.size() >= 2 && dosPath.at(1) == QLatin1Char(':') && dosPath.at(0).isLetter();
}

// lstat instead of stat: a dangling symbolic link still counts as an existing name, so no
// case-insensitive match is sought for it.
bool existsOnDisk(const QString& nativePath) {
    struct stat info {};
    return ::lstat(QFile::encodeName(nativePath).constData(), &info) == 0;
}

// Avoids a double slash when the folder is "/" or already ends with one.
QString joined(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Drops the last component but never goes above floor: with floor "/srv/c", "/srv/c/a" gives
// "/srv/c" and "/srv/c" stays itself; "/a" with floor "/" gives "/".
QString parentOf(const QString& path, const QString& floor) {
    if (path.size() <= floor.size()) return path;
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut <= 0) return QStringLiteral("/");
    const QString parent = path.left(cut);
    return parent.size() < floor.size() ? floor : parent;
}

}  // namespace

PathResolver::PathResolver(QMap<QChar, QString> drives) {
    // Letters are stored upper-case so lookups find either case; given both 'c' and 'C', the
    // lower-case entry comes later in key order and wins.
    for (auto it = drives.cbegin(); it != drives.cend(); ++it) drives_.insert(it.key().toUpper(), it.value());
}

PathResolver PathResolver::fromSettings(const Settings& settings) { return PathResolver(settings.drives); }

QString PathResolver::native(const QString& dosPath) const {
    // The C library would end the path at the NUL and so reach another file.
    if (dosPath.contains(QChar(0))) return {};
    QString base;
    QString rest = dosPath;
    if (hasDrive(dosPath)) {
        const auto drive = drives_.constFind(dosPath.at(0).toUpper());
        // An empty mapping is treated like a missing one instead of resolving against an empty
        // base.
        if (drive == drives_.cend() || drive->isEmpty()) return {};
        base = QDir::cleanPath(*drive);
        // Everything after "X:" is the rest, so "C:foo" and "C:\foo" both land in the drive's
        // folder.
        rest = dosPath.mid(2);
    } else if (!dosPath.isEmpty() && isSeparator(dosPath.at(0))) {
        base = QStringLiteral("/");
    } else {
        // Neither drive nor leading separator, the empty path included, means the process's
        // current folder.
        base = QDir::currentPath();
    }
    // A drive path stays inside its drive, as ".." at a DOS drive's root does; a
    // relative path may climb above the current folder.
    const QString floor = hasDrive(dosPath) ? base : QStringLiteral("/");

    QString path = base;
    bool onDisk = true;  // once a component is missing, the rest cannot exist either
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty parts from doubled or trailing separators are skipped, so "C:\a\\b\" resolves like
    // "C:\a\b".
    for (const QString& component : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String(".")) continue;
        if (component == QLatin1String("..")) {
            path = parentOf(path, floor);
            // Re-checked after climbing, so ".." after a missing component can return to existing
            // folders and matching resumes.
            onDisk = existsOnDisk(path);
            continue;
        }
        QString name = component;
        // An exact spelling wins without a search; the folder is only asked while every earlier
        // component existed.
        if (onDisk && !existsOnDisk(joined(path, component))) {
            // An empty result counts as no match: the given spelling stays and later components
            // are not looked up; otherwise the returned name replaces the component.
            const QString match = folderNames_->find(path, component);
            if (match.isEmpty())
                onDisk = false;
            else
                name = match;
        }
        path = joined(path, name);
    }
    return path;
}

QString PathResolver::nativeOrThrow(const QString& dosPath) const {
    const QString path = native(dosPath);
    // native gives an empty path both for a NUL and for an unmapped drive; checking for NUL first
    // chooses the message, and each NUL is shown as \0 so the text stays printable.
    if (path.isEmpty() && dosPath.contains(QChar(0)))
        throw std::runtime_error(QStringLiteral("Pfad \"%1\" enthält ein NUL-Zeichen")
                                     .arg(QString(dosPath).replace(QChar(0), QLatin1String("\\0")))
                                     .toStdString());
    // Any other empty result comes from the drive lookup, so dosPath starts with "X:" and at(0) is
    // its letter.
    if (path.isEmpty())
        throw std::runtime_error(
            QStringLiteral("Laufwerk %1: des Pfads \"%2\" ist in der Einstellungsdatei nicht zugeordnet")
                .arg(dosPath.at(0).toUpper(), dosPath)
                .toStdString());
    return path;
}

}  // namespace sendwerk
