// One login attempt per connection. vmime tries every SASL mechanism that both sides
// know, one after the other, with the same password: after a "535" to PLAIN it sends
// LOGIN, so one wrong password costs two failed logins per mail, and providers lock
// accounts and fail2ban bans after a few. This authenticator hands vmime exactly one
// mechanism, the best of those the server offers, so the first refusal ends the login.
//
// Inside TLS the password may travel as it is: PLAIN first (one round trip with the
// initial response of sasl_plain.h), then LOGIN, then the challenge mechanisms. Without
// TLS (only when TLS is not required) the challenge mechanisms come first, so the
// password itself goes out only when the server offers nothing else.
// Mechanisms that need more than a user and a password (GSSAPI, the -PLUS kinds with
// channel binding, ...) are never chosen.
#pragma once

#include <vmime/security/sasl/defaultSASLAuthenticator.hpp>

#include <QString>
#include <QStringList>

namespace sendwerk::mailaccount {

// The mechanism to use among `offered` (upper case, as vmime lists them); empty when
// none of them will do.
QString chooseMechanism(const QStringList& offered, bool secured);

class OneMechanismAuthenticator : public vmime::security::sasl::defaultSASLAuthenticator {
public:
    const std::vector<vmime::shared_ptr<vmime::security::sasl::SASLMechanism>> getAcceptableMechanisms(
        const std::vector<vmime::shared_ptr<vmime::security::sasl::SASLMechanism>>& available,
        vmime::shared_ptr<vmime::security::sasl::SASLMechanism> suggested) const override;

    // What the last login used or, when it used none, what the server offered; for the
    // message after a failed login.
    const QString& chosen() const { return chosen_; }
    const QStringList& offered() const { return offered_; }

private:
    mutable QString chosen_;
    mutable QStringList offered_;
};

}  // namespace sendwerk::mailaccount
