/*
 * Keeps a window's size, state, elements and keyboard focus, and tells the outside of changes. The
 * setters here store the new value first and then notify the observers, so an observer reads the
 * new state. Where a size or state change also raises Resize, that comes last. The element list,
 * in design order, feeds the name search, the stacking order, the hit test and the Tab walk.
 */
#include "window.h"

#include <algorithm>

namespace forms {

Window::Window(const Runtime &runtime, QString name)
    : runtime_(runtime)
    , name_(std::move(name))
{
}

Window::~Window()
{
    if (runtime_.windows)
        runtime_.windows->windowDestroyed(*this);
}

// The sizes are narrowed to float before the comparison. A double such as 100.1 differs from its
// stored float and would otherwise raise Resize on every repeated call.
void Window::resize(double width, double height)
{
    const float w = float(width);
    const float h = float(height);
    // Recorded even when the size is unchanged, but not while maximized or minimized, so the size
    // to restore survives.
    if (windowState_ == Normal)
        normalSize_ = QSizeF(w, h);
    if (w == width_ && h == height_)
        return;
    width_ = w;
    height_ = h;
    notify(WindowProperty::Geometry);
    if (shown_)
        raiseResize();
}

void Window::setWindowState(int state)
{
    applyWindowState(state, true);
}

void Window::windowStateChangedBySystem(int state)
{
    applyWindowState(state, false);
}

void Window::applyWindowState(int state, bool tellWindowSystem)
{
    // The state is stored before observers hear of it, so a report of the same state coming back
    // from one of them ends here.
    if (state == windowState_)
        return;
    if (windowState_ == Normal)
        normalSize_ = QSizeF(width_, height_);
    windowState_ = state;
    if (state == Maximized && runtime_.windows) {
        // A maximized window puts its frame outside the screen: its drawing
        // area covers the whole available area.
        const QSizeF screen = runtime_.windows->maximizedSize();
        // Cancels the frame that clientSize takes off: a screen 28800 twips wide with a frame of
        // 60 gives 28920 outside and 28800 inside.
        width_ = float(screen.width() + 2.0 * frameWidth_);
        height_ = float(screen.height() + 2.0 * frameWidth_);
    } else if (state == Normal && normalSize_.isValid()) {
        width_ = float(normalSize_.width());
        height_ = float(normalSize_.height());
    }
    // No Geometry notice is sent for the new size. A change the window system made itself is not
    // told back to it.
    if (tellWindowSystem)
        notify(WindowProperty::WindowState);
    raiseResize();
}

void Window::setCaption(const QString &caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    notify(WindowProperty::Caption);
}

void Window::setBackColor(Color c)
{
    backColor_ = c;
    notify(WindowProperty::BackColor);
}

void Window::setIcon(PicturePtr icon)
{
    icon_ = std::move(icon);
    notify(WindowProperty::Icon);
}

void Window::Show()
{
    if (shown_)
        return;
    shown_ = true;
    notify(WindowProperty::Shown);
    // Makes up for sizes set while hidden, for which resize raises nothing.
    raiseResize();
}

void Window::Hide()
{
    if (!shown_)
        return;
    shown_ = false;
    notify(WindowProperty::Shown);
}

void Window::Refresh()
{
    notify(WindowProperty::Refresh);
}

void Window::bringToFront()
{
    if (shown_)
        notify(WindowProperty::Raise);
}

Element *Window::find(const QString &name) const
{
    for (Element *e : elements_) {
        if (e->name() == name)
            return e;
    }
    return nullptr;
}

// Two passes put heavyweight elements above the others; within each group design order stands.
std::vector<Element *> Window::stackingOrder(const Element *container) const
{
    std::vector<Element *> order;
    for (Element *e : elements_) {
        if (e->container() == container && e->heavyweight())
            order.push_back(e);
    }
    for (Element *e : elements_) {
        if (e->container() == container && !e->heavyweight())
            order.push_back(e);
    }
    return order;
}

namespace {
// The right and bottom edges are outside, so of two touching elements only one takes a point on
// the shared edge.
bool contains(const Element &e, QPointF p)
{
    return p.x() >= e.Left() && p.y() >= e.Top() && p.x() < e.Left() + e.Width()
        && p.y() < e.Top() + e.Height();
}
} // namespace

Element *Window::hitTest(QPointF point) const
{
    const Element *container = nullptr;
    Element *hit = nullptr;
    for (;;) {
        Element *next = nullptr;
        for (Element *e : stackingOrder(container)) {
            if (e->Visible() && e->Enabled() && e->takesMouse() && contains(*e, point)) {
                next = e;
                break;
            }
        }
        if (!next)
            return hit;
        hit = next;
        if (next->kind() != ElementKind::Frame)
            return hit;
        // The search goes on in the frame's own coordinates: (500, 400) in a frame at (300, 100)
        // becomes (200, 300). If no child takes the point, the frame itself is the hit.
        point -= QPointF(next->Left(), next->Top());
        container = next;
    }
}

QPointF Window::positionInWindow(const Element &e) const
{
    QPointF p;
    for (const Element *x = &e; x; x = x->container())
        p += QPointF(x->Left(), x->Top());
    return p;
}

Element *Window::focused() const
{
    return focused_;
}

// A refusal leaves the focus where it was.
bool Window::setFocus(Element *e)
{
    if (!e || !e->focusable() || !e->Enabled() || !e->effectivelyVisible())
        return false;
    focused_ = e;
    return true;
}

void Window::focusNext()
{
    moveFocus(true);
}

void Window::focusPrevious()
{
    moveFocus(false);
}

void Window::moveFocus(bool forward)
{
    std::vector<Element *> candidates;
    for (Element *e : elements_) {
        if (e->focusable() && e->Enabled() && e->effectivelyVisible())
            candidates.push_back(e);
    }
    if (candidates.empty()) {
        focused_ = nullptr;
        return;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Element *a, const Element *b) { return a->TabIndex() < b->TabIndex(); });
    if (!forward)
        std::reverse(candidates.begin(), candidates.end());
    // From the window itself the walk starts at either end of the order.
    auto after
        = std::find_if(candidates.begin(), candidates.end(), [this, forward](const Element *e) {
              // The focused element may itself be no candidate, having just been hidden; its
              // TabIndex still marks the place. With 1, 3 and 5, a hidden 3 leads forward to 5,
              // and 5 wraps to 1.
              return focused_
                  && (forward ? e->TabIndex() > focused_->TabIndex()
                              : e->TabIndex() < focused_->TabIndex());
          });
    focused_ = after == candidates.end() ? candidates.front() : *after;
}

void Window::elementVisibilityChanged(Element &)
{
    // The focused element went out of sight: the focus moves on by tab
    // order, or back to the window when nothing focusable is shown.
    if (focused_ && !focused_->effectivelyVisible())
        focusNext();
}

void Window::dispatchKeyDown(int16_t keyCode, int16_t shift)
{
    if (Element *target = focused()) {
        if (target->KeyDown)
            target->KeyDown(keyCode, shift);
        // A focused element without a handler still swallows the key; the window's KeyDown does
        // not run.
        return;
    }
    if (KeyDown)
        KeyDown(keyCode, shift);
}

void Window::raiseResize()
{
    if (Resize)
        Resize();
}

void Window::notify(WindowProperty p)
{
    for (auto &observer : observers_)
        observer(*this, p);
}

} // namespace forms
