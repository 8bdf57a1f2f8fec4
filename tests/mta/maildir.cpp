/*
 * Reads and writes a Maildir on disk. files() gathers the regular files of new/ and cur/ and
 * orders them by modification time, then by name; message() and messages() read through that
 * order, so message n and the nth entry of messages() agree while the folder does not change
 * between calls. deliver() writes into tmp/ first and only then renames into new/, so a file shows
 * in new/ only once it is fully written.
 */
#include "mta/maildir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>

#include <pwd.h>
#include <unistd.h>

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
        // Files with equal times fall back to name order, so two calls on an unchanged folder give
        // the same order.
        const auto left = a.lastModified(), right = b.lastModified();
        return left != right ? left < right : a.fileName() < b.fileName();
    });
    QStringList paths;
    for (const QFileInfo& info : found) paths << info.absoluteFilePath();
    return paths;
}

QByteArray Maildir::message(int n) const {
    const QStringList all = files();
    // Any n outside 1..count, including 0 and negatives, gives an empty array; so does a listed
    // file that can no longer be opened, such as one moved from new/ to cur/ after files() listed
    // it.
    return n >= 1 && n <= all.size() ? readFile(all.at(n - 1)) : QByteArray();
}

bool Maildir::deliver(const QByteArray& mail) const {
    // One counter for all Maildir objects in the process, so two deliveries in the same second
    // still get different names; being atomic, it also keeps them apart across threads.
    static std::atomic<int> count{0};
    const QString name = QStringLiteral("%1.M%2P%3.sendwerk-test").arg(time(nullptr)).arg(++count).arg(getpid());
    const QString tmp = folder_ + QStringLiteral("/tmp/") + name;
    QFile file(tmp);
    // A failed open or a short write returns false and leaves whatever was written in tmp/, never
    // in new/.
    if (!file.open(QIODevice::WriteOnly) || file.write(mail) != mail.size()) return false;
    file.close();
    // When the system has a user named mail, the file is given to that user before the rename;
    // without such a user the owner stays as it is.
    if (const passwd* owner = getpwnam("mail"))
        if (::chown(QFile::encodeName(tmp).constData(), owner->pw_uid, owner->pw_gid) != 0) return false;
    return QFile::rename(tmp, folder_ + QStringLiteral("/new/") + name);
}

QList<QByteArray> Maildir::messages() const {
    QList<QByteArray> all;
    for (const QString& path : files()) all << readFile(path);
    return all;
}

}  // namespace sendwerk::testing
