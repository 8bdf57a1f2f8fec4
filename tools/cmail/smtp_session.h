// One SMTP session with the office's mail server, on vmime: open() connects, secures the
// connection and logs in with the account part of mailaccount/secure_login.h (STARTTLS
// required when the order says so, the certificate checked, one login mechanism);
// transfer() then runs one mail transaction with our own MAIL FROM / RCPT TO (the DSN
// parameters vmime 0.9.2 cannot send, SIZE, SMTPUTF8) and DATA through vmime's
// dot-filtering stream; close() says QUIT. Every wait is bounded by the run's
// TimeBudget. EHLO announces the name of ehlo_name.h.
//
// Before MAIL FROM, transfer() refuses what the server would refuse only after the
// upload or could not carry: a mail above the size the server announces (SIZE), an
// address with umlauts before its "@" when the server offers no SMTPUTF8.
//
// Guarantees: no member throws; every step, the server's last reply and the outcome go
// into the Progress, so the result can be written at any moment. What fails in open()
// is the account's failure (SendReport::accountFailure), as is a sender address the
// server cannot carry; a failure of the recipient or of this mail's size or data is the
// mail's. No command that carries the password goes out before TLS is up when TLS is
// required. Not thread-safe. The session stays usable for more transactions: nextMail()
// gives it the next mail's request, budget and progress (the account stays the first
// request's), reset() says RSET between two mails and tells whether the connection still
// stands; a closed one is opened again with open().
#pragma once

#include "arguments.h"
#include "mail_address.h"
#include "message_builder.h"
#include "progress.h"
#include "time_budget.h"

#include "mailaccount/secure_login.h"

#include <vmime/net/smtp/SMTPConnection.hpp>
#include <vmime/net/transport.hpp>

#include <QString>

namespace sendwerk::cmail {

class SmtpSession {
public:
    SmtpSession(const MailRequest& request, const QString& caFile, TimeBudget budget, Progress& progress);
    ~SmtpSession();

    // Connects and logs in; false after recording the account's failure. Drops a
    // connection that still stands first.
    bool open();
    // The next mail of the session: its request (which must outlive its transfer), its
    // own time budget and the progress its result is written from.
    void nextMail(const MailRequest& request, TimeBudget budget, Progress& progress);
    // RSET before the next mail; false when the connection is gone or the server
    // refuses (it closed it, an idle limit, a limit of mails per connection), or gives
    // no answer within kResetWait.
    bool reset();
    static constexpr std::chrono::milliseconds kResetWait{1000};
    // One mail; the outcome is in the Progress.
    void transfer(const BuiltMessage& message, const MailAddresses& addresses);
    // Says goodbye (QUIT) if still connected; call after the result is safe.
    void close();

private:
    void connect(const vmime::utility::url& url);
    bool logIn();
    // Each returns false after recording why the mail cannot go.
    bool fitsTheServer(const BuiltMessage& message, const MailAddresses& addresses);
    bool sendEnvelope(const BuiltMessage& message, const MailAddresses& addresses);
    bool sendData(const BuiltMessage& message);
    void fail(const QString& message, bool ofTheAccount = false);
    void failOnTimeout();
    vmime::shared_ptr<vmime::net::smtp::SMTPConnection> smtpConnection() const;
    bool expectReply(int lowest, int highest, const char* failedStep, const QString& why);

    const MailRequest* request_;
    std::shared_ptr<TimeBudget> budget_;
    Progress* progress_;
    // What close() traces into: the last mail's progress may be gone by then.
    Progress closing_{SendReport{}};
    mailaccount::SecureLogin login_;
    vmime::shared_ptr<vmime::net::transport> transport_;
};

}  // namespace sendwerk::cmail
