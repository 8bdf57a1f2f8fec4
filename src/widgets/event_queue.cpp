/*
 * Implements the shared event queue. An application-wide event filter catches native input to
 * widgets, clones each Qt event into an Event with a number and parameters, and queues it behind a
 * mutex next to events posted from any thread. Every enqueue also posts a wake-up to the queue
 * object, so a nextEvent() blocked in processEvents returns and tries takeEvent again. takeEvent
 * passes over numbers under a live HoldBack. handEvent re-sends the clone through deliver(), which
 * records it in delivering_ so the filter lets that event, and the copies Qt passes on to parents,
 * through instead of queuing them again.
 */
#include "widgets/event_queue.h"

#include "widgets/key_codes.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QWidget>

#include <stdexcept>

namespace sendwerk {
namespace {

// Posted to the queue object itself so that a waiting nextEvent() wakes up.
const QEvent::Type kWakeUp = QEvent::Type(QEvent::registerEventType());

// Only these types are queued. Every other event (paint, focus, timers) passes the filter, so
// windows keep working while input waits.
bool isHeldInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Wheel:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

// The number and parameters of a held-back Qt event.
Event describe(QObject* target, const QEvent& e) {
    Event out;
    out.target = target;
    // Types without a case keep the number NativeInput, and so do presses or releases of buttons
    // other than the left one, so loops pass them on without looking at them.
    switch (e.type()) {
    case QEvent::KeyPress:
        out.number = event::Keyboard;
        out.mp1 = keyCodeFor(static_cast<const QKeyEvent&>(e));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A double click is reported as one more LeftButtonDown.
        if (static_cast<const QMouseEvent&>(e).button() == Qt::LeftButton) out.number = event::LeftButtonDown;
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent&>(e).button() == Qt::LeftButton) out.number = event::LeftClick;
        break;
    case QEvent::MouseMove: {
        // The coordinates are relative to the widget and rounded to whole pixels by toPoint().
        const QPoint p = static_cast<const QMouseEvent&>(e).position().toPoint();
        out.number = event::MouseMove;
        out.mp1 = p.x();
        out.mp2 = p.y();
        break;
    }
    case QEvent::Enter:
    case QEvent::Leave: out.number = event::MouseMove; break;
    default: break;
    }
    return out;
}

}  // namespace

bool Event::isFor(const QObject* widget) const {
    // Walks up the parent chain from the target; a null target gives false.
    for (const QObject* o = target.data(); o != nullptr; o = o->parent())
        if (o == widget) return true;
    return false;
}

EventQueue::EventQueue() {
    // The filter has to be installed on an existing application object, so making the queue too
    // early is refused with std::logic_error.
    if (QCoreApplication::instance() == nullptr)
        throw std::logic_error("src/widgets/event_queue.cpp: the event queue needs the QApplication made first");
    QCoreApplication::instance()->installEventFilter(this);
}

EventQueue::~EventQueue() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

void EventQueue::postEvent(int number, qint64 mp1, qint64 mp2, QObject* target) {
    Event e;
    e.number = number;
    e.mp1 = mp1;
    e.mp2 = mp2;
    e.target = target;
    enqueue(std::move(e));
}

void EventQueue::postUnlessWaiting(int number) {
    {
        QMutexLocker lock(&mutex_);
        // Only the number is compared; the waiting event's parameters and target do not matter.
        for (const Event& waiting : queue_)
            if (waiting.number == number) return;
    }
    postEvent(number, 0, 0, nullptr);
}

bool EventQueue::isWaiting(int number) const {
    QMutexLocker lock(&mutex_);
    for (const Event& waiting : queue_)
        if (waiting.number == number) return true;
    return false;
}

void EventQueue::enqueue(Event e) {
    {
        QMutexLocker lock(&mutex_);
        queue_.push_back(std::move(e));
    }
    // Thread-safe; wakes the GUI thread out of its wait.
    QCoreApplication::postEvent(this, new QEvent(kWakeUp));
}

EventQueue::HoldBack::HoldBack(EventQueue& queue, int number, std::function<void()> whenWaiting)
    : queue_(queue), number_(number), whenWaiting_(std::move(whenWaiting)) {
    // Construction appends, so holds_ runs outermost first, and holdFor() finds the outermost hold
    // for a number.
    queue_.holds_.push_back(this);
}

// std::erase removes this hold wherever it sits, so holds may end in any order.
EventQueue::HoldBack::~HoldBack() { std::erase(queue_.holds_, this); }

EventQueue::HoldBack* EventQueue::holdFor(int number) const {
    for (HoldBack* hold : holds_)
        if (hold->number_ == number) return hold;
    return nullptr;
}

bool EventQueue::takeEvent(Event& out) {
    std::vector<HoldBack*> toTell;
    bool taken = false;
    {
        QMutexLocker lock(&mutex_);
        // Example: with a tick hold and a queue of [Tick, Key 'a'], the tick is passed over and
        // its hold is marked told, then 'a' is taken. The tick stays at the front for later. told_
        // is set even when there is no callback, so each hold's callback runs at most once.
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (HoldBack* hold = holdFor(it->number)) {
                if (!hold->told_ && hold->whenWaiting_) toTell.push_back(hold);
                hold->told_ = true;
                continue;
            }
            out = std::move(*it);
            // Erasing after the move keeps the remaining events in their order.
            queue_.erase(it);
            taken = true;
            break;
        }
    }
    // Outside the lock: the holder may post or look at the queue.
    for (HoldBack* hold : toTell) hold->whenWaiting_();
    return taken;
}

bool EventQueue::isEmpty() const {
    QMutexLocker lock(&mutex_);
    return queue_.empty();
}

Event EventQueue::nextEvent() {
    Event e;
    while (!takeEvent(e)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return e;
}

// Runs Qt's pending events once and returns. Input that arrives meanwhile still meets the filter,
// so it is queued rather than delivered.
void EventQueue::keepPainting() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void EventQueue::handEvent(const Event& e) {
    // A posted key without a target goes to the focus widget. Any other event without a target is
    // dropped, including native input whose widget has been destroyed.
    if (e.target.isNull()) {
        if (e.number == event::Keyboard && !e.native) deliverKey(e);
        return;
    }
    if (e.native) {
        // The clone goes through deliver() so the filter recognizes it and lets it through.
        deliver(e.target.data(), e.native.get());
        return;
    }
    if (e.number == event::Keyboard) {
        deliverKey(e);
    } else if (e.number == event::Activate) {
        // An Activate aimed at anything but a button does nothing.
        if (auto* button = qobject_cast<QAbstractButton*>(e.target.data())) button->click();
    }
}

void EventQueue::deliverKey(const Event& e) {
    QObject* target = e.target.data();
    if (target == nullptr || !target->isWidgetType()) target = QApplication::focusWidget();
    if (target == nullptr) return;
    const QtKeyStroke stroke = qtKeyFor(int(e.mp1));
    QKeyEvent press(QEvent::KeyPress, stroke.key, stroke.modifiers, stroke.text);
    QKeyEvent release(QEvent::KeyRelease, stroke.key, stroke.modifiers, stroke.text);
    // The press may destroy the target, so the release is sent only while the target still exists.
    QPointer<QObject> guard(target);
    deliver(target, &press);
    if (!guard.isNull()) deliver(target, &release);
}

void EventQueue::deliver(QObject* target, QEvent* e) {
    // Deliveries nest when a handler hands on further events, so delivering_ works as a stack:
    // pushed before sendEvent and popped once it returns.
    delivering_.push_back({e, target});
    QCoreApplication::sendEvent(target, e);
    delivering_.pop_back();
}

bool EventQueue::isBeingDelivered(QObject* watched, const QEvent* e) const {
    for (const Delivery& d : delivering_) {
        // Example: a label ignores a held-back press that is being handed on. Qt then sends its
        // parent a copy with the same type and timestamp. The parent is an ancestor of the
        // recorded target, so the copy passes instead of being queued a second time.
        if (d.event == e) return true;
        // Qt hands an unaccepted mouse, wheel or context-menu event on to the parents as
        // a fresh copy; the copy keeps type and time stamp.
        if (!d.event->isInputEvent() || !e->isInputEvent() || d.event->type() != e->type()) continue;
        const auto* held = static_cast<const QInputEvent*>(d.event);
        const auto* copy = static_cast<const QInputEvent*>(e);
        if (held->timestamp() != copy->timestamp()) continue;
        for (const QObject* o = d.target.data(); o != nullptr; o = o->parent())
            if (o == watched) return true;
    }
    return false;
}

bool EventQueue::event(QEvent* e) {
    // The wake-up is consumed here; its only effect is to end the wait in nextEvent().
    if (e->type() == kWakeUp) return true;
    return QObject::event(e);
}

bool EventQueue::eventFilter(QObject* watched, QEvent* e) {
    // Input passes while a PassInput lives. Events to non-widgets pass, and so does anything
    // addressed to a popup window, which takes its input in a loop of its own.
    if (passing_ > 0 || !watched->isWidgetType()) return false;
    if (static_cast<QWidget*>(watched)->window()->windowType() == Qt::Popup) return false;
    if (isBeingDelivered(watched, e)) return false;

    const QEvent::Type type = e->type();
    if (type == QEvent::ShortcutOverride) {
        // Claim the key for the widget, so no shortcut fires before a loop has seen it;
        // the key press that follows is held back like any other.
        e->accept();
        return true;
    }
    if (!isHeldInput(type)) return false;

    Event held = describe(watched, *e);
    // The clone is needed because e belongs to its sender and does not outlive this call. The
    // shared_ptr lets copies of the Event share the clone.
    held.native.reset(e->clone());
    enqueue(std::move(held));
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    // Returning true swallows the original; the widget sees only the clone, once a loop hands it
    // on.
    return true;
}

}  // namespace sendwerk
