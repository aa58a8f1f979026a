#pragma once

// Loading a picture while the window stays responsive.

#include "forms/services.h"
#include "held_input.h"

#include <QObject>

class QEventLoop;

#include <chrono>
#include <functional>
#include <memory>

namespace qtui {

// Runs every load of another loader on a worker thread, and meanwhile keeps
// the windows painting and the window system's close working: the user's
// input is held and delivered in order after the load (HeldInput), except
// F4, which ends the program as always. A load
// that has not finished within the limit is refused like a file that cannot
// be read; its worker finishes on its own and the next load waits for it
// first, so two decodes never hold their memory at once. When the program
// ends during a load, the load is abandoned and the program does not wait
// for it.
class WaitingPictureLoader : public QObject, public forms::PictureLoader {
public:
    explicit WaitingPictureLoader(forms::PictureLoader &loader, std::chrono::milliseconds limit);
    // A worker still decoding is not waited for: the process ends at once.
    ~WaitingPictureLoader() override;

    forms::PicturePtr load(const QByteArray &nativeName) override;
    forms::PicturePtr loadToShowWithin(const QByteArray &nativeName, QSize pixels) override;
    // On the worker too, under the same limit: a full decode can be as slow
    // as any load.
    forms::PicturePtr loadInFull(const forms::PicturePtr &picture) override;
    // Passed on while no load runs; skipped while one given up on still does.
    void prefetch(const QByteArray &nativeName, QSize shownWithin) override;
    bool hasAtHand(const QByteArray &nativeName, QSize shownWithin) override;

    // Whether a worker is still loading, a load given up on included.
    bool busy() const;
    // Whether some load is being waited for on this thread now: the window
    // then paints what the model held before the load (see PictureWidget).
    static bool waiting();

    struct Job;

protected:
    void customEvent(QEvent *event) override;

private:
    forms::PicturePtr run(std::function<forms::PicturePtr()> work, const QByteArray &nativeName);
    // Runs the event loop, input held back, until the job is done, the time
    // is up or the program ends; true when the job is done.
    bool waitFor(const std::shared_ptr<Job> &job, std::chrono::steady_clock::time_point until);

    forms::PictureLoader &loader_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<Job> running_;
    QEventLoop *loop_ = nullptr;
    bool wokenByJob_ = false;
    HeldInput input_;
};

} // namespace qtui
