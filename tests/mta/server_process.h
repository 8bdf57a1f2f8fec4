// One server of the private mail system as a child in the foreground: start() runs it and
// waits (bounded, by condition) until every one of its TCP endpoints listens, so that the
// next connection is taken. It looks in the kernel's table rather than knocking: a knock
// would stand in the server's log as a client, and a Dovecot asked to stop while it
// answers one waits five seconds for its login process;
// stop() ends it with SIGTERM, and with SIGKILL when it is still there after a while. The
// destructor stops it too. A server that does not come up is stopped again and reported
// as std::runtime_error naming the server, what it printed and the tail of its log
// (PortTaken when another program took one of its ports in the meantime, so the caller
// may try again with others). One object per run, used on one thread.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace sendwerk::testing {

struct Endpoint {
    QString host;
    int port = 0;
};

class PortTaken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ServerProcess {
public:
    // `name` for messages ("Postfix"), `log` the file the server writes its log to.
    ServerProcess(QString name, QString log) : name_(std::move(name)), log_(std::move(log)) {}
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts `program`; the folders in `watched` change while it starts (its log, its
    // pid and socket folders) and wake the wait for its endpoints.
    void start(const QString& program, const QStringList& arguments, const std::vector<Endpoint>& endpoints,
               const QStringList& watched, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // SIGTERM without waiting, so that two servers end side by side.
    void signalStop();
    // SIGTERM, then waits until it has ended; SIGKILL after 10 s.
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }

    // The last `lines` lines of its log.
    QString logTail(int lines = 20) const;

private:
    QString name_;
    QString log_;
    QProcess process_;
};

// True when a socket listens on host:port (IPv4) now, after /proc/net/tcp.
bool listening(const Endpoint& endpoint);

}  // namespace sendwerk::testing
