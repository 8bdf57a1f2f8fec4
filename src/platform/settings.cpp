#include "platform/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace sendwerk {

namespace {

// The keys this file knows, as "section/key"; any key of [drives] names a drive letter.
const QStringList kKnownKeys = {
    QStringLiteral("programs/editor"),
    QStringLiteral("programs/textprinter"),
    QStringLiteral("programs/textcodepage"),
    QStringLiteral("programs/pageprinter"),
    QStringLiteral("tables/orderfolder"),
    QStringLiteral("mail/cafile"),
    QStringLiteral("mail/reportto"),
    QStringLiteral("queue/settle"),
    QStringLiteral("queue/pace"),
    QStringLiteral("queue/interval"),
    QStringLiteral("queue/perhour"),
    QStringLiteral("reports/imap"),
    QStringLiteral("reports/tls"),
};
const QStringList kKnownSections = {QStringLiteral("drives"), QStringLiteral("programs"), QStringLiteral("tables"),
                                    QStringLiteral("mail"),   QStringLiteral("queue"),    QStringLiteral("reports")};

// A drive key: one letter, with or without its colon.
bool isDriveKey(const QString& key) {
    return (key.size() == 1 || (key.size() == 2 && key.at(1) == QLatin1Char(':'))) && key.at(0).isLetter();
}

struct Ini {
    QMap<QString, QString> values;  // "section/key" (both lower case) → value
    QStringList unknown;            // "[section]" or "[section] key", as written
};

// Read by hand rather than through QSettings: QSettings takes backslashes as escapes,
// commas as list separators and ';' as a comment start, and the values here are DOS
// paths ("C:\ZUMA\") and command lines that must arrive exactly as written. Lines
// starting with ';' or '#' are comments; a value in double quotes loses its quotes.
// Sections and keys the program does not know are named, not silently ignored: a typo
// would otherwise leave a setting at its default unnoticed.
Result<Ini> readIni(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{
            QStringLiteral("Die Einstellungsdatei %1 kann nicht gelesen werden: %2").arg(path, file.errorString())};
    Ini ini;
    QString section;
    QString sectionAsWritten;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sectionAsWritten = line.mid(1, line.size() - 2).trimmed();
            section = sectionAsWritten.toLower();
            if (!kKnownSections.contains(section)) ini.unknown.append(QLatin1Char('[') + sectionAsWritten + ']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString keyAsWritten = equals < 0 ? line : line.left(equals).trimmed();
        const QString key = keyAsWritten.toLower();
        const bool known = section == QStringLiteral("drives") ? isDriveKey(key)
                                                               : kKnownKeys.contains(section + QLatin1Char('/') + key);
        if (equals <= 0 || !known) {
            // A key of an unknown section is already named with its section; a line
            // without a key is named as it stands.
            const QString named = equals <= 0 ? line : keyAsWritten;
            if (section.isEmpty())
                ini.unknown.append(named);
            else if (kKnownSections.contains(section))
                ini.unknown.append(QLatin1Char('[') + sectionAsWritten + QStringLiteral("] ") + named);
            continue;
        }
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        ini.values.insert(section + QLatin1Char('/') + key, value);
    }
    return ini;
}

QString environment(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

}  // namespace

Result<QString> Settings::locate(QStringList* searched) {
    // An explicit choice is never overridden by a file found elsewhere.
    const QString chosen = environment("SENDWERK_CONFIG");
    if (!chosen.isEmpty()) {
        if (QFileInfo(chosen).isFile()) return chosen;
        return Failure{QStringLiteral("Die Einstellungsdatei %1 (SENDWERK_CONFIG) gibt es nicht.").arg(chosen)};
    }

    QString configHome = environment("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    const QStringList candidates = {configHome + QStringLiteral("/sendwerk/sendwerk.conf"),
                                    QStringLiteral("/etc/sendwerk/sendwerk.conf")};
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile()) return candidate;
    if (searched) *searched = QStringList{QStringLiteral("$SENDWERK_CONFIG (nicht gesetzt)")} + candidates;
    return QString();
}

Result<Settings> Settings::load() {
    QStringList searched;
    const Result<QString> path = locate(&searched);
    if (!path.ok()) return Failure{path.cause()};
    if (!path->isEmpty()) return read(*path);
    Settings none;
    none.searched = searched;
    return none;
}

QString Settings::origin() const {
    if (!file.isEmpty())
        return QStringLiteral("Einstellungen aus %1").arg(file) +
               (unknown.isEmpty()
                    ? QString()
                    : QStringLiteral("; unbekannt und nicht beachtet: ") + unknown.join(QStringLiteral(", ")));
    return QStringLiteral("Keine Einstellungsdatei gefunden, kein Laufwerk zugeordnet; gesucht: %1")
        .arg(searched.join(QStringLiteral(", ")));
}

Result<Settings> Settings::read(const QString& path) {
    const Result<Ini> ini = readIni(path);
    if (!ini) return Failure{ini.cause()};
    const QMap<QString, QString>& values = ini->values;
    Settings settings;
    settings.unknown = ini->unknown;
    const QString drivesPrefix = QStringLiteral("drives/");
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!it.key().startsWith(drivesPrefix)) continue;
        QString letter = it.key().mid(drivesPrefix.size());
        if (letter.endsWith(QLatin1Char(':'))) letter.chop(1);  // "C:=/srv/zuma" means the same
        if (letter.size() == 1 && letter.at(0).isLetter() && !it.value().isEmpty())
            settings.drives.insert(letter.at(0).toUpper(), it.value());
    }
    settings.editor = QProcess::splitCommand(values.value(QStringLiteral("programs/editor")));
    settings.textPrinter = values.value(QStringLiteral("programs/textprinter"));
    if (const QString page = values.value(QStringLiteral("programs/textcodepage")); !page.isEmpty())
        settings.textCodePage = page;
    settings.pagePrinter = values.value(QStringLiteral("programs/pageprinter"));
    settings.orderTableFolder = values.value(QStringLiteral("tables/orderfolder"));
    // The folder is used as a prefix, so it must end with a separator.
    if (!settings.orderTableFolder.isEmpty() && !settings.orderTableFolder.endsWith(QLatin1Char('\\')) &&
        !settings.orderTableFolder.endsWith(QLatin1Char('/')))
        settings.orderTableFolder += QLatin1Char('\\');
    settings.caFile = values.value(QStringLiteral("mail/cafile"));
    const QString reportTo = values.value(QStringLiteral("mail/reportto"));
    if (!reportTo.isEmpty()) settings.errorReportAddress = reportTo;
    settings.file = path;
    bool ok = false;
    const double settle = values.value(QStringLiteral("queue/settle")).toDouble(&ok);
    if (ok && settle >= 0) settings.settleSeconds = settle;
    settings.queuePace = QueuePace::fromValues(values);
    settings.reportsImap = values.value(QStringLiteral("reports/imap")).trimmed();
    settings.reportsTls = values.value(QStringLiteral("reports/tls")).trimmed().toLower();
    return settings;
}

}  // namespace sendwerk
