// How fast the send run may go: `[queue] pace=`, `interval=` and `perhour=` of the
// settings file.
//
// office (the default) keeps every pause of the office's rules; fast waits for the mail
// client's end instead of judging its result at fixed times, leaves out the pauses that
// only pace the screen, and sends the mails of a run over one connection. interval is
// the least time between the starts of two mails (seconds, fractions allowed), perhour
// the most mails started in any hour; 0 means no limit. A value that cannot be read
// leaves its default and is named in `unreadable`, so the operator sees the typo where
// the settings are reported. Plain data, any thread.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace sendwerk {

struct QueuePace {
    enum class Pace { Office, Fast };
    Pace pace = Pace::Office;
    double intervalSeconds = 0;
    int perHour = 0;
    // "[queue] pace=schnell" and the like, as written.
    QStringList unreadable{};

    bool fast() const { return pace == Pace::Fast; }
    // One German line: "Tempo: fast, höchstens 500 Mails je Stunde, mindestens 2 s zwischen zwei Mails".
    QString description() const;
    // Short, for the window's title: "Tempo: fast, 500/h, alle 2 s".
    QString titleText() const;

    // From the settings file's values ("queue/pace" → "fast").
    static QueuePace fromValues(const QMap<QString, QString>& values);
};

}  // namespace sendwerk
