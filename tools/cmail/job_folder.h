// The folder a cmail session ("-session:FOLDER") takes its mail jobs from
// (platform/mail_job.h): the jobs in name order, one at a time; when none is there, it
// waits for one (inotify on the folder) until the session has been idle for too long.
// A job whose token is not the session's is not sent, named once on stderr and left
// where it is: only the dispatcher that started this client may hand it mails, and a
// later run's session may share the folder while this one idles out (the dispatcher
// removes what no session took). Single-threaded.
#pragma once

#include "platform/file_system.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

namespace sendwerk::cmail {

struct MailJob {
    QString dosPath;
    QList<QByteArray> arguments;  // empty: the session ends
};

class JobFolder {
public:
    JobFolder(const FileSystem& files, QString dosFolder, QByteArray token);
    ~JobFolder();
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;

    // The next job; none when `idle` passed without one (or the folder cannot be read).
    std::optional<MailJob> next(std::chrono::milliseconds idle);
    // Erases the job's file once its result is reserved: a job that is still there was
    // not begun.
    void taken(const MailJob& job) const;

private:
    const FileSystem& files_;
    QString folder_;
    QByteArray token_;
    QSet<QString> foreign_;  // named already
    int watch_ = -1;
};

}  // namespace sendwerk::cmail
