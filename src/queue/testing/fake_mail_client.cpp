#include "queue/testing/fake_mail_client.h"

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/mail_job.h"

#include <QFile>

#include <stdexcept>

namespace sendwerk::testing {

// Gives the rest of the first argument that starts with the option, or empty when none does:
// option "-to:" on "-to:a@b" gives "a@b".
QByteArray ClientStart::value(const QByteArray& option) const {
    for (const QByteArray& argument : arguments)
        if (argument.startsWith(option)) return argument.mid(option.size());
    return {};
}

bool FakeMailClient::startDetached(const QString& dosProgram, const QList<QByteArray>& arguments) {
    return startDetachedWithInput(dosProgram, arguments, {});
}

struct FakeMailClient::Session {
    QString program;
    QString folder;  // DOS, ending with a backslash
    QByteArray token;
    std::shared_ptr<ChildOutcome> outcome;
};

bool FakeMailClient::startDetachedWithInput(const QString& dosProgram, const QList<QByteArray>& arguments,
                                            const QByteArray& input) {
    const ClientStart start{dosProgram, arguments, input};
    const QByteArray results = start.value("-results:");
    // Report mails never take a planned answer and always count as started.
    if (results.endsWith("Fehlermail.result")) {
        reportMails_.append(start);
        return true;
    }
    if (!start.value("-session:").isEmpty()) {
        // A program that is missing is missing for the session too.
        if (!planned_.empty() && !planned_.front().starts) {
            // A refusal planned for the next mail is used up by the session start instead.
            planned_.pop_front();
            return false;
        }
        startSession(start);
        return true;
    }
    lastOutcome_ = std::make_shared<ChildOutcome>();
    return takeOrderMail(start, lastOutcome_, false);
}

bool FakeMailClient::takeOrderMail(const ClientStart& start, const std::shared_ptr<ChildOutcome>& outcome,
                                   bool session) {
    orderMails_.append(start);
    const QByteArray results = start.value("-results:");
    if (!ledger_.isEmpty()) {
        const QString path = decode1252(results);
        // For results "C:\x\Brief_1.result" and "-to:a@b" the line is "Brief_1.result a@b".
        const QByteArray line = path.mid(path.lastIndexOf('\\') + 1).toUtf8() + ' ' + start.value("-to:") + '\n';
        QFile file(ledger_);
        if (!file.open(QIODevice::Append) || file.write(line) != line.size())
            throw std::runtime_error("the fake client's ledger cannot be written");
    }
    PlannedAnswer answer = PlannedAnswer::accepted();
    // An answer fixed for a recipient is reused and leaves the queue alone; with neither, the mail
    // is accepted.
    if (const auto fixed = byRecipient_.find(start.value("-to:")); fixed != byRecipient_.end()) {
        answer = fixed->second;
    } else if (!planned_.empty()) {
        answer = planned_.front();
        planned_.pop_front();
    }
    if (!answer.starts) return false;
    if (answer.endsWith) {
        outcome->addErrors(answer.errors.constData(), answer.errors.size());
        outcome->end(*answer.endsWith);
    }
    // Without a result to write, the outcome has ended only if the answer gave an exit code.
    if (!answer.result) return true;
    const QString path = decode1252(results);
    const QByteArray body = *answer.result;
    const FileSystem& files = files_;
    // The client ends once its result is written, as cmail does; a session goes on.
    clock_.after(answer.afterSeconds, [&files, path, body, outcome, session] {
        static_cast<void>(files.writeWhole(path, body));
        if (!session) outcome->end(0);
    });
    return true;
}

void FakeMailClient::startSession(const ClientStart& start) {
    ++sessions_;
    // The token is the input's second line, or empty when the input has fewer lines.
    const QList<QByteArray> secrets = start.input.split('\n');
    auto session = std::make_shared<Session>(Session{start.program, decode1252(start.value("-session:")),
                                                     secrets.value(1), std::make_shared<ChildOutcome>()});
    lastOutcome_ = session->outcome;
    clock_.after(0.01, [this, session] { pollJobs(session); });
}

void FakeMailClient::pollJobs(const std::shared_ptr<Session>& session) {
    for (const QString& name : files_.list(session->folder + QStringLiteral("*") + QLatin1String(kMailJobSuffix))) {
        // Once the session has ended, the remaining job files are left in the folder and polling
        // stops.
        if (session->outcome->state().ended) return;
        const QString path = session->folder + name;
        const Result<QByteArray> bytes = files_.read(path);
        // The job is erased even when it cannot be read or parsed, so a bad file is skipped once
        // and not again.
        static_cast<void>(files_.erase(path));
        const std::optional<QList<QByteArray>> arguments =
            bytes ? mailJobArguments(*bytes, session->token) : std::nullopt;
        if (!arguments) continue;
        // An empty argument list is the request to end the session with code 0.
        if (arguments->isEmpty()) {
            session->outcome->end(0);
            return;
        }
        takeOrderMail({session->program, *arguments, {}}, session->outcome, true);
    }
    if (!session->outcome->state().ended) clock_.after(0.01, [this, session] { pollJobs(session); });
}

std::shared_ptr<const ChildOutcome> FakeMailClient::startWatched(const QString& dosProgram,
                                                                 const QList<QByteArray>& arguments,
                                                                 const QByteArray& input) {
    // Reports and refusals leave this null, which tells them apart from a started order mail or
    // session.
    lastOutcome_.reset();
    if (!startDetachedWithInput(dosProgram, arguments, input)) return nullptr;
    // A report mail gets a fresh outcome of its own, since it sets none.
    return lastOutcome_ ? lastOutcome_ : std::make_shared<ChildOutcome>();
}

std::map<QByteArray, int> FakeMailClient::mailsPerRecipient(const QString& ledger) {
    std::map<QByteArray, int> mails;
    QFile file(ledger);
    if (!file.open(QIODevice::ReadOnly)) return mails;
    // Each line is its own key, so counts are per result file name and recipient together.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) ++mails[line];
    return mails;
}

// Runs nothing and always reports -1.
int FakeMailClient::runAndWait(const QString&, const QList<QByteArray>&, const std::function<void()>&) { return -1; }

}  // namespace sendwerk::testing
