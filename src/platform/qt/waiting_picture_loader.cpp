#include "waiting_picture_loader.h"

#include "forms/runtime_error.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

namespace qtui {

struct WaitingPictureLoader::Job {
    std::mutex mutex;
    bool done = false;
    forms::PicturePtr picture;
    std::exception_ptr failure;
};

namespace {

// The loads waited for on the UI thread, nested ones included.
int waitsRunning = 0;

// Posted by a worker when its job is done.
const QEvent::Type jobDone = QEvent::Type(QEvent::registerEventType());

bool isDone(WaitingPictureLoader::Job &job)
{
    const std::lock_guard lock(job.mutex);
    return job.done;
}

// The name is empty for the full decode of a picture shown.
forms::RuntimeError tooSlow(const QByteArray &nativeName, std::chrono::milliseconds limit)
{
    const QString seconds = QString::number(double(limit.count()) / 1000);
    if (nativeName.isEmpty())
        return forms::RuntimeError(
            QStringLiteral("Рисунок не раскодирован полностью за %1 с").arg(seconds));
    return forms::RuntimeError(
        QStringLiteral("Файл «%1»: не удалось прочитать рисунок — он не раскодирован за %2 с")
            .arg(QString::fromUtf8(nativeName), seconds));
}

} // namespace

WaitingPictureLoader::WaitingPictureLoader(
    forms::PictureLoader &loader, std::chrono::milliseconds limit)
    : loader_(loader)
    , limit_(limit)
{
}

WaitingPictureLoader::~WaitingPictureLoader()
{
    // The worker uses the loader and Qt's image code: it must not outlive
    // them. The program keeps nothing and writes nothing, so it may stop here.
    if (running_ && !isDone(*running_)) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

bool WaitingPictureLoader::waiting()
{
    return waitsRunning > 0;
}

bool WaitingPictureLoader::busy() const
{
    return running_ && !isDone(*running_);
}

// A picture decoded ahead is handed out at once, on this thread: there is
// nothing to wait for.
forms::PicturePtr WaitingPictureLoader::load(const QByteArray &nativeName)
{
    if (!busy() && loader_.hasAtHand(nativeName, QSize()))
        return loader_.load(nativeName);
    return run([this, nativeName] { return loader_.load(nativeName); }, nativeName);
}

forms::PicturePtr WaitingPictureLoader::loadToShowWithin(const QByteArray &nativeName, QSize pixels)
{
    if (!busy() && loader_.hasAtHand(nativeName, pixels))
        return loader_.loadToShowWithin(nativeName, pixels);
    return run([this, nativeName, pixels] { return loader_.loadToShowWithin(nativeName, pixels); },
        nativeName);
}

forms::PicturePtr WaitingPictureLoader::loadInFull(const forms::PicturePtr &picture)
{
    return run([this, picture] { return loader_.loadInFull(picture); }, QByteArray());
}

bool WaitingPictureLoader::hasAtHand(const QByteArray &nativeName, QSize shownWithin)
{
    return !busy() && loader_.hasAtHand(nativeName, shownWithin);
}

void WaitingPictureLoader::prefetch(const QByteArray &nativeName, QSize shownWithin)
{
    if (!busy())
        loader_.prefetch(nativeName, shownWithin);
}

forms::PicturePtr WaitingPictureLoader::run(
    std::function<forms::PicturePtr()> work, const QByteArray &nativeName)
{
    const auto until = std::chrono::steady_clock::now() + limit_;
    // A load given up earlier may still be decoding: it finishes first.
    if (running_ && !waitFor(running_, until))
        throw tooSlow(nativeName, limit_);
    running_.reset();

    auto job = std::make_shared<Job>();
    running_ = job;
    std::thread([job, work = std::move(work), notify = static_cast<QObject *>(this)] {
        forms::PicturePtr picture;
        std::exception_ptr failure;
        try {
            picture = work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(job->mutex);
            job->picture = std::move(picture);
            job->failure = failure;
            job->done = true;
        }
        // The loader lives until the process ends (see the destructor), so
        // the pointer is valid; postEvent is safe from any thread.
        QCoreApplication::postEvent(notify, new QEvent(jobDone));
    }).detach();

    if (!waitFor(job, until))
        throw tooSlow(nativeName, limit_);
    running_.reset();
    const std::lock_guard lock(job->mutex);
    if (job->failure)
        std::rethrow_exception(job->failure);
    return std::move(job->picture);
}

bool WaitingPictureLoader::waitFor(
    const std::shared_ptr<Job> &job, std::chrono::steady_clock::time_point until)
{
    if (isDone(*job))
        return true;
    QEventLoop loop;
    QTimer timeUp;
    timeUp.setSingleShot(true);
    QObject::connect(&timeUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A job done while the loop was not yet running.
    if (isDone(*job))
        return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    timeUp.start(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(0)));
    QEventLoop *outer = loop_;
    loop_ = &loop;
    ++waitsRunning;
    input_.beginHolding();
    // Ends when the job is done, the time is up, or anything else ends the
    // loop: the program ending (QCoreApplication::exit ends every loop).
    for (;;) {
        wokenByJob_ = false;
        loop.exec();
        if (!wokenByJob_ || isDone(*job) || !timeUp.isActive())
            break;
    }
    input_.endHolding();
    --waitsRunning;
    loop_ = outer;
    return isDone(*job);
}

void WaitingPictureLoader::customEvent(QEvent *event)
{
    if (event->type() == jobDone && loop_) {
        wokenByJob_ = true;
        loop_->quit();
    }
}

} // namespace qtui
