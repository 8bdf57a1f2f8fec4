// For the queue's tests and benchmarks only: an in-process stand-in for the mail
// client. Each order mail (a start whose "-results:" is not the report mail's
// "…\Fehlermail.result") takes the next planned answer: a result text written at a
// chosen virtual time after the start, or none at all. Report mails are only recorded.
// Every start is kept with its argument vector, so tests can compare what the client was
// given. A session start ("-session:", queue/mail_session.h) looks into its job folder
// every 0.01 s of virtual time and takes each job as an order mail with the job's
// arguments (the answer's end status then ends the session), until the job that ends it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <deque>
#include <map>
#include <optional>

#include "platform/process_starter.h"

namespace sendwerk {

class VirtualClock;
class FileSystem;

namespace testing {

inline const QByteArray kAccepted = R"({"status": "accepted"})";
inline const QByteArray kFailure = R"({"status": "failure"})";

struct PlannedAnswer {
    std::optional<QByteArray> result;  // nothing: the client never answers
    double afterSeconds = 0;
    bool starts = true;  // false: as if the program were missing
    // Without a result: the client ends at once with this status and says `errors`
    // on its standard error (it could not reserve its result, say).
    std::optional<int> endsWith = std::nullopt;
    QByteArray errors = {};

    static PlannedAnswer accepted(double after = 0) { return {kAccepted, after}; }
    static PlannedAnswer failure(double after = 0) { return {kFailure, after}; }
    static PlannedAnswer text(QByteArray body, double after = 0) { return {std::move(body), after}; }
    static PlannedAnswer never() { return {std::nullopt, 0}; }
    static PlannedAnswer missingProgram() { return {std::nullopt, 0, false}; }
    static PlannedAnswer endsWithout(int status, QByteArray errors) {
        return {std::nullopt, 0, true, status, std::move(errors)};
    }
};

struct ClientStart {
    QString program;
    QList<QByteArray> arguments;
    QByteArray input{};  // what the client found on its standard input
    // The value of the argument that starts with `option` ("-to:"); empty when absent.
    QByteArray value(const QByteArray& option) const;
};

class FakeMailClient final : public ProcessStarter {
public:
    FakeMailClient(VirtualClock& clock, const FileSystem& files) : clock_(clock), files_(files) {}

    // The answer for every mail to `recipient`, before any planned one: a restarted
    // run gets the same answer as the run that was killed.
    void answerFor(const QByteArray& recipient, PlannedAnswer answer) { byRecipient_[recipient] = std::move(answer); }
    // Answers for the coming order mails, in order; when none is planned, "accepted" at once.
    void plan(PlannedAnswer answer) { planned_.push_back(std::move(answer)); }
    void plan(std::initializer_list<PlannedAnswer> answers) {
        for (const PlannedAnswer& a : answers) planned_.push_back(a);
    }

    bool startDetached(const QString& dosProgram, const QList<QByteArray>& arguments) override;
    bool startDetachedWithInput(const QString& dosProgram, const QList<QByteArray>& arguments,
                                const QByteArray& input) override;
    std::shared_ptr<const ChildOutcome> startWatched(const QString& dosProgram, const QList<QByteArray>& arguments,
                                                     const QByteArray& input) override;
    int runAndWait(const QString& dosProgram, const QList<QByteArray>& arguments,
                   const std::function<void()>& whileWaiting = {}) override;

    // Notes each order mail as a line "<result file name> <recipient>" in the native
    // file `path` before it is taken: what a killed process sent is counted too.
    void keepLedger(QString path) { ledger_ = std::move(path); }
    // The ledger's lines, as recipient → how many mails it got.
    static std::map<QByteArray, int> mailsPerRecipient(const QString& ledger);

    const QList<ClientStart>& orderMails() const { return orderMails_; }
    // How many sessions were started.
    int sessions() const { return sessions_; }
    const QList<ClientStart>& reportMails() const { return reportMails_; }

private:
    struct Session;
    // An order mail: its planned answer, noted in the ledger; `outcome` ends with the
    // answer's end status, and with the result too unless `session`.
    bool takeOrderMail(const ClientStart& start, const std::shared_ptr<ChildOutcome>& outcome, bool session);
    void startSession(const ClientStart& start);
    void pollJobs(const std::shared_ptr<Session>& session);

    VirtualClock& clock_;
    const FileSystem& files_;
    std::deque<PlannedAnswer> planned_;
    std::map<QByteArray, PlannedAnswer> byRecipient_;
    QList<ClientStart> orderMails_;
    QList<ClientStart> reportMails_;
    QString ledger_;
    // How the last order mail's client ended, for startWatched().
    std::shared_ptr<ChildOutcome> lastOutcome_;
    int sessions_ = 0;
};

}  // namespace testing
}  // namespace sendwerk
