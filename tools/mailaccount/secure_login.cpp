/*
 * Turns one account's settings into a vmime service. url() converts the host to ASCII, prepare()
 * sets TLS, SASL and credentials and installs TrustCheck, and insistOnTls() must follow connect.
 * failureText() maps whatever was thrown to German text. It can do so because the TrustCheck and
 * the authenticator are shared with the service, so their problem(), chosen() and offered() still
 * describe the attempt that failed.
 */
#include "mailaccount/secure_login.h"

#include "mailaccount/domain_name.h"
#include "mailaccount/sasl_plain.h"

#include <vmime/exception.hpp>
#include <vmime/security/cert/certificateException.hpp>

#include <mutex>

namespace sendwerk::mailaccount {

namespace {

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

QString what(const std::exception& error) { return QString::fromUtf8(error.what()).trimmed(); }

}  // namespace

SecureLogin::SecureLogin(ServerAccount account, bool requireTls, QString caFile)
    : account_(std::move(account)),
      requireTls_(requireTls),
      trust_(vmime::make_shared<TrustCheck>(std::move(caFile))),
      authenticator_(vmime::make_shared<OneMechanismAuthenticator>()) {
    // The factory change affects the whole process, so it runs once however many objects are
    // built, even when threads construct them at the same time.
    static std::once_flag installed;
    std::call_once(installed, installPlainInitialResponse);
}

Result<vmime::utility::url> SecureLogin::url(const std::string& protocol) const {
    const Result<QString> host = asciiDomain(account_.host);
    // The cause leads with host and port, for example "Mail-Server mü ller.de:587: Die Domain …".
    if (!host) return Failure{QStringLiteral("Mail-Server %1: %2").arg(account_.address(), host.cause())};
    return vmime::utility::url(protocol, utf8(*host), account_.port);
}

void SecureLogin::prepare(vmime::net::service& service) const {
    // Without a requirement TLS is still tried, but then not insisted on.
    service.setProperty("connection.tls", true);
    service.setProperty("connection.tls.required", requireTls_);
    // With an empty user no login is requested and no credentials are set.
    service.setProperty("options.need-authentication", account_.wantsAuth());
    service.setProperty("options.sasl", true);
    // No second attempt with a plain login after a refused SASL one.
    service.setProperty("options.sasl.fallback", false);
    if (account_.wantsAuth()) {
        service.setProperty("auth.username", utf8(account_.user));
        service.setProperty("auth.password", utf8(account_.password));
    }
    service.setCertificateVerifier(trust_);
}

void SecureLogin::insistOnTls(const vmime::net::service& service) const {
    // Throws a refused-command exception named "STARTTLS" so that failureText() reports it as
    // missing STARTTLS.
    if (requireTls_ && !service.isSecuredConnection()) throw vmime::exceptions::command_error("STARTTLS", "");
}

QString SecureLogin::failureText(const std::exception& error) const {
    const QString server = account_.address();
    // The first type that matches decides the message, so the order of these tests matters for an
    // exception that matches several. TrustCheck's problem() is preferred because it says why; it
    // is empty unless TrustCheck itself rejected.
    if (dynamic_cast<const vmime::security::cert::certificateException*>(&error))
        return trust_->problem().isEmpty() ? QStringLiteral("Serverzertifikat von %1 abgelehnt").arg(server)
                                           : trust_->problem();
    if (const auto* refused = dynamic_cast<const vmime::exceptions::command_error*>(&error)) {
        if (refused->command() == "STARTTLS")
            return QStringLiteral("Der Server %1 bietet kein STARTTLS an; ohne Verschlüsselung wird nichts gesendet")
                .arg(server);
        return QStringLiteral("Der Server %1 hat %2 abgelehnt: %3")
            .arg(server, QString::fromStdString(refused->command()),
                 QString::fromStdString(refused->response()).trimmed());
    }
    // An empty chosen() means no usable mechanism was found, so the offered list is reported
    // instead of blaming the password.
    if (dynamic_cast<const vmime::exceptions::authentication_error*>(&error))
        return authenticator_->chosen().isEmpty() ? noMechanismText(authenticator_->offered()) : loginRefusedText();
    // Here too, a trust problem recorded by TrustCheck takes precedence over the text of the TLS
    // error.
    if (dynamic_cast<const vmime::exceptions::tls_exception*>(&error))
        return trust_->problem().isEmpty()
                   ? QStringLiteral("TLS-Aushandlung mit %1 fehlgeschlagen: %2").arg(server, what(error))
                   : trust_->problem();
    if (dynamic_cast<const vmime::exceptions::connection_greeting_error*>(&error))
        return QStringLiteral("Der Server %1 hat die Verbindung abgewiesen: %2").arg(server, what(error));
    if (dynamic_cast<const vmime::exceptions::connection_error*>(&error))
        return QStringLiteral("Keine Verbindung zu %1: %2").arg(server, what(error));
    if (dynamic_cast<const vmime::exceptions::socket_exception*>(&error))
        return QStringLiteral("Die Verbindung zu %1 ist abgebrochen: %2").arg(server, what(error));
    return QStringLiteral("Fehler bei der Verbindung zu %1: %2").arg(server, what(error));
}

QString SecureLogin::loginRefusedText() const {
    return QStringLiteral("Der Server %1 hat die Anmeldung als %2 abgelehnt (Benutzer oder Passwort falsch?)")
        .arg(account_.address(), account_.user);
}

QString SecureLogin::noMechanismText(const QStringList& known) const {
    return QStringLiteral("Der Server %1 bietet keine Anmeldung an, die hier beherrscht wird (gemeinsam bekannt: %2)")
        .arg(account_.address(), known.isEmpty() ? QStringLiteral("keine") : known.join(' '));
}

}  // namespace sendwerk::mailaccount
