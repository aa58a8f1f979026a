#include "window_view.h"

#include "appearance.h"
#include "element_widgets.h"
#include "pixel_geometry.h"
#include "presenter.h"
#include "window_view_internal.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <utility>

// The real window's size and state: normal, maximized or minimized as the
// model asks, the state the window system reports and the size it gives,
// where the window first shows.

namespace qtui {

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

} // namespace qtui
