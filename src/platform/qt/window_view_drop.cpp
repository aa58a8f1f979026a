#include "window_view.h"

#include "presenter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

// Files dropped on the window.

namespace qtui {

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

} // namespace qtui
