#include "held_input.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace qtui {

namespace {

int deliveries = 0; // held events being delivered now, nested ones included

enum class Kind {
    Other, // not input: passes
    Held, // held in order while a load runs
    Refused, // dropped while a load runs (a drag's events answer the dragging
             // program at once and cannot wait)
};

Kind kindOf(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::Enter:
    case QEvent::Leave:
        return Kind::Held;
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        return Kind::Refused;
    default:
        return Kind::Other;
    }
}

bool isKey(const QEvent &event)
{
    return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease
        || event.type() == QEvent::ShortcutOverride;
}

// F4 closes the window, during a load as always.
bool actsAtOnce(const QEvent &event)
{
    return isKey(event) && static_cast<const QKeyEvent &>(event).key() == Qt::Key_F4;
}

// A press the window system delivers gives the focus to the widget pressed
// (Qt does so only for the window system's own events); a held press does
// the same when it is delivered.
void giveFocusForPress(QObject *receiver, const QMouseEvent &press)
{
    if (!receiver->isWindowType())
        return;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != receiver)
            continue;
        QWidget *w = top->childAt(press.position().toPoint());
        while (w && !(w->focusPolicy() & Qt::ClickFocus) && !w->isWindow())
            w = w->parentWidget();
        if (w && (w->focusPolicy() & Qt::ClickFocus) && w->isEnabled())
            w->setFocus(Qt::MouseFocusReason);
        return;
    }
}

} // namespace

HeldInput::~HeldInput()
{
    if (watching_)
        QCoreApplication::instance()->removeEventFilter(this);
    if (deliveryMarker_) {
        deliveryMarker_->disconnect(this);
        delete deliveryMarker_.data();
    }
}

bool HeldInput::delivering()
{
    return deliveries > 0;
}

void HeldInput::beginHolding()
{
    ++holds_;
    watchInput();
}

void HeldInput::endHolding()
{
    --holds_;
    if (holds_ == 0)
        deliverLater();
    watchInput();
}

// Watched while a load runs or held events wait; installed last, so this
// filter sees the input before the presenter's.
void HeldInput::watchInput()
{
    const bool watch = holds_ > 0 || !held_.empty();
    if (watch == watching_)
        return;
    watching_ = watch;
    if (watch)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool HeldInput::eventFilter(QObject *watched, QEvent *event)
{
    const Kind kind = kindOf(event->type());
    if (kind == Kind::Other || event == delivered_ || actsAtOnce(*event))
        return false;
    // Input comes from the window system to a window, which hands it on to
    // its widgets: it is held at the window, and a widget's own copy (or an
    // enter or leave Qt makes up as the panels hide) goes nowhere meanwhile.
    const bool atWindow = watched->isWindowType();
    if (holds_ == 0) {
        // No load runs: input waits only behind what is held, and a message
        // box shown meanwhile takes its own input.
        if (!atWindow || held_.empty() || QApplication::activeModalWidget())
            return false;
    }
    if (!atWindow || kind == Kind::Refused)
        return true;
    // The release of the press that started the load usually comes while
    // it runs. Qt hands every pointer move to the pressed widget until it
    // sees that release reach the window: the window sees it at once when
    // nothing waits before it (no widget does), or else in its turn.
    if (event->type() == QEvent::MouseButtonRelease && held_.empty())
        return false;
    // A key held down repeats while the load runs: its first press is
    // enough, so that the load the key starts is not followed by as many
    // more as repeats came.
    if (isKey(*event) && static_cast<const QKeyEvent &>(*event).isAutoRepeat())
        return true;
    hold(watched, *event);
    return true;
}

void HeldInput::hold(QObject *receiver, const QEvent &event)
{
    // Moves one after another: only the last counts.
    if (event.type() == QEvent::MouseMove && !held_.empty()) {
        Held &last = held_.back();
        if (last.receiver == receiver && last.event->type() == QEvent::MouseMove
            && static_cast<const QMouseEvent &>(*last.event).buttons()
                == static_cast<const QMouseEvent &>(event).buttons()) {
            last.event.reset(event.clone());
            return;
        }
    }
    held_.push_back({ receiver, std::unique_ptr<QEvent>(event.clone()) });
}

// Delivered once control is back in the event loop that ran the event which
// started the load: a deferred delete waits for just that, through the
// nested loops a handler may still run (a message box after a failed load).
void HeldInput::deliverLater()
{
    if (deliveryMarker_ || held_.empty())
        return;
    auto *marker = new QObject;
    deliveryMarker_ = marker;
    connect(marker, &QObject::destroyed, this, [this] { deliverNext(); });
    marker->deleteLater();
}

void HeldInput::deliverNext()
{
    deliveryMarker_ = nullptr;
    // A load running now delivers what is held when it ends.
    if (holds_ > 0 || held_.empty()) {
        watchInput();
        return;
    }
    Held next = std::move(held_.front());
    held_.pop_front();
    if (next.receiver) {
        if (next.event->type() == QEvent::MouseButtonPress)
            giveFocusForPress(next.receiver, static_cast<const QMouseEvent &>(*next.event));
        const QEvent *outer = delivered_;
        delivered_ = next.event.get();
        ++deliveries;
        QCoreApplication::sendEvent(next.receiver, next.event.get());
        --deliveries;
        delivered_ = outer;
    }
    deliverLater();
    watchInput();
}

} // namespace qtui
