#pragma once

#include "element.h"
#include "picture.h"
#include "services.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace forms {

// A picture box. With Stretch off it takes its picture's natural size
// (pixels × 15 twips) when a picture is set or Stretch goes off; with
// Stretch on the picture is scaled to the box.
class PictureBox : public Element {
public:
    PictureBox(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::PictureBox)
    {
    }

    const PicturePtr &Picture() const { return picture_; }
    void setPicture(PicturePtr picture);
    bool Stretch() const { return stretch_; }
    void setStretch(bool stretch);

private:
    void takeNaturalSize();

    PicturePtr picture_;
    bool stretch_ = false;
};

class Label : public Element {
public:
    Label(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::Label)
    {
    }

    const QString &Caption() const { return caption_; }
    void setCaption(const QString &caption);

private:
    QString caption_;
};

// A frame without border: a container; hiding it hides its content.
class Frame : public Element {
public:
    Frame(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::Frame)
    {
    }
};

class CommandButton : public Element {
public:
    CommandButton(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::CommandButton)
    {
    }

    const QString &Caption() const { return caption_; }
    void setCaption(const QString &caption);

private:
    QString caption_;
};

// An editable drop-down. Setting ListIndex selects that entry and puts it
// into Text; setting Text to one of the entries moves the list position to
// it (any other text leaves no entry selected).
class ComboBox : public Element {
public:
    ComboBox(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::ComboBox)
    {
    }

    void setItems(QStringList items);
    const QStringList &items() const { return items_; }
    int16_t ListCount() const { return int16_t(items_.size()); }
    int16_t ListIndex() const { return listIndex_; }
    void setListIndex(int16_t index);
    const QString &Text() const { return text_; }
    void setText(const QString &text);

private:
    QStringList items_;
    int16_t listIndex_ = -1;
    QString text_;
};

// A scroll bar; 16-bit Min, Max, Value and LargeChange. Min above Max and a
// Value left outside a new range are accepted. Change is raised whenever
// Value changes, also from code, before the assignment returns.
class ScrollBar : public Element {
public:
    ScrollBar(Window &window, QString name, ElementKind kind)
        : Element(window, std::move(name), kind)
    {
    }

    int16_t Min() const { return min_; }
    int16_t Max() const { return max_; }
    int16_t Value() const { return value_; }
    int16_t LargeChange() const { return largeChange_; }
    void setMin(int16_t v);
    void setMax(int16_t v);
    // A value outside [Min, Max] (either way round) is a RuntimeError.
    void setValue(int16_t v);
    void setLargeChange(int16_t v) { largeChange_ = v; }

    std::function<void()> Change;

private:
    int16_t min_ = 0;
    int16_t max_ = 32767;
    int16_t value_ = 0;
    int16_t largeChange_ = 1;
};

// Raises Timer every Interval ms while Enabled. The presenter runs the
// clock; tick() is one interval run out.
class Timer : public Element {
public:
    Timer(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::Timer)
    {
    }

    int Interval() const { return interval_; }
    void setInterval(int ms);
    void tick();

    std::function<void()> TimerEvent;

private:
    int interval_ = 0;
};

class Line : public Element {
public:
    Line(Window &window, QString name)
        : Element(window, std::move(name), ElementKind::Line)
    {
    }

    float X1() const { return x1_; }
    float Y1() const { return y1_; }
    float X2() const { return x2_; }
    float Y2() const { return y2_; }
    int BorderWidth() const { return borderWidth_; }
    void setEnds(double x1, double y1, double x2, double y2);
    void setBorderWidth(int pixels);

private:
    float x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int borderWidth_ = 1;
};

} // namespace forms
