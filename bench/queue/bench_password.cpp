// The password figure: in how many of 400 starts of the real cmail, made as the
// dispatcher makes them (its argument vector, the password on standard input), does a
// poller of /proc/*/cmdline see the password? It polls as fast as it can on a thread of
// its own while each client sends one mail to the loopback SMTP server (STARTTLS, AUTH)
// and ends. For comparison, the same with the password written into "-host:", the way
// an administrator may still call cmail by hand (cmail overwrites it with asterisks as
// its first step). Prints figures, asserts nothing.
#include <QFile>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <set>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "mailserver/mail_server_fixture.h"
#include "platform/child_reaper.h"
#include "platform/process_starter.h"
#include "queue/mail_client.h"
#include "queue/testing/queue_office.h"
#include "support/temp_office.h"

namespace sendwerk {
namespace {

constexpr int kStarts = 400;
const QByteArray kPassword = "Pw-7c1f9e-geheim";

// Reads every /proc/<pid>/cmdline over and over; a start in which the password was seen
// is marked (by the number of the start running at that moment). Processes that showed
// it before the first start (the test server, which takes it as an argument) are left
// out.
class CmdlinePoller {
public:
    explicit CmdlinePoller(int starts) : seen_(size_t(starts)) {
        sweep([this](int pid) { before_.insert(pid); });
        thread_ = std::thread([this] {
            while (!stop_) {
                sweep([this](int pid) {
                    const int start = current_;
                    if (!before_.count(pid) && start >= 0 && start < int(seen_.size())) seen_[size_t(start)] = true;
                });
                ++sweeps_;
            }
        });
    }
    ~CmdlinePoller() {
        stop_ = true;
        thread_.join();
    }
    void nowRunning(int start) { current_ = start; }
    int startsSeen() const {
        int n = 0;
        for (const std::atomic<bool>& s : seen_) n += s ? 1 : 0;
        return n;
    }
    long sweeps() const { return sweeps_; }

private:
    // One look at every process; `found` gets each that shows the password.
    void sweep(const std::function<void(int pid)>& found) {
        DIR* proc = ::opendir("/proc");
        if (!proc) return;
        while (const dirent* entry = ::readdir(proc)) {
            if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
            const std::string path = std::string("/proc/") + entry->d_name + "/cmdline";
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            const ssize_t got = ::read(fd, buffer_.data(), buffer_.size());
            ::close(fd);
            if (got > 0 && QByteArray::fromRawData(buffer_.data(), got).contains(kPassword))
                found(std::atoi(entry->d_name));
        }
        ::closedir(proc);
    }

    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::set<int> before_;
    std::vector<std::atomic<bool>> seen_;
    std::atomic<int> current_{-1};
    std::atomic<bool> stop_{false};
    std::atomic<long> sweeps_{0};
    std::thread thread_;
};

struct Series {
    int seen = 0, accepted = 0;
    long sweeps = 0;
    double seconds = 0;
};

// `byHand`: the password in "-host:" instead of on standard input.
Series startMany(const testing::QueueOffice& o, PosixProcessStarter& starter, const ConnectionData& connection,
                 bool byHand) {
    Series series;
    CmdlinePoller poller(kStarts);
    const auto begin = std::chrono::steady_clock::now();
    for (int n = 0; n < kStarts; ++n) {
        const QString result = QStringLiteral("C:\\ZUMA\\CMail\\Ausgang\\Brief_%1_x.result").arg(100000 + n);
        const OrderMail mail{"kunde@example.org", "Betreff", "Text", "", result.toLatin1()};
        QList<QByteArray> arguments = orderArguments(connection, mail);
        if (byHand) {
            arguments.removeAll("-password-fd:0");
            arguments[0] = "-host:" + connection.cSend_User + ':' + kPassword + '@' + connection.cSend_Host + ':' +
                           connection.cSend_Port;
        }
        poller.nowRunning(n);
        const std::shared_ptr<const ChildOutcome> client =
            starter.startWatched(mailProgram(QStringLiteral("C:\\ZUMA\\")), arguments, byHand ? "" : kPassword);
        if (client && client->awaitEnd(std::chrono::seconds(20)).exitStatus == 0) ++series.accepted;
        QFile::remove(o.office.native(QStringLiteral("ZUMA/CMail/Ausgang/Brief_%1_x.result").arg(100000 + n)));
    }
    poller.nowRunning(-1);
    series.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    series.seen = poller.startsSeen();
    series.sweeps = poller.sweeps();
    return series;
}

}  // namespace
}  // namespace sendwerk

int main() {
    using namespace sendwerk;
    const testing::TempOffice keys;
    const testing::Certificates certificates = testing::makeCertificates(keys.native(QStringLiteral("certs")));
    testing::MailServer server(tlsOptions(certificates) +
                               QStringList{"--user", "buero", "--password", QString::fromLatin1(kPassword)});
    testing::QueueOffice o;
    QFile::link(testing::binaryDir() + QStringLiteral("/tools/cmail/cmail"),
                o.office.native(QStringLiteral("ZUMA/CMail/cmail")));
    o.office.write(QStringLiteral("sendwerk.conf"), "[drives]\nC=" + o.office.root().toUtf8() +
                                                        "\n[mail]\ncafile=" + certificates.caFile().toUtf8() + "\n");
    qputenv("SENDWERK_CONFIG", QFile::encodeName(o.office.native(QStringLiteral("sendwerk.conf"))));
    ConnectionData connection;
    connection.cSend_Host = "127.0.0.1";
    connection.cSend_User = "buero";
    connection.cSend_PW = kPassword;
    connection.cSend_Port = QByteArray::number(server.port());
    connection.cSend_From = "buero@example.org";
    connection.cSend_Back = "antwort@example.org";
    PosixProcessStarter starter(o.files, {});

    const Series pipe = startMany(o, starter, connection, false);
    const Series byHand = startMany(o, starter, connection, true);
    std::printf("the password in the process list, %d cmail starts each, a poller of /proc/*/cmdline:\n", kStarts);
    std::printf(
        "  as the dispatcher starts it (standard input)   seen in %d of %d starts   (goal 0)  "
        "[%d accepted, %.1f s, %ld sweeps]\n",
        pipe.seen, kStarts, pipe.accepted, pipe.seconds, pipe.sweeps);
    std::printf(
        "  by hand, in -host: (for comparison)            seen in %d of %d starts  "
        "[%d accepted, %.1f s, %ld sweeps]\n",
        byHand.seen, kStarts, byHand.accepted, byHand.seconds, byHand.sweeps);
    return 0;
}
