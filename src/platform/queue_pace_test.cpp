/*
 * Checks QueuePace through the whole settings reader. Each case writes a [queue] section to a
 * fresh sendwerk.conf and compares the parsed pace, limits and unreadable list. Two description
 * strings are then checked.
 */
#include "platform/queue_pace.h"

#include "platform/settings.h"
#include "support/temp_office.h"

#include <gtest/gtest.h>

namespace sendwerk {
namespace {

TEST(QueuePace, ReadFromTheQueueSection) {
    const struct {
        const char* lines;
        QueuePace::Pace pace;
        double interval;
        int perHour;
        QStringList unreadable;
    } cases[] = {
        {"", QueuePace::Pace::Office, 0, 0, {}},
        {"pace=fast\n", QueuePace::Pace::Fast, 0, 0, {}},
        {"pace = Fast\ninterval=0.5\nperhour=500\n", QueuePace::Pace::Fast, 0.5, 500, {}},
        {"pace=office\ninterval=2,5\n", QueuePace::Pace::Office, 2.5, 0, {}},
        // A typo keeps the office's pace, and says so.
        {"pace=schnell\ninterval=-1\nperhour=viele\n",
         QueuePace::Pace::Office,
         0,
         0,
         {"[queue] pace=schnell", "[queue] interval=-1", "[queue] perhour=viele"}},
    };
    for (const auto& c : cases) {
        // A fresh office for each case, so no earlier case's file is read.
        testing::TempOffice office;
        office.write("sendwerk.conf", QByteArray("[queue]\n") + c.lines);
        const QueuePace pace = Settings::read(office.native("sendwerk.conf")).value().queuePace;
        EXPECT_EQ(pace.pace, c.pace) << c.lines;
        EXPECT_DOUBLE_EQ(pace.intervalSeconds, c.interval) << c.lines;
        EXPECT_EQ(pace.perHour, c.perHour) << c.lines;
        EXPECT_EQ(pace.unreadable, c.unreadable) << c.lines;
    }
}

TEST(QueuePace, DescriptionNamesPaceAndLimits) {
    // A default pace has neither limit, so the "ohne Grenze" clause is appended.
    EXPECT_EQ(QueuePace{}.description(), "Tempo: office, ohne Grenze des Anbieters");
    // Aggregate order is pace, intervalSeconds, perHour; 1.5 must print with a German decimal
    // comma.
    EXPECT_EQ((QueuePace{QueuePace::Pace::Fast, 1.5, 500}.description()),
              "Tempo: fast, höchstens 500 Mails je Stunde, mindestens 1,5 s zwischen zwei Mails");
}

}  // namespace
}  // namespace sendwerk
