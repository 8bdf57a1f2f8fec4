// The delivery table: one record for each report of a receiving server or a reader
// about one recipient's mail, in "CMAIL\ZUSTELLUNG.DBF" below the data root, beside the
// send log and readable by the same programs (dBASE III, character fields only, marked
// Windows-1252). Created when it is first needed; opened shared in work area 27 for one
// round of reports and closed after it, so the browser and other programs may read it
// meanwhile. An append writes the whole record before its count and is committed before
// it returns; a lock of another program is waited for at most 10 seconds. GUI thread.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include "platform/result.h"

namespace sendwerk {

class Clock;
namespace dbf {
class WorkAreas;
struct FieldDef;
}  // namespace dbf

inline constexpr int kDeliveryTableArea = 27;

QString deliveryTable(const QString& cDatver);  // without extension
QString deliveryTableFile(const QString& cDatver);
QList<dbf::FieldDef> deliveryTableFields();

// What happened to the mail, in the words the table stores.
inline const char* const kDelivered = "zugestellt";
inline const char* const kUndeliverable = "unzustellbar";
inline const char* const kDelayed = "verzögert";
inline const char* const kRead = "gelesen";
inline const char* const kRelayed = "weitergeleitet";
inline const char* const kDeleted = "ungelesen gelöscht";
inline const char* const kHandledUnread = "ungelesen bearbeitet";

struct DeliveryRecord {
    QString auftrnr;
    QString formular;
    QString adresse;
    QString ergebnis;  // one of the words above
    QDateTime when;
    QString status;    // the remote server's status code, "5.1.1"
    QString diagnose;  // the remote server's words
    QString bericht;   // the report's own Message-ID: a report is recorded once
};

// Opens the table in area 27, creating it when it is missing. Fails with a German
// cause naming the file (another program holds it exclusively, a folder is missing).
Result<> openDeliveryTable(dbf::WorkAreas& areas, const QString& cDatver);
void closeDeliveryTable(dbf::WorkAreas& areas);

// The key of a record already there: the report's Message-ID and the address.
QString deliveryKey(const QString& bericht, const QString& adresse);
// Every key in the open table.
QSet<QString> recordedDeliveries(dbf::WorkAreas& areas);

// Values longer than their field are cut; characters beyond Windows-1252 become "?".
Result<> appendDelivery(dbf::WorkAreas& areas, Clock& clock, const DeliveryRecord& record);

}  // namespace sendwerk
