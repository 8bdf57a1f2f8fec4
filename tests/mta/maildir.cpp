#include "mta/maildir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace sendwerk::testing {

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

QStringList Maildir::files() const {
    QFileInfoList found;
    for (const char* part : {"/new", "/cur"})
        found += QDir(folder_ + QLatin1String(part)).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    // A name starts with the delivery's second, not finer: the file's time orders within.
    std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const auto left = a.lastModified(), right = b.lastModified();
        return left != right ? left < right : a.fileName() < b.fileName();
    });
    QStringList paths;
    for (const QFileInfo& info : found) paths << info.absoluteFilePath();
    return paths;
}

QByteArray Maildir::message(int n) const {
    const QStringList all = files();
    return n >= 1 && n <= all.size() ? readFile(all.at(n - 1)) : QByteArray();
}

QList<QByteArray> Maildir::messages() const {
    QList<QByteArray> all;
    for (const QString& path : files()) all << readFile(path);
    return all;
}

}  // namespace sendwerk::testing
