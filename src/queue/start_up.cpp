#include "queue/start_up.h"

#include <QFileInfo>

#include "dbf/work_areas.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/instance_lock.h"
#include "platform/office_text.h"
#include "queue/leftovers.h"
#include "queue/queue_context.h"
#include "queue/send_log.h"
#include "state/shared.h"

namespace sendwerk {

namespace {

// False when the table has no record to read (cut short, say).
bool readSettings(Shared& shared, const dbf::Table& settings) {
    shared.cDatver = settings.hasField(QStringLiteral("datver"))
                         ? withoutTrailingBlanks(decode1252(settings.text(QStringLiteral("datver"))))
                         : withoutTrailingBlanks(shared.cDatver);
    const QByteArray f10 =
        settings.hasField(QStringLiteral("f10")) ? settings.text(QStringLiteral("f10")) : QByteArray();
    shared.cLPT = f10.startsWith("LPT") ? withoutTrailingBlanks(decode1252(f10)) : QStringLiteral("LPT1");
    return !settings.eof();
}

// The office's message knows no folders; an administrator needs the one looked at.
QString whereServerWasSought(const FileSystem& files, const QString& serverCopy) {
    const QString native = files.native(serverCopy);
    if (native.isEmpty())
        return QStringLiteral("(Laufwerk %1 ist in der Einstellungsdatei nicht zugeordnet.)").arg(serverCopy.left(2));
    return QStringLiteral("(Gesucht: %1 im Ordner %2)").arg(QFileInfo(native).fileName(), QFileInfo(native).path());
}

}  // namespace

Result<> readDataRoot(Shared& shared, QueueContext& context, const TableOpenDialogs& dialogs) {
    dbf::WorkAreas& areas = context.areas;
    areas.select(kSettingsTableArea);
    DBaufmachen(areas, QStringLiteral("mwstdat"), std::nullopt, QStringLiteral("S"), shared.cDatver, dialogs);
    const QString table = areas.current().path();
    const bool hadRecord = readSettings(shared, areas.current());
    areas.close();
    // A table cut short has no record and so no data root: the send log and the queue
    // would land in whatever folder the program was started from. (A record whose datver
    // is blank is the office's choice, and stays one.)
    if (!hadRecord && shared.cDatver.isEmpty())
        return Failure{QStringLiteral("Die Einstellungstabelle %1 enthält keinen Datensatz und so kein "
                                      "Datenverzeichnis (Feld datver).")
                           .arg(table)};
    return {};
}

bool startUpChecks(Shared& shared, QueueContext& context, const StartUpDialogs& dialogs) {
    dbf::WorkAreas& areas = context.areas;
    if (const Result<> read = readDataRoot(shared, context, dialogs.tableOpen); !read) {
        dialogs.message(read.cause() + shared.CRLF + QStringLiteral("Sendwerk startet nicht."));
        return false;
    }

    const QString serverCopy = shared.cObver + QStringLiteral("mwstdat.dbf");
    if (!context.files.fileExists(serverCopy)) {
        dialogs.message(QStringLiteral("Keine Verbindung zum ZentralServer!") + shared.CRLF +
                        QStringLiteral("Versuchen Sie es später nochmal!") + shared.CRLF +
                        whereServerWasSought(context.files, serverCopy));
        return false;
    }

    // The single-instance test: the dispatcher's own lock, taken in one step, so of two
    // copies started together one runs; readers of the log are no copy of the program.
    const QString lockFile = context.files.native(instanceLockFile(shared.cDatver));
    InstanceLock::Attempt instance = InstanceLock::take(lockFile);
    if (instance.outcome == InstanceLock::Outcome::HeldElsewhere) {
        (dialogs.copyRunning ? dialogs.copyRunning : dialogs.message)(QStringLiteral("Sendwerk ist bereits geöffnet!") +
                                                                      shared.CRLF +
                                                                      QStringLiteral("Bitte ggf. zuerst schließen!"));
        return false;
    }
    if (instance.outcome == InstanceLock::Outcome::Failed) {
        dialogs.message(instance.cause + shared.CRLF + QStringLiteral("Sendwerk startet nicht."));
        return false;
    }

    // A log that another copy created a moment before is kept as it is.
    if (!context.files.fileExists(sendLogFile(shared.cDatver)))
        if (const Result<> created = createSendLog(areas, shared.cDatver); !created) {
            dialogs.message(created.cause() + shared.CRLF + QStringLiteral("Sendwerk startet nicht."));
            return false;
        }
    areas.select(kSendLogArea);
    if (const Result<> opened = openSendLog(areas, shared.cDatver); !opened) {
        dialogs.message(opened.cause() + shared.CRLF + QStringLiteral("Sendwerk startet nicht."));
        return false;
    }
    if (const QString fault = sendLogFieldFault(areas, shared.cDatver); !fault.isEmpty()) {
        areas.close();
        dialogs.message(fault + shared.CRLF + QStringLiteral("Sendwerk startet nicht."));
        return false;
    }
    // Only now, with the lock held, is no other copy at work in the queue folders.
    context.leftoversRemoved = removeLeftovers(shared.cDatver, context.files);
    context.instanceLock = std::move(instance.lock);
    return true;
}

}  // namespace sendwerk
