// The hand-over of one mail to the external mail client ("CMail\cmail.exe" below the
// data root) and the judgement of its result file.
//
// The client gets an argument vector, never a shell line: each option one argument,
// without the enclosing quotes, so a subject with blanks stays one argument. The
// parameter string is kept beside it because the office's other tools and the
// operator's notes know the client's command line in that form. Subject, text and
// attachment path are the order file's bytes, unchanged (Windows-1252). The password
// never stands in either: every local user can read arguments in the process list, so
// "-host:" holds the user, server and port only, and the client reads the password from
// its standard input ("-password-fd:0"), where the starter puts it.
// The result file is looked for at 5 and at 15 seconds after the start, not later (the
// fast pace hands its mails to a session instead, queue/mail_session.h, and judges the
// result as soon as it is there, at most 15 seconds after the hand-over). A
// result file of an earlier attempt is moved aside to "….result.alt" before the client
// starts, so only the new client's result is ever judged.
// GUI thread (it pauses through the Clock).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "queue/connection_data.h"
#include "queue/order_file.h"
#include "platform/result.h"

namespace sendwerk {

struct Shared;
struct QueueContext;
class ChildOutcome;

// NotStarted: the client program is missing or cannot be run, so no answer can come
// (the run ends). CannotCall: this order's call cannot be made (a piece the client
// cannot take, an earlier result that cannot be moved aside); nothing was sent, and the
// order is filed as a failure. AccountFailure: a failure that the client says is the
// account's (queue/account_failure.h); the run ends, the order is not at fault.
enum class MailOutcome { Accepted, Failure, Neither, NoAnswer, NotStarted, CannotCall, AccountFailure };

struct MailResult {
    MailOutcome outcome = MailOutcome::NoAnswer;
    // why the call could not be made, why the account failed, or why the client ended
    // without an answer (when it said so); empty otherwise
    QString cause{};
};

struct OrderMail {
    QByteArray recipient;
    QByteArray subject;
    QByteArray body;
    QByteArray attachment;
    QByteArray resultPath;  // DOS path, Windows-1252
    // The recipient's envelope id (queue/envelope_id.h), "-envid:" after "-mdn"; none when empty.
    QByteArray envid{};
};

struct ReportMail {
    QByteArray recipient;
    QByteArray subject;
    QByteArray body;
    QByteArray resultPath;  // DOS path, Windows-1252
};

QByteArray orderParameterString(const ConnectionData& connection, const OrderMail& mail);
QList<QByteArray> orderArguments(const ConnectionData& connection, const OrderMail& mail);
QByteArray reportParameterString(const ConnectionData& connection, const ReportMail& mail);
QList<QByteArray> reportArguments(const ConnectionData& connection, const ReportMail& mail);
// The start of a client session (queue/mail_session.h) on the job folder `folder` (a DOS
// path, Windows-1252): the account without its password, which comes with the session's
// key through standard input.
QList<QByteArray> sessionArguments(const ConnectionData& connection, const QByteArray& folder);

// Failure is tested first, so a file with both markers counts as failure.
MailOutcome judgeResultText(const QByteArray& text);
// The same, and a failure that the client says is the account's is AccountFailure with
// the client's cause.
MailResult judgeResult(const QByteArray& text);

QString mailProgram(const QString& cDatver);

// The text of the current-mail pane while the mail is sent (order texts decoded from
// Windows-1252 for display).
QString currentMailText(const QString& cMailAusName, const OrderMail& mail);

// The mail of one order recipient: the order's texts for `address`, the result file at
// the order's result path, the envelope id of recipient `n` of the order `F` (0 for a
// single recipient).
OrderMail orderMailFor(const QString& cMailResName, const MailOrder& order, const QByteArray& address,
                       const QString& F = {}, int n = 0);

// Shows the mail, starts the client and judges its result file. A client that cannot
// be started, or a call that cannot be made, is not waited for. `beforeStart` runs right
// before the client starts (the order's journal notes the start there); when it fails,
// the client is not started and the call counts as one that cannot be made.
// The steps before a mail is handed to the client, in either form: shows the mail,
// moves an earlier result aside, checks that `arguments` can travel and runs
// `beforeStart`. The result of a call that cannot be made, or nothing when it can.
std::optional<MailResult> prepareOrderMail(Shared& shared, QueueContext& context, const QString& cMailAusName,
                                           const QString& cMailResName, const OrderMail& mail,
                                           const QList<QByteArray>& arguments,
                                           const std::function<Result<>()>& beforeStart);
MailResult cannotCall(const QString& why);

MailResult sendOrderMail(Shared& shared, QueueContext& context, const ConnectionData& connection,
                         const QString& cMailAusName, const QString& cMailResName, const OrderMail& mail,
                         const std::function<Result<>()>& beforeStart = {});

// The result file of a client started a moment ago, looked for at 5 and at 15 seconds
// after the start, and judged; NoAnswer when there is none by then, with the cause when
// the client (`client`, when it is known) has ended without one: its exit status and
// what it said on its standard error (a full disk, say), instead of a silent server.
MailResult awaitResult(QueueContext& context, const QString& cMailResName, const ChildOutcome* client = nullptr);
// No answer, with why when the client (if known) has ended: its exit status and what it
// said on its standard error.
MailResult noAnswer(const ChildOutcome* client);

// When the office's rules look for the result file, in seconds after the client's start.
inline constexpr double kFirstLook = 5;
inline constexpr double kLastLook = 15;

// Starts the client for a report mail; its result is not read.
void sendReportMail(const Shared& shared, QueueContext& context, const ConnectionData& connection,
                    const ReportMail& mail);

}  // namespace sendwerk
