/*
 * Logs in to an SMTP server over an open vmime connection with SASL. It keeps the mechanisms the
 * server offers that vmime knows, lets the authenticator choose among them, sends AUTH and answers
 * each 334 challenge until the server accepts or gives any other reply. The result holds the
 * outcome and what the authenticator reports as offered.
 */
#include "smtp_login.h"

#include <vmime/net/smtp/SMTPCommand.hpp>
#include <vmime/net/smtp/SMTPResponse.hpp>
#include <vmime/security/sasl/SASLContext.hpp>
#include <vmime/security/sasl/SASLMechanism.hpp>
#include <vmime/security/sasl/SASLSession.hpp>

#include <memory>

namespace sendwerk::cmail {

namespace {

using vmime::security::sasl::SASLContext;
using vmime::security::sasl::SASLMechanism;
using vmime::security::sasl::SASLSession;

// One step of the mechanism, its answer in base64 ("=" for an empty one, RFC 4954).
std::string answer(SASLContext& context, SASLSession& session, const vmime::byte_t* challenge, size_t length) {
    vmime::byte_t* response = nullptr;
    size_t responseLength = 0;
    session.evaluateChallenge(challenge, length, &response, &responseLength);
    // The response buffer becomes this function's to free; the array form of unique_ptr releases
    // it also if encoding throws.
    const std::unique_ptr<vmime::byte_t[]> owned(response);
    return responseLength == 0 ? std::string("=") : context.encodeB64(response, responseLength);
}

}  // namespace

SmtpLogin logIn(vmime::net::smtp::SMTPConnection& connection,
                const vmime::shared_ptr<mailaccount::OneMechanismAuthenticator>& authenticator,
                const vmime::shared_ptr<vmime::net::service>& service) {
    SmtpLogin login;
    std::vector<vmime::string> offered;
    connection.hasExtension("AUTH", &offered);
    const auto context = SASLContext::create();
    std::vector<vmime::shared_ptr<SASLMechanism>> known;
    // Names vmime cannot create are skipped; the rest keep the server's order.
    for (const vmime::string& name : offered) {
        try {
            known.push_back(context->createMechanism(name));
        } catch (const vmime::exceptions::no_such_mechanism&) {
            // Offered, but not one we can speak.
        }
    }
    authenticator->setService(service);
    const auto chosen = authenticator->getAcceptableMechanisms(known, nullptr);
    login.offered = authenticator->offered();
    if (chosen.empty()) {
        login.outcome = SmtpLogin::NoMechanism;
        return login;
    }
    // Only the first mechanism the authenticator accepts is tried, and a refusal ends the login
    // without falling back to another.
    const auto mechanism = chosen.front();
    const auto session = context->createSession("smtp", authenticator, mechanism);
    session->init();

    // The AUTH commands of vmime keep the credentials out of the trace.
    using vmime::net::smtp::SMTPCommand;
    connection.sendRequest(mechanism->hasInitialResponse()
                               ? SMTPCommand::AUTH(mechanism->getName(), answer(*context, *session, nullptr, 0))
                               : SMTPCommand::AUTH(mechanism->getName()));
    for (;;) {
        const auto reply = connection.readResponse();
        if (reply->getCode() == 235) {
            login.outcome = SmtpLogin::LoggedIn;
            return login;
        }
        // Any reply other than 235 or 334 ends the login with the outcome SmtpLogin starts with.
        if (reply->getCode() != 334) return login;
        vmime::byte_t* challenge = nullptr;
        size_t length = 0;
        context->decodeB64(reply->getText(), &challenge, &length);
        const std::unique_ptr<vmime::byte_t[]> owned(challenge);
        // Each answer to a challenge goes out on the socket as a bare line, base64 or "=", ending
        // in CR LF.
        connection.getSocket()->send(answer(*context, *session, challenge, length) + "\r\n");
    }
}

}  // namespace sendwerk::cmail
