// The account side of one connection to a mail server on vmime, the same for the SMTP
// session of cmail and for a reader of the account's mailbox: the server's name in its
// ASCII form, TLS (required, or tried when not), the certificate checked by TrustCheck,
// the login with one mechanism (login_mechanism.h), and what a failed connect means, in
// German, for the operator.
//
// Everything that fails while connecting and logging in is the account's failure, not
// that of the mail or message at hand: the server cannot be reached or does not greet,
// refuses or cannot be trusted with TLS, or refuses the login. failureText() names it
// and never contains the password.
// Not thread-safe; one object per connection.
#pragma once

#include "mailaccount/login_mechanism.h"
#include "mailaccount/server_account.h"
#include "mailaccount/trust_check.h"
#include "platform/result.h"

#include <vmime/net/service.hpp>
#include <vmime/utility/url.hpp>

#include <QString>

#include <exception>
#include <memory>
#include <string>

namespace sendwerk::mailaccount {

class SecureLogin {
public:
    // `caFile` may be empty (the system's trust store alone).
    SecureLogin(ServerAccount account, bool requireTls, QString caFile);

    const ServerAccount& account() const { return account_; }
    // The service's URL ("smtp", "imap"), the host in its ASCII form; a Failure when the
    // host cannot be converted.
    Result<vmime::utility::url> url(const std::string& protocol) const;
    vmime::shared_ptr<OneMechanismAuthenticator> authenticator() const { return authenticator_; }
    // TLS, trust and login on a service made from url() and authenticator().
    void prepare(vmime::net::service& service) const;
    // After connect(): throws when TLS is required and the connection is not secured
    // (vmime goes on in clear when the server does not offer STARTTLS at all).
    void insistOnTls(const vmime::net::service& service) const;

    // The German cause of an exception thrown while connecting and logging in.
    QString failureText(const std::exception& error) const;
    // The causes of a login that failed, for a client that runs the login itself.
    QString loginRefusedText() const;
    QString noMechanismText(const QStringList& known) const;

private:
    ServerAccount account_;
    bool requireTls_;
    vmime::shared_ptr<TrustCheck> trust_;
    vmime::shared_ptr<OneMechanismAuthenticator> authenticator_;
};

}  // namespace sendwerk::mailaccount
