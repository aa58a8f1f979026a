/*
 * Turns Qt mouse events into calls of the handlers set on the model's window and elements. Input
 * reaches the model by two routes: areaMouse hit-tests a point on the drawing area, while
 * eventFilter catches events on an element's own widget and passes them to elementMouse. Both
 * build their arguments with mouseArgs and share dispatchMouse, which runs handlers through the
 * presenter. Clicks are decided in areaMouse alone, on release, from what clicks_ recorded at the
 * press. Separately, the window's own mouse events drive resizing at the sizing frame.
 */
#include "window_view.h"

#include "element_adapters.h"
#include "element_widgets.h"
#include "key_map.h"
#include "pixel_geometry.h"
#include "presenter.h"
#include "sizing_frame.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWindow>

// The mouse: on the sizing frame, on the drawing area and its frames (to
// the element the model's hit-testing names), on a heavyweight element's
// own widget.

namespace qtui {

using forms::Element;

namespace {

// Qt's buttons as the model's button codes; other buttons have none.
int16_t buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return forms::mouse::LeftButton;
    case Qt::RightButton:
        return forms::mouse::RightButton;
    case Qt::MiddleButton:
        return forms::mouse::MiddleButton;
    default:
        return 0;
    }
}

// The codes of all held buttons are or-ed together: left and right held give LeftButton |
// RightButton, and buttons without a code add nothing.
int16_t buttonsCode(Qt::MouseButtons buttons)
{
    int16_t code = 0;
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        if (buttons & button)
            code |= buttonCode(button);
    }
    return code;
}

} // namespace

void WindowView::mousePressEvent(QMouseEvent *event)
{
    const Qt::Edges edges = sizingFrameEdgesAt(event->position().toPoint(), size(), framePixels_);
    if (!edges || event->button() != Qt::LeftButton || isMaximized())
        return;
    // The system's resize shows its own cursor while it runs, and the
    // window is not told where the pointer is when it ends.
    if (windowHandle() && windowHandle()->startSystemResize(edges)) {
        unsetCursor();
        return;
    }
    // Reached when the system cannot run the resize: the window then resizes itself from its
    // geometry at the press. Global positions are used because dragging the left or top edge moves
    // the window, and local positions with it.
    manualResize_.start(edges, geometry(), event->globalPosition().toPoint(), framePixels_);
}

void WindowView::mouseMoveEvent(QMouseEvent *event)
{
    // The held button is checked as well, so a resize whose release never arrived does not go on
    // following the pointer.
    if (manualResize_.active() && (event->buttons() & Qt::LeftButton)) {
        setGeometry(manualResize_.geometryAt(event->globalPosition().toPoint()));
        return;
    }
    const Qt::Edges edges = sizingFrameEdgesAt(event->position().toPoint(), size(), framePixels_);
    if (edges)
        setCursor(sizingCursorFor(edges));
    else
        unsetCursor();
}

void WindowView::mouseReleaseEvent(QMouseEvent *)
{
    manualResize_.stop();
}

// --- mouse input into the model ------------------------------------------------

forms::MouseArgs WindowView::mouseArgs(
    const Element *target, QPointF areaPixels, const QMouseEvent &event, bool moving) const
{
    forms::MouseArgs args;
    // Qt names no single button for a move, so a move reports the set of held buttons instead of
    // the one that changed.
    args.button = moving ? buttonsCode(event.buttons()) : buttonCode(event.button());
    args.shift = shiftStateFor(event.modifiers());
    // Positions are relative to the target: a pointer at 1500 twips over an element at 1200 gives
    // 300. Without a target they stay relative to the drawing area.
    QPointF twips = toTwips(areaPixels);
    if (target)
        twips -= window_->positionInWindow(*target);
    args.x = float(twips.x());
    args.y = float(twips.y());
    return args;
}

void WindowView::dispatchMouse(Element *target, QEvent::Type type, const forms::MouseArgs &args)
{
    // Each handler below is copied before it runs, so it stays alive even if it replaces the
    // model's handler or its element goes away.
    forms::Window *window = window_;
    switch (type) {
    case QEvent::MouseButtonPress:
        if (target ? bool(target->MouseDown) : bool(window->MouseDown)) {
            auto handler = target ? target->MouseDown : window->MouseDown;
            presenter_.run([&handler, args] { handler(args); });
        }
        break;
    case QEvent::MouseMove:
        if (target ? bool(target->MouseMove) : bool(window->MouseMove)) {
            auto handler = target ? target->MouseMove : window->MouseMove;
            presenter_.run([&handler, args] { handler(args); });
        }
        break;
    case QEvent::MouseButtonDblClick:
        // A double click on the bare window raises nothing here.
        if (target && target->DblClick) {
            auto handler = target->DblClick;
            presenter_.run([&handler] { handler(); });
        }
        break;
    default:
        break;
    }
}

void WindowView::areaMouse(ContainerWidget &source, QMouseEvent &event)
{
    if (!window_)
        return;
    const QPointF pixels = source.mapTo(area_, event.position());
    Element *hit = window_->hitTest(toTwips(pixels));
    const QEvent::Type type = event.type();
    if (type == QEvent::MouseButtonRelease) {
        // The hit element is the one under the release, which may differ from the one pressed;
        // clicks_ decides whether the pair makes a click.
        if (!clicks_.released(hit, event.button() != Qt::NoButton))
            return;
        if (hit && hit->Click) {
            auto handler = hit->Click;
            presenter_.run([&handler] { handler(); });
        } else if (!hit && window_->Click) {
            auto handler = window_->Click;
            presenter_.run([&handler] { handler(); });
        }
        return;
    }
    // Recorded before the handler runs, so clicks_ is already up to date if that handler lets
    // further events in.
    if (type == QEvent::MouseButtonPress)
        clicks_.pressed(hit);
    else if (type == QEvent::MouseButtonDblClick)
        clicks_.doubleClicked();
    dispatchMouse(hit, type, mouseArgs(hit, pixels, event, type == QEvent::MouseMove));
}

void WindowView::areaToolTip(ContainerWidget &source, QHelpEvent &event)
{
    if (!window_)
        return;
    const QPointF pixels = source.mapTo(area_, QPointF(event.pos()));
    Element *hit = window_->hitTest(toTwips(pixels));
    if (hit && !hit->ToolTipText().isEmpty())
        QToolTip::showText(event.globalPos(), hit->ToolTipText(), &source);
    else
        QToolTip::hideText();
}

bool WindowView::elementMouse(Element &element, QWidget &widget, QMouseEvent &event)
{
    const QEvent::Type type = event.type();
    // mapTo below needs area_ to be an ancestor of the widget, so widgets elsewhere are left to
    // Qt.
    if (type == QEvent::MouseButtonRelease || !area_->isAncestorOf(&widget))
        return false;
    const QPointF pixels = widget.mapTo(area_, event.position());
    const forms::MouseArgs args = mouseArgs(&element, pixels, event, type == QEvent::MouseMove);
    // A press the adapter takes ends here: MouseDown is not raised by this method, and the true
    // result keeps the event from the widget.
    if (type == QEvent::MouseButtonPress
        && adapterFor(element.kind())->press(*this, element, widget, event, args))
        return true;
    dispatchMouse(&element, type, args);
    // False lets the widget handle the event itself after the model has seen it.
    return false;
}

bool WindowView::eventFilter(QObject *watched, QEvent *event)
{
    // The real window's state as the window system has it (not the echo of
    // a state asked for).
    if (watched == windowHandle() && event->type() == QEvent::WindowStateChange) {
        if (event->spontaneous())
            systemStateReported();
        return false;
    }
    // The widget check is what makes the cast below valid, since a filter can also watch plain
    // objects such as the QWindow.
    if (!window_ || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick: {
        auto *widget = static_cast<QWidget *>(watched);
        Element *element = elementFor(widget);
        if (!element)
            return false;
        return elementMouse(*element, *widget, static_cast<QMouseEvent &>(*event));
    }
    default:
        return false;
    }
}

} // namespace qtui
