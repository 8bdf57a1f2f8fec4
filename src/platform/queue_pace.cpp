/*
 * Builds a QueuePace from the settings file's [queue] values and renders it as German text for
 * reports and the window title. fromValues starts from the defaults and overwrites a field only
 * when its value parses and is in range. Otherwise the default stays and "[queue] key=value" is
 * recorded with the value exactly as written.
 */
#include "platform/queue_pace.h"

#include <QLocale>

#include <cmath>

namespace sendwerk {

QString QueuePace::description() const {
    // The German locale prints 1.5 as "1,5"; 'g' with 6 significant digits drops trailing zeros,
    // so 2.0 prints as "2".
    const QLocale german(QLocale::German, QLocale::Germany);
    QString text = QStringLiteral("Tempo: ") + (fast() ? QStringLiteral("fast") : QStringLiteral("office"));
    if (perHour > 0) text += QStringLiteral(", höchstens %1 Mails je Stunde").arg(perHour);
    if (intervalSeconds > 0)
        text += QStringLiteral(", mindestens %1 s zwischen zwei Mails").arg(german.toString(intervalSeconds, 'g', 6));
    // Only the long form states that there is no limit; titleText just leaves the limits out.
    if (perHour <= 0 && intervalSeconds <= 0) text += QStringLiteral(", ohne Grenze des Anbieters");
    return text;
}

QString QueuePace::titleText() const {
    const QLocale german(QLocale::German, QLocale::Germany);
    QString text = QStringLiteral("Tempo: ") + (fast() ? QStringLiteral("fast") : QStringLiteral("office"));
    if (perHour > 0) text += QStringLiteral(", %1/h").arg(perHour);
    if (intervalSeconds > 0) text += QStringLiteral(", alle %1 s").arg(german.toString(intervalSeconds, 'g', 6));
    return text;
}

QueuePace QueuePace::fromValues(const QMap<QString, QString>& values) {
    QueuePace pace;
    const auto unreadable = [&pace](const char* key, const QString& value) {
        pace.unreadable.append(QStringLiteral("[queue] %1=%2").arg(QLatin1String(key), value));
    };
    if (const auto it = values.find(QStringLiteral("queue/pace")); it != values.end()) {
        // Trimmed and lowercased, so " Fast" counts as fast; any other value except office,
        // including an empty one, is reported.
        const QString value = it->trimmed().toLower();
        if (value == QStringLiteral("fast"))
            pace.pace = Pace::Fast;
        else if (value != QStringLiteral("office"))
            unreadable("pace", *it);
    }
    if (const auto it = values.find(QStringLiteral("queue/interval")); it != values.end()) {
        bool ok = false;
        // A copy is edited so that "2,5" reads as 2.5 while the report keeps the original text.
        // Values outside 0 to 86400, such as -1, are rejected, and so are infinity and NaN.
        const double seconds = QString(*it).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok && std::isfinite(seconds) && seconds >= 0 && seconds <= 86400)
            pace.intervalSeconds = seconds;
        else
            unreadable("interval", *it);
    }
    if (const auto it = values.find(QStringLiteral("queue/perhour")); it != values.end()) {
        bool ok = false;
        // toInt rejects fractions and words such as "viele"; 0 is accepted and means no limit.
        const int mails = it->toInt(&ok);
        if (ok && mails >= 0)
            pace.perHour = mails;
        else
            unreadable("perhour", *it);
    }
    return pace;
}

}  // namespace sendwerk
