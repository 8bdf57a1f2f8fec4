// The journal of the order in progress: what has already happened to each of its
// recipients, so that a run that was killed (or ended early) goes on where it stopped
// instead of mailing the order again. It lies beside the order as "<order>.journal"
// (never matched by "*.ausg"), is written and synced at each step of a recipient, read
// when the order comes up again, and removed when the order has left the outbox.
//
// A recipient's steps, in order: Sending (the mail client is being started for it, with
// the address it mails to: its outcome may be on the way), Outcome (sent, refused or quarantined is known: "M", "F"
// or "Q", with the address the log gets), Logged (its send log record is written),
// Filed (its files are filed). Unresolved takes a recipient back to nothing: the client
// answered without deciding, so a later run starts it anew. A single recipient is
// number 0, the recipients of a list 1 to N.
//
// A journal belongs to the bytes of its order (a digest in its first line): one of an
// order that was replaced by another of the same name counts as none, and is replaced
// at the first step written. A line cut short by a crash counts as not written.
// GUI thread (it writes through the file system of the run).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include "platform/result.h"

namespace sendwerk {

class FileSystem;

class OrderJournal {
public:
    enum class Step { None, Sending, Outcome, Logged, Filed };
    struct Recipient {
        Step step = Step::None;
        char art = 0;        // "M", "F" or "Q" from Outcome on
        QByteArray address;  // the address mailed to (Sending), or of its log record (from Outcome on)
    };

    // The journal of the order `cMailAusName` (DOS path) read as `order`.
    static OrderJournal open(const FileSystem& files, const QString& cMailAusName, const QByteArray& order);
    static QString pathOf(const QString& cMailAusName);
    // The pattern of all journals in the outbox `outboxFolder` (ending with a backslash).
    static QString pattern(const QString& outboxFolder);

    Recipient at(int n) const { return recipients_.value(n); }
    // True when an earlier run left something for this order.
    bool isEmpty() const { return recipients_.isEmpty(); }

    // Each step is on disk when it returns; a failed one names the journal and why.
    Result<> sending(int n, const QByteArray& address);
    Result<> unresolved(int n);
    Result<> outcome(int n, char art, const QByteArray& address);
    Result<> logged(int n);
    Result<> filed(int n);
    // The order has left the outbox: the journal goes.
    Result<> remove();

private:
    OrderJournal(const FileSystem& files, QString path, QByteArray header);
    Result<> write(int n, const QByteArray& step);

    const FileSystem* files_;
    QString path_;
    QByteArray header_;
    bool onDisk_ = false;  // the file holds this order's journal (else: none, or another's)
    QMap<int, Recipient> recipients_;
};

}  // namespace sendwerk
