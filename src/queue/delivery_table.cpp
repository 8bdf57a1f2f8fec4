/*
 * Keeps the delivery table, a DBF file in CMAIL below the data root with nine character fields, in
 * its own work area. openDeliveryTable creates the table if needed and opens it shared.
 * appendDelivery writes one record under a lock wait, then commits it. recordedDeliveries reads
 * every record into keys built by deliveryKey, so a caller can tell whether a report and address
 * pair is already recorded. Text goes to Windows-1252 bytes on writing and comes back from them on
 * reading.
 */
#include "queue/delivery_table.h"

#include "dbf/work_areas.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "queue/send_log.h"

namespace sendwerk {

namespace {

QByteArray bytes(const QString& text) { return encode1252(text).bytes; }

}  // namespace

QString deliveryTable(const QString& cDatver) { return cDatver + QStringLiteral("CMAIL\\ZUSTELLUNG"); }
QString deliveryTableFile(const QString& cDatver) { return deliveryTable(cDatver) + QStringLiteral(".DBF"); }

QList<dbf::FieldDef> deliveryTableFields() {
    return {{QStringLiteral("AUFTRNR"), 'C', 6, 0},  {QStringLiteral("FORMULAR"), 'C', 50, 0},
            {QStringLiteral("ADRESSE"), 'C', 50, 0}, {QStringLiteral("ERGEBNIS"), 'C', 20, 0},
            {QStringLiteral("DATUM"), 'C', 10, 0},   {QStringLiteral("ZEIT"), 'C', 8, 0},
            {QStringLiteral("STATUS"), 'C', 10, 0},  {QStringLiteral("DIAGNOSE"), 'C', 200, 0},
            {QStringLiteral("BERICHT"), 'C', 120, 0}};
}

Result<> openDeliveryTable(dbf::WorkAreas& areas, const QString& cDatver) {
    // The scoped selection makes the delivery area the current one for create, use and close in
    // this function.
    const dbf::ScopedSelection selection(areas, kDeliveryTableArea);
    // A table that is there already (created a moment ago by another workstation, too)
    // is never replaced: the failed create is then of no matter.
    (void)areas.create(deliveryTable(cDatver), deliveryTableFields());
    // use may throw; its message becomes the failure cause, named together with the .DBF file.
    try {
        return areas.use(deliveryTable(cDatver), dbf::ShareMode::Shared);
    } catch (const std::exception& error) {
        return Failure{QStringLiteral("%1 lässt sich nicht öffnen: %2")
                           .arg(deliveryTableFile(cDatver), QString::fromLocal8Bit(error.what()))};
    }
}

void closeDeliveryTable(dbf::WorkAreas& areas) {
    const dbf::ScopedSelection selection(areas, kDeliveryTableArea);
    areas.close();
}

QString deliveryKey(const QString& bericht, const QString& adresse) {
    return decode1252(bytes(bericht.left(120))).trimmed() + u'\n' +
           decode1252(bytes(adresse.left(50))).trimmed().toLower();
}

QSet<QString> recordedDeliveries(dbf::WorkAreas& areas) {
    QSet<QString> keys;
    dbf::Table* table = areas.area(kDeliveryTableArea);
    // With no open table or a missing field, the result is an empty set, not a failure.
    if (table == nullptr) return keys;
    const int bericht = table->fieldIndex(QStringLiteral("BERICHT"));
    const int adresse = table->fieldIndex(QStringLiteral("ADRESSE"));
    if (bericht < 0 || adresse < 0) return keys;
    // Records are numbered from 1 up to recCount.
    for (int n = 1; n <= table->recCount(); ++n) {
        const QByteArray record = table->recordAt(n);
        keys.insert(
            deliveryKey(decode1252(table->fieldIn(record, bericht)), decode1252(table->fieldIn(record, adresse))));
    }
    return keys;
}

Result<> appendDelivery(dbf::WorkAreas& areas, Clock& clock, const DeliveryRecord& r) {
    const dbf::ScopedSelection selection(areas, kDeliveryTableArea);
    dbf::Table& table = areas.current();
    // An invalid time stamp means the clock's current time. A valid one is turned into local time
    // before DATUM (two-digit year) and ZEIT are formatted.
    const QDateTime when = r.when.isValid() ? r.when.toLocalTime() : clock.now();
    const Result<> appended = table.appendRecord({{QStringLiteral("AUFTRNR"), bytes(r.auftrnr)},
                                                  {QStringLiteral("FORMULAR"), bytes(r.formular)},
                                                  {QStringLiteral("ADRESSE"), bytes(r.adresse)},
                                                  {QStringLiteral("ERGEBNIS"), bytes(r.ergebnis)},
                                                  {QStringLiteral("DATUM"), bytes(when.toString("dd.MM.yy"))},
                                                  {QStringLiteral("ZEIT"), bytes(when.toString("hh:mm:ss"))},
                                                  {QStringLiteral("STATUS"), bytes(r.status)},
                                                  {QStringLiteral("DIAGNOSE"), bytes(r.diagnose)},
                                                  {QStringLiteral("BERICHT"), bytes(r.bericht)}},
                                                 dbf::LockWait{&clock, kSendLogLockSeconds});
    if (!appended) return appended;
    // Commit and the release of locks follow only a successful append.
    table.commit();
    table.unlockAll();
    return {};
}

}  // namespace sendwerk
