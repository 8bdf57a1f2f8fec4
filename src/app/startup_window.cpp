/*
 * Shows the fixed 300 × 100 dark pink window that stands while the program starts. The window is
 * placed relative to the desktop's lower-left corner and returned to the caller, who owns it.
 */
#include "app/startup_window.h"

#include <QWidget>

#include "state/shared.h"
#include "widgets/geometry.h"
#include "widgets/palette.h"
#include "widgets/presentation.h"

namespace sendwerk {

std::unique_ptr<QWidget> showStartupWindow(const Shared& shared) {
    auto window = std::make_unique<QWidget>(
        nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setWindowTitle(QStringLiteral("TAVO-Mail - S T A R T E T ..."));
    setBackgroundColour(*window, colour::DarkPink);
    // Only the position 250,250 is scaled by the desktop factors nH and nV; the size stays 300 ×
    // 100.
    placeYUp(*window, QPoint(static_cast<int>(250 * shared.nH), static_cast<int>(250 * shared.nV)), QSize(300, 100));
    window->show();
    return window;
}

}  // namespace sendwerk
