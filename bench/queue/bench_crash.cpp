// The crash figures of a small office (two single orders, a list order, one order for
// quarantine): one send run is killed at each of its file changes in turn (every write,
// rename, erase and sync: a traced child held at its n-th such system call), then the
// office restarts and runs again. Counted over all kill points:
//   orders lost            an order file in none of outbox, failure, quarantine, archive
//   records missing        a recipient mailed (or refused) without any record
//   blank records          log records without their outcome letter
//   mails sent twice       extra mails to a recipient of an order, per kill (goal: at
//                          most the one recipient in flight)
//   leftovers              after the restart: temporary files, order journals,
//                          set-aside results ("….result.alt"), results in the outbox
//
// Two mail clients, one after the other:
//   - the in-process fake on the virtual clock; every start is noted in a ledger file
//     before it is taken, so the sends of the killed run count too;
//   - the real cmail against the loopback SMTP server (STARTTLS, AUTH, one address
//     refused with 550); what the server received is what was sent. The run's pauses
//     stay virtual, and each client is waited for before the run goes on, so the run
//     finds the result a real client wrote in real time. A client that the killed run
//     started just before the kill (an order's or the error report's) is waited for
//     before the restart, as the restart's real pauses would: its virtual ones would
//     not. The killed run and the restart are separate processes, as after a real crash.
// `bench_crash fast` runs the office in the fast pace ([queue] pace=fast: the mails of a
// run go through one client session) with the fake client only.
// Prints figures, asserts nothing.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>

#include "mailserver/mail_server_fixture.h"
#include "platform/child_reaper.h"
#include "platform/code_page.h"
#include "platform/process_starter.h"
#include "platform/temporary_files.h"
#include "queue/send_run.h"
#include "queue/testing/queue_office.h"
#include "support/temp_office.h"
#include "support/traced_child.h"

namespace sendwerk {
namespace {

using testing::PlannedAnswer;
using testing::QueueOffice;

const QStringList kOrders = {QStringLiteral("Brief_100001_x.ausg"), QStringLiteral("Brief_100002_x.ausg"),
                             QStringLiteral("Liste_100003_x.ausg"), QStringLiteral("Brief_100004_x.ausg")};

// Orders and whitelist; the subject names the order, so a received mail tells its order.
void writeOrders(QueueOffice& o) {
    o.writeWhitelist("ok@firma.de,\r\nrefuse@firma.de,\r\nauch@firma.de,\r\ndrei@firma.de,\r\n");
    o.writeOrder(kOrders[0], "ok@firma.de|||Auftrag 100001|||Text|||");
    o.writeOrder(kOrders[1], "refuse@firma.de|||Auftrag 100002|||Text|||");
    o.writeOrder(kOrders[2], "{ok@firma.de,fremd@x.de,auch@firma.de,drei@firma.de}|||Auftrag 100003|||Text|||");
    o.writeOrder(kOrders[3], "fremd@x.de|||Auftrag 100004|||Text|||");
}

struct Figures {
    int kills = 0, ordersLost = 0, recordsMissing = 0, blankRecords = 0, sentTwice = 0, worstSentTwice = 0,
        leftovers = 0;
};

bool orderSomewhere(const QueueOffice& o, const QString& F) {
    const QString base = F.chopped(5);
    QDirIterator it(o.office.native(QStringLiteral("ZUMA/CMail")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name == F || name == F + ".ablagefehler" || (name.startsWith(base + '-') && name.endsWith(".ausg")))
            return true;
    }
    return false;
}

bool isLeftover(const QFileInfo& file, const QString& outbox) {
    const QString name = file.fileName();
    return isTemporarySibling(name) || name.endsWith(QStringLiteral(".journal")) ||
           name.endsWith(QStringLiteral(".result.alt")) ||
           (file.path() == outbox && name.endsWith(QStringLiteral(".result")));
}

// `sends`: "<order number> <address>" → how many mails (or refusals) it got.
void count(const QueueOffice& o, const std::map<QByteArray, int>& sends, Figures& f) {
    for (const QString& F : kOrders) f.ordersLost += orderSomewhere(o, F) ? 0 : 1;
    std::map<QByteArray, int> records;
    for (const testing::LogRecord& r : o.readSendLog()) {
        if (r.art.isEmpty()) ++f.blankRecords;
        if (r.art == "M" || r.art == "F") ++records[r.auftrnr + ' ' + r.adresse];
    }
    int extra = 0;
    for (const auto& [recipient, mails] : sends) {
        f.recordsMissing += records[recipient] == 0 ? 1 : 0;
        extra += mails - 1;
    }
    f.sentTwice += extra;
    f.worstSentTwice = std::max(f.worstSentTwice, extra);
    const QString outbox = o.office.native(QStringLiteral("ZUMA/CMail/Ausgang"));
    QDirIterator it(o.office.root(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) f.leftovers += isLeftover(QFileInfo(it.next()), outbox) ? 1 : 0;
}

// The mail clients that a killed run left at work, now children of this process: a kill
// just after a client started leaves it sending alone, holding its result reservation
// until it commits it.
std::vector<pid_t> orphanedClients() {
    std::vector<pid_t> clients;
    for (const QString& thread : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(thread));
        if (!children.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& pid : children.readAll().simplified().split(' ')) {
            QFile name(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
            if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "cmail") clients.push_back(pid.toInt());
        }
    }
    return clients;
}

// Waits until each of them has ended, which its time budget bounds, and reaps it.
void awaitOrphanedClients() {
    for (const pid_t client : orphanedClients()) ::waitpid(client, nullptr, 0);
}

// Kills a fresh office's run at each file change in turn and restarts it. `prepare`
// readies the office, `run` is one send run (in the traced child and, for the restart,
// wherever the client needs it), `sends` counts what went out once the restart is done.
Figures killAtEveryStep(const std::function<void(QueueOffice&)>& prepare,
                        const std::function<RunEnd(QueueOffice&)>& run,
                        const std::function<void(QueueOffice&)>& restart,
                        const std::function<std::map<QByteArray, int>(QueueOffice&)>& sends) {
    // The clients of a killed run come to this process, not to init, so it can wait for them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    Figures f;
    for (int kill = 1;; ++kill) {
        QueueOffice o;
        prepare(o);
        testing::TracedChild killed([&] { return run(o) == RunEnd::Completed ? 0 : 1; });
        if (!killed.stopAtCall(testing::fileChangingCalls(), kill)) {
            killed.finish();
            break;
        }
        killed.kill();
        ++f.kills;
        awaitOrphanedClients();
        restart(o);
        count(o, sends(o), f);
    }
    return f;
}

void print(const char* title, const Figures& f) {
    std::printf("%s, killed at each of %d file changes:\n", title, f.kills);
    std::printf("  orders lost                 %d   (goal 0)\n", f.ordersLost);
    std::printf("  records missing for mails   %d   (goal 0)\n", f.recordsMissing);
    std::printf("  blank records               %d   (goal 0)\n", f.blankRecords);
    std::printf(
        "  mails sent twice            %d in all, at most %d per kill   (goal: at most 1, the recipient in "
        "flight)\n",
        f.sentTwice, f.worstSentTwice);
    std::printf("  leftovers after a restart   %d   (goal 0)\n", f.leftovers);
}

// --- the in-process fake -------------------------------------------------------------

Figures withTheFake(QueuePace::Pace pace) {
    const auto ledgerOf = [](const QueueOffice& o) { return o.office.native(QStringLiteral("sent.ledger")); };
    return killAtEveryStep(
        [&](QueueOffice& o) {
            o.context.pace.pace = pace;
            writeOrders(o);
            o.client.keepLedger(ledgerOf(o));
            o.client.answerFor("refuse@firma.de", PlannedAnswer::failure());
        },
        [](QueueOffice& o) { return Senden(o.shared, o.context); }, [](QueueOffice& o) { Senden(o.shared, o.context); },
        [&](QueueOffice& o) {
            // Ledger lines: "<result file> <recipient>"; the order number stands in the name.
            std::map<QByteArray, int> sends;
            for (const auto& [line, mails] : testing::FakeMailClient::mailsPerRecipient(ledgerOf(o)))
                sends[line.mid(line.indexOf('_') + 1, 6) + ' ' + line.mid(line.indexOf(' ') + 1)] += mails;
            return sends;
        });
}

// --- the real cmail and the loopback server --------------------------------------------

// The platform's starter, but each client started with the password (order and report
// mails) is waited for, at most its time budget, before the run goes on, so the run
// finds its result. A kill can still fall between a client's start and this wait; that
// client is waited for before the restart (awaitOrphanedClients).
class WaitingStarter final : public ProcessStarter {
public:
    explicit WaitingStarter(const FileSystem& files) : starter_(files, {}) {}
    bool startDetached(const QString& program, const QList<QByteArray>& arguments) override {
        return starter_.startDetached(program, arguments);
    }
    bool startDetachedWithInput(const QString& program, const QList<QByteArray>& arguments,
                                const QByteArray& input) override {
        return startWatched(program, arguments, input) != nullptr;
    }
    std::shared_ptr<const ChildOutcome> startWatched(const QString& program, const QList<QByteArray>& arguments,
                                                     const QByteArray& input) override {
        std::shared_ptr<const ChildOutcome> client = starter_.startWatched(program, arguments, input);
        if (client) client->awaitEnd(std::chrono::seconds(20));
        return client;
    }
    int runAndWait(const QString& program, const QList<QByteArray>& arguments,
                   const std::function<void()>& whileWaiting) override {
        return starter_.runAndWait(program, arguments, whileWaiting);
    }

private:
    PosixProcessStarter starter_;
};

// One run with the real client, in the calling process.
RunEnd realRun(QueueOffice& o) {
    WaitingStarter starter(o.files);
    QueueContext context{o.files, o.areas, o.clock, starter, {}, o.context.orderTableFolder};
    return Senden(o.shared, context);
}

// The order number and the recipient of a received mail: "<number> <address>".
QByteArray receivedKey(const testing::MailServer& server, int n) {
    const QByteArray message = server.message(n);
    const qsizetype subject = message.indexOf("Subject: Auftrag ");
    const QByteArray number = subject < 0 ? QByteArray("?") : message.mid(subject + 17, 6);
    const QJsonArray to = server.envelope(n).value(QStringLiteral("rcpt_tos")).toArray();
    return number + ' ' + (to.isEmpty() ? QByteArray("?") : to.first().toString().toUtf8());
}

Figures withRealCmail() {
    const testing::TempOffice keys;
    const testing::Certificates certificates = testing::makeCertificates(keys.native(QStringLiteral("certs")));
    testing::MailServer server(tlsOptions(certificates) + QStringList{"--user", "buero", "--password", "geheim",
                                                                      "--reject550", "refuse@firma.de"});
    int received = 0;
    return killAtEveryStep(
        [&](QueueOffice& o) {
            writeOrders(o);
            o.office.write(QStringLiteral("ZUMA/CMail/Verbindung.dat"),
                           "127.0.0.1\r\nbuero\r\ngeheim\r\n" + QByteArray::number(server.port()) +
                               "\r\nbuero@example.org\r\nantwort@example.org\r\n");
            QFile::link(testing::binaryDir() + QStringLiteral("/tools/cmail/cmail"),
                        o.office.native(QStringLiteral("ZUMA/CMail/cmail")));
            o.office.write(QStringLiteral("sendwerk.conf"), "[drives]\nC=" + o.office.root().toUtf8() +
                                                                "\n[mail]\ncafile=" + certificates.caFile().toUtf8() +
                                                                "\n");
            qputenv("SENDWERK_CONFIG", QFile::encodeName(o.office.native(QStringLiteral("sendwerk.conf"))));
        },
        realRun,
        // In a process of its own: the starter's reaper thread stays out of this one,
        // which forks the next killed run.
        [](QueueOffice& o) { testing::TracedChild([&] { return realRun(o) == RunEnd::Completed ? 0 : 1; }).finish(); },
        [&](QueueOffice&) {
            std::map<QByteArray, int> sends;
            // The error report mails are not counted.
            for (; received < server.messageCount(); ++received) {
                const QByteArray key = receivedKey(server, received + 1);
                if (!key.startsWith('?')) ++sends[key];
            }
            return sends;
        });
}

}  // namespace
}  // namespace sendwerk

int main(int argc, char** argv) {
    using namespace sendwerk;
    if (argc > 1 && QByteArray(argv[1]) == "fast") {
        print("crash figures in the fast pace, in-process fake client (4 orders, 8 recipients, one list of 4)",
              withTheFake(QueuePace::Pace::Fast));
        return 0;
    }
    print("crash figures, in-process fake client (4 orders, 8 recipients, one list of 4)",
          withTheFake(QueuePace::Pace::Office));
    print("crash figures, the real cmail and the loopback SMTP server (same office)", withRealCmail());
    return 0;
}
