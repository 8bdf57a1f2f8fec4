// A private Postfix and a private Dovecot for tests, on one temporary folder of their own,
// set up by tests/mta/private_mta.sh (the same setup `private_mta.sh start DIR` gives
// scripts, benchmarks and the demo).
//
// Postfix 3.7 (`master -c DIR/postfix`, a child in the foreground): smtpd on
// smtpHost():smtpPort() (127.0.0.1) and nowhere else; STARTTLS with a certificate of a
// test CA of its own (caFile()); AUTH PLAIN and LOGIN only inside TLS (Cyrus SASL with a
// sasldb of its own); DSN; SIZE; SMTPUTF8 and a strict HELO check when asked. The
// accounts' domains are delivered into one Maildir per account (maildir()); any other
// domain is refused at RCPT (554 5.7.1 Relay access denied); an unknown user of an
// account's domain is refused at RCPT (550 5.1.1) or, when asked, accepted and bounced
// ("Undelivered Mail Returned to Sender", Action: failed, Status: 5.1.1). Reports (a
// bounce, "Successful Mail Delivery Report" for NOTIFY=SUCCESS) reach the sender's
// Maildir when the sender is an account.
//
// Dovecot 2.3 (`dovecot -F`, unless options.imap is false): IMAP with STARTTLS on
// imapHost():imapPort() and IMAPS on imapHost():imapsPort(), the same certificate, logins
// only inside TLS, the same accounts and passwords, the same Maildirs. imapHost() is
// 127.0.0.2: Dovecot takes a connection whose two ends have the same address for secure
// and would take a password in clear; from 127.0.0.1 to 127.0.0.2 it asks for TLS as a
// server elsewhere does. The certificate names both addresses.
//
// Guarantees: the constructor returns when every port listens, or throws
// std::runtime_error with the cause: the setup's complaint (an account it refuses, no
// root) or the tail of the log of the server that did not come up. The destructor stops
// both (SIGTERM; SIGKILL after 10 s) and removes the folder. Nothing of the machine's own
// mail service is read or touched, no other port is opened, no mail leaves the folder.
//
// Needs root: Postfix's master refuses to run without it, and its delivery agent writes
// the Maildirs as the user "mail". Needs the packages of scripts/install-deps (postfix,
// sasl2-bin, libsasl2-modules, dovecot-imapd), openssl and /usr/bin/python3. Dovecot alone
// could run as a plain user: default_login_user and default_internal_user set to that
// user, the accounts' uid and gid that user's, its ports above 1023 as they are here.
//
// Costs: the setup about 0.3 s (certificates, logins), a start some 20 ms per server; a
// stop is immediate for Postfix and about 1 s for Dovecot (it gives its log a second).
// One object per test or test suite, used on one thread.
#pragma once

#include "mta/maildir.h"
#include "mta/server_process.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

namespace sendwerk::testing {

struct MailAccount {
    QString address;   // name@domain.tld: the SMTP and IMAP login, and a mailbox
    QString password;  // any characters but a line break
};

enum class UnknownRecipient {
    RefuseAtRcpt,  // 550 5.1.1 at RCPT
    BounceLater,   // 250 at RCPT, then a bounce to the sender
};

struct MailSystemOptions {
    std::vector<MailAccount> accounts{{"buero@example.test", "geheim"}, {"kunde@example.test", "geheim"}};
    UnknownRecipient unknownRecipient = UnknownRecipient::RefuseAtRcpt;
    bool smtputf8 = false;
    qint64 messageSizeLimit = 10240000;
    // HELO/EHLO required, and a name that is not a full domain name refused at RCPT.
    bool strictHelo = false;
    // Dovecot too; without it a start and stop costs a second less.
    bool imap = true;
};

class PrivateMailSystem {
public:
    explicit PrivateMailSystem(MailSystemOptions options = {});
    ~PrivateMailSystem();
    PrivateMailSystem(const PrivateMailSystem&) = delete;
    PrivateMailSystem& operator=(const PrivateMailSystem&) = delete;

    QString folder() const { return dir_.path(); }
    QString caFile() const { return dir_.path() + QStringLiteral("/certs/ca.pem"); }

    QString smtpHost() const { return smtp_.host; }
    int smtpPort() const { return smtp_.port; }
    QString imapHost() const { return imap_.host; }
    int imapPort() const { return imap_.port; }    // STARTTLS
    int imapsPort() const { return imaps_.port; }  // TLS from the first byte

    // The Maildir of an account; std::invalid_argument for any other address.
    Maildir maildir(const QString& address) const;

    // Postfix's log (smtpd's "disconnect ... auth=0/1" lines, SASL failures, deliveries)
    // and Dovecot's (logins with "TLS" or "secured").
    QString postfixLog() const;
    QString dovecotLog() const;

    // Bounded waits, by condition; false when the limit passes first.
    bool waitForMessages(const QString& address, int count,
                         std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // No mail left in Postfix's queue: everything delivered, bounced or reported.
    bool waitForEmptyQueue(std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Postfix writes its log through a log daemon, a moment after the event.
    bool waitForPostfixLog(const QRegularExpression& pattern,
                           std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

private:
    void configure();
    void startServers();
    QString path(const QString& relative) const { return dir_.path() + u'/' + relative; }

    MailSystemOptions options_;
    QTemporaryDir dir_;
    Endpoint smtp_, imap_, imaps_;
    std::unique_ptr<ServerProcess> postfix_;
    std::unique_ptr<ServerProcess> dovecot_;
};

}  // namespace sendwerk::testing
