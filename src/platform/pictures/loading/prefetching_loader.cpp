#include "prefetching_loader.h"

#include "decode_deadline.h"
#include "file_size_bound.h"
#include "forms/runtime_error.h"
#include "pictures/formats/picture_format.h"
#include "pictures/picture_decoder.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <optional>
#include <unistd.h>

namespace pictures {

struct PrefetchingPictureLoader::Job {
    // Asked for, on the UI thread.
    QByteArray openName; // absolute: the current folder may change meanwhile
    QString displayName; // as a load by the model's own name would show it
    QSize shownWithin;
    qint64 budgetLeft = 0;
    std::shared_ptr<const DisplayColours> display; // the colours it is decoded into

    // Made by the worker; read after it has been joined.
    bool identified = false;
    FileIdentity identity;
    forms::PicturePtr picture;
    std::optional<QString> failure; // the file's refusal, as a load gives it
    QByteArray undecoded; // read, but drawn by the loading thread (a large metafile)
    std::atomic<bool> finished { false }; // all of the above is written
    std::mutex finishing; // for waiting until it is, a while at most
    std::condition_variable finishedNow;

    // Set when the picture is no longer wanted: the decode stops at its next
    // look at the time.
    std::atomic<bool> abandoned { false };
};

qint64 PrefetchingPictureLoader::defaultBudgetBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize / 4 : qint64(512) << 20;
}

PrefetchingPictureLoader::PrefetchingPictureLoader(
    qint64 budgetBytes, std::shared_ptr<const DisplayColours> display)
    : FilePictureLoader(std::move(display))
    , budgetBytes_(budgetBytes)
{
}

PrefetchingPictureLoader::~PrefetchingPictureLoader()
{
    discard();
}

bool PrefetchingPictureLoader::workerRunning() const
{
    return workers_->load() > 0;
}

void PrefetchingPictureLoader::holdDecoding()
{
    const std::lock_guard lock(gate_->mutex);
    gate_->held = true;
}

void PrefetchingPictureLoader::releaseDecoding()
{
    {
        const std::lock_guard lock(gate_->mutex);
        gate_->held = false;
    }
    gate_->opened.notify_all();
}

void PrefetchingPictureLoader::Gate::wait()
{
    std::unique_lock lock(mutex);
    opened.wait(lock, [this] { return !held; });
}

namespace {

// What a decoded picture of the file will hold, from its header alone; 0
// where the header does not tell.
qint64 decodedBytesOf(const QByteArray &data)
{
    const QSize size = declaredPictureSize(data);
    return size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
}

qint64 decodedBytesOf(const forms::PicturePtr &picture)
{
    if (!picture)
        return 0;
    const QSize size = picture->naturalSize();
    return qint64(size.width()) * size.height() * 4;
}

} // namespace

void PrefetchingPictureLoader::run(Job &job, Gate &gate)
{
    struct Finish {
        Job &job;
        ~Finish()
        {
            {
                const std::lock_guard lock(job.finishing);
                job.finished.store(true, std::memory_order_release);
            }
            job.finishedNow.notify_all();
        }
    } finish { job };
    try {
        readAndDecode(job, gate);
    } catch (...) {
        // Anything but a refusal (memory ran out): nothing is kept, and the
        // picture is loaded when it is asked for, as without the read-ahead.
        job.picture.reset();
        job.failure.reset();
        job.undecoded.clear();
    }
}

void PrefetchingPictureLoader::readAndDecode(Job &job, Gate &gate)
{
    QByteArray data;
    try {
        data = readPictureFile(job.openName, &job.identity, job.displayName);
        job.identified = true;
    } catch (const forms::RuntimeError &error) {
        // A file that could not even be opened is looked at afresh when it
        // is loaded; one that was opened (a folder, a read error) keeps its
        // refusal. No real file has device and inode 0.
        job.identified = job.identity != FileIdentity();
        if (job.identified)
            job.failure = error.message();
        return;
    }
    gate.wait();
    if (job.abandoned.load())
        return;
    // A metafile's header does not tell what its drawing holds: it is drawn
    // ahead only where the largest drawing the player allows fits.
    if (const qint64 drawing = mostDrawingBytesOf(data); drawing > 0 && drawing > job.budgetLeft) {
        job.undecoded = std::move(data);
        return;
    }
    // The header is read under the decode's bound too.
    const DecodeDeadline deadline(decodeTimeLimit, &job.abandoned);
    if (decodedBytesOf(data) > job.budgetLeft)
        return; // loaded when asked for, with nothing else held
    try {
        job.picture = decodePicture(std::move(data), job.displayName, job.shownWithin,
            job.shownWithin.isValid() ? rereadOf(job.openName, job.identity) : Reread(),
            job.display);
    } catch (const forms::RuntimeError &error) {
        job.failure = error.message();
    }
}

void PrefetchingPictureLoader::prefetch(const QByteArray &nativeName, QSize shownWithin)
{
    if (nativeName.isEmpty() || nativeName.contains('\0'))
        return;
    // Absolute: the worker must open the file the name means now, whatever
    // the current folder is by the time it runs.
    const QByteArray path = nativeName.startsWith('/')
        ? nativeName
        : QFile::encodeName(QDir::currentPath()) + '/' + nativeName;
    prefetchPath(path, nativeName, shownWithin);
}

void PrefetchingPictureLoader::prefetchPath(
    const QByteArray &path, const QByteArray &loadedAs, QSize shownWithin)
{
    if (!enabled_)
        return;
    discard();
    if (path.isEmpty() || path.contains('\0') || budgetBytes_ - shownBytes_ <= 0)
        return;
    job_ = std::make_shared<Job>();
    job_->openName = path;
    job_->displayName = displayNameOf(loadedAs);
    job_->shownWithin = shownWithin;
    job_->budgetLeft = budgetBytes_ - shownBytes_;
    job_->display = displayColours();
    workers_->fetch_add(1);
    try {
        worker_ = std::thread([job = job_, gate = gate_, workers = workers_] {
            run(*job, *gate);
            workers->fetch_sub(1);
        });
    } catch (...) {
        workers_->fetch_sub(1);
        job_.reset();
        throw;
    }
}

bool PrefetchingPictureLoader::hasAtHand(const QByteArray &nativeName, QSize shownWithin)
{
    if (!job_ || !job_->finished.load(std::memory_order_acquire) || !job_->identified
        || job_->shownWithin != shownWithin)
        return false;
    const bool made
        = job_->picture || (job_->failure && job_->displayName == displayNameOf(nativeName));
    FileIdentity now;
    return made && identityOf(nativeName, &now) && now == job_->identity;
}

void PrefetchingPictureLoader::waitForPrefetch()
{
    if (worker_.joinable()) {
        releaseDecoding();
        worker_.join();
    }
}

bool PrefetchingPictureLoader::waitForPrefetch(std::chrono::milliseconds limit)
{
    if (!job_)
        return false;
    std::unique_lock lock(job_->finishing);
    return job_->finishedNow.wait_for(
        lock, limit, [this] { return job_->finished.load(std::memory_order_acquire); });
}

void PrefetchingPictureLoader::discard()
{
    if (worker_.joinable()) {
        if (job_->finished.load(std::memory_order_acquire)) {
            worker_.join(); // only its return is left
        } else {
            job_->abandoned.store(true);
            worker_.detach();
        }
        // A worker held at the gate sees that it is abandoned and ends.
        releaseDecoding();
    }
    job_.reset();
}

forms::PicturePtr PrefetchingPictureLoader::take(const QByteArray &nativeName, QSize shownWithin)
{
    // The picture read ahead is waited for only where it is the one asked
    // for: another is left to stop on its own.
    if (job_ && !job_->finished.load(std::memory_order_acquire)
        && (job_->displayName != displayNameOf(nativeName) || job_->shownWithin != shownWithin))
        discard();
    releaseDecoding();
    if (worker_.joinable())
        worker_.join();
    std::shared_ptr<Job> job = std::move(job_);
    FileIdentity now;
    if (job && job->identified && job->shownWithin == shownWithin && identityOf(nativeName, &now)
        && now == job->identity) {
        const QString displayName = displayNameOf(nativeName);
        if (job->picture) {
            lastLoad_ = LastLoad::Prefetched;
            return job->picture;
        }
        if (job->failure && job->displayName == displayName) {
            lastLoad_ = LastLoad::Prefetched;
            throw forms::RuntimeError(*job->failure);
        }
        if (!job->undecoded.isEmpty()) {
            lastLoad_ = LastLoad::Prefetched;
            const QByteArray data = std::move(job->undecoded);
            job.reset();
            return decodePicture(data, displayName, shownWithin, Reread(), displayColours());
        }
    }
    // Whatever was made ahead goes before the direct load makes another.
    job.reset();
    lastLoad_ = LastLoad::Direct;
    return shownWithin.isValid() ? FilePictureLoader::loadToShowWithin(nativeName, shownWithin)
                                 : FilePictureLoader::load(nativeName);
}

// The picture shown grows to its full size: what is read ahead later fits
// beside that.
forms::PicturePtr PrefetchingPictureLoader::loadInFull(const forms::PicturePtr &picture)
{
    forms::PicturePtr full = FilePictureLoader::loadInFull(picture);
    shownBytes_ = decodedBytesOf(full);
    return full;
}

forms::PicturePtr PrefetchingPictureLoader::load(const QByteArray &nativeName)
{
    forms::PicturePtr picture = take(nativeName, QSize());
    shownBytes_ = decodedBytesOf(picture);
    return picture;
}

forms::PicturePtr PrefetchingPictureLoader::loadToShowWithin(
    const QByteArray &nativeName, QSize pixels)
{
    forms::PicturePtr picture = take(nativeName, pixels);
    shownBytes_ = decodedBytesOf(picture);
    return picture;
}

} // namespace pictures
