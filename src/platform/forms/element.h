#pragma once

#include "color.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace forms {

class Window;

enum class ElementKind {
    PictureBox,
    Label,
    Frame,
    CommandButton,
    ComboBox,
    DriveList,
    DirList,
    FileList,
    VScrollBar,
    HScrollBar,
    Timer,
    Line,
    // The last kind, for walking them all from the first (the kinds count
    // up from 0): a new kind goes above, and Last names it.
    Last = Line,
};

// What changed on an element; the presenter mirrors it on screen.
enum class Property {
    Geometry,
    Visible,
    Enabled,
    Picture,
    Stretch,
    Caption,
    Appearance,
    Items,
    ListIndex,
    Text,
    Value,
    Range,
    Interval,
    Refresh,
};

struct Font {
    QString family;
    double pointSize = 0; // 0: the runtime's default font for the kind
    bool bold = false;
    int charset = 0;
};

// Both windows are designed in one family, in its Cyrillic character set;
// an element with no font of its own shows it at the default size.
inline constexpr char16_t designFontFamily[] = u"MS Sans Serif";
inline constexpr int cyrillicCharset = 204;
inline constexpr double defaultFontPointSize = 8.25;

inline Font designFont(double pointSize, bool bold)
{
    return { QString::fromUtf16(designFontFamily), pointSize, bold, cyrillicCharset };
}

// The mouse button codes of MouseArgs::button: the button pressed for
// MouseDown, the buttons held (or-ed together) for MouseMove.
namespace mouse {
inline constexpr int16_t LeftButton = 1;
inline constexpr int16_t RightButton = 2;
inline constexpr int16_t MiddleButton = 4;
} // namespace mouse

// Mouse-event arguments as the runtime passes them: the button code; the
// shift state; the pointer in twips relative to the element.
struct MouseArgs {
    int16_t button = 0;
    int16_t shift = 0;
    float x = 0;
    float y = 0;
};

// A named child of a window. Geometry is single-precision twips relative to
// the container's drawing area. Setting a property notifies the observers
// (the presenter) before the setter returns.
class Element {
public:
    Element(Window &window, QString name, ElementKind kind);
    virtual ~Element() = default;
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    const QString &name() const { return name_; }
    ElementKind kind() const { return kind_; }
    Window &window() const { return window_; }

    Element *container() const { return container_; }
    void setContainer(Element *container);
    const std::vector<Element *> &children() const { return children_; }

    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);
    void move(double left, double top, double width, double height);

    bool Visible() const { return visible_; }
    void setVisible(bool v);
    // Shown on screen: visible itself and inside visible containers.
    bool effectivelyVisible() const;

    bool Enabled() const { return enabled_; }
    void setEnabled(bool v);

    const QString &Tag() const { return tag_; }
    void setTag(const QString &v) { tag_ = v; }

    int TabIndex() const { return tabIndex_; }
    void setTabIndex(int v) { tabIndex_ = v; }

    // Appearance (design values; the presenter reads them).
    Color BackColor() const { return backColor_; }
    Color ForeColor() const { return foreColor_; }
    bool hasBackColor() const { return hasBackColor_; }
    bool hasForeColor() const { return hasForeColor_; }
    void setBackColor(Color c);
    void setForeColor(Color c);
    bool transparent() const { return transparent_; }
    void setTransparent(bool v);
    const Font &font() const { return font_; }
    void setFont(const Font &f);
    const QString &ToolTipText() const { return toolTip_; }
    void setToolTipText(const QString &v);

    // Kinds that can hold the keyboard focus: buttons, combo box, lists,
    // scroll bars.
    bool focusable() const;
    // Frames, buttons, lists, combo boxes and scroll bars lie above picture
    // boxes, labels and lines of the same container.
    bool heavyweight() const;
    // Whether the element takes the mouse at all (lines and timers do not).
    bool takesMouse() const;

    // Repaint at once.
    void Refresh();

    // Events; wired once from the event table.
    std::function<void(const MouseArgs &)> MouseDown;
    std::function<void(const MouseArgs &)> MouseMove;
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void(int16_t &keyCode, int16_t shift)> KeyDown;

    using Observer = std::function<void(Element &, Property)>;
    void observe(Observer observer) { observers_.push_back(std::move(observer)); }

protected:
    void notify(Property p);

private:
    void setGeometryValue(float &slot, double v);

    Window &window_;
    QString name_;
    ElementKind kind_;
    Element *container_ = nullptr;
    std::vector<Element *> children_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    QString tag_;
    int tabIndex_ = -1;
    Color backColor_ = 0;
    Color foreColor_ = 0;
    bool hasBackColor_ = false;
    bool hasForeColor_ = false;
    bool transparent_ = false;
    Font font_;
    QString toolTip_;
    std::vector<Observer> observers_;
};

} // namespace forms
