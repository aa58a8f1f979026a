/*
 * Moves a window while the left button is held, in a nested event loop that returns once the
 * button is up. Two things can end the loop: an application-wide event filter that catches a
 * release Qt sees, and a timer that asks leftButtonDown, which covers releases Qt never receives.
 * The same timer moves the window when no system move has started.
 */
#include "move_loop.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace qtui {

namespace {

// Ends the loop at the first left-button release Qt sees.
class ReleaseWatcher : public QObject {
public:
    explicit ReleaseWatcher(QEventLoop &loop)
        : loop_(loop)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            loop_.quit();
        // The release is only observed and still goes on to its receiver.
        return false;
    }

private:
    QEventLoop &loop_;
};

constexpr int pollMs = 15;

} // namespace

bool leftButtonDown()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return QGuiApplication::mouseButtons() & Qt::LeftButton;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return false;
    // Waits for the server's answer. A failed query counts as button up, so it ends a running
    // move.
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(
        connection, xcb_query_pointer(connection, screens.data->root), nullptr);
    if (!reply)
        return false;
    const bool down = reply->mask & XCB_BUTTON_MASK_1;
    std::free(reply);
    return down;
}

void runMoveLoop(QWidget &window)
{
    if (!leftButtonDown())
        return;
    QEventLoop loop;
    ReleaseWatcher watcher(loop);
    qApp->installEventFilter(&watcher);

    QWindow *handle = window.windowHandle();
    const bool systemMove = handle && handle->startSystemMove();
    // Keeps the grabbed point under the pointer: pointer x 500 and window x 480 give 20, so a
    // pointer at 530 puts the window at 510.
    const QPoint grabOffset = QCursor::pos() - window.pos();

    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!leftButtonDown()) {
            loop.quit();
            return;
        }
        if (!systemMove)
            window.move(QCursor::pos() - grabOffset);
    });
    poll.start();
    loop.exec();
    qApp->removeEventFilter(&watcher);
}

} // namespace qtui
