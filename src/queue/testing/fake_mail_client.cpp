#include "queue/testing/fake_mail_client.h"

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"

#include <QFile>

#include <stdexcept>

namespace sendwerk::testing {

QByteArray ClientStart::value(const QByteArray& option) const {
    for (const QByteArray& argument : arguments)
        if (argument.startsWith(option)) return argument.mid(option.size());
    return {};
}

bool FakeMailClient::startDetached(const QString& dosProgram, const QList<QByteArray>& arguments) {
    return startDetachedWithInput(dosProgram, arguments, {});
}

bool FakeMailClient::startDetachedWithInput(const QString& dosProgram, const QList<QByteArray>& arguments,
                                            const QByteArray& input) {
    const ClientStart start{dosProgram, arguments, input};
    const QByteArray results = start.value("-results:");
    if (results.endsWith("Fehlermail.result")) {
        reportMails_.append(start);
        return true;
    }
    orderMails_.append(start);
    if (!ledger_.isEmpty()) {
        const QString path = decode1252(results);
        const QByteArray line = path.mid(path.lastIndexOf('\\') + 1).toUtf8() + ' ' + start.value("-to:") + '\n';
        QFile file(ledger_);
        if (!file.open(QIODevice::Append) || file.write(line) != line.size())
            throw std::runtime_error("the fake client's ledger cannot be written");
    }
    PlannedAnswer answer = PlannedAnswer::accepted();
    if (const auto fixed = byRecipient_.find(start.value("-to:")); fixed != byRecipient_.end()) {
        answer = fixed->second;
    } else if (!planned_.empty()) {
        answer = planned_.front();
        planned_.pop_front();
    }
    lastOutcome_ = std::make_shared<ChildOutcome>();
    if (!answer.starts) return false;
    if (answer.endsWith) {
        lastOutcome_->addErrors(answer.errors.constData(), answer.errors.size());
        lastOutcome_->end(*answer.endsWith);
    }
    if (!answer.result) return true;
    const QString path = decode1252(results);
    const QByteArray body = *answer.result;
    const FileSystem& files = files_;
    // A result that cannot be written is no answer, as with the real client.
    clock_.after(answer.afterSeconds, [&files, path, body] { static_cast<void>(files.writeWhole(path, body)); });
    return true;
}

std::shared_ptr<const ChildOutcome> FakeMailClient::startWatched(const QString& dosProgram,
                                                                 const QList<QByteArray>& arguments,
                                                                 const QByteArray& input) {
    lastOutcome_.reset();
    if (!startDetachedWithInput(dosProgram, arguments, input)) return nullptr;
    return lastOutcome_ ? lastOutcome_ : std::make_shared<ChildOutcome>();
}

std::map<QByteArray, int> FakeMailClient::mailsPerRecipient(const QString& ledger) {
    std::map<QByteArray, int> mails;
    QFile file(ledger);
    if (!file.open(QIODevice::ReadOnly)) return mails;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) ++mails[line];
    return mails;
}

int FakeMailClient::runAndWait(const QString&, const QList<QByteArray>&, const std::function<void()>&) { return -1; }

}  // namespace sendwerk::testing
