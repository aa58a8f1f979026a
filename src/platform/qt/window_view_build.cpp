#include "window_view.h"

#include "element_adapters.h"
#include "element_widgets.h"
#include "presenter.h"
#include "window_view_internal.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <functional>

// Building the widgets of the model window's elements: at once, or for the
// hidden frames after the first paint.

namespace qtui {

using forms::Element;
using forms::ElementKind;

void WindowView::createTimers()
{
    for (Element *e : window_->elements()) {
        if (e->kind() != ElementKind::Timer)
            continue;
        auto *timer = new QTimer(this);
        auto *model = static_cast<forms::Timer *>(e);
        connect(timer, &QTimer::timeout, this, [this, model] {
            if (window_)
                presenter_.run([model] { model->tick(); });
        });
        timers_[e] = timer;
    }
}

// The first view shows none of what hidden frames hold (the file panel and
// the toolbar with their lists and combo boxes), and building those widgets
// costs more than the rest of the start-up: they are built once the window
// has been painted. Qt chains Tab through the widgets in the order they are
// made, so a hidden frame waits only when no focusable element built at
// once comes after it; then the late widgets join the chain in design order.
void WindowView::chooseDeferred()
{
    std::vector<Element *> order;
    const std::function<void(Element *)> collect = [&](Element *container) {
        for (Element *e : window_->stackingOrder(container)) {
            if (e->kind() == ElementKind::Timer)
                continue;
            order.push_back(e);
            if (e->kind() == ElementKind::Frame)
                collect(e);
        }
    };
    collect(nullptr);

    // The outermost hidden frame an element lies in (or is), if any.
    const auto hiddenFrameOf = [](Element *e) {
        Element *outermost = nullptr;
        for (Element *c = e; c; c = c->container()) {
            if (c->kind() == ElementKind::Frame && !c->Visible())
                outermost = c;
        }
        return outermost;
    };
    std::ptrdiff_t lastFocusableOutside = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i]->focusable() && !hiddenFrameOf(order[i]))
            lastFocusableOutside = std::ptrdiff_t(i);
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (std::ptrdiff_t(i) > lastFocusableOutside && hiddenFrameOf(order[i]) == order[i])
            deferred_.push_back(order[i]);
    }
}

void WindowView::buildChildren(Element *container, QWidget *parent)
{
    for (Element *e : window_->stackingOrder(container)) {
        if (e->kind() == ElementKind::Timer
            || std::find(deferred_.begin(), deferred_.end(), e) != deferred_.end())
            continue;
        buildElement(*e, parent);
    }
    restack(container);
}

void WindowView::buildElement(Element &e, QWidget *parent)
{
    QWidget *widget = createWidget(e, parent);
    widgets_[&e] = widget;
    elements_[widget] = &e;
    if (e.kind() == ElementKind::Frame)
        buildChildren(&e, widget);
}

void WindowView::restack(const Element *container)
{
    const std::vector<Element *> order = window_->stackingOrder(container);
    // Topmost first: raising from the lowest up leaves the first on top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (QWidget *w = builtWidget(**it))
            w->raise();
    }
}

void WindowView::buildDeferred(Element *only)
{
    if (!window_ || deferred_.empty())
        return;
    std::vector<Element *> frames;
    if (only) {
        frames = { only };
        deferred_.erase(std::remove(deferred_.begin(), deferred_.end(), only), deferred_.end());
    } else {
        frames = std::move(deferred_);
        deferred_.clear();
    }
    for (Element *frame : frames) {
        Element *container = frame->container();
        buildElement(*frame, container ? builtWidget(*container) : area_);
        restack(container);
    }
    // Mirrored in design order, as at the start.
    for (Element *e : window_->elements()) {
        const bool late = std::any_of(
            frames.begin(), frames.end(), [e](const Element *frame) { return within(*e, *frame); });
        if (late)
            applyAll(*e);
    }
}

QWidget *WindowView::createWidget(Element &e, QWidget *parent)
{
    const ElementAdapter &adapter = *adapterFor(e.kind());
    QWidget *widget = adapter.build(*this, e, parent);
    widget->setObjectName(e.name());
    widget->setMouseTracking(true);
    if (e.heavyweight() && e.kind() != ElementKind::Frame) {
        widget->setFocusPolicy(Qt::StrongFocus);
        watchInput(*widget);
        adapter.wire(*this, e, *widget);
    }
    return widget;
}

// The mouse on a heavyweight element's widget, and on the inner widgets
// that take it in its place (a list's viewport, a combo box's line edit).
void WindowView::watchInput(QWidget &widget)
{
    widget.installEventFilter(this);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(&widget)) {
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(this);
    }
    if (auto *combo = qobject_cast<QComboBox *>(&widget); combo && combo->lineEdit()) {
        combo->lineEdit()->setMouseTracking(true);
        combo->lineEdit()->installEventFilter(this);
    }
}

} // namespace qtui
