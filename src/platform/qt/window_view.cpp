#include "window_view.h"

#include "element_widgets.h"
#include "pixel_geometry.h"
#include "presenter.h"
#include "window_view_internal.h"
#include "x11_properties.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <utility>

// The top-level widget itself: made from the model window, its own events
// (paint, resize, close, the screen it is on, Tab), the focus. Building the
// widgets, mirroring the model, the window state, drops and the mouse have
// files of their own beside this one.

namespace qtui {

using forms::Element;
using forms::ElementKind;
using forms::Property;
using forms::WindowProperty;

namespace {

int windowStateOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return forms::Window::Minimized;
    if (states & Qt::WindowMaximized)
        return forms::Window::Maximized;
    return forms::Window::Normal;
}

// The sizing frame is drawn as the system draws a sizable border: a light
// outer edge and a dark inner edge on the button face.
void paintSizingFrame(QPainter &painter, const QRect &outer, int width, const QPalette &palette)
{
    const QRect inner = outer.adjusted(width, width, -width, -width);
    QRegion frame(outer);
    frame -= QRegion(inner);
    painter.setClipRegion(frame);
    painter.fillRect(outer, palette.color(QPalette::Button));
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
}

} // namespace

WindowView::WindowView(Presenter &presenter, forms::Window &window)
    : QWidget(nullptr)
    , presenter_(presenter)
    , window_(&window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    frameless_ = window.borderStyle() == forms::BorderStyle::Sizable && !window.ControlBox();
    if (frameless_) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        framePixels_ = toPixels(window.frameWidth());
    } else {
        setWindowFlags(
            Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    }
    setMouseTracking(true);
    // With no element holding the focus the window itself takes the keys.
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(window.Caption());
    // A file or folder from a file manager opens where the model window takes it.
    setAcceptDrops(bool(window.PathDropped));

    area_ = new ContainerWidget(*this, nullptr, this);
    // The sizing cursor the frame shows stays on the frame: the pointer
    // leaves it straight into the drawing area, which the window itself
    // never hears of.
    area_->setCursor(Qt::ArrowCursor);
    createTimers();
    chooseDeferred();
    buildChildren(nullptr, area_);
    for (Element *e : window.elements())
        applyAll(*e);
    applyWindowSize();
    // The windows' own pictures were chosen for the highest pixel ratio of
    // all screens (the window is not on one yet).
    pixelRatio_ = qApp->devicePixelRatio();

    QPointer<WindowView> self(this);
    window.observe([self](forms::Window &, WindowProperty p) {
        if (self && self->window_)
            self->windowChanged(p);
    });
    for (Element *e : window.elements()) {
        e->observe([self](Element &element, Property p) {
            if (self && self->window_)
                self->elementChanged(element, p);
        });
    }
    if (window.shown())
        showModelWindow();
}

WindowView::~WindowView() = default;

void WindowView::modelWindowGone()
{
    window_ = nullptr;
    clicks_.forget();
    for (auto &[element, timer] : timers_)
        timer->stop();
    widgets_.clear();
    elements_.clear();
    timers_.clear();
    deferred_.clear();
    hide();
    deleteLater();
}

QWidget *WindowView::widgetFor(const Element &element)
{
    QWidget *widget = builtWidget(element);
    if (!widget && !deferred_.empty() && element.kind() != ElementKind::Timer) {
        buildDeferred();
        widget = builtWidget(element);
    }
    return widget;
}

QWidget *WindowView::builtWidget(const Element &element) const
{
    auto found = widgets_.find(&element);
    return found == widgets_.end() ? nullptr : found->second;
}

Element *WindowView::elementFor(const QWidget *widget) const
{
    for (const QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        auto found = elements_.find(w);
        if (found != elements_.end())
            return found->second;
    }
    return nullptr;
}

// --- what the element adapters ask of the window ------------------------------

bool WindowView::takesInput() const
{
    return !syncing_ && window_;
}

void WindowView::runInModel(const std::function<void()> &call)
{
    presenter_.run(call);
}

void WindowView::mirror(Element &element, QWidget &widget, Property property)
{
    applyContent(element, widget, property);
}

// --- the top-level's own events ----------------------------------------------

void WindowView::afterFirstPaint(std::function<void()> call)
{
    if (painted_)
        QTimer::singleShot(0, this, std::move(call));
    else
        afterFirstPaint_.push_back(std::move(call));
}

bool WindowView::event(QEvent *event)
{
    // The native window has just been made and is not mapped yet: the window
    // manager reads its type and name when it maps it.
    if (event->type() == QEvent::WinIdChange && window_ && internalWinId()) {
        if (!frameless_)
            offerCloseOnly(*this);
        setExactWindowName(*this, window_->Caption());
        // The states the window system reports reach the native window.
        if (QWindow *native = windowHandle())
            native->installEventFilter(this);
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::Show)
        followPixelRatio();
    return handled;
}

// The window came to a screen of another pixel ratio (or was first shown on
// one other than the pictures were chosen for): it keeps its size in
// logical pixels (on X11 a move by the window manager leaves it its device
// size, which would halve it on a screen scaled 2x), every picture box is placed on the new device
// pixels, and the model chooses its pictures again.
void WindowView::followPixelRatio()
{
    const double ratio = devicePixelRatioF();
    if (!window_ || ratio == pixelRatio_)
        return;
    pixelRatio_ = ratio;
    // The native window already counts its size in the new screen's logical
    // pixels; the widget's size is still the one to keep.
    // Not while the window system has it maximized (also when a restore is
    // on its way): a compositor ends a client that resizes it then.
    if (QWindow *native = windowHandle();
        native && isVisible() && !isMinimized() && !isMaximized() && !maximized(systemState_))
        native->resize(size());
    if (window_->PixelRatioChange)
        presenter_.run([this, ratio] { window_->PixelRatioChange(ratio); });
    if (!window_)
        return;
    Syncing sync(syncing_);
    for (const auto &[element, widget] : widgets_)
        applyGeometry(*const_cast<Element *>(element), *widget);
}

// Tab and Shift+Tab walk the shown elements by their TabIndex, as the model
// orders them, not by the order in which their widgets happened to be made;
// with none shown the window keeps the key and its KeyDown receives it.
bool WindowView::focusNextPrevChild(bool next)
{
    if (!window_ || !takesInput())
        return false;
    runInModel([this, next] { next ? window_->focusNext() : window_->focusPrevious(); });
    Element *focused = window_->focused();
    QWidget *target = focused ? widgetFor(*focused) : nullptr;
    if (!target)
        return false;
    // A focus reached by the keyboard shows its focus frame, as Qt's own
    // Tab walk marks it.
    setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void WindowView::syncFocusFromModel()
{
    if (!window_ || !isVisible())
        return;
    Element *focused = window_->focused();
    QWidget *current = focusWidget();
    if (focused) {
        // An element not built yet lies in a hidden frame and cannot take the focus.
        QWidget *target = builtWidget(*focused);
        if (target && target->isVisible() && elementFor(current) != focused)
            target->setFocus(Qt::OtherFocusReason);
    } else if (!current || elementFor(current)) {
        setFocus(Qt::OtherFocusReason);
    }
}

void WindowView::paintEvent(QPaintEvent *)
{
    if (!painted_) {
        painted_ = true;
        // The icon file holds several sizes, each decoded and converted for
        // the window system: the taskbar has it right after the first frame.
        QTimer::singleShot(0, this, [this] {
            if (window_ && !iconApplied_ && window_->Icon())
                applyWindowIcon();
        });
        // What waits for the first paint (the picture named on the command
        // line) goes before the hidden frames are built: they wait until
        // that picture is on screen.
        const bool pictureFirst = !afterFirstPaint_.empty();
        for (auto &call : std::exchange(afterFirstPaint_, {}))
            QTimer::singleShot(0, this, std::move(call));
        if (pictureFirst) {
            holdDeferred_ = true;
            QTimer::singleShot(0, this, [this] {
                holdDeferred_ = false;
                repaint(); // the picture now, the hidden frames after it
            });
        }
    }
    if (!deferred_.empty() && !deferredQueued_ && !holdDeferred_) {
        deferredQueued_ = true;
        QTimer::singleShot(0, this, [this] { buildDeferred(); });
    }
    if (shownFramePixels() <= 0)
        return;
    QPainter painter(this);
    paintSizingFrame(painter, rect(), shownFramePixels(), palette());
}

void WindowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeDrawingArea();
    followSystemSize();
}

void WindowView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Minimized before its first frame, the window is not painted until it
    // comes back: its taskbar entry needs the icon now.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && window_ && !iconApplied_
        && window_->Icon())
        applyWindowIcon();
    if (event->type() != QEvent::WindowStateChange || applyingState_ || !window_)
        return;
    const int state = windowStateOf(windowState());
    if (state != window_->WindowState())
        presenter_.run([this, state] { window_->windowStateChangedBySystem(state); });
}

void WindowView::closeEvent(QCloseEvent *event)
{
    if (presenter_.ended() || !window_) {
        event->accept();
        return;
    }
    // The model decides: its Unload may drop the window (then this view is
    // deleted later and the model window must not be touched again).
    event->ignore();
    forms::Window *window = window_;
    if (window->Unload)
        presenter_.run([window] { window->Unload(); });
    if (!window_ || presenter_.ended())
        return;
    if (presenter_.mainWidget() == this) {
        if (window_->runtime().program)
            window_->runtime().program->end();
        else
            presenter_.endProgram();
    } else {
        presenter_.run([this] { window_->Hide(); });
    }
}

} // namespace qtui
