// What reading the reports back costs: a mailbox of 1,000 delivery reports of 1,000
// archived orders in the private Dovecot, read over IMAP with STARTTLS (the reading
// alone), then one whole round (read, traced to the archive, recorded in the delivery
// table, moved into "Sendwerk-Berichte"). Reports per second of each, and the peak
// memory the round adds. Needs root (the private mail system does). Prints figures,
// asserts nothing.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

#include "mailreports/imap_mailbox.h"
#include "mailreports/mailbox_opener.h"
#include "mta/private_mail_system.h"
#include "queue/envelope_id.h"
#include "queue/report_round.h"
#include "queue/testing/queue_office.h"

namespace sendwerk {
namespace {

using testing::PrivateMailSystem;
using testing::QueueOffice;

const QString kBuero = QStringLiteral("buero@example.test");

long peakRssKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray reportOf(const QString& envid, int n) {
    return "From: MAILER-DAEMON@example.test (Mail Delivery System)\r\n"
           "Subject: Successful Mail Delivery Report\r\nMessage-Id: <bench-" +
           QByteArray::number(n) +
           "@example.test>\r\nDate: Mon, 15 Jul 2024 10:11:12 +0200\r\n"
           "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n\r\n"
           "--B\r\nContent-Type: text/plain\r\n\r\nYour message was delivered.\r\n"
           "--B\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; example.test\r\n"
           "Original-Envelope-Id: " +
           envid.toLatin1() +
           "\r\n\r\nFinal-Recipient: rfc822; kunde@example.test\r\nOriginal-Recipient: rfc822;kunde@example.test\r\n"
           "Action: delivered\r\nStatus: 2.0.0\r\nDiagnostic-Code: smtp; 250 2.0.0 Ok\r\n\r\n"
           "--B\r\nContent-Type: text/rfc822-headers\r\n\r\nSubject: Rechnung\r\n\r\n--B--\r\n";
}

// 1,000 orders in the archive, each with the result file cmail wrote, and a report of each in the inbox.
void prepare(QueueOffice& o, const PrivateMailSystem& mail, int count) {
    const testing::Maildir inbox = mail.maildir(kBuero);
    for (int i = 0; i < count; ++i) {
        const QString number = QString::number(100000 + i);
        const QString F = QStringLiteral("Brief_%1_x.ausg").arg(number);
        const QString envid = envelopeIdFor(F, 0);
        const QString folder = QStringLiteral("ZUMA/CMail/gesendet/%1/Brief/").arg(number);
        o.office.write(folder + F, "kunde@example.test|||Rechnung|||Text|||");
        o.office.write(folder + QStringLiteral("Brief_%1_x.result").arg(number),
                       QStringLiteral(R"({"status": "accepted", "recipient": "kunde@example.test", "envid": "%1", )"
                                      R"("message_id": "<%1.ab.1@example.test>"})")
                           .arg(envid)
                           .toUtf8());
        inbox.deliver(reportOf(envid, i));
    }
}

void BM_ReportRound(benchmark::State& state) {
    const int count = int(state.range(0));
    const PrivateMailSystem mail;
    QueueOffice o;
    prepare(o, mail, count);
    Settings settings;
    settings.reportsImap = QStringLiteral("%1:%2").arg(mail.imapHost()).arg(mail.imapPort());
    settings.caFile = mail.caFile();
    const ConnectionData connection{"127.0.0.1", "buero@example.test", "geheim",
                                    "587",       kBuero.toLatin1(),    kBuero.toLatin1()};
    o.context.openReportMailbox = mailreports::mailboxOpener(settings);

    double readSeconds = 0, roundSeconds = 0;
    long addedKilobytes = 0;
    int handled = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto found = mailreports::mailboxOpener(settings)(connection)->reports();
        readSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!found || found->size() != count) state.SkipWithError("the mailbox did not give every report");

        const long before = peakRssKilobytes();
        const auto roundStart = Clock::now();
        handled = readDeliveryReports(o.shared, o.context, connection).handled;
        roundSeconds = std::chrono::duration<double>(Clock::now() - roundStart).count();
        addedKilobytes = peakRssKilobytes() - before;
    }
    state.counters["read_per_s"] = count / readSeconds;
    state.counters["handled_per_s"] = handled / roundSeconds;
    state.counters["round_s"] = roundSeconds;
    state.counters["handled"] = handled;
    state.counters["rss_added_kB"] = double(addedKilobytes);
}
BENCHMARK(BM_ReportRound)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sendwerk

BENCHMARK_MAIN();
