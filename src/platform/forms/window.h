#pragma once

#include "color.h"
#include "element.h"
#include "picture.h"
#include "services.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

namespace forms {

// How the window system frames a window.
enum class BorderStyle {
    Sizable, // a sizing frame; no title bar without caption and control box
    FixedToolWindow, // a narrow title bar with a close button, not resizable
};

enum class WindowProperty {
    Geometry,
    WindowState,
    Caption,
    BackColor,
    Icon,
    Shown,
    Refresh,
    Raise, // an already shown window comes to the front
};

// A top-level window of the model: its outer size in twips, its state, its
// caption and backdrop colour, and the elements it owns. It raises Resize
// before a size or WindowState assignment returns.
class Window {
public:
    static constexpr int Normal = 0;
    static constexpr int Minimized = 1;
    static constexpr int Maximized = 2;

    Window(const Runtime &runtime, QString name);
    virtual ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    const QString &name() const { return name_; }
    const Runtime &runtime() const { return runtime_; }

    // Outer size, border included.
    float Width() const { return width_; }
    float Height() const { return height_; }
    // A size change from code or from the window system; raises Resize when
    // the size differs.
    void resize(double width, double height);
    // The normal (restored) size the window returns to.
    QSizeF normalSize() const { return normalSize_; }

    int WindowState() const { return windowState_; }
    // Applies the new state and raises Resize with the size the window will
    // have (the screen's available area when maximized) before returning.
    void setWindowState(int state);
    // The window system reports a state it changed itself (restored from the
    // taskbar, minimized by the window manager): Resize runs as for code.
    void windowStateChangedBySystem(int state);

    const QString &Caption() const { return caption_; }
    void setCaption(const QString &caption);

    Color BackColor() const { return backColor_; }
    void setBackColor(Color c);

    const PicturePtr &Icon() const { return icon_; }
    void setIcon(PicturePtr icon);

    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style) { borderStyle_ = style; }
    bool ControlBox() const { return controlBox_; }
    void setControlBox(bool v) { controlBox_ = v; }
    bool ShowInTaskbar() const { return showInTaskbar_; }
    void setShowInTaskbar(bool v) { showInTaskbar_ = v; }
    // The width of the sizing frame on every side, in twips (0 for none).
    float frameWidth() const { return frameWidth_; }
    void setFrameWidth(float twips) { frameWidth_ = twips; }
    // The height of the title bar in twips (0 for none). The drawing area
    // is the outer size less the frame on every side and the title bar.
    float captionHeight() const { return captionHeight_; }
    void setCaptionHeight(float twips) { captionHeight_ = twips; }
    QSizeF clientSize() const
    {
        return { width_ - 2 * frameWidth_, height_ - 2 * frameWidth_ - captionHeight_ };
    }

    bool shown() const { return shown_; }
    void Show();
    void Hide();
    void Refresh();
    // Brings a shown window to the front of the other windows (Show on a
    // window already shown leaves it where it is in the window order).
    void bringToFront();

    // Elements in design order.
    const std::vector<Element *> &elements() const { return elements_; }
    Element *find(const QString &name) const;
    // Children of a container (nullptr: the window itself) in stacking order,
    // topmost first.
    std::vector<Element *> stackingOrder(const Element *container) const;
    // The element that receives the mouse at a point of the drawing area
    // (twips), or nullptr for the window's own background.
    Element *hitTest(QPointF point) const;
    // Position of an element's top-left corner in the window's drawing area.
    QPointF positionInWindow(const Element &e) const;

    // Keyboard focus: only focusable kinds, only while shown.
    Element *focused() const;
    bool setFocus(Element *e);
    // The window itself takes the keys again (the focus left every element).
    void clearFocus() { focused_ = nullptr; }
    // Moves the focus to the next (Tab) or previous (Shift+Tab) shown,
    // enabled focusable element by TabIndex, round from the last to the first.
    void focusNext();
    void focusPrevious();
    // Delivers a key-down to the focused element, else to the window.
    void dispatchKeyDown(int16_t keyCode, int16_t shift);

    // Events.
    std::function<void()> Load;
    std::function<void()> Resize;
    std::function<void(int16_t &keyCode, int16_t shift)> KeyDown;
    std::function<void(const MouseArgs &)> MouseDown;
    std::function<void(const MouseArgs &)> MouseMove;
    std::function<void()> Click;
    // The window was closed by the window system (its close button).
    std::function<void()> Unload;
    // A file or folder was dropped on the window: its absolute path, in the
    // form pathFromNativeName gives. A window without it takes no drops.
    std::function<void(const QString &path)> PathDropped;
    // The window system showed the window on, or moved it to, a screen of
    // another pixel ratio (device pixels per logical pixel) than its
    // pictures were chosen for: that ratio.
    std::function<void(double pixelRatio)> PixelRatioChange;

    using Observer = std::function<void(Window &, WindowProperty)>;
    void observe(Observer observer) { observers_.push_back(std::move(observer)); }

    // Called by Element.
    void adopt(Element &e) { elements_.push_back(&e); }
    void elementVisibilityChanged(Element &e);

protected:
    void applyWindowState(int state, bool tellWindowSystem);
    void raiseResize();
    void notify(WindowProperty p);

private:
    void moveFocus(bool forward);

    const Runtime &runtime_;
    QString name_;
    float width_ = 0;
    float height_ = 0;
    QSizeF normalSize_;
    int windowState_ = Normal;
    QString caption_;
    Color backColor_ = 0;
    PicturePtr icon_;
    bool shown_ = false;
    BorderStyle borderStyle_ = BorderStyle::Sizable;
    bool controlBox_ = true;
    bool showInTaskbar_ = true;
    float frameWidth_ = 0;
    float captionHeight_ = 0;
    Element *focused_ = nullptr;
    std::vector<Element *> elements_;
    std::vector<Observer> observers_;
};

} // namespace forms
