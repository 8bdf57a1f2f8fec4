// What a send run costs in the office's and in the fast pace ([queue] pace=), on the
// virtual clock with the in-process fake mail client: the run's time (the pauses and
// waits on the virtual clock, plus the CPU time of the engine), mails per second, the
// CPU time per order, and how it changes with the length of the queue (200 and 10,000
// orders waiting, 200 of them handled), with the headless command's panes in memory and with the window's
// panes (widgets/text_pane.h, on Qt's offscreen platform). The fake client answers each
// mail after `answerSeconds` (0.1 s: what cmail takes against the private Postfix, see
// bench/queue/fast_run.sh for the real run). Prints figures, asserts nothing.
#include <QApplication>

#include <cstdio>
#include <memory>

#include <sys/resource.h>

#include "queue/send_run.h"
#include "queue/testing/queue_office.h"
#include "widgets/text_pane.h"

namespace sendwerk {
namespace {

using testing::PlannedAnswer;
using testing::QueueOffice;

// The process's CPU time, split into its own code (user) and the kernel's work for it
// (system: above all the file system's creates, syncs and erases).
struct CpuSeconds {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
};

CpuSeconds cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

long peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

struct Scenario {
    const char* name;
    int orders;
    int recipients;  // 1: a single recipient, else a list
};

struct Figures {
    double runSeconds = 0;  // virtual time of the run plus its CPU time
    double cpuPerOrderMs = 0;
    double userPerOrderMs = 0;  // the part spent in the program's own code
    double mailsPerSecond = 0;
};

// The window's five panes, for a run "in the window".
struct WindowPanes {
    TextPane outbox, failure, quarantine, pending, current;
    void attach(Shared& shared) {
        shared.screen.oMle1 = &outbox;
        shared.screen.oMle2 = &failure;
        shared.screen.oMle3 = &quarantine;
        shared.screen.oMle20 = &pending;
        shared.screen.oMle30 = &current;
    }
};

// `handled`: how many of the orders the run handles (it stops at the hourly limit).
Figures run(const QueuePace& pace, const Scenario& s, bool window, double answerSeconds, int handled = 0) {
    const int orders = handled > 0 ? handled : s.orders;
    QueueOffice o;
    o.context.pace = pace;
    QByteArray whitelist;
    QByteArray list;
    for (int r = 1; r <= s.recipients; ++r) {
        const QByteArray address = "kunde" + QByteArray::number(r) + "@firma.de";
        whitelist += address + ",\r\n";
        list += (r > 1 ? "," : "") + address;
        o.client.answerFor(address, PlannedAnswer::accepted(answerSeconds));
    }
    o.writeWhitelist(whitelist);
    const QByteArray order = (s.recipients == 1 ? list : "{" + list + "}") + "|||Rechnung|||Guten Tag|||";
    for (int i = 0; i < s.orders; ++i) o.writeOrder(QStringLiteral("Rechnung_%1_x.ausg").arg(100000 + i), order);
    std::unique_ptr<WindowPanes> panes;
    if (window) {
        panes = std::make_unique<WindowPanes>();
        panes->attach(o.shared);
    }
    const CpuSeconds before = cpuSeconds();
    Senden(o.shared, o.context);
    const CpuSeconds after = cpuSeconds();
    const double used = after.total() - before.total();
    Figures f;
    f.runSeconds = o.clock.pausedSeconds() + used;
    f.cpuPerOrderMs = 1000.0 * used / orders;
    f.userPerOrderMs = 1000.0 * (after.user - before.user) / orders;
    f.mailsPerSecond = double(orders) * s.recipients / f.runSeconds;
    return f;
}

void print(const char* what, const QueuePace& pace, const Scenario& s, bool window, const Figures& f) {
    std::printf("%-6s %-22s %-7s %-28s run %9.1f s   %7.2f mails/s   CPU %7.3f ms/order\n",
                pace.fast() ? "fast" : "office", s.name, window ? "window" : "memory", what, f.runSeconds,
                f.mailsPerSecond, f.cpuPerOrderMs);
    std::fflush(stdout);
}

}  // namespace
}  // namespace sendwerk

int main(int argc, char** argv) {
    using namespace sendwerk;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QueuePace office{};
    const QueuePace fast{QueuePace::Pace::Fast};
    std::printf("send runs on the virtual clock, the fake client answering after 0.1 s:\n");
    for (const Scenario& s : {Scenario{"1,000 single orders", 1000, 1}, Scenario{"200 lists of 5", 200, 5}})
        for (const QueuePace& pace : {office, fast}) print("", pace, s, false, run(pace, s, false, 0.1));
    // The run handles 200 orders in both cases and stops at an hourly limit of 200, so
    // the figure is the cost of an order with that many waiting behind it (the run's
    // own listing of the outbox included).
    // The run's own share (listing and checking what waits, once per run) shows in a
    // run that handles a single order; what each further order adds is the rest.
    std::printf("\nCPU per order with 200 and with 10,000 orders waiting (200 handled, answers at once):\n");
    for (const bool window : {false, true})
        for (QueuePace pace : {office, fast}) {
            for (const Scenario& s : {Scenario{"200 waiting", 200, 1}, Scenario{"10,000 waiting", 10000, 1}}) {
                pace.perHour = 1;
                const Figures one = run(pace, s, window, 0, 1);
                pace.perHour = 200;
                const Figures all = run(pace, s, window, 0, 200);
                print("", pace, s, window, all);
                auto added = [&](double oneMs, double allMs) { return (allMs * 200 - oneMs) / 199; };
                std::printf("%71s the run's own share %7.1f ms, each order adds %6.3f ms (%.3f ms in user space)\n", "",
                            one.cpuPerOrderMs, added(one.cpuPerOrderMs, all.cpuPerOrderMs),
                            added(one.userPerOrderMs, all.userPerOrderMs));
            }
        }
    std::printf("\npeak memory of this process: %ld MiB\n", peakRssMiB());
    return 0;
}
