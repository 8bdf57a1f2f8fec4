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
// The result file is looked for at 5 and at 15 seconds after the start, not later. A
// result file of an earlier attempt is moved aside to "….result.alt" before the client
// starts, so only the new client's result is ever judged.
// GUI thread (it pauses through the Clock).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "queue/connection_data.h"
#include "queue/order_file.h"

namespace sendwerk {

struct Shared;
struct QueueContext;

// NotStarted: the client program is missing or cannot be run, so no answer can come
// (the run ends). CannotCall: this order's call cannot be made (a piece the client
// cannot take, an earlier result that cannot be moved aside); nothing was sent, and the
// order is filed as a failure. AccountFailure: a failure that the client says is the
// account's (queue/account_failure.h); the run ends, the order is not at fault.
enum class MailOutcome { Accepted, Failure, Neither, NoAnswer, NotStarted, CannotCall, AccountFailure };

struct MailResult {
    MailOutcome outcome = MailOutcome::NoAnswer;
    QString cause{};  // why the call could not be made, or why the account failed; empty otherwise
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
    QByteArray resultName;
};

QByteArray orderParameterString(const ConnectionData& connection, const OrderMail& mail);
QList<QByteArray> orderArguments(const ConnectionData& connection, const OrderMail& mail);
QByteArray reportParameterString(const ConnectionData& connection, const ReportMail& mail);
QList<QByteArray> reportArguments(const ConnectionData& connection, const ReportMail& mail);

// Failure is tested first, so a file with both markers counts as failure.
MailOutcome judgeResultText(const QByteArray& text);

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
// be started, or a call that cannot be made, is not waited for.
MailResult sendOrderMail(Shared& shared, QueueContext& context, const ConnectionData& connection,
                         const QString& cMailAusName, const QString& cMailResName, const OrderMail& mail);

// Starts the client for a report mail; its result is not read.
void sendReportMail(const Shared& shared, QueueContext& context, const ConnectionData& connection,
                    const ReportMail& mail);

}  // namespace sendwerk
