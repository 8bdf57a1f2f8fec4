/*
 * chooseMechanism walks a fixed order, one for TLS and one without, and returns the first
 * mechanism the server offers. The authenticator records what was offered and what was chosen, so
 * that a failed login can be explained afterwards.
 */
#include "mailaccount/login_mechanism.h"

#include <vmime/net/service.hpp>
#include <vmime/security/sasl/SASLMechanism.hpp>

namespace sendwerk::mailaccount {

QString chooseMechanism(const QStringList& offered, bool secured) {
    static const QStringList insideTls = {"PLAIN", "LOGIN", "SCRAM-SHA-256", "SCRAM-SHA-1", "CRAM-MD5", "DIGEST-MD5"};
    static const QStringList inClear = {"SCRAM-SHA-256", "SCRAM-SHA-1", "CRAM-MD5", "DIGEST-MD5", "PLAIN", "LOGIN"};
    for (const QString& mechanism : secured ? insideTls : inClear)
        if (offered.contains(mechanism)) return mechanism;
    return {};
}

const std::vector<vmime::shared_ptr<vmime::security::sasl::SASLMechanism>>
OneMechanismAuthenticator::getAcceptableMechanisms(
    const std::vector<vmime::shared_ptr<vmime::security::sasl::SASLMechanism>>& available,
    vmime::shared_ptr<vmime::security::sasl::SASLMechanism>) const {
    offered_.clear();
    for (const auto& mechanism : available) offered_ << QString::fromStdString(mechanism->getName()).toUpper();
    const auto service = getService().lock();
    // A service that no longer exists counts as unsecured, so the clear-text order applies.
    chosen_ = chooseMechanism(offered_, service && service->isSecuredConnection());
    for (const auto& mechanism : available)
        if (QString::fromStdString(mechanism->getName()).toUpper() == chosen_) return {mechanism};
    return {};
}

}  // namespace sendwerk::mailaccount
