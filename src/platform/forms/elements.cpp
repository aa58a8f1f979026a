/*
 * Implements the properties that particular kinds of element add to the common ones. Setters
 * update related values together before they notify: a picture sets its box's size, and a combo
 * box keeps its text and index in step. Values out of range throw a forms::RuntimeError before
 * anything is changed. Scroll bars and timers also call the handlers wired to them, if there are
 * any.
 */
#include "elements.h"

#include "runtime_error.h"
#include "twips.h"
#include "window.h"

#include <algorithm>

namespace forms {

namespace {

[[noreturn]] void invalidPropertyValue()
{
    throw RuntimeError(QStringLiteral("Недопустимое значение свойства"));
}

} // namespace

// --- PictureBox -----------------------------------------------------------

void PictureBox::setPicture(PicturePtr picture)
{
    picture_ = std::move(picture);
    // The size is taken before the Picture notice, so an observer of that notice already reads the
    // new geometry. With stretch on, the box keeps its size.
    if (!stretch_)
        takeNaturalSize();
    notify(Property::Picture);
}

void PictureBox::setStretch(bool stretch)
{
    if (stretch_ == stretch)
        return;
    stretch_ = stretch;
    if (!stretch_)
        takeNaturalSize();
    notify(Property::Stretch);
}

void PictureBox::takeNaturalSize()
{
    // Without a picture the box keeps the size it had.
    if (!picture_)
        return;
    const QSize natural = picture_->naturalSize();
    const double ratio = picture_->pixelRatio();
    if (ratio == 1.0) {
        setWidth(pixelsToTwips(natural.width()));
        setHeight(pixelsToTwips(natural.height()));
        return;
    }
    // The pixel count is divided by the ratio: at ratio 2, a picture 200 pixels wide takes the
    // width of 100 pixels at ratio 1.
    setWidth(float(natural.width() * twipsPerPixel / ratio));
    setHeight(float(natural.height() * twipsPerPixel / ratio));
}

// --- Label, CommandButton ---------------------------------------------------

void Label::setCaption(const QString &caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    notify(Property::Caption);
}

void CommandButton::setCaption(const QString &caption)
{
    caption_ = caption;
    notify(Property::Caption);
}

// --- ComboBox ---------------------------------------------------------------

void ComboBox::setItems(QStringList items)
{
    items_ = std::move(items);
    // The text stays as it was and the index follows it: the first equal item, or -1 when the new
    // list does not have it.
    listIndex_ = int16_t(items_.indexOf(text_));
    notify(Property::Items);
}

void ComboBox::setListIndex(int16_t index)
{
    // -1 means no selection and is allowed; it leaves the text alone.
    if (index < -1 || index >= ListCount())
        invalidPropertyValue();
    listIndex_ = index;
    if (index >= 0)
        text_ = items_[index];
    notify(Property::ListIndex);
    notify(Property::Text);
}

void ComboBox::setText(const QString &text)
{
    text_ = text;
    // Text that matches no item is kept with index -1. Among equal items the first is chosen,
    // while setListIndex keeps the exact index it was given.
    listIndex_ = int16_t(items_.indexOf(text));
    notify(Property::Text);
    notify(Property::ListIndex);
}

// --- ScrollBar --------------------------------------------------------------

void ScrollBar::setMin(int16_t v)
{
    min_ = v;
    notify(Property::Range);
}

void ScrollBar::setMax(int16_t v)
{
    max_ = v;
    notify(Property::Range);
}

void ScrollBar::setValue(int16_t v)
{
    // Min may be greater than Max, so the limits are put in order first: with Min 100 and Max 0,
    // values from 0 to 100 are accepted.
    if (v < std::min(min_, max_) || v > std::max(min_, max_))
        invalidPropertyValue();
    // Setting the present value again does not call Change, so a handler that writes the same
    // value back does not call itself without end.
    if (v == value_)
        return;
    value_ = v;
    notify(Property::Value);
    if (Change)
        Change();
}

// --- Timer ------------------------------------------------------------------

void Timer::setInterval(int ms)
{
    interval_ = ms;
    notify(Property::Interval);
}

void Timer::tick()
{
    // A tick counts only while the timer is enabled and its interval is above 0, so an interval of
    // 0 silences it.
    if (Enabled() && interval_ > 0 && TimerEvent)
        TimerEvent();
}

// --- Line -------------------------------------------------------------------

void Line::setEnds(double x1, double y1, double x2, double y2)
{
    // The ends are stored before move sends its notice, so observers read the new ones. The
    // rectangle alone loses the slope: ends (300,100) and (100,400) give left 100, top 100, width
    // 200 and height 300.
    x1_ = float(x1);
    y1_ = float(y1);
    x2_ = float(x2);
    y2_ = float(y2);
    move(std::min(x1_, x2_), std::min(y1_, y2_), std::abs(x2_ - x1_), std::abs(y2_ - y1_));
}

void Line::setBorderWidth(int pixels)
{
    borderWidth_ = pixels;
    notify(Property::Appearance);
}

} // namespace forms
