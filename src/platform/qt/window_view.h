#pragma once

#include "forms/forms.h"
#include "sizing_frame.h"

#include <QEvent>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class QHelpEvent;
class QMouseEvent;
class QTimer;

namespace qtui {

class ContainerWidget;
class Presenter;

// The real window of one model window: a frameless top-level with a drawn
// sizing frame (a sizable window without title bar), or a tool window with
// the system's title bar. It owns a widget per element and mirrors every
// property change; input goes back through the presenter.
class WindowView : public QWidget {
public:
    WindowView(Presenter &presenter, forms::Window &window);
    ~WindowView() override;

    // nullptr once the model window has gone.
    forms::Window *window() const { return window_; }
    void modelWindowGone();

    ContainerWidget *drawingArea() const { return area_; }
    // The element's widget; the contents of hidden frames, left for after
    // the first paint, are built at once when one of them is asked for.
    QWidget *widgetFor(const forms::Element &element);
    // The element a widget (or one of its inner widgets) shows.
    forms::Element *elementFor(const QWidget *widget) const;
    bool frameless() const { return frameless_; }
    int framePixels() const { return framePixels_; }

    // Mouse input on a container (drawing area or frame), dispatched to the
    // element the model's hit-testing names.
    void areaMouse(ContainerWidget &source, QMouseEvent &event);
    void areaToolTip(ContainerWidget &source, QHelpEvent &event);

    void syncFocusFromModel();

    // For the element adapters (element_adapters.h). Whether the model
    // window is still there; whether a widget's signal is the user's input
    // (not the echo of mirroring the model, and the model window still
    // there); a call into the model, guarded as every call is; and the
    // element's content mirrored again after input the model may have
    // refused.
    bool hasModel() const { return window_ != nullptr; }
    bool takesInput() const;
    void runInModel(const std::function<void()> &call);
    void mirror(forms::Element &element, QWidget &widget, forms::Property property);

    // Queued once the window has been painted for the first time (at once
    // when it already has been).
    void afterFirstPaint(std::function<void()> call);

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseDeferred();
    void buildChildren(forms::Element *container, QWidget *parent);
    void buildElement(forms::Element &element, QWidget *parent);
    // Builds the hidden frames left for later, or only the one given.
    void buildDeferred(forms::Element *only = nullptr);
    void restack(const forms::Element *container);
    void createTimers();
    QWidget *builtWidget(const forms::Element &element) const;
    QWidget *createWidget(forms::Element &element, QWidget *parent);
    void watchInput(QWidget &widget);
    void elementChanged(forms::Element &element, forms::Property property);
    void windowChanged(forms::WindowProperty property);
    void applyAll(forms::Element &element);
    void applyGeometry(forms::Element &element, QWidget &widget);
    void applyAppearance(forms::Element &element, QWidget &widget);
    void applyContent(forms::Element &element, QWidget &widget, forms::Property property);
    void applyTimer(forms::Timer &timer, forms::Property property);
    void applyWindowSize();
    void applyWindowState(bool evenUnanswered = false);
    // The frame drawn now: a maximized window puts its frame outside the
    // screen, so its drawing area covers the whole window.
    int shownFramePixels() const;
    void placeDrawingArea();
    // Whether the window system has the real window in the state the model
    // has: only then do their sizes correspond.
    bool systemAgreesOnState() const;
    void systemStateReported();
    void followSystemState();
    void followSystemSize();
    // The model's size as the real window's outer size, in pixels.
    QSize modelSizePixels() const;
    void showModelWindow();
    void applyWindowIcon();
    void placeAtFirstShow();
    void followPixelRatio();

    // Input from a heavyweight element's own widget; true consumes it.
    bool elementMouse(forms::Element &element, QWidget &widget, QMouseEvent &event);
    void dispatchMouse(forms::Element *target, QEvent::Type type, const forms::MouseArgs &args);
    forms::MouseArgs mouseArgs(const forms::Element *target, QPointF areaPixels,
        const QMouseEvent &event, bool moving) const;

    Presenter &presenter_;
    forms::Window *window_;
    bool frameless_ = false;
    int framePixels_ = 0;
    ContainerWidget *area_ = nullptr;
    std::unordered_map<const forms::Element *, QWidget *> widgets_;
    std::unordered_map<const QWidget *, forms::Element *> elements_;
    std::unordered_map<const forms::Element *, QTimer *> timers_;
    // Hidden frames whose widgets are built after the first paint (or when
    // first shown or asked for), in build order.
    std::vector<forms::Element *> deferred_;
    bool deferredQueued_ = false;
    bool painted_ = false;
    bool holdDeferred_ = false; // until the picture shown first has been painted
    std::vector<std::function<void()>> afterFirstPaint_;
    bool iconApplied_ = false;
    bool syncing_ = false; // mirroring the model: no input goes back
    bool applyingState_ = false; // a window-state change asked by the model
    bool placed_ = false;
    // The pixel ratio of the screen the model's pictures are chosen for.
    double pixelRatio_ = 1.0;
    QPoint normalPosition_; // where a maximized or minimized window returns to
    // The state the window system last reported for the real window. A
    // Wayland compositor has a window in a state only once it has configured
    // it so, and ends a client whose window then has another size.
    Qt::WindowStates systemState_ = Qt::WindowNoState;
    // The model's normal size (and place) wait until the window system has
    // the window in the normal state again.
    bool normalSizeWaits_ = false;
    bool normalPlaceWaits_ = false;
    bool followQueued_ = false;
    // Whether the last maximize or restore asked of the window system was a
    // maximize, until the system has answered it; a state the model asks
    // for meanwhile waits.
    std::optional<bool> askedMaximized_;
    bool stateWaits_ = false;

    // Presses and releases on the drawing area, for Click.
    forms::ClickTracker clicks_;

    // Resize through the sizing frame where the window manager does not
    // offer a system resize.
    ManualResize manualResize_;
};

} // namespace qtui
