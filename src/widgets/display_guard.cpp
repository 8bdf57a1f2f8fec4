/*
 * Replaces Qt's message handler while a guard lives. Non-fatal messages are kept in a
 * function-local static list. A fatal message prints one line to stderr naming the program and the
 * display from the environment, then std::_Exit(1) ends the process without running destructors or
 * atexit handlers. The destructor puts the earlier handler back, replays the kept messages in
 * arrival order and resets the shared state. That state sits at namespace scope because a
 * QtMessageHandler is a plain function pointer with no context.
 */
#include "widgets/display_guard.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace sendwerk {

namespace {

struct Held {
    QtMsgType type;
    const char* category;  // Qt's category names are static
    QString text;
};

// The guard's state: Qt's message handler is a plain function.
const char* guardedProgram = nullptr;
QtMessageHandler handlerBefore = nullptr;
QList<Held>& heldMessages() {
    static QList<Held> held;
    return held;
}

// How the line names the desktop it could not open.
QString desktopNamed() {
    // WAYLAND_DISPLAY is checked first, so when both variables are set the line names the Wayland
    // display.
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const QByteArray value = qgetenv(name); !value.isEmpty())
            return QStringLiteral("die Anzeige \"%1\" lässt sich nicht öffnen").arg(QString::fromLocal8Bit(value));
    return QStringLiteral("keine Anzeige (DISPLAY und WAYLAND_DISPLAY sind leer)");
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages().append({type, context.category, text});
        return;
    }
    std::fprintf(stderr, "%s: %s; starten Sie es auf dem Desktop, mit xvfb-run %s oder prüfen Sie DISPLAY.\n",
                 guardedProgram, desktopNamed().toLocal8Bit().constData(), guardedProgram);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

DisplayGuard::DisplayGuard(const char* program) {
    guardedProgram = program;
    handlerBefore = qInstallMessageHandler(holdOrEnd);
}

DisplayGuard::~DisplayGuard() {
    qInstallMessageHandler(handlerBefore);
    for (const Held& message : heldMessages()) {
        // Only the category was kept, so the rebuilt context has no file, line or function.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category);
        qt_message_output(message.type, context, message.text);
    }
    heldMessages().clear();
    guardedProgram = nullptr;
}

}  // namespace sendwerk
