#pragma once

#include "file_picture_loader.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace pictures {

// The file loader with one picture read and decoded ahead on a worker
// thread: the one the viewer will most likely ask for next. A load takes
// the picture decoded ahead only when it is the same file, unchanged (its
// device, inode, size and modification time), asked for the same way (at
// full scale, or to show within the same size); anything else is loaded
// as it would have been without the prefetch. A file that could not be
// read or decoded ahead fails when it is loaded, with the same message.
//
// Metafiles are drawn ahead as well (the toolkit's fonts may be used on any
// thread once the application object exists, which the decoding gate below
// waits for). A picture is decoded ahead only while it and the last picture
// handed out fit within the memory budget together; a metafile, whose
// header does not tell, only while its largest possible drawing would.
class PrefetchingPictureLoader : public FilePictureLoader {
public:
    // A quarter of the physical memory.
    static qint64 defaultBudgetBytes();

    // Pictures that carry a colour profile are converted to `display`'s
    // colours (sRGB by default).
    explicit PrefetchingPictureLoader(qint64 budgetBytes = defaultBudgetBytes(),
        std::shared_ptr<const DisplayColours> display = srgbDisplay());
    ~PrefetchingPictureLoader() override;
    PrefetchingPictureLoader(const PrefetchingPictureLoader &) = delete;
    PrefetchingPictureLoader &operator=(const PrefetchingPictureLoader &) = delete;

    forms::PicturePtr load(const QByteArray &nativeName) override;
    forms::PicturePtr loadToShowWithin(const QByteArray &nativeName, QSize pixels) override;
    forms::PicturePtr loadInFull(const forms::PicturePtr &picture) override;
    void prefetch(const QByteArray &nativeName, QSize shownWithin) override;
    bool hasAtHand(const QByteArray &nativeName, QSize shownWithin) override;
    // The same for a file named by its whole path that the viewer will load
    // by another name, `loadedAs` (its bare name, once its folder is the
    // current one): the picture named on the command line, read and decoded
    // while the toolkit and the window come up.
    void prefetchPath(const QByteArray &path, const QByteArray &loadedAs, QSize shownWithin);

    // Off: prefetch() does nothing (the benchmark measures both ways).
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Until releaseDecoding(), a file read ahead waits to be decoded: before
    // the QApplication exists the worker may only read the file, since
    // Qt's image readers and plugin paths are set up by that object on its
    // own thread without a lock.
    void holdDecoding();
    void releaseDecoding();

    // Waits until the picture asked for ahead has been read and decoded.
    void waitForPrefetch();
    // The same for a while at most, the gate left as it is; whether it has
    // been (false when nothing is asked for ahead).
    bool waitForPrefetch(std::chrono::milliseconds limit);

    // Whether a worker still reads or decodes, one given up on included.
    // The loader never waits for a worker it has given up on (for a
    // picture no longer wanted, or at its end): such a worker is told to
    // stop and ends on its own, owning what it works on. A program that
    // ends while one still runs ends at once, without the exit handlers
    // Qt's image code would otherwise race with.
    bool workerRunning() const;

    // What the last load did, for tests and the benchmark.
    enum class LastLoad { Direct, Prefetched };
    LastLoad lastLoad() const { return lastLoad_; }

private:
    struct Job;
    // The gate a read-ahead file waits at before it is decoded.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool held = false;
        void wait();
    };
    static void run(Job &job, Gate &gate);
    static void readAndDecode(Job &job, Gate &gate);
    forms::PicturePtr take(const QByteArray &nativeName, QSize shownWithin);
    // Drops the job asked for ahead: the worker is joined when it has
    // finished, and otherwise told to stop and left to end on its own.
    void discard();

    qint64 budgetBytes_;
    bool enabled_ = true;
    qint64 shownBytes_ = 0; // the decoded size of the last picture handed out
    LastLoad lastLoad_ = LastLoad::Direct;
    // Shared with the worker, which may outlive the loader.
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    std::shared_ptr<Job> job_;
    std::thread worker_;
    // How many workers run, those given up on included.
    std::shared_ptr<std::atomic<int>> workers_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace pictures
