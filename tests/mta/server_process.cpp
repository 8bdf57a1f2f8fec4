/*
 * Starts one server program as a child and decides from /proc/net/tcp when it is up. start()
 * launches it, then waits until every given endpoint is in LISTEN or the child has exited; on
 * failure it stops the child and throws with the child's output and the tail of its log. That tail
 * decides the exception: PortTaken when it mentions an address in use, so a caller can retry with
 * other ports, and runtime_error otherwise. signalStop() only sends SIGTERM, while stop() also
 * waits and kills.
 */
#include "mta/server_process.h"

#include "support/folder_watch.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace sendwerk::testing {

bool listening(const Endpoint& endpoint) {
    in_addr address{};
    // Only IPv4: a host that inet_pton cannot parse gives false, and only /proc/net/tcp, not tcp6,
    // is read.
    if (::inet_pton(AF_INET, endpoint.host.toLatin1().constData(), &address) != 1) return false;
    // The kernel writes the address as the hex of its bytes read as a number of this host,
    // the port as a number; 0A is the state LISTEN.
    const QByteArray wanted = QByteArray::number(address.s_addr, 16).rightJustified(8, '0').toUpper() + ':' +
                              QByteArray::number(endpoint.port, 16).rightJustified(4, '0').toUpper();
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Field 1 is the local address and field 3 the state; simplified() drops the leading
        // spaces, and the header line and blank lines fail the checks.
        if (fields.size() > 3 && fields.at(1) == wanted && fields.at(3) == "0A") return true;
    }
    return false;
}

void ServerProcess::start(const QString& program, const QStringList& arguments, const std::vector<Endpoint>& endpoints,
                          const QStringList& watched, std::chrono::milliseconds limit) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(program, arguments);
    if (!process_.waitForStarted(10000))
        throw std::runtime_error(name_.toStdString() + ": " + program.toStdString() +
                                 " did not start: " + process_.errorString().toStdString());
    const auto allListen = [&] {
        for (const Endpoint& endpoint : endpoints)
            if (!listening(endpoint)) return false;
        return true;
    };
    // The condition also holds once the child has died, so a crash ends the wait at once; the
    // running() after it tells that case apart from success, and a timeout gives false as well.
    const bool up = awaitInFolders(
                        watched, [&] { return !running() || allListen(); }, limit) &&
                    running();
    if (up) return;

    stop();
    const QString tail = logTail();
    const std::string cause = name_.toStdString() + " did not come up (" + program.toStdString() + " " +
                              arguments.join(' ').toStdString() +
                              "): " + QString::fromLocal8Bit(process_.readAll()).trimmed().toStdString() +
                              "\nlast lines of " + log_.toStdString() + ":\n" + tail.toStdString();
    // Only this log text selects PortTaken; every other failure throws runtime_error and is not
    // retried.
    if (tail.contains(QLatin1String("Address already in use"))) throw PortTaken(cause);
    throw std::runtime_error(cause);
}

void ServerProcess::signalStop() {
    // Returns without waiting, so several servers can be signalled before any of them is waited
    // for.
    if (running()) process_.terminate();
}

void ServerProcess::stop() {
    if (!running()) return;
    process_.terminate();
    // SIGKILL after 10 s without an exit, then up to 5 s more for the process to end.
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString ServerProcess::logTail(int lines) const {
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(no log)");
    const QStringList all = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Keeps the last `lines` non-empty lines; a shorter log comes back whole.
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(u'\n');
}

}  // namespace sendwerk::testing
