#include "smtp_session.h"

#include "dsn_parameters.h"
#include "ehlo_name.h"
#include "session_socket.h"
#include "smtp_login.h"

#include <vmime/net/smtp/smtp.hpp>
#include <vmime/vmime.hpp>

#include <QLocale>

namespace sendwerk::cmail {

namespace {

using vmime::net::smtp::SMTPCommand;

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Follows the dialog as vmime conducts it: the step is the last command sent, the
// reply the last line received. SASL exchange lines are masked by vmime and ignored.
// The session counts as encrypted once a command follows the "220" to STARTTLS: vmime
// sends the next EHLO only after the handshake, and forgets the encryption when it
// drops a connection after a refused login.
class StepTracer : public vmime::net::tracer {
public:
    // `progress` points at the progress of the mail at hand.
    explicit StepTracer(Progress* const& progress) : progress_(progress) {}

    void traceSend(const vmime::string& line) override {
        static const struct {
            const char* verb;
            const char* step;
        } verbs[] = {
            {"EHLO", step::ehlo}, {"HELO", step::ehlo}, {"STARTTLS", step::starttls}, {"AUTH", step::auth},
            {"MAIL", step::mail}, {"RCPT", step::rcpt}, {"DATA", step::data},         {"QUIT", step::quit},
        };
        const QString verb = QString::fromStdString(line).section(' ', 0, 0).toUpper();
        for (const auto& entry : verbs) {
            if (verb == QLatin1String(entry.verb)) {
                progress_->update([&](SendReport& r) {
                    if (r.step == QLatin1String(step::starttls) && r.replyCode == 220) r.tls = true;
                    r.step = QLatin1String(entry.step);
                });
                return;
            }
        }
    }

    void traceReceive(const vmime::string& line) override {
        const QString text = QString::fromUtf8(line.c_str(), qsizetype(line.size()));
        bool ok = false;
        const int code = text.left(3).toInt(&ok);
        if (!ok) return;
        progress_->update([&](SendReport& r) {
            r.replyCode = code;
            r.replyText = text.mid(4).trimmed();
            if (r.step == QLatin1String(step::connect)) r.step = QLatin1String(step::greeting);
        });
    }

private:
    Progress* const& progress_;
};

class StepTracers : public vmime::net::tracerFactory {
public:
    explicit StepTracers(Progress* const& progress) : progress_(progress) {}
    vmime::shared_ptr<vmime::net::tracer> create(vmime::shared_ptr<vmime::net::service>, const int) override {
        return vmime::make_shared<StepTracer>(progress_);
    }

private:
    Progress* const& progress_;
};

QString bytesText(qulonglong bytes) {
    const QLocale german(QLocale::German, QLocale::Germany);
    return QStringLiteral("%1 (%2 Bytes)")
        .arg(german.formattedDataSize(qint64(bytes), 1, QLocale::DataSizeSIFormat), german.toString(bytes));
}

// Postfix refuses a name it does not like in EHLO only at MAIL or RCPT, by default.
bool refusesTheGreeting(const QString& replyText) {
    return replyText.contains(QLatin1String("helo command rejected"), Qt::CaseInsensitive);
}

// "552 5.3.4": the mail is too big (RFC 1870, RFC 3463).
bool refusesTheSize(int code, const QString& replyText) {
    return code == 552 || replyText.startsWith(QLatin1String("5.3.4"));
}

}  // namespace

SmtpSession::SmtpSession(const MailRequest& request, const QString& caFile, TimeBudget budget, Progress& progress)
    : request_(&request),
      budget_(std::make_shared<TimeBudget>(budget)),
      progress_(&progress),
      login_(request.account, request.requireTls, caFile) {}

void SmtpSession::nextMail(const MailRequest& request, TimeBudget budget, Progress& progress) {
    request_ = &request;
    *budget_ = budget;
    progress_ = &progress;
}

bool SmtpSession::reset() {
    if (!transport_) return false;
    // A server that closed the connection leaves a TLS socket that reads nothing until
    // the budget ends: the answer to RSET is awaited for a second only, then the mail
    // goes over a new connection (a slow answer costs a login, never the mail).
    const TimeBudget mailBudget = *budget_;
    *budget_ = TimeBudget(TimeBudget::Clock::now(), std::min(kResetWait * 6 / 5, TimeBudget::whole));
    bool answered = false;
    try {
        const auto connection = smtpConnection();
        if (connection && connection->getSocket() && connection->getSocket()->isConnected()) {
            connection->sendRequest(SMTPCommand::RSET());
            const int code = connection->readResponse()->getCode();
            answered = code >= 200 && code <= 299;
        }
    } catch (const std::exception&) {}
    // Dropped within the same second: its goodbye would wait as long as its reads.
    if (!answered) {
        Progress* const mail = progress_;
        close();
        progress_ = mail;
    }
    *budget_ = mailBudget;
    return answered;
}

SmtpSession::~SmtpSession() { close(); }

void SmtpSession::fail(const QString& message, bool ofTheAccount) {
    progress_->update([&](SendReport& r) {
        r.accepted = false;
        r.accountFailure = ofTheAccount;
        r.message = message;
    });
}

void SmtpSession::failOnTimeout() {
    const SendReport now = progress_->snapshot();
    if (now.step == QLatin1String(step::dataEnd)) {
        progress_->update([](SendReport& r) { r.deliveryUncertain = true; });
        fail(
            QStringLiteral("Zustellung ungewiss: Die Daten sind gesendet, aber der Server hat innerhalb "
                           "des Zeitbudgets nicht geantwortet"));
    } else {
        fail(QStringLiteral("Zeitbudget überschritten: keine Antwort von %1 beim Schritt %2")
                 .arg(request_->account.address(), now.step),
             inConnectionPhase(now.step));
    }
}

bool SmtpSession::open() {
    Progress* const mail = progress_;
    close();
    progress_ = mail;
    progress_->update([](SendReport& r) { r.step = QLatin1String(step::connect); });
    const Result<vmime::utility::url> url = login_.url("smtp");
    if (!url) {
        fail(url.cause(), true);
        return false;
    }
    try {
        connect(*url);
        return !request_->account.wantsAuth() || logIn();
    } catch (const vmime::exceptions::operation_timed_out&) {
        failOnTimeout();
    } catch (const vmime::exceptions::connection_greeting_error& e) {
        if (progress_->snapshot().step == QLatin1String(step::ehlo))
            fail(QStringLiteral("Der Server %1 hat die Begrüßung EHLO %2 abgelehnt: %3")
                     .arg(request_->account.address(), QString::fromStdString(announcedName()),
                          QString::fromUtf8(e.what()).trimmed()),
                 true);
        else
            fail(login_.failureText(e), true);
    } catch (const std::exception& e) {
        // A failed handshake or certificate check counts as the STARTTLS step, whatever
        // vmime traced last.
        if (dynamic_cast<const vmime::security::cert::certificateException*>(&e) ||
            dynamic_cast<const vmime::exceptions::tls_exception*>(&e))
            progress_->update([](SendReport& r) { r.step = QLatin1String(step::starttls); });
        fail(login_.failureText(e), true);
    }
    return false;
}

void SmtpSession::connect(const vmime::utility::url& url) {
    auto session = vmime::net::session::create();
    transport_ = session->getTransport(url, login_.authenticator());
    login_.prepare(*transport_);
    // The login is ours (smtp_login.h), after the TLS check below.
    transport_->setProperty("options.need-authentication", false);
    transport_->setProperty("options.pipelining", false);
    transport_->setProperty("options.chunking", false);
    transport_->setTimeoutHandlerFactory(vmime::make_shared<BudgetTimeouts>(budget_));
    transport_->setTracerFactory(vmime::make_shared<StepTracers>(progress_));
    transport_->setSocketFactory(sessionSockets(vmime::platform::getHandler()->getSocketFactory()));
    transport_->connect();

    const bool secured = transport_->isSecuredConnection();
    progress_->update([&](SendReport& r) { r.tls = secured; });
    login_.insistOnTls(*transport_);
}

bool SmtpSession::logIn() {
    const SmtpLogin login = cmail::logIn(*smtpConnection(), login_.authenticator(), transport_);
    if (login.outcome == SmtpLogin::LoggedIn) return true;
    progress_->update([](SendReport& r) { r.step = QLatin1String(step::auth); });
    fail(login.outcome == SmtpLogin::NoMechanism ? login_.noMechanismText(login.offered) : login_.loginRefusedText(),
         true);
    return false;
}

vmime::shared_ptr<vmime::net::smtp::SMTPConnection> SmtpSession::smtpConnection() const {
    return vmime::dynamicCast<vmime::net::smtp::SMTPTransport>(transport_)->getConnection();
}

void SmtpSession::transfer(const BuiltMessage& message, const MailAddresses& addresses) {
    try {
        if (fitsTheServer(message, addresses) && sendEnvelope(message, addresses)) sendData(message);
    } catch (const vmime::exceptions::operation_timed_out&) {
        failOnTimeout();
    } catch (const std::exception& e) {
        fail(QStringLiteral("Fehler beim Senden an %1: %2")
                 .arg(request_->account.address(), QString::fromUtf8(e.what()).trimmed()));
    }
}

bool SmtpSession::fitsTheServer(const BuiltMessage& message, const MailAddresses& addresses) {
    auto connection = smtpConnection();
    const QString server = request_->account.address();
    if (addresses.needSmtpUtf8() && !connection->hasExtension("SMTPUTF8")) {
        // The sender stands in every mail of the account; a recipient only in this one.
        const MailAddress* sender = addresses.from.needsSmtpUtf8()                            ? &addresses.from
                                    : addresses.replyTo && addresses.replyTo->needsSmtpUtf8() ? &*addresses.replyTo
                                                                                              : nullptr;
        const MailAddress& refused = sender ? *sender : addresses.to;
        progress_->update([](SendReport& r) { r.step = QLatin1String(step::mail); });
        fail(QStringLiteral("Die Adresse %1 hat Umlaute vor dem @; der Mail-Server %2 nimmt sie nicht an "
                            "(er bietet kein SMTPUTF8)")
                 .arg(refused.written.trimmed(), server),
             sender != nullptr);
        return false;
    }
    std::vector<vmime::string> size;
    if (connection->hasExtension("SIZE", &size) && !size.empty()) {
        const qulonglong limit = QString::fromStdString(size.front()).toULongLong();
        const qulonglong bytes = message.data.size();
        if (limit > 0 && bytes > limit) {
            progress_->update([](SendReport& r) { r.step = QLatin1String(step::size); });
            fail(QStringLiteral("Die Mail ist %1 groß, der Mail-Server %2 nimmt höchstens %3 an; nichts gesendet")
                     .arg(bytesText(bytes), server, bytesText(limit)));
            return false;
        }
    }
    return true;
}

bool SmtpSession::expectReply(int lowest, int highest, const char* failedStep, const QString& why) {
    auto connection = smtpConnection();
    const auto reply = connection->readResponse();
    const int code = reply->getCode();
    if (code >= lowest && code <= highest) return true;
    const QString text = QString::fromUtf8(reply->getLastLine().getText().c_str()).trimmed();
    progress_->update([&](SendReport& r) { r.step = QLatin1String(failedStep); });
    if (refusesTheGreeting(text))
        fail(QStringLiteral("Der Server %1 lehnt den Namen ab, mit dem cmail sich meldet (EHLO %2): %3 %4")
                 .arg(request_->account.address(), QString::fromStdString(announcedName()))
                 .arg(code)
                 .arg(text),
             true);
    else
        // The sender is the account's: refused at MAIL, every mail would be (unless too big).
        fail(why + QStringLiteral(": ") + QString::number(code) + ' ' + text,
             QLatin1String(failedStep) == QLatin1String(step::mail) && !refusesTheSize(code, text));
    return false;
}

bool SmtpSession::sendEnvelope(const BuiltMessage& message, const MailAddresses& addresses) {
    auto connection = smtpConnection();
    const bool dsnOffered = connection->hasExtension("DSN");
    const bool dsn = request_->dsn.any() && dsnOffered;
    progress_->update([&](SendReport& r) {
        r.dsnRequested = dsn;
        if (request_->dsn.any() && !dsnOffered)
            r.dsnNote = QStringLiteral("Der Server bietet kein DSN an; ohne Zustellbenachrichtigung gesendet");
    });

    std::string mail = "MAIL FROM:<" + utf8(addresses.from.envelope()) + '>';
    std::string rcpt = "RCPT TO:<" + utf8(addresses.to.envelope()) + '>';
    if (connection->hasExtension("SIZE")) mail += " SIZE=" + std::to_string(message.data.size());
    if (addresses.needSmtpUtf8()) mail += " SMTPUTF8";
    if (dsn) {
        mail += " RET=HDRS";
        if (!request_->envid.isEmpty()) mail += " ENVID=" + request_->envid.toStdString();
        rcpt += " NOTIFY=" + request_->dsn.notifyValue().toStdString();
        // The address as given comes back in each report, whatever the receiving side
        // forwards it to; an address with umlauts before its "@" would need the utf-8
        // address type, which not every server knows, so it goes without.
        const QByteArray to = addresses.to.envelope().toUtf8();
        if (!addresses.to.needsSmtpUtf8()) rcpt += " ORCPT=rfc822;" + xtext(to).toStdString();
    }
    connection->sendRequest(SMTPCommand::createCommand(mail));
    if (!expectReply(200, 299, step::mail,
                     QStringLiteral("Absender %1 abgelehnt").arg(addresses.from.written.trimmed())))
        return false;
    connection->sendRequest(SMTPCommand::createCommand(rcpt));
    return expectReply(200, 299, step::rcpt, QStringLiteral("Empfänger %1 abgelehnt").arg(request_->to));
}

bool SmtpSession::sendData(const BuiltMessage& message) {
    auto connection = smtpConnection();
    connection->sendRequest(SMTPCommand::DATA());
    if (!expectReply(354, 354, step::data, QStringLiteral("Der Server nimmt keine Daten an"))) return false;

    // Stuffed into one buffer with the end marker, so the marker does not travel as a
    // small segment of its own that Nagle's algorithm holds back until the data is
    // acknowledged.
    std::string wire;
    wire.reserve(message.data.size() + message.data.size() / 64 + 8);
    {
        vmime::utility::outputStreamStringAdapter buffer(wire);
        vmime::utility::dotFilteredOutputStream dotted(buffer);
        dotted.write(message.data.data(), message.data.size());
        dotted.flush();
    }
    const bool endsWithLine = wire.size() >= 2 && wire.compare(wire.size() - 2, 2, "\r\n") == 0;
    wire += endsWithLine ? ".\r\n" : "\r\n.\r\n";
    connection->getSocket()->send(wire);
    progress_->update([](SendReport& r) { r.step = QLatin1String(step::dataEnd); });

    if (!expectReply(250, 250, step::dataEnd, QStringLiteral("Der Server hat die Mail nicht angenommen"))) return false;
    progress_->update([](SendReport& r) {
        r.accepted = true;
        r.message = QStringLiteral("Der Server hat die Mail angenommen");
    });
    return true;
}

void SmtpSession::close() {
    if (!transport_) return;
    progress_ = &closing_;
    // vmime does not wait for the answer to its QUIT, and says none on a connection it
    // did not finish opening. Every connection that still stands is closed here, the
    // answer awaited within the budget.
    try {
        const auto connection = smtpConnection();
        const auto socket = connection ? connection->getSocket() : nullptr;
        if (socket && socket->isConnected()) {
            connection->sendRequest(SMTPCommand::QUIT());
            connection->readResponse();
            socket->disconnect();
        }
    } catch (const vmime::exception&) {
        // The result is written already; a failing goodbye changes nothing.
    }
    transport_.reset();
}

}  // namespace sendwerk::cmail
