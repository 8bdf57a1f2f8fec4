// What cmail tells the dispatcher about one send: the content of the result file.
// The dispatcher looks for `"status": "accepted"` or `"status": "failure"` (exactly one
// blank after the colon) and, with a failure, for `"account_failure": true`: the
// account could not be used at all (server unreachable, TLS refused or untrusted, login
// refused, a sender address it cannot send from), so every other mail would fail the
// same way and the mail at hand is not at fault. The rest is for the operator.
//
// Guarantees: toJson() gives UTF-8 JSON with the status on a line of its own, in that
// exact spelling. No text of a report holds the password: cmail's messages are built
// without it, and nothing is masked afterwards (a mask tells the reader the password
// and garbles a message that happens to contain the same word).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <string>

namespace sendwerk::cmail {

// The step of the send where a failure happened, as the result file names it.
namespace step {
inline constexpr const char* arguments = "arguments";
inline constexpr const char* address = "address";
inline constexpr const char* attachment = "attachment";
inline constexpr const char* connect = "connect";
inline constexpr const char* greeting = "greeting";
inline constexpr const char* ehlo = "EHLO";
inline constexpr const char* starttls = "STARTTLS";
inline constexpr const char* auth = "AUTH";
inline constexpr const char* size = "SIZE";
inline constexpr const char* mail = "MAIL";
inline constexpr const char* rcpt = "RCPT";
inline constexpr const char* data = "DATA";
inline constexpr const char* dataEnd = "end of DATA";
inline constexpr const char* quit = "QUIT";
}  // namespace step

// The steps of connecting and logging in, before any mail is named to the server: what
// fails there fails for the account.
bool inConnectionPhase(const QString& step);

struct SendReport {
    bool accepted = false;
    bool accountFailure = false;  // failed for the account, not for this mail
    QString message;              // one German sentence for the operator
    QString step;                 // where it failed (see `step`); the last step when accepted
    int replyCode = 0;            // the server's last reply, 0 when none came
    QString replyText;
    QString recipient;
    QString server;             // host:port
    bool tls = false;           // the session ran encrypted
    bool dsnAsked = false;      // the order asked for delivery status notifications
    bool dsnRequested = false;  // ... and they went out with MAIL/RCPT
    QString dsnNote;            // why not, when asked but not requested
    bool mdnRequested = false;
    QString envid;                   // the envelope id the reports will name; empty when none was given
    bool deliveryUncertain = false;  // gave up waiting for the reply to the end of DATA
    std::string messageId;
    QDateTime timestamp;
};

QByteArray toJson(const SendReport& report);

// One line for stderr.
QString summaryLine(const SendReport& report);

}  // namespace sendwerk::cmail
