/*
 * Sets up a throwaway office for the queue's tests: a temporary drive C: with the failure and
 * quarantine folders and the connection file, and a queue context wired to the virtual clock and
 * the fake client. Its helpers write orders, the whitelist and an indexed order table, and read
 * back the send log and folder listings. The constructor depends on the header's member order:
 * office is built before the resolvers that read its drives, and context last, after every part it
 * borrows.
 */
#include "queue/testing/queue_office.h"

#include <QDir>

#include <stdexcept>

#include "dbf/ntx_builder.h"
#include "dbf/table.h"
#include "queue/send_log.h"

namespace sendwerk::testing {

QueueOffice::QueueOffice(bool withSendLog)
    : files(PathResolver(office.drives())),
      areas(PathResolver(office.drives())),
      client(clock, files),
      context{files,
              areas,
              clock,
              client,
              [this](const QString& text, const QString& title, int width, int height) {
                  // Each message dialog the queue shows is appended to `dialogs` and returns at
                  // once, so tests can check what the operator would have seen.
                  dialogs.append({text, title, width, height});
              },
              QStringLiteral("C:\\ZUMA\\")} {
    for (const char* folder : {"ZUMA/CMail/Ausgang/failure", "ZUMA/CMail/Ausgang/quarantine"})
        office.makeFolder(QString::fromLatin1(folder));
    office.write(QStringLiteral("ZUMA/CMail/Verbindung.dat"), kConnection);
    // Attaches the in-memory panes and buttons, so the queue's writes to the screen land in
    // `screen`.
    shared.screen = screen.parts();
    if (withSendLog) {
        // Both calls run, in order, before either result is checked; the first failed step is
        // thrown with its cause, so a broken send log stops the test at construction.
        for (const Result<>& step : {createSendLog(areas, shared.cDatver), openSendLog(areas, shared.cDatver)})
            if (!step) throw std::runtime_error("the little office's send log: " + step.cause().toStdString());
    }
}

void QueueOffice::writeOrder(const QString& name, const QByteArray& content) const {
    office.write(QStringLiteral("ZUMA/CMail/Ausgang/") + name, content);
}

void QueueOffice::writeWhitelist(const QByteArray& content) const {
    office.write(QStringLiteral("ZUMA/CMail/WhiteList.mad"), content);
}

void QueueOffice::writeOrderTable(const QList<OrderRow>& rows) const {
    const QString table = office.native(QStringLiteral("ZUMA/best"));
    const Result<> created = dbf::Table::create(table, {{QStringLiteral("AUFTRNR"), 'N', 6, 0},
                                                        {QStringLiteral("ANSP_KTOI"), 'C', 60, 0},
                                                        {QStringLiteral("NOTIZ"), 'M', 10, 0}});
    if (!created) throw std::runtime_error("the order table: " + created.cause().toStdString());
    std::unique_ptr<dbf::Table> best;
    best = std::move(dbf::Table::open(table, dbf::ShareMode::Exclusive).value());
    for (const OrderRow& row : rows) {
        best->appendBlank();
        best->putNumber(QStringLiteral("AUFTRNR"), row.auftrnr);
        best->put(QStringLiteral("ANSP_KTOI"), row.ansp_ktoi);
        best->putMemo(QStringLiteral("NOTIZ"), row.notiz);
    }
    // The rows are committed before the index on AUFTRNR is built, so the index covers all of
    // them.
    best->commit();
    dbf::buildIndex(*best, office.native(QStringLiteral("ZUMA/xauftrnr.ntx")), QStringLiteral("AUFTRNR"));
}

QList<LogRecord> QueueOffice::readSendLog() const {
    std::unique_ptr<dbf::Table> log;
    log = std::move(
        dbf::Table::open(office.native(QStringLiteral("ZUMA/CMail/LOG_SENDWERK.DBF")), dbf::ShareMode::Shared).value());
    QList<LogRecord> records;
    for (log->goTop(); !log->eof(); log->skip()) {
        records.append({log->text(QStringLiteral("AUFTRNR")), log->text(QStringLiteral("ART")),
                        log->text(QStringLiteral("DATUM")), log->text(QStringLiteral("ZEIT")),
                        log->text(QStringLiteral("FORMULAR")), log->text(QStringLiteral("ADRESSE"))});
    }
    return records;
}

QStringList QueueOffice::filesIn(const QString& folder) const {
    // Files only, sorted by name; a folder that does not exist gives an empty list.
    QStringList names = QDir(office.native(QStringLiteral("ZUMA/CMail/") + folder)).entryList(QDir::Files, QDir::Name);
    return names;
}

}  // namespace sendwerk::testing
