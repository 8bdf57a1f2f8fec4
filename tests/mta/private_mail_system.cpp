/*
 * Builds the private mail system in two steps. configure() runs private_mta.sh configure on the
 * temporary folder and reads the ports it chose from the ports file; startServers() then launches
 * Postfix and, when the options ask for it, Dovecot as ServerProcess children and waits until
 * their endpoints listen. The constructor repeats both steps, up to three times, when a server
 * reports its port taken. Each wait method hands awaitInFolders the folders where the awaited
 * change shows up, a condition over their files, and the limit.
 */
#include "mta/private_mail_system.h"

#include "support/folder_watch.h"
#include "support/temp_office.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <stdexcept>

namespace sendwerk::testing {

namespace {

const QString postfixMaster = QStringLiteral("/usr/lib/postfix/sbin/master");
// The queue folders that hold a mail until it is delivered, bounced or reported.
const QStringList queueFolders = {"incoming", "active", "deferred", "hold", "maildrop"};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns the options into private_mta.sh's arguments: one --account address password triple per
// account, in order, then the unknown-recipient mode, SMTPUTF8 yes or no, the size limit in
// decimal, and --strict-helo only when set. The default options give two --account triples, then
// refuse, no and 10240000.
QStringList setupArguments(const MailSystemOptions& options) {
    QStringList arguments;
    for (const MailAccount& account : options.accounts)
        arguments << QStringLiteral("--account") << account.address << account.password;
    arguments << QStringLiteral("--unknown-recipient")
              << (options.unknownRecipient == UnknownRecipient::RefuseAtRcpt ? QStringLiteral("refuse")
                                                                             : QStringLiteral("bounce"))
              << QStringLiteral("--smtputf8") << (options.smtputf8 ? QStringLiteral("yes") : QStringLiteral("no"))
              << QStringLiteral("--size-limit") << QString::number(options.messageSizeLimit);
    if (options.strictHelo) arguments << QStringLiteral("--strict-helo");
    return arguments;
}

}  // namespace

PrivateMailSystem::PrivateMailSystem(MailSystemOptions options) : options_(std::move(options)) {
    // Checked first, since every path() used below lands in this folder.
    if (!dir_.isValid()) throw std::runtime_error("PrivateMailSystem: no temporary folder");
    // The ports are free when chosen, but another program may take one before the server
    // binds it; then the whole setup is made again with other ports.
    for (int attempt = 1;; ++attempt) {
        try {
            configure();
            startServers();
            return;
        } catch (const PortTaken&) {
            // Both servers are dropped before the next attempt, so the new ones start on the ports
            // of a fresh configuration; a reset on a null pointer does nothing, which covers a
            // failure before Dovecot was made.
            dovecot_.reset();
            postfix_.reset();
            // After the third PortTaken the exception goes to the caller; any other exception
            // leaves the loop on the first attempt.
            if (attempt == 3) throw;
        }
    }
}

PrivateMailSystem::~PrivateMailSystem() {
    // Both end side by side: Dovecot takes a second, Postfix none.
    for (ServerProcess* server : {dovecot_.get(), postfix_.get()})
        if (server) server->signalStop();
    dovecot_.reset();
    postfix_.reset();
}

void PrivateMailSystem::configure() {
    QProcess setup;
    setup.start(QStringLiteral("/bin/bash"), QStringList{sourceDir() + QStringLiteral("/tests/mta/private_mta.sh"),
                                                         QStringLiteral("configure"), dir_.path()} +
                                                 setupArguments(options_));
    // A setup that runs past 60 s, crashes or exits non-zero throws with its trimmed standard
    // error, so the caller sees the script's own complaint.
    if (!setup.waitForFinished(60000) || setup.exitStatus() != QProcess::NormalExit || setup.exitCode() != 0)
        throw std::runtime_error("PrivateMailSystem: private_mta.sh configure failed: " +
                                 QString::fromLocal8Bit(setup.readAllStandardError()).trimmed().toStdString());

    // Lines of name=value.
    QMap<QString, QString> settings;
    // A missing ports file reads as empty and leaves the map empty, which ends in the port check
    // below.
    for (const QByteArray& line : readFile(path(QStringLiteral("ports"))).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // equals > 0 skips lines without '=' and lines that start with it, so no key is empty; a
        // repeated key keeps its last value, since insert replaces.
        if (equals > 0)
            settings.insert(QString::fromLatin1(line.left(equals)), QString::fromLatin1(line.mid(equals + 1)));
    }
    smtp_ = {settings.value(QStringLiteral("smtp_host")), settings.value(QStringLiteral("smtp")).toInt()};
    imap_ = {settings.value(QStringLiteral("imap_host")), settings.value(QStringLiteral("imap")).toInt()};
    // IMAPS shares the IMAP host; only its port has a key of its own.
    imaps_ = {imap_.host, settings.value(QStringLiteral("imaps")).toInt()};
    // A missing or non-numeric value makes toInt() return 0, which this check turns into an error
    // naming the ports file.
    if (smtp_.port <= 0 || imap_.port <= 0 || imaps_.port <= 0)
        throw std::runtime_error("PrivateMailSystem: no ports in " + path(QStringLiteral("ports")).toStdString());
}

void PrivateMailSystem::startServers() {
    // Postfix waits only for the SMTP endpoint; the listed folders are the ones start() watches
    // while it waits for that port to listen.
    postfix_ = std::make_unique<ServerProcess>(QStringLiteral("Postfix"), path(QStringLiteral("log/maillog")));
    postfix_->start(postfixMaster, {QStringLiteral("-c"), path(QStringLiteral("postfix"))}, {smtp_},
                    {path(QStringLiteral("log")), path(QStringLiteral("postfix/queue/pid")),
                     path(QStringLiteral("postfix/queue/public")), path(QStringLiteral("postfix/queue/private"))});
    // Without IMAP, dovecot_ stays null, and the constructor's retry and the destructor both skip
    // it.
    if (!options_.imap) return;
    dovecot_ = std::make_unique<ServerProcess>(QStringLiteral("Dovecot"), path(QStringLiteral("log/dovecot.log")));
    dovecot_->start(QStringLiteral("dovecot"),
                    {QStringLiteral("-F"), QStringLiteral("-c"), path(QStringLiteral("dovecot/dovecot.conf"))},
                    {imap_, imaps_}, {path(QStringLiteral("log")), path(QStringLiteral("dovecot/run"))});
}

Maildir PrivateMailSystem::maildir(const QString& address) const {
    for (const MailAccount& account : options_.accounts) {
        if (account.address != address) continue;
        const qsizetype at = address.lastIndexOf(u'@');
        return Maildir(path(QStringLiteral("mail/%1/%2/Maildir").arg(address.mid(at + 1), address.left(at))));
    }
    throw std::invalid_argument("PrivateMailSystem: no account " + address.toStdString());
}

QString PrivateMailSystem::postfixLog() const {
    return QString::fromUtf8(readFile(path(QStringLiteral("log/maillog"))));
}

QString PrivateMailSystem::dovecotLog() const {
    return QString::fromUtf8(readFile(path(QStringLiteral("log/dovecot.log"))));
}

// Both new/ and cur/ are watched, and count() covers both, so a mail moved from new/ to cur/ does
// not lower the count.
bool PrivateMailSystem::waitForMessages(const QString& address, int count, std::chrono::milliseconds limit) const {
    const Maildir box = maildir(address);
    return awaitInFolders(
        {box.folder() + QStringLiteral("/new"), box.folder() + QStringLiteral("/cur")},
        [&] { return box.count() >= count; }, limit);
}

bool PrivateMailSystem::waitForEmptyQueue(std::chrono::milliseconds limit) const {
    QStringList folders;
    for (const QString& name : queueFolders) folders << path(QStringLiteral("postfix/queue/") + name);
    const auto empty = [&] {
        for (const QString& folder : folders) {
            // Files in subfolders count too, so a queue folder with a file anywhere below it is
            // not empty.
            if (QDirIterator(folder, QDir::Files, QDirIterator::Subdirectories).hasNext()) return false;
        }
        return true;
    };
    return awaitInFolders(folders, empty, limit);
}

bool PrivateMailSystem::waitForPostfixLog(const QRegularExpression& pattern, std::chrono::milliseconds limit) const {
    // The whole log is read afresh and matched on every check, so a line written before the call
    // counts as well.
    return awaitInFolders(
        {path(QStringLiteral("log"))}, [&] { return pattern.match(postfixLog()).hasMatch(); }, limit);
}

}  // namespace sendwerk::testing
