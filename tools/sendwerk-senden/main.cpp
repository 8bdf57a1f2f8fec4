// sendwerk-senden: the office's mail queue without a window, for servers, cron and the
// systemd timer. What it does and its exit statuses: command.h. Here only the real
// clock and the standard streams are wired in.
#include <QCoreApplication>

#include "command.h"
#include "platform/clock.h"

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    sendwerk::RealClock clock;
    return sendwerk::senden::runCommand(application.arguments().mid(1), {clock});
}
