/*
 * Reads report mails from the account's IMAP inbox and files the handled ones into a separate
 * folder, driving vmime's IMAP store. connect() builds the store from the login's URL and
 * authenticator and gives it a timeout factory that shares the object's deadline pointer, so each
 * later change to that deadline reaches every pending wait. reports() examines INBOX read-only,
 * fetches every UID and header in one go, and reads at most kLongestRead bytes of only those mails
 * whose headers may belong to a report. fileHandled() makes sure the folder exists, then
 * moveByUid() sends raw commands on the store's own connection. Every exception becomes a Result
 * failure through failureText().
 */
#include "mailreports/imap_mailbox.h"

#include "mailaccount/named_peer_socket.h"
#include "mailreports/field_groups.h"
#include "mailreports/report_notices.h"
#include "mailreports/report_parser.h"

#include <vmime/net/imap/IMAPCommand.hpp>
#include <vmime/net/imap/IMAPConnection.hpp>
#include <vmime/net/imap/IMAPParser.hpp>
#include <vmime/net/imap/IMAPStore.hpp>
#include <vmime/platform.hpp>
#include <vmime/utility/outputStreamStringAdapter.hpp>
#include <vmime/vmime.hpp>

#include <QRegularExpression>

namespace sendwerk::mailreports {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Every wait on a socket ends at the round's deadline, which the mailbox may move.
class DeadlineTimeouts : public vmime::net::timeoutHandlerFactory {
public:
    // The deadline is shared, not copied: connect() rewrites the same time_point after the factory
    // is installed, and every handler sees the new value.
    explicit DeadlineTimeouts(std::shared_ptr<SteadyClock::time_point> deadline) : deadline_(std::move(deadline)) {}

    vmime::shared_ptr<vmime::net::timeoutHandler> create() override { return vmime::make_shared<Handler>(deadline_); }

private:
    class Handler : public vmime::net::timeoutHandler {
    public:
        explicit Handler(std::shared_ptr<SteadyClock::time_point> deadline) : deadline_(std::move(deadline)) {}
        // A wait ends only at the shared deadline. resetTimeOut() never extends it per wait, and
        // handleTimeOut() returning false lets the timed-out operation end instead of waiting
        // again.
        bool isTimeOut() override { return SteadyClock::now() >= *deadline_; }
        void resetTimeOut() override {}
        bool handleTimeOut() override { return false; }

    private:
        std::shared_ptr<SteadyClock::time_point> deadline_;
    };

    std::shared_ptr<SteadyClock::time_point> deadline_;
};

vmime::net::folder::path pathOf(const char* name) {
    // One path component, so the name is taken as a single top-level folder.
    return vmime::net::folder::path(vmime::net::folder::path::component(name));
}

// The size is passed explicitly, so embedded NUL bytes are copied rather than ending the text.
QByteArray bytesOf(const std::string& text) { return QByteArray(text.data(), qsizetype(text.size())); }

// A command on the store's own connection; throws with the server's answer when it is
// refused.
void command(vmime::net::imap::IMAPConnection& connection, const std::string& text) {
    connection.sendCommand(vmime::net::imap::IMAPCommand::createCommand(text));
    // The parsed response is owned here and freed on every path, including the throw below.
    std::unique_ptr<vmime::net::imap::IMAPParser::response> response(connection.readResponse());
    // The error names only the command's first words: find(' ', 4) gives "UID MOVE" for "UID MOVE
    // 5,9 …", "SELECT" for "SELECT INBOX", and the whole text for "CLOSE".
    if (!response || response->isBad())
        throw vmime::exceptions::command_error(text.substr(0, text.find(' ', 4)),
                                               response ? response->getErrorLog() : std::string());
}

// UIDs in groups that keep each command line short.
QList<QStringList> groupsOf(const QStringList& uids) {
    QList<QStringList> groups;
    // mid() returns a shorter list past the end, so 450 UIDs become groups of 200, 200 and 50.
    for (qsizetype i = 0; i < uids.size(); i += 200) groups.append(uids.mid(i, 200));
    return groups;
}

}  // namespace

ImapReportMailbox::ImapReportMailbox(ReportsServer server)
    : server_(std::move(server)),
      login_(server_.account, true, server_.caFile),
      deadline_(std::make_shared<SteadyClock::time_point>()) {}

ImapReportMailbox::~ImapReportMailbox() {
    // A destructor must not throw, so a failing logout is swallowed.
    try {
        if (store_ && store_->isConnected()) store_->disconnect();
    } catch (const std::exception&) {
        // A server gone already has nothing left to say.
    }
}

void ImapReportMailbox::connect() {
    // A live connection is reused: reports() and then fileHandled() share one login, and the
    // deadline is not reset, so both fall within one round.
    if (store_ && store_->isConnected()) return;
    const Result<vmime::utility::url> url = login_.url(server_.imaps ? "imaps" : "imap");
    if (!url) throw std::runtime_error(url.cause().toStdString());
    const vmime::shared_ptr<vmime::net::session> session = vmime::net::session::create();
    store_ = session->getStore(*url, login_.authenticator());
    login_.prepare(*store_);
    // Both deadlines count from the same start: if connecting and login take 3 s, 57 s of the 60 s
    // round are left.
    const SteadyClock::time_point start = SteadyClock::now();
    *deadline_ = start + std::chrono::seconds(kConnectSeconds);
    // Both factories are set before connect(), so the greeting and the TLS handshake are already
    // bound by the deadline.
    store_->setTimeoutHandlerFactory(vmime::make_shared<DeadlineTimeouts>(deadline_));
    store_->setSocketFactory(
        vmime::make_shared<mailaccount::NamedPeerSockets>(vmime::platform::getHandler()->getSocketFactory()));
    store_->connect();
    login_.insistOnTls(*store_);
    *deadline_ = start + std::chrono::seconds(kRoundSeconds);
}

Result<QList<MailboxReport>> ImapReportMailbox::reports() {
    QList<MailboxReport> found;
    try {
        connect();
        const vmime::shared_ptr<vmime::net::folder> inbox = store_->getFolder(pathOf("INBOX"));
        inbox->open(vmime::net::folder::MODE_READ_ONLY);
        if (inbox->getMessageCount() == 0) return found;
        std::vector<vmime::shared_ptr<vmime::net::message>> messages =
            inbox->getMessages(vmime::net::messageSet::byNumber(1, -1));
        // A single fetch gets the UIDs and full headers of all messages instead of one round trip
        // per mail.
        inbox->fetchMessages(messages, vmime::net::fetchAttributes(vmime::net::fetchAttributes::UID |
                                                                   vmime::net::fetchAttributes::FULL_HEADER));
        for (const auto& message : messages) {
            // The header is regenerated and parsed, and mails that cannot be reports are skipped
            // before any body is downloaded.
            if (!mayBeReport(headerFields(bytesOf(message->getHeader()->generate())))) continue;
            std::string text;
            vmime::utility::outputStreamStringAdapter stream(text);
            // Only the first kLongestRead bytes are read. The final true peeks, so the server does
            // not mark the mail as seen.
            message->extract(stream, nullptr, 0, size_t(kLongestRead), true);
            // A mail that does not parse as a report is skipped and does not fail the round.
            if (const std::optional<FoundReport> report = parseReport(bytesOf(text)))
                found.append(mailboxReport(QString::fromStdString(std::string(message->getUID())), *report));
        }
        // false: nothing is expunged on closing.
        inbox->close(false);
    } catch (const std::exception& error) {
        // Any failure drops the reports found so far; the round yields only the cause.
        return Failure{failureText(error)};
    }
    return found;
}

QString ImapReportMailbox::failureText(const std::exception& error) const {
    const QString cause = login_.failureText(error);
    const QString server = server_.account.address();
    // A cause that already names the server stays as it is; any other gets the prefix "Postfach
    // <server>: ".
    return cause.contains(server) ? cause : QStringLiteral("Postfach %1: %2").arg(server, cause);
}

Result<> ImapReportMailbox::fileHandled(const QStringList& ids) {
    // An empty list never opens a connection.
    if (ids.isEmpty()) return {};
    try {
        connect();
        const vmime::shared_ptr<vmime::net::folder> target = store_->getFolder(pathOf(kReportsFolder));
        // A MOVE or COPY into a missing folder would be refused, so the folder is created first.
        if (!target->exists()) {
            vmime::net::folderAttributes attributes;
            attributes.setType(vmime::net::folderAttributes::TYPE_CONTAINS_MESSAGES);
            target->create(attributes);
        }
        moveByUid(ids);
    } catch (const std::exception& error) {
        return Failure{failureText(error)};
    }
    return {};
}

void ImapReportMailbox::moveByUid(const QStringList& uids) {
    const auto connection = vmime::dynamicCast<vmime::net::imap::IMAPStore>(store_)->getConnection();
    // The list from before the login may lack what the server offers after it.
    connection->invalidateCapabilities();
    // The capabilities are fetched again on the same connection.
    connection->fetchCapabilities();
    const bool move = connection->hasCapability("MOVE");
    if (!move && !connection->hasCapability("UIDPLUS"))
        throw std::runtime_error(
            "Der Server kann Berichte weder verschieben (MOVE) noch einzeln entfernen (UIDPLUS); sie bleiben im "
            "Posteingang");
    // reports() only examined the inbox; UID MOVE, STORE and EXPUNGE need it selected for writing.
    command(*connection, "SELECT INBOX");
    const std::string folder = std::string(" \"") + kReportsFolder + '"';
    // The ids are the UIDs reports() gave; anything else would change the command.
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,9}$"));
    // Ids that are not 1 to 10 digits without a leading zero, such as "0", "12a" or "1 2", are
    // dropped and stay in the inbox.
    const QStringList valid = uids.filter(number);
    for (const QStringList& group : groupsOf(valid)) {
        // For the ids 5 and 9 this sends: UID MOVE 5,9 "Sendwerk-Berichte".
        const std::string set = group.join(u',').toStdString();
        if (move) {
            command(*connection, "UID MOVE " + set + folder);
        } else {
            // The copy first; only the copied mails leave the inbox.
            command(*connection, "UID COPY " + set + folder);
            // Marked only after COPY succeeded, because a refused COPY throws before this line.
            command(*connection, "UID STORE " + set + " +FLAGS.SILENT (\\Deleted)");
            // UID EXPUNGE removes only these UIDs, leaving other mails marked \Deleted in place.
            command(*connection, "UID EXPUNGE " + set);
        }
    }
    command(*connection, "CLOSE");
}

}  // namespace sendwerk::mailreports
