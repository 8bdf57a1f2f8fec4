// A Maildir as the private Postfix fills it and the private Dovecot reads it: the
// delivered messages are the files in new/ and cur/ (Dovecot moves them from new/ to cur/
// and adds flags to their names); tmp/ holds only deliveries under way. The folder may
// change between two calls while the servers run. Besides reading, a test may deliver a
// mail itself (a mailbox of thousands of mails without thousands of SMTP sessions) and
// look into a folder of the account (Maildir++: ".Name" below the inbox).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace sendwerk::testing {

class Maildir {
public:
    explicit Maildir(QString folder) : folder_(std::move(folder)) {}

    QString folder() const { return folder_; }
    // The delivered messages' files, oldest delivery first.
    QStringList files() const;
    int count() const { return int(files().size()); }
    // Message n (1-based, oldest first) as delivered, with Postfix's Return-Path,
    // Delivered-To and Received lines on top; empty when there is no such message.
    QByteArray message(int n) const;
    QList<QByteArray> messages() const;
    // A Maildir of a folder of this account ("Sendwerk-Berichte").
    Maildir folder(const QString& name) const { return Maildir(folder_ + QStringLiteral("/.") + name); }

    // Writes `mail` as a delivery does (tmp/, then renamed into new/), owned by the mail
    // servers' user; false (and nothing in new/) when it cannot.
    bool deliver(const QByteArray& mail) const;

private:
    QString folder_;
};

}  // namespace sendwerk::testing
