// AUTH on an SMTP connection that vmime has opened and secured, done here rather than by
// vmime: vmime drops the connection after a refused login without QUIT (the server logs
// a lost connection), and it tries mechanism after mechanism. Here one mechanism is used,
// the one OneMechanismAuthenticator picks, and a refusal leaves the connection standing
// for a proper QUIT. The password goes out only inside the SASL exchange, which no
// tracer records.
//
// Throws what vmime throws on the network (a timeout, a lost connection) and
// vmime::exceptions::sasl_exception when the mechanism cannot answer a challenge.
#pragma once

#include "mailaccount/login_mechanism.h"

#include <vmime/net/smtp/SMTPConnection.hpp>

#include <QStringList>

namespace sendwerk::cmail {

struct SmtpLogin {
    enum Outcome { LoggedIn, Refused, NoMechanism };
    Outcome outcome = Refused;
    QStringList offered;  // the mechanisms both sides know, for the message
};

// `service` is the transport whose properties hold the user and the password.
SmtpLogin logIn(vmime::net::smtp::SMTPConnection& connection,
                const vmime::shared_ptr<mailaccount::OneMechanismAuthenticator>& authenticator,
                const vmime::shared_ptr<vmime::net::service>& service);

}  // namespace sendwerk::cmail
