#include "config/configuration_modes.h"

#include <optional>

#include "config/text_editor.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/office_text.h"
#include "queue/address_import.h"
#include "queue/connection_data.h"

namespace sendwerk {
namespace {

const QString kWhitelist = QStringLiteral("CMail\\WhiteList.mad");
const QString kWhitelistTitle = QStringLiteral("Whitelist der Mail-Adressen eingeben/ändern");
const QString kClosing = QStringLiteral("Das Programm wird beendet. Starten Sie es bei Bedarf neu.");

// A DOS path with the file it stands for on this machine, for an administrator.
QString withNative(const FileSystem& files, const QString& dosPath) {
    const QString native = files.native(dosPath);
    return native.isEmpty() ? dosPath : dosPath + QStringLiteral(" (") + native + ')';
}

// The edit copy is not what the send run reads: the closing message says where the
// data went, and that the run goes on with the old file until it is replaced.
QString connectionDataMode(const QString& cDatver, const EditorEnvironment& env) {
    const QString copy = cDatver + QStringLiteral("CMail\\Verbindungs.daten");
    const QString sendRunFile = cDatver + QStringLiteral("CMail\\Verbindung.dat");
    const Result<QByteArray> text = connectionTextForEditing(cDatver, env.files);
    if (!text) return QStringLiteral("Die Verbindungsdaten werden nicht geöffnet: ") + text.cause();
    const std::optional<FileSystem::Stamp> before = env.files.stamp(copy);
    Modaldialog_FM(env, copy, QStringLiteral("Verbindungsdaten eingeben/ändern"), nullptr, 800, 600, decode1252(*text));
    const std::optional<FileSystem::Stamp> after = env.files.stamp(copy);
    if (!after || after == before)
        return QStringLiteral("Die Verbindungsdaten wurden nicht gespeichert; die Sende-Runde liest weiter ") +
               withNative(env.files, sendRunFile) + QStringLiteral(".");
    return QStringLiteral("Die Verbindungsdaten sind gespeichert in ") + withNative(env.files, copy) +
           QStringLiteral(".") + CRLF + QStringLiteral("Die Sende-Runde liest weiter ") +
           withNative(env.files, sendRunFile) +
           QStringLiteral(", bis Sie diese Datei durch die gespeicherte ersetzen.");
}

// The whitelist's text with normalised line breaks (a missing file is empty). One that
// cannot be read is no empty list, which a save would make it: the message says why,
// and nothing is opened.
std::optional<QString> whitelistText(const QString& cDatver, const EditorEnvironment& env) {
    const Result<QByteArray> text = env.files.readOrEmpty(cDatver + kWhitelist);
    if (text) return decode1252(normaliseLineBreaks(*text));
    env.message(QStringLiteral("Die Whitelist wird nicht geöffnet: ") + text.cause());
    return std::nullopt;
}

void whitelistEditMode(const QString& cDatver, const EditorEnvironment& env) {
    if (const std::optional<QString> text = whitelistText(cDatver, env))
        Modaldialog_FM(env, cDatver + kWhitelist, kWhitelistTitle, nullptr, 600, 600, *text);
}

// False when there was nothing to import (the message told why). The export is set
// aside before the editor opens, so closing without a save asks first.
bool whitelistImportMode(const QString& cDatver, const EditorEnvironment& env) {
    // Checked first: the export is not set aside for a list that cannot be opened.
    if (!whitelistText(cDatver, env)) return false;
    const Result<AddressImport> imported = importNewAddresses(cDatver, env.files, env.dialog.clock);
    if (!imported.ok()) {
        env.message(imported.cause());
        return false;
    }
    if (!imported->exportKept.isEmpty()) env.message(imported->exportKept);
    const QString question =
        imported->cNeu.isEmpty()
            ? QString()
            : QStringLiteral("Die neuen Adressen sind noch nicht in der Whitelist gespeichert (STRG-W).") + CRLF +
                  QStringLiteral("Ohne sie beenden? Sie bleiben in CMail\\NeueWMails.old.");
    Modaldialog_FM(env, cDatver + kWhitelist, kWhitelistTitle, nullptr, 600, 600, {}, decode1252(imported->cNeu),
                   question);
    return true;
}

}  // namespace

StartMode startModeFor(Qt::KeyboardModifiers held) {
    if (!held.testFlag(Qt::ControlModifier)) return StartMode::Normal;
    if (held.testFlag(Qt::ShiftModifier)) return StartMode::ConnectionData;
    if (held.testFlag(Qt::AltModifier)) return StartMode::WhitelistImport;
    return StartMode::WhitelistEdit;
}

void runConfigurationMode(StartMode mode, const QString& cDatver, const EditorEnvironment& env) {
    switch (mode) {
    case StartMode::Normal: return;
    case StartMode::ConnectionData: env.message(connectionDataMode(cDatver, env) + CRLF + CRLF + kClosing); return;
    case StartMode::WhitelistEdit: whitelistEditMode(cDatver, env); break;
    case StartMode::WhitelistImport:
        if (!whitelistImportMode(cDatver, env)) return;
        break;
    }
    env.message(kClosing);
}

}  // namespace sendwerk
