/*
 * Lays out and runs the window shared by the message dialog and the text editor. dialogLayout
 * scales every offset by the desktop width over 800, and the constructor turns the y-up layout
 * into Qt rectangles with qtRectFromYUp. The window never closes itself: "OK" posts Quit, and the
 * close box posts a CloseRequest. runModal takes both from the queue and ends its loop in queue
 * order. FocusKeeper gives the focus back once a dialog is gone.
 */
#include "config/dialog_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "widgets/geometry.h"
#include "widgets/text_pane.h"

namespace sendwerk {
namespace {

// INT of a layout product. The products are meant as decimal numbers (30 x 1.2 is 36);
// the guard keeps binary rounding from cutting off a whole pixel.
int truncated(double v) { return int(std::floor(v + 1e-9)); }

const QString kTextHint = QStringLiteral("  -  STRG-W zum Speichern dieses Textes  -  Esc-Taste zum Beenden");
const QString kAddressHint = QStringLiteral("  -  STRG-W zum Speichern dieser Adressen  -  Esc-Taste zum Beenden");

// Uses the owner's screen, else the primary screen, else a fixed 800 x 600 rectangle, so that
// dialogLayout always gets a width (nV is then 1).
QRect desktopOf(const QWidget* owner) {
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
}

}  // namespace

DialogLayout dialogLayout(int desktopWidth, int ownerWidth, int nXsize, int nYsize) {
    DialogLayout out;
    // Example: a desktop 1600 wide gives nV 2, so the pane sits at (60, 80) and is nXsize - 120 by
    // nYsize - 140. The button is 144 x 48, and at nXsize 800 its x is (800 - 144) / 2 = 328, at y
    // 24.
    out.nV = desktopWidth / 800.0;
    const double nV = out.nV;
    out.pane = QRect(truncated(30 * nV), truncated(40 * nV), nXsize - truncated(60 * nV), nYsize - truncated(70 * nV));
    out.buttonSize = QSize(truncated(72 * nV), truncated(24 * nV));
    // The x stays a double, because (nXsize - width) may be odd; the constructor rounds it with
    // lround.
    out.buttonPosition = QPointF((nXsize - out.buttonSize.width()) / 2.0, truncated(12 * nV));
    // Only an exact 800 x 600 client area gets a window position: half the owner's width across
    // and 20 * nV up. All other sizes leave it empty.
    if (nXsize == 800 && nYsize == 600) out.windowPosition = QPointF(ownerWidth / 2.0, truncated(20 * nV));
    return out;
}

QString titleWithHint(const QString& cTitle, const QString& subject, TitleHints hints) {
    const QString upper = subject.toUpper();
    // ".DAT" is tested first, so a subject holding both ".DAT" and ".MAD" gets the text hint. With
    // TextOnly, ".MAD" never adds a hint.
    if (upper.contains(QStringLiteral(".DAT"))) return cTitle + kTextHint;
    if (hints == TitleHints::TextOrAddresses && upper.contains(QStringLiteral(".MAD"))) return cTitle + kAddressHint;
    return cTitle;
}

DialogWindow::DialogWindow(DialogEnvironment env, QWidget* owner, const Names& names, const QString& title, int nXsize,
                           int nYsize, const QString& text)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      env_(env),
      desktop_(desktopOf(owner)),
      layout_(dialogLayout(desktop_.width(), owner != nullptr ? owner->width() : desktop_.width(), nXsize, nYsize)) {
    setObjectName(names.window);
    resize(nXsize, nYsize);
    setWindowTitle(title);

    pane_ = new TextPane(this, QStringLiteral("10.Times New Roman"));
    pane_->setObjectName(names.pane);
    pane_->setGeometry(qtRectFromYUp(layout_.pane.topLeft(), layout_.pane.size(), nYsize));
    env_.clock.pause(0.01);
    pane_->show();
    env_.clock.pause(0.01);
    pane_->setData(text);
    env_.clock.pause(0.01);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setFocusPolicy(Qt::StrongFocus);
    // Enter reaches the button only as the loop's posted activation, never twice.
    ok_->setAutoDefault(false);
    const QPoint buttonAt(int(std::lround(layout_.buttonPosition.x())), int(layout_.buttonPosition.y()));
    ok_->setGeometry(qtRectFromYUp(buttonAt, layout_.buttonSize, nYsize));
    // mayClose can veto the click. Otherwise onOk runs before Quit is posted, so the text is taken
    // while the pane still holds it.
    QObject::connect(ok_, &QPushButton::clicked, this, [this] {
        if (mayClose && !mayClose()) return;
        if (onOk) onOk();
        env_.events.postEvent(event::Quit, 0, 0, this);
    });
    pane_->setFocus();
}

DialogWindow::LoopEnd DialogWindow::runModal(const std::function<bool(const Event&)>& keyCommand) {
    // Set before show, so that a close box pressed while the loop runs is posted as a request. It
    // is reset after the loop, and from then on closeEvent drops close attempts.
    postCloseRequests = true;
    setWindowModality(Qt::ApplicationModal);
    show();
    LoopEnd end = LoopEnd::Quit;
    for (;;) {
        const Event e = env_.events.nextEvent();
        // Any Quit ends the loop, whichever window it was posted for.
        if (e.number == event::Quit) break;
        // A close request that mayClose refuses is dropped, and the loop goes on.
        if (e.number == event::CloseRequest && e.isFor(this)) {
            if (mayClose && !mayClose()) continue;
            end = LoopEnd::CloseBox;
            break;
        }
        // No other window of the program takes input while the dialog is open.
        if (e.isInput() && !e.isFor(this)) continue;
        // A keyboard event for which keyCommand returns false is consumed here and never handed
        // on.
        if (e.number == event::Keyboard && keyCommand && !keyCommand(e)) continue;
        env_.events.handEvent(e);
    }
    postCloseRequests = false;
    hide();
    setWindowModality(Qt::NonModal);
    return end;
}

void DialogWindow::closeEvent(QCloseEvent* e) {
    // Ignored in every case, so Qt never closes or hides the window itself. Only runModal's loop
    // ends it, through hide().
    e->ignore();
    if (postCloseRequests) env_.events.postEvent(event::CloseRequest, 0, 0, this);
}

FocusKeeper::FocusKeeper() : before_(QApplication::focusWidget()) {}

FocusKeeper::~FocusKeeper() {
    // The QPointer turns null when the remembered widget is destroyed, so a widget that no longer
    // exists is skipped.
    if (before_.isNull()) return;
    // The widget's top-level window is activated before setFocus, so the focus goes back into a
    // window that is active again.
    before_->window()->activateWindow();
    before_->setFocus();
}

}  // namespace sendwerk
