/*
 * Holds the state common to all elements and reports changes to it. A setter stores the new value
 * first and then runs the observers in the order they were added, before it returns, so they read
 * the new state. Elements form a tree through plain pointers kept in both directions, and
 * setContainer keeps the two sides in step. Focus, stacking and mouse handling depend on the kind
 * alone.
 */
#include "element.h"

#include "window.h"

#include <algorithm>

namespace forms {

Element::Element(Window &window, QString name, ElementKind kind)
    : window_(window)
    , name_(std::move(name))
    , kind_(kind)
{
    // The derived part of the object is not yet constructed when the window receives this
    // reference.
    window_.adopt(*this);
}

// Leaving the old container first keeps the element in at most one list of children. Null detaches
// it, and setting the same container again moves it to the end of the list.
void Element::setContainer(Element *container)
{
    if (container_) {
        auto &siblings = container_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    container_ = container;
    if (container_)
        container_->children_.push_back(this);
}

void Element::setGeometryValue(float &slot, double v)
{
    // The comparison is made after narrowing to float. The double 0.1 differs from its float form,
    // so comparing with v itself would report a change each time the same value was set.
    const float stored = float(v);
    if (slot == stored)
        return;
    slot = stored;
    notify(Property::Geometry);
}

void Element::setLeft(double v)
{
    setGeometryValue(left_, v);
}
void Element::setTop(double v)
{
    setGeometryValue(top_, v);
}
void Element::setWidth(double v)
{
    setGeometryValue(width_, v);
}
void Element::setHeight(double v)
{
    setGeometryValue(height_, v);
}

void Element::move(double left, double top, double width, double height)
{
    left_ = float(left);
    top_ = float(top);
    width_ = float(width);
    height_ = float(height);
    // One notice covers all four values, so no observer sees a half-moved rectangle. It is sent
    // even when they are unchanged, which Line::setEnds needs when a line flips within the same
    // rectangle.
    notify(Property::Geometry);
}

void Element::setVisible(bool v)
{
    if (visible_ == v)
        return;
    visible_ = v;
    notify(Property::Visible);
    // The window is told after the observers, and only on a real change of the element's own flag.
    window_.elementVisibilityChanged(*this);
}

bool Element::effectivelyVisible() const
{
    // Walks up until there is no container, so the chain of containers must not close into a ring.
    for (const Element *e = this; e; e = e->container_) {
        if (!e->visible_)
            return false;
    }
    return true;
}

void Element::setEnabled(bool v)
{
    if (enabled_ == v)
        return;
    enabled_ = v;
    notify(Property::Enabled);
}

void Element::setBackColor(Color c)
{
    backColor_ = c;
    // The flag tells a colour that was set from one that was not, since the initial 0 is also
    // black.
    hasBackColor_ = true;
    notify(Property::Appearance);
}

void Element::setForeColor(Color c)
{
    foreColor_ = c;
    hasForeColor_ = true;
    notify(Property::Appearance);
}

void Element::setTransparent(bool v)
{
    transparent_ = v;
    notify(Property::Appearance);
}

void Element::setFont(const Font &f)
{
    font_ = f;
    notify(Property::Appearance);
}

void Element::setToolTipText(const QString &v)
{
    toolTip_ = v;
    notify(Property::Appearance);
}

bool Element::focusable() const
{
    switch (kind_) {
    case ElementKind::CommandButton:
    case ElementKind::ComboBox:
    case ElementKind::DriveList:
    case ElementKind::DirList:
    case ElementKind::FileList:
    case ElementKind::VScrollBar:
    case ElementKind::HScrollBar:
        return true;
    default:
        return false;
    }
}

bool Element::heavyweight() const
{
    return kind_ == ElementKind::Frame || focusable();
}

bool Element::takesMouse() const
{
    return kind_ != ElementKind::Line && kind_ != ElementKind::Timer;
}

void Element::Refresh()
{
    notify(Property::Refresh);
}

void Element::notify(Property p)
{
    // An observer must not call observe on this element from here: growing the vector can
    // invalidate the running loop.
    for (auto &observer : observers_)
        observer(*this, p);
}

} // namespace forms
