#include "window_view.h"

#include "appearance.h"
#include "element_adapters.h"
#include "element_widgets.h"
#include "window_view_internal.h"
#include "x11_properties.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTimer>

#include <algorithm>

// Mirroring the model: every change of an element or of the model window is
// put on the widgets and the real window.

namespace qtui {

using forms::Element;
using forms::ElementKind;
using forms::Property;
using forms::WindowProperty;

namespace {

// The element can hold the focus once the frame it lies in is shown: it is
// of a kind that takes the focus and nothing between it and the frame is
// hidden.
bool canTakeFocusIn(const Element &element, const Element &frame)
{
    if (!element.focusable() || !within(element, frame))
        return false;
    for (const Element *e = &element; e != &frame; e = e->container()) {
        if (!e->Visible())
            return false;
    }
    return true;
}

} // namespace

void WindowView::applyAll(Element &e)
{
    if (e.kind() == ElementKind::Timer) {
        applyTimer(static_cast<forms::Timer &>(e), Property::Interval);
        return;
    }
    QWidget *w = builtWidget(e);
    if (!w)
        return;
    Syncing sync(syncing_);
    applyGeometry(e, *w);
    applyAppearance(e, *w);
    applyContent(e, *w, Property::Items);
    applyContent(e, *w, Property::Caption);
    applyContent(e, *w, Property::Range);
    w->setEnabled(e.Enabled());
    w->setVisible(e.Visible());
}

void WindowView::applyGeometry(Element &e, QWidget &w)
{
    adapterFor(e.kind())->place(e, w);
}

void WindowView::applyAppearance(Element &e, QWidget &w)
{
    w.setFont(qtFont(e.font()));
    if (e.heavyweight() && e.kind() != ElementKind::Frame) {
        w.setToolTip(e.ToolTipText());
        QPalette palette = QApplication::palette();
        if (e.hasBackColor()) {
            const QColor back = toQColor(e.BackColor());
            palette.setColor(QPalette::Base, back);
            palette.setColor(QPalette::Button, back);
            palette.setColor(QPalette::Window, back);
        }
        if (e.hasForeColor()) {
            const QColor fore = toQColor(e.ForeColor());
            palette.setColor(QPalette::Text, fore);
            palette.setColor(QPalette::ButtonText, fore);
            palette.setColor(QPalette::WindowText, fore);
        }
        w.setPalette(palette);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(&w))
            area->viewport()->setAutoFillBackground(true);
    }
    adapterFor(e.kind())->appearanceChanged(e, w);
    w.update();
}

void WindowView::applyContent(Element &e, QWidget &w, Property p)
{
    Syncing sync(syncing_);
    adapterFor(e.kind())->mirror(e, w, p);
}

void WindowView::applyTimer(forms::Timer &timer, Property p)
{
    QTimer *clock = timers_[&timer];
    const bool running = timer.Enabled() && timer.Interval() > 0;
    if (!running) {
        clock->stop();
        return;
    }
    // A new interval starts the count afresh; enabling a timer that is
    // already running leaves its count as it is, so an interval is never
    // stretched by a repeated Enabled = True.
    if (p == Property::Interval || !clock->isActive())
        clock->start(timer.Interval());
}

void WindowView::elementChanged(Element &e, Property p)
{
    if (e.kind() == ElementKind::Timer) {
        if (p == Property::Enabled || p == Property::Interval)
            applyTimer(static_cast<forms::Timer &>(e), p);
        return;
    }
    QWidget *w = builtWidget(e);
    if (!w) {
        // A hidden frame left for later is shown: its widgets are needed now.
        // One with nothing Tab reaches (the loading banner, which the start
        // picture's load shows, or the frame of a scroll bar that is itself
        // hidden, which a picture larger than the window shows) is built
        // alone, so the others still wait: Tab's chain follows the order in
        // which focusable widgets are made.
        if (p == Property::Visible && e.Visible()
            && std::find(deferred_.begin(), deferred_.end(), &e) != deferred_.end()) {
            const auto &elements = window_->elements();
            const bool reachedByTab = std::any_of(elements.begin(), elements.end(),
                [&e](const Element *inner) { return canTakeFocusIn(*inner, e); });
            buildDeferred(reachedByTab ? nullptr : &e);
        }
        return;
    }
    Syncing sync(syncing_);
    switch (p) {
    case Property::Geometry:
        applyGeometry(e, *w);
        break;
    case Property::Visible:
        w->setVisible(e.Visible());
        break;
    case Property::Enabled:
        w->setEnabled(e.Enabled());
        break;
    case Property::Appearance:
        applyAppearance(e, *w);
        break;
    case Property::Refresh:
        w->repaint();
        break;
    default:
        applyContent(e, *w, p);
        break;
    }
}

void WindowView::windowChanged(WindowProperty p)
{
    switch (p) {
    case WindowProperty::Geometry:
        applyWindowSize();
        break;
    case WindowProperty::WindowState:
        applyWindowState();
        break;
    case WindowProperty::Caption:
        setWindowTitle(window_->Caption());
        if (testAttribute(Qt::WA_WState_Created))
            setExactWindowName(*this, window_->Caption());
        break;
    case WindowProperty::BackColor:
        area_->update();
        break;
    case WindowProperty::Icon:
        applyWindowIcon();
        break;
    case WindowProperty::Shown:
        if (window_->shown())
            showModelWindow();
        else
            hide();
        break;
    case WindowProperty::Refresh:
        repaint();
        break;
    case WindowProperty::Raise:
        if (isVisible()) {
            // Brought back from a minimize too, whoever minimized it.
            if (isMinimized())
                showNormal();
            raise();
            activateWindow();
        }
        break;
    }
}

} // namespace qtui
