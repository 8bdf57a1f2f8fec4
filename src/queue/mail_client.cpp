/*
 * Builds each call of the mail client from one ordered list of option pieces, rendered either as a
 * quoted parameter string or as an argument vector, so both forms list the same options in the
 * same order. An order mail goes through prepareOrderMail, then a watched start, then awaitResult,
 * which pauses the clock, reads the result file and lets judgeResult turn its text into an
 * outcome. A report mail is started detached and its result is never judged.
 */
#include "queue/mail_client.h"

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/office_text.h"
#include "platform/process_starter.h"
#include "queue/account_failure.h"
#include "queue/pacing.h"
#include "queue/envelope_id.h"
#include "queue/queue_context.h"
#include "state/screen.h"
#include "state/shared.h"

#include <optional>

namespace sendwerk {

namespace {

// How an option travels in the parameter string: bare, enclosed in quotes together with
// its option name, or with only its value enclosed.
enum class Quoting { None, Whole, ValueOnly };

// The option text keeps its trailing colon, so the value is appended directly; the vector form
// ignores the quoting.
struct Argument {
    QByteArray option;
    QByteArray value;
    Quoting quoting = Quoting::None;
};

// Without the password, which goes through standard input.
QByteArray hostArgument(const ConnectionData& c) { return c.cSend_User + '@' + c.cSend_Host + ':' + c.cSend_Port; }

// The pieces of every call of the client; what differs between an order mail and a
// report mail is the reply address, the quoting of the texts and the result path, and
// that only an order mail has the attachment option (even when its path is empty).
struct Call {
    QByteArray recipient;
    QByteArray replyTo;
    QByteArray subject;
    QByteArray body;
    std::optional<QByteArray> attachment;
    QByteArray results;
    Quoting quoting = Quoting::None;
    QByteArray envid{};
};

// The order is fixed: account options, addresses, texts, the optional attachment, the receipt
// options, the optional envelope id, and the result path last. Only subject, body and results take
// the call's quoting.
QList<Argument> callPieces(const ConnectionData& c, const Call& call) {
    QList<Argument> list = {{"-host:", hostArgument(c)},
                            {"-password-fd:0", {}},
                            {"-starttls", {}},
                            {"-to:", call.recipient},
                            {"-from:", c.cSend_From},
                            {"-reply-to:", call.replyTo},
                            {"-subject:", call.subject, call.quoting},
                            {"-body:", call.body, call.quoting}};
    // An order mail's attachment is always engaged, so "-a:" appears even with an empty path;
    // report mails pass nullopt and leave it out.
    if (call.attachment) list.append({"-a:", *call.attachment});
    list.append(Argument{"-dsn:SFD", {}});
    list.append(Argument{"-mdn", {}});
    // An empty envid, as when orderMailFor gets no order name, leaves the option out entirely.
    if (!call.envid.isEmpty()) list.append(Argument{"-envid:", call.envid});
    list.append(Argument{"-results:", call.results, call.quoting});
    return list;
}

QList<Argument> orderPieces(const ConnectionData& c, const OrderMail& m) {
    return callPieces(
        c, {m.recipient, c.cSend_Back, m.subject, m.body, m.attachment, m.resultPath, Quoting::Whole, m.envid});
}

QList<Argument> reportPieces(const ConnectionData& c, const ReportMail& m) {
    // Reports reply to the sender address itself and quote only the value, e.g. -subject:"F E H L
    // E R ..."; they never carry an envelope id.
    return callPieces(c,
                      {m.recipient, c.cSend_From, m.subject, m.body, std::nullopt, m.resultPath, Quoting::ValueOnly});
}

QByteArray parameterString(const QList<Argument>& pieces) {
    QByteArray line;
    for (const Argument& a : pieces) {
        if (!line.isEmpty()) line += ' ';
        switch (a.quoting) {
        case Quoting::None: line += a.option + a.value; break;
        case Quoting::Whole: line += '"' + a.option + a.value + '"'; break;
        case Quoting::ValueOnly: line += a.option + '"' + a.value + '"'; break;
        }
    }
    return line;
}

QList<QByteArray> argumentVector(const QList<Argument>& pieces) {
    QList<QByteArray> arguments;
    // No quotes here: each piece is one argument, so blanks inside a value need none.
    for (const Argument& a : pieces) arguments.append(a.option + a.value);
    return arguments;
}

}  // namespace

QByteArray orderParameterString(const ConnectionData& connection, const OrderMail& mail) {
    return parameterString(orderPieces(connection, mail));
}
QList<QByteArray> orderArguments(const ConnectionData& connection, const OrderMail& mail) {
    return argumentVector(orderPieces(connection, mail));
}
QByteArray reportParameterString(const ConnectionData& connection, const ReportMail& mail) {
    return parameterString(reportPieces(connection, mail));
}
QList<QByteArray> reportArguments(const ConnectionData& connection, const ReportMail& mail) {
    return argumentVector(reportPieces(connection, mail));
}
QList<QByteArray> sessionArguments(const ConnectionData& connection, const QByteArray& folder) {
    return {"-session:" + folder, "-host:" + hostArgument(connection), "-password-fd:0", "-starttls"};
}

MailOutcome judgeResultText(const QByteArray& text) {
    // Plain substring tests with exactly one blank after the colon and lower-case values; two
    // blanks, or "Accepted", give Neither.
    if (text.contains("\"status\": \"failure\"")) return MailOutcome::Failure;
    if (text.contains("\"status\": \"accepted\"")) return MailOutcome::Accepted;
    return MailOutcome::Neither;
}

MailResult judgeResult(const QByteArray& text) {
    const MailOutcome outcome = judgeResultText(text);
    // Only a failure is checked for an account cause; when accountFailureCause finds none, it
    // stays a plain Failure without a cause.
    if (outcome == MailOutcome::Failure)
        if (const std::optional<QString> cause = accountFailureCause(text))
            return {MailOutcome::AccountFailure, *cause};
    return {outcome};
}

QString mailProgram(const QString& cDatver) { return cDatver + QStringLiteral("CMail\\cmail.exe"); }

QString currentMailText(const QString& cMailAusName, const OrderMail& mail) {
    return QStringLiteral("Diese E-Mail wird jetzt gesendet:") + CRLF + cMailAusName + QStringLiteral(" : ") + CRLF +
           CRLF + QStringLiteral("Diese Mail geht an: ") + CRLF + decode1252(mail.recipient) + CRLF +
           QStringLiteral("Betreff: ") + CRLF + decode1252(mail.subject) + CRLF + QStringLiteral("Text: ") + CRLF +
           decode1252(mail.body) + CRLF + QStringLiteral("Anhang: ") + CRLF + decode1252(mail.attachment);
}

OrderMail orderMailFor(const QString& cMailResName, const MailOrder& order, const QByteArray& address, const QString& F,
                       int n) {
    // No order name means no envelope id; otherwise envelopeIdFor derives it from the name and the
    // recipient index.
    const QByteArray envid = F.isEmpty() ? QByteArray() : envelopeIdFor(F, n).toLatin1();
    return {address, order.cMail_Betr, order.cMail_Body, order.cMail_Anhang, encode1252(cMailResName).bytes, envid};
}

MailResult cannotCall(const QString& why) {
    return MailResult{MailOutcome::CannotCall, QStringLiteral("Mail-Programm nicht aufzurufen: ") + why};
}

std::optional<MailResult> prepareOrderMail(Shared& shared, QueueContext& context, const QString& cMailAusName,
                                           const QString& cMailResName, const OrderMail& mail,
                                           const QList<QByteArray>& arguments,
                                           const std::function<Result<>()>& beforeStart) {
    shared.screen.oMle30->setData(currentMailText(cMailAusName, mail));
    // The pane stays visible for two seconds first; a call that ends early pauses only these.
    screenPause(context, 2);
    // An earlier result is renamed to ".alt", replacing an older ".alt", so the looks below can
    // find only the new client's file; when the rename fails, the call is not made.
    if (context.files.fileExists(cMailResName)) {
        const Result<> asideDone =
            context.files.rename(cMailResName, cMailResName + QStringLiteral(".alt"), FileSystem::Replacing::Yes);
        if (!asideDone) return cannotCall(asideDone.cause());
    }
    // The arguments are checked before beforeStart runs, so its start note is written only for a
    // call that can travel.
    if (const QString why = unpassableCause(arguments); !why.isEmpty()) return cannotCall(why);
    if (beforeStart)
        if (const Result<> ready = beforeStart(); !ready) return cannotCall(ready.cause());
    return std::nullopt;
}

MailResult sendOrderMail(Shared& shared, QueueContext& context, const ConnectionData& connection,
                         const QString& cMailAusName, const QString& cMailResName, const OrderMail& mail,
                         const std::function<Result<>()>& beforeStart) {
    const QList<QByteArray> arguments = orderArguments(connection, mail);
    if (const std::optional<MailResult> early =
            prepareOrderMail(shared, context, cMailAusName, cMailResName, mail, arguments, beforeStart))
        return *early;
    const std::shared_ptr<const ChildOutcome> client =
        context.starter.startWatched(mailProgram(shared.cDatver), arguments, connection.cSend_PW);
    // A null outcome means the program could not be started; nothing is waited for.
    if (!client) return {MailOutcome::NotStarted};
    return awaitResult(context, cMailResName, client.get());
}

MailResult awaitResult(QueueContext& context, const QString& cMailResName, const ChildOutcome* client) {
    // First look at kFirstLook; when the file is not there yet, wait the remaining 10 seconds up
    // to kLastLook and read whatever is there then.
    context.clock.pause(kFirstLook);
    if (!context.files.fileExists(cMailResName)) context.clock.pause(kLastLook - kFirstLook);
    const Result<QByteArray> result = context.files.read(cMailResName);
    if (result) return judgeResult(*result);
    // A failed read, that is no file by the last look, becomes NoAnswer.
    return noAnswer(client);
}

MailResult noAnswer(const ChildOutcome* client) {
    const ChildOutcome::State end = client ? client->state() : ChildOutcome::State{};
    // A client that is still running, or unknown (null), gives NoAnswer without a cause.
    if (!end.ended) return {MailOutcome::NoAnswer};
    QString cause = QStringLiteral("Das Mail-Programm endete ohne Ergebnis (Status %1)").arg(end.exitStatus);
    // Standard error is decoded in the local code page, trimmed, and its lines joined with "; ",
    // so "disk full\nretry" becomes "disk full; retry".
    const QString said = QString::fromLocal8Bit(end.errors).trimmed().replace(QLatin1Char('\n'), QStringLiteral("; "));
    return {MailOutcome::NoAnswer, cause + (said.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + said)};
}

void sendReportMail(const Shared& shared, QueueContext& context, const ConnectionData& connection,
                    const ReportMail& mail) {
    // Detached: nothing waits for this client.
    context.starter.startDetachedWithInput(mailProgram(shared.cDatver), reportArguments(connection, mail),
                                           connection.cSend_PW);
}

}  // namespace sendwerk
