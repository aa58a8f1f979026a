/*
 * Draws one part of a picture at a time on a detached worker thread and hands the result back
 * through a posted event. ask keeps at most one part running and one waiting, start launches the
 * worker, and customEvent takes the result, starts the waiting part and then calls done_. Worker
 * and object meet in Shared, whose mutex guards the receiver and the drawn part, so either of them
 * may end first.
 */
#include "drawing_parts.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace qtui {

namespace {

std::atomic<int> drawingsRunning { 0 };

// Posted by a worker when its part is drawn.
const QEvent::Type partDrawn = QEvent::Type(QEvent::registerEventType());

} // namespace

// What a worker shares with the picture box's player: where to post its
// part (null once the player has gone) and the part itself.
struct DrawingParts::Shared {
    std::mutex mutex;
    QObject *receiver = nullptr;
    std::optional<DrawingPart> drawn;
};

DrawingParts::DrawingParts(std::function<void(DrawingPart)> done)
    : done_(std::move(done))
    , shared_(std::make_shared<Shared>())
{
    shared_->receiver = this;
}

DrawingParts::~DrawingParts()
{
    // Under the lock a worker has either posted already, and Qt discards the event with this
    // object, or it finds null and drops its part.
    const std::lock_guard lock(shared_->mutex);
    shared_->receiver = nullptr;
}

int DrawingParts::running()
{
    return drawingsRunning.load();
}

bool DrawingParts::same(const DrawingPart &a, const DrawingPart &b)
{
    return a.picture == b.picture && a.size == b.size && a.part == b.part;
}

void DrawingParts::ask(const forms::PicturePtr &picture, QSize size, const QRect &part)
{
    if (!picture || !picture->drawing() || size.isEmpty() || part.isEmpty())
        return;
    DrawingPart wanted { picture, size, part, QImage() };
    if (running_ && same(*running_, wanted))
        return;
    // Once the refused picture is gone, lock() gives null, which cannot equal the picture asked
    // for, as that was tested above.
    if (refused_ && refused_->picture.lock() == picture && refused_->size == size
        && refused_->part == part)
        return;
    if (running_) {
        waiting_ = std::move(wanted);
        return;
    }
    start(std::move(wanted));
}

void DrawingParts::start(DrawingPart part)
{
    running_ = part;
    ++drawingsRunning;
    std::thread([shared = shared_, part = std::move(part)]() mutable {
        try {
            part.pixels = part.picture->drawing()->drawn(part.size, part.part);
        } catch (...) { // out of memory: the part is refused
            part.pixels = QImage();
        }
        {
            // The lock is held over the test and the post, so the receiver cannot be destroyed
            // between them.
            const std::lock_guard lock(shared->mutex);
            if (shared->receiver) {
                shared->drawn = std::move(part);
                QCoreApplication::postEvent(shared->receiver, new QEvent(partDrawn));
            }
        }
        // The part and its picture go with the player when it has gone.
        part = DrawingPart();
        --drawingsRunning;
    }).detach();
}

void DrawingParts::customEvent(QEvent *event)
{
    if (event->type() != partDrawn)
        return;
    std::optional<DrawingPart> drawn;
    {
        const std::lock_guard lock(shared_->mutex);
        drawn.swap(shared_->drawn);
    }
    running_.reset();
    if (drawn && drawn->pixels.isNull())
        refused_ = Refused { drawn->picture, drawn->size, drawn->part };
    // The next part starts before done_ runs, so if done_ leads to asking for that same part
    // again, ask finds it running and returns.
    if (waiting_) {
        DrawingPart next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));
    }
    if (drawn)
        done_(std::move(*drawn));
}

EndWithoutWaitingForDrawings::~EndWithoutWaitingForDrawings()
{
    if (DrawingParts::running() > 0) {
        // _Exit runs no destructors and need not write out buffered output, so the streams are
        // flushed first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

} // namespace qtui
