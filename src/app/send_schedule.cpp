/*
 * Builds the texts that continuous mode shows in the main window's title: the next run's time, and
 * titles that join the fixed program name with that time and an optional pace.
 */
#include "app/send_schedule.h"

namespace sendwerk {

QString mainWindowTitle() { return QStringLiteral("TAVO-Mail - automatisches Mail-Programm (Hilfe mit F1)"); }

QString nextSendTime(const QTime& now) {
    // Minutes since midnight plus the two-minute period: 23:59 gives 1441, printed as 24:01,
    // because the hour is never reduced modulo 24.
    const int minutes = now.hour() * 60 + now.minute() + 2;
    return QStringLiteral("%1:%2:%3")
        .arg(minutes / 60, 2, 10, QChar('0'))
        .arg(minutes % 60, 2, 10, QChar('0'))
        .arg(now.second(), 2, 10, QChar('0'));
}

namespace {

// An empty pace adds nothing, so the title then ends right after the time.
QString besideTheTime(const QString& pace) { return pace.isEmpty() ? QString() : " (" + pace + ')'; }

}  // namespace

QString titleAfterClick(const QString& cNextSenden, const QString& pace) {
    return mainWindowTitle() + QStringLiteral(" - nächste Sendung um: ") + cNextSenden + besideTheTime(pace);
}

QString titleAfterTimedRun(const QString& cNextSenden, const QString& pace) {
    return mainWindowTitle() + QStringLiteral(" - nächste Sendung: ") + cNextSenden + besideTheTime(pace);
}

QString titleWhileRunWaits(bool sending) {
    return mainWindowTitle() + (sending ? QStringLiteral(" - nächste Sendung: gleich nach der laufenden")
                                        : QStringLiteral(" - nächste Sendung: sobald das Fenster geschlossen ist"));
}

}  // namespace sendwerk
