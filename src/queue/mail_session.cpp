/*
 * Hands each mail of a run to one long-lived mail client through job files in a session folder,
 * and falls back to the one-mail call when that folder could not be made. The constructor makes
 * the folder and a random key. send() writes a job holding the key and the mail's arguments, and
 * starts the client on first use. It then polls until the result file appears, the client ends, or
 * the last-look time runs out. The destructor hands in the end job and waits briefly for the
 * client to stop. running() and startClient() share client_, which is replaced each time a client
 * is started.
 */
#include "queue/mail_session.h"

#include <QRandomGenerator>

#include "platform/child_reaper.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/mail_job.h"
#include "platform/process_starter.h"
#include "queue/folders.h"
#include "queue/queue_context.h"
#include "state/shared.h"

namespace sendwerk {

namespace {

// Fills 16 bytes as four 32-bit words from the system generator and returns them as 32 hex
// characters. The same key goes to the client on its standard input and into every job.
QByteArray freshToken() {
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return bytes.toHex();
}

}  // namespace

// The member order in the header matters: folder_ is built before folderMade_ reads it. The folder
// is made once here and not retried in send().
MailSession::MailSession(Shared& shared, QueueContext& context, const ConnectionData& connection)
    : shared_(shared),
      context_(context),
      connection_(connection),
      folder_(sessionFolder(shared.cDatver)),
      folderMade_(context.files.makeFolders(folder_).ok()),
      token_(freshToken()) {}

QString MailSession::jobPath(const QString& cMailResName) const {
    // Keeps only the name after the last backslash: "C:\\Ausgang\\x.res" becomes folder_ + "x.res"
    // + the job suffix. With no backslash, lastIndexOf gives -1, so the whole name is kept.
    return folder_ + cMailResName.mid(cMailResName.lastIndexOf(QLatin1Char('\\')) + 1) + QLatin1String(kMailJobSuffix);
}

MailSession::~MailSession() {
    if (!running()) return;
    const QString end = folder_ + QLatin1String(kMailJobEndName);
    try {
        // An end job carries the key with no arguments. If it cannot be written, the client is not
        // waited for.
        if (!context_.files.writeWhole(end, mailJobBytes(token_, {}))) return;
        // The client takes it, says goodbye to the server and ends; one that does not
        // within kEndWait leaves no job behind and ends when it has been idle too long.
        const QDateTime handedAt = context_.clock.now();
        while (running() && handedAt.msecsTo(context_.clock.now()) < kEndWait.count()) context_.clock.pause(0.01);
        // The end job is erased whether or not the client took it, so a later client never finds
        // it.
        static_cast<void>(context_.files.erase(end));
    } catch (...) {
        // A destructor must not throw; the client ends by itself once idle.
    }
}

// A client that was never started counts as not running, just like one that has ended.
bool MailSession::running() const { return client_ && !client_->state().ended; }

bool MailSession::startClient() {
    // What an earlier client was handed and never took is nobody's to send now.
    for (const QString& stale : context_.files.list(folder_ + '*' + QLatin1String(kMailJobSuffix)))
        static_cast<void>(context_.files.erase(folder_ + stale));
    // Starting a new client drops the handle to any earlier one. The password and the key each end
    // with a line break on standard input.
    client_ = context_.starter.startWatched(mailProgram(shared_.cDatver),
                                            sessionArguments(connection_, encode1252(folder_).bytes),
                                            connection_.cSend_PW + '\n' + token_ + '\n');
    return client_ != nullptr;
}

MailResult MailSession::send(const QString& cMailAusName, const QString& cMailResName, const OrderMail& mail,
                             const std::function<Result<>()>& beforeStart) {
    // Without the session folder, every mail goes by its own call, with the same arguments and
    // hook.
    if (!folderMade_)
        return sendOrderMail(shared_, context_, connection_, cMailAusName, cMailResName, mail, beforeStart);
    // Built once and used both for the preparation and for every copy of the job, so a restarted
    // client gets the same arguments.
    const QList<QByteArray> arguments = orderArguments(connection_, mail);
    if (const std::optional<MailResult> early =
            prepareOrderMail(shared_, context_, cMailAusName, cMailResName, mail, arguments, beforeStart))
        return *early;
    // The client is started only when no running one is left, which is usually only for the first
    // mail.
    if (!running() && !startClient()) return {MailOutcome::NotStarted};
    const QString job = jobPath(cMailResName);
    if (const Result<> handed = context_.files.writeWhole(job, mailJobBytes(token_, arguments)); !handed)
        return cannotCall(handed.cause());
    Clock& clock = context_.clock;
    const QDateTime handedAt = clock.now();
    bool startedAgain = false;
    for (;;) {
        // A result file ends the wait, whoever wrote it.
        if (context_.files.fileExists(cMailResName)) break;
        if (!running()) {
            // Ended before it took the job: once more, with a client of its own.
            if (startedAgain || !context_.files.fileExists(job)) break;
            startedAgain = true;
            // startClient() erases every job file in the folder, this one included, so the job has
            // to be written again below.
            if (!startClient()) return {MailOutcome::NotStarted};
            if (!context_.files.writeWhole(job, mailJobBytes(token_, arguments))) break;
            continue;
        }
        // handedAt is not reset on a restart, so the restarted client gets only what is left of
        // the same kLastLook seconds.
        if (handedAt.msecsTo(clock.now()) >= qint64(kLastLook * 1000)) break;
        clock.pause(0.01);
    }
    if (const Result<QByteArray> result = context_.files.read(cMailResName)) return judgeResult(*result);
    // Taking the untaken job back keeps a client started later from sending it unasked.
    static_cast<void>(context_.files.erase(job));
    return noAnswer(client_.get());
}

}  // namespace sendwerk
