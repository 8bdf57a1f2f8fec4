// The fast pace's hand-over of a run's mails to one mail client over one connection:
// `cmail -session:` on the session folder "Ausgang\sitzung\" (queue/folders.h), started
// with the first mail (the password and a fresh key of the session on its standard
// input), gets each mail as a job file there ("<result file's name>.job",
// platform/mail_job.h) and writes each result
// file as for a call of its own; the run judges it the same way. So every guarantee of
// the one-mail form stays: the journal notes the start before the job is written, the
// result is looked for at most 15 seconds after the hand-over, and what the client does
// not answer is "no answer". A client that ended before it took the job (it had been
// idle too long, say) is started once more for it; a job still untaken when the wait
// ends is taken back, so no later client sends it unasked. Jobs an earlier run left
// untaken are removed before a client starts. The end of the session (the destructor)
// hands in the job that lets the client say goodbye, and waits up to 2 seconds for its
// end. When the session folder cannot be made, the mails go by the one-mail call. GUI
// thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/result.h"
#include "queue/mail_client.h"

namespace sendwerk {

struct Shared;
struct QueueContext;
class ChildOutcome;

class MailSession {
public:
    MailSession(Shared& shared, QueueContext& context, const ConnectionData& connection);
    ~MailSession();
    MailSession(const MailSession&) = delete;
    MailSession& operator=(const MailSession&) = delete;

    // As sendOrderMail(), through the session.
    MailResult send(const QString& cMailAusName, const QString& cMailResName, const OrderMail& mail,
                    const std::function<Result<>()>& beforeStart);

private:
    bool running() const;
    bool startClient();
    QString jobPath(const QString& cMailResName) const;

    static constexpr std::chrono::milliseconds kEndWait{2000};

    Shared& shared_;
    QueueContext& context_;
    const ConnectionData& connection_;
    QString folder_;
    bool folderMade_ = false;
    QByteArray token_;
    std::shared_ptr<const ChildOutcome> client_;
};

}  // namespace sendwerk
