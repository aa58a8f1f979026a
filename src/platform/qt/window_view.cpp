#include "window_view.h"

#include "appearance.h"
#include "element_adapters.h"
#include "element_widgets.h"
#include "key_map.h"
#include "pixel_geometry.h"
#include "presenter.h"
#include "sizing_frame.h"
#include "x11_properties.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace qtui {

using forms::Element;
using forms::ElementKind;
using forms::Property;
using forms::WindowProperty;

namespace {

// Marks a stretch of code that mirrors the model, so the signals Qt sends
// for it do not go back into the model as user input.
class Syncing {
public:
    explicit Syncing(bool &flag)
        : flag_(flag)
        , old_(flag)
    {
        flag_ = true;
    }
    ~Syncing() { flag_ = old_; }

private:
    bool &flag_;
    bool old_;
};

// Qt's buttons as the model's button codes; other buttons have none.
int16_t buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return forms::mouse::LeftButton;
    case Qt::RightButton:
        return forms::mouse::RightButton;
    case Qt::MiddleButton:
        return forms::mouse::MiddleButton;
    default:
        return 0;
    }
}

int16_t buttonsCode(Qt::MouseButtons buttons)
{
    int16_t code = 0;
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        if (buttons & button)
            code |= buttonCode(button);
    }
    return code;
}

// The element is the frame or lies in it, at any depth.
bool within(const Element &element, const Element &frame)
{
    for (const Element *e = &element; e; e = e->container()) {
        if (e == &frame)
            return true;
    }
    return false;
}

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

// --- building ----------------------------------------------------------------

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

// --- mirroring the model -------------------------------------------------------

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

namespace {

bool maximized(Qt::WindowStates states)
{
    return bool(states & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

} // namespace

QSize WindowView::modelSizePixels() const
{
    return QSize(toPixels(window_->Width()), toPixels(window_->Height()));
}

int WindowView::shownFramePixels() const
{
    return maximized(systemState_) ? 0 : framePixels_;
}

void WindowView::placeDrawingArea()
{
    const int frame = shownFramePixels();
    area_->setGeometry(rect().adjusted(frame, frame, -frame, -frame));
}

bool WindowView::systemAgreesOnState() const
{
    switch (window_->WindowState()) {
    case forms::Window::Maximized:
        return maximized(systemState_);
    case forms::Window::Normal:
        return !maximized(systemState_) && !normalSizeWaits_;
    default:
        return false;
    }
}

void WindowView::applyWindowSize()
{
    Syncing sync(syncing_);
    if (frameless_) {
        // A maximized or minimized window keeps the size the system gave it;
        // a restored one takes the model's size once the system has it in
        // the normal state again.
        if (!isVisible())
            resize(modelSizePixels());
        else if (window_->WindowState() == forms::Window::Normal) {
            if (maximized(systemState_))
                normalSizeWaits_ = true;
            else
                resize(modelSizePixels());
        }
    } else {
        const QSizeF client = window_->clientSize();
        setFixedSize(toPixels(client.width()), toPixels(client.height()));
    }
    placeDrawingArea();
}

void WindowView::applyWindowState(bool evenUnanswered)
{
    if (!isVisible() && !window_->shown())
        return;
    // A maximize or restore the window system has not answered yet: the
    // next one waits for the answer. Asked at once, Qt would not ask a
    // Wayland compositor for the state it still has configured, and the
    // answer to the first would then undo the second. A window manager that
    // never answers holds it up for a second at most.
    if (frameless_ && !evenUnanswered && askedMaximized_
        && *askedMaximized_ != maximized(systemState_)) {
        if (!std::exchange(stateWaits_, true)) {
            QPointer<WindowView> self(this);
            QTimer::singleShot(1000, this, [self] {
                if (self && self->window_ && std::exchange(self->stateWaits_, false))
                    self->applyWindowState(true);
            });
        }
        return;
    }
    stateWaits_ = false;
    applyingState_ = true;
    const bool wasNormal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    if (wasNormal)
        normalPosition_ = pos();
    switch (window_->WindowState()) {
    case forms::Window::Minimized:
        showMinimized();
        break;
    case forms::Window::Maximized:
        askedMaximized_ = true;
        showMaximized();
        break;
    default:
        if (!wasNormal || maximized(systemState_))
            askedMaximized_ = false;
        showNormal();
        // Back where it was before, at the size the model restored, once the
        // window system has the window in the normal state: a Wayland
        // compositor ends a client whose window takes another size while it
        // is still configured maximized.
        if (!wasNormal && frameless_) {
            normalSizeWaits_ = true;
            normalPlaceWaits_ = true;
            if (!maximized(systemState_))
                followSystemState();
        }
        break;
    }
    if (window_->WindowState() != forms::Window::Normal)
        normalSizeWaits_ = normalPlaceWaits_ = false;
    applyingState_ = false;
}

// The window system told the real window's state (also when it did not
// change: a Wayland compositor tells it at every configure). The window's
// new size, if any, comes in the same batch of window-system events: it is
// followed once they have been handled.
void WindowView::systemStateReported()
{
    systemState_ = windowHandle()->windowStates();
    if (askedMaximized_ && *askedMaximized_ == maximized(systemState_))
        askedMaximized_.reset();
    if (followQueued_)
        return;
    followQueued_ = true;
    QPointer<WindowView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->followSystemState();
        },
        Qt::QueuedConnection);
}

void WindowView::followSystemState()
{
    followQueued_ = false;
    if (!window_ || !frameless_)
        return;
    placeDrawingArea();
    update(); // the sizing frame comes or goes
    // A maximize or restore that waited for this answer is asked now.
    if (stateWaits_ && !askedMaximized_) {
        const int state = window_->WindowState();
        if (state == forms::Window::Minimized
            || (state == forms::Window::Maximized) != maximized(systemState_)) {
            applyWindowState();
            return;
        }
        stateWaits_ = false;
    }
    if (normalSizeWaits_ && !maximized(systemState_)) {
        normalSizeWaits_ = false;
        const bool place = std::exchange(normalPlaceWaits_, false);
        if (window_->WindowState() == forms::Window::Normal) {
            Syncing sync(syncing_);
            if (place)
                setGeometry(QRect(normalPosition_, modelSizePixels()));
            else
                resize(modelSizePixels());
            placeDrawingArea();
        }
        return;
    }
    followSystemSize();
}

// The window system gave the window a size of its own (a resize through the
// sizing frame, a maximize to another size): the model lays out again. A
// maximized window's frame lies outside the screen, so its outer size is the
// real window's size and the frame on every side.
void WindowView::followSystemSize()
{
    if (!window_ || syncing_ || !frameless_ || isMinimized() || !systemAgreesOnState())
        return;
    const int outside = framePixels_ - shownFramePixels();
    const QSize outer = size() + QSize(2 * outside, 2 * outside);
    if (outer != modelSizePixels()) {
        const double w = outer.width() * forms::twipsPerPixel;
        const double h = outer.height() * forms::twipsPerPixel;
        presenter_.run([this, w, h] { window_->resize(w, h); });
    }
}

void WindowView::placeAtFirstShow()
{
    if (placed_)
        return;
    placed_ = true;
    const QSize outer = frameless_ ? size() : frameGeometry().size();
    QRect over;
    QWidget *main = presenter_.mainWidget();
    if (!frameless_ && main && main != this && main->isVisible() && !main->isMinimized())
        over = main->frameGeometry();
    else
        over = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    move(over.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void WindowView::showModelWindow()
{
    placeAtFirstShow();
    applyingState_ = true;
    switch (window_->WindowState()) {
    case forms::Window::Minimized:
        showMinimized();
        break;
    case forms::Window::Maximized:
        showMaximized();
        break;
    default:
        show();
        break;
    }
    applyingState_ = false;
    raise();
    activateWindow();
    syncFocusFromModel();
}

void WindowView::applyWindowIcon()
{
    iconApplied_ = true;
    setWindowIcon(window_->Icon() ? programIcon() : QIcon());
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

// --- files dropped on the window --------------------------------------------

namespace {

// The first local file or folder a drag carries, as the model spells paths;
// empty for anything else (text, a web address).
QString droppedPath(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return forms::pathFromNativeName(QFile::encodeName(url.toLocalFile()));
    }
    return {};
}

} // namespace

void WindowView::dragEnterEvent(QDragEnterEvent *event)
{
    if (window_ && window_->PathDropped && !droppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void WindowView::dragMoveEvent(QDragMoveEvent *event)
{
    if (window_ && window_->PathDropped && !droppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void WindowView::dropEvent(QDropEvent *event)
{
    const QString path = droppedPath(event->mimeData());
    if (!window_ || !window_->PathDropped || path.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end: open the path afterwards,
    // so that a message box it may show does not hold the source's drag.
    forms::Window *window = window_;
    QTimer::singleShot(0, this, [this, window, path] {
        if (window_ == window)
            presenter_.run([window, path] { window->PathDropped(path); });
    });
}

void WindowView::mousePressEvent(QMouseEvent *event)
{
    const Qt::Edges edges = sizingFrameEdgesAt(event->position().toPoint(), size(), framePixels_);
    if (!edges || event->button() != Qt::LeftButton || isMaximized())
        return;
    // The system's resize shows its own cursor while it runs, and the
    // window is not told where the pointer is when it ends.
    if (windowHandle() && windowHandle()->startSystemResize(edges)) {
        unsetCursor();
        return;
    }
    manualResize_.start(edges, geometry(), event->globalPosition().toPoint(), framePixels_);
}

void WindowView::mouseMoveEvent(QMouseEvent *event)
{
    if (manualResize_.active() && (event->buttons() & Qt::LeftButton)) {
        setGeometry(manualResize_.geometryAt(event->globalPosition().toPoint()));
        return;
    }
    const Qt::Edges edges = sizingFrameEdgesAt(event->position().toPoint(), size(), framePixels_);
    if (edges)
        setCursor(sizingCursorFor(edges));
    else
        unsetCursor();
}

void WindowView::mouseReleaseEvent(QMouseEvent *)
{
    manualResize_.stop();
}

// --- mouse input into the model ------------------------------------------------

forms::MouseArgs WindowView::mouseArgs(
    const Element *target, QPointF areaPixels, const QMouseEvent &event, bool moving) const
{
    forms::MouseArgs args;
    args.button = moving ? buttonsCode(event.buttons()) : buttonCode(event.button());
    args.shift = shiftStateFor(event.modifiers());
    QPointF twips = toTwips(areaPixels);
    if (target)
        twips -= window_->positionInWindow(*target);
    args.x = float(twips.x());
    args.y = float(twips.y());
    return args;
}

void WindowView::dispatchMouse(Element *target, QEvent::Type type, const forms::MouseArgs &args)
{
    forms::Window *window = window_;
    switch (type) {
    case QEvent::MouseButtonPress:
        if (target ? bool(target->MouseDown) : bool(window->MouseDown)) {
            auto handler = target ? target->MouseDown : window->MouseDown;
            presenter_.run([&handler, args] { handler(args); });
        }
        break;
    case QEvent::MouseMove:
        if (target ? bool(target->MouseMove) : bool(window->MouseMove)) {
            auto handler = target ? target->MouseMove : window->MouseMove;
            presenter_.run([&handler, args] { handler(args); });
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (target && target->DblClick) {
            auto handler = target->DblClick;
            presenter_.run([&handler] { handler(); });
        }
        break;
    default:
        break;
    }
}

void WindowView::areaMouse(ContainerWidget &source, QMouseEvent &event)
{
    if (!window_)
        return;
    const QPointF pixels = source.mapTo(area_, event.position());
    Element *hit = window_->hitTest(toTwips(pixels));
    const QEvent::Type type = event.type();
    if (type == QEvent::MouseButtonRelease) {
        if (!clicks_.released(hit, event.button() != Qt::NoButton))
            return;
        if (hit && hit->Click) {
            auto handler = hit->Click;
            presenter_.run([&handler] { handler(); });
        } else if (!hit && window_->Click) {
            auto handler = window_->Click;
            presenter_.run([&handler] { handler(); });
        }
        return;
    }
    if (type == QEvent::MouseButtonPress)
        clicks_.pressed(hit);
    else if (type == QEvent::MouseButtonDblClick)
        clicks_.doubleClicked();
    dispatchMouse(hit, type, mouseArgs(hit, pixels, event, type == QEvent::MouseMove));
}

void WindowView::areaToolTip(ContainerWidget &source, QHelpEvent &event)
{
    if (!window_)
        return;
    const QPointF pixels = source.mapTo(area_, QPointF(event.pos()));
    Element *hit = window_->hitTest(toTwips(pixels));
    if (hit && !hit->ToolTipText().isEmpty())
        QToolTip::showText(event.globalPos(), hit->ToolTipText(), &source);
    else
        QToolTip::hideText();
}

bool WindowView::elementMouse(Element &element, QWidget &widget, QMouseEvent &event)
{
    const QEvent::Type type = event.type();
    if (type == QEvent::MouseButtonRelease || !area_->isAncestorOf(&widget))
        return false;
    const QPointF pixels = widget.mapTo(area_, event.position());
    const forms::MouseArgs args = mouseArgs(&element, pixels, event, type == QEvent::MouseMove);
    if (type == QEvent::MouseButtonPress
        && adapterFor(element.kind())->press(*this, element, widget, event, args))
        return true;
    dispatchMouse(&element, type, args);
    return false;
}

bool WindowView::eventFilter(QObject *watched, QEvent *event)
{
    // The real window's state as the window system has it (not the echo of
    // a state asked for).
    if (watched == windowHandle() && event->type() == QEvent::WindowStateChange) {
        if (event->spontaneous())
            systemStateReported();
        return false;
    }
    if (!window_ || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick: {
        auto *widget = static_cast<QWidget *>(watched);
        Element *element = elementFor(widget);
        if (!element)
            return false;
        return elementMouse(*element, *widget, static_cast<QMouseEvent &>(*event));
    }
    default:
        return false;
    }
}

} // namespace qtui
