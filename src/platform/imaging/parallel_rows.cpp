#include "parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pictures {

namespace {

// One call's parts, shared with the threads that take some of them; a
// thread that comes late holds it alive but finds every part taken.
//
// The body may throw (it allocates). A throw on any thread is kept, the
// parts not yet begun are skipped, and the call rethrows it once every part
// begun has ended: no thread is still in the body when the caller's frame,
// which owns it, unwinds.
struct Job {
    const std::function<void(int, int)> *body = nullptr;
    int rows = 0;
    int parts = 0;
    std::atomic<int> next { 0 };
    std::atomic<int> done { 0 };
    std::atomic<bool> failed { false };
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr failure; // the first throw, under mutex

    // Takes and runs parts until none is left.
    void work()
    {
        for (;;) {
            const int part = next.fetch_add(1);
            if (part >= parts)
                return;
            if (!failed.load(std::memory_order_relaxed)) {
                try {
                    (*body)(int(static_cast<long long>(rows) * part / parts),
                        int(static_cast<long long>(rows) * (part + 1) / parts));
                } catch (...) {
                    const std::lock_guard lock(mutex);
                    if (!failure)
                        failure = std::current_exception();
                    failed.store(true, std::memory_order_relaxed);
                }
            }
            if (done.fetch_add(1) + 1 == parts) {
                const std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

class Workers {
public:
    explicit Workers(int count)
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this] { run(); });
    }

    ~Workers()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread &thread : threads_)
            thread.join();
    }

    int count() const { return int(threads_.size()); }

    // Runs the job with the workers; false (nothing done) while another
    // call has them.
    bool run(const std::shared_ptr<Job> &job)
    {
        const std::unique_lock busy(busy_, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        {
            const std::lock_guard lock(mutex_);
            job_ = job;
            ++generation_;
        }
        wake_.notify_all();
        job->work();
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done.load() == job->parts; });
        const std::exception_ptr failure = job->failure;
        lock.unlock();
        {
            const std::lock_guard drop(mutex_);
            job_.reset();
        }
        if (failure)
            std::rethrow_exception(failure);
        return true;
    }

private:
    void run()
    {
        unsigned long seen = 0;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
                if (stopping_)
                    return;
                seen = generation_;
                job = job_;
            }
            if (job)
                job->work();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex busy_; // held by the call that has the workers
    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Job> job_;
    unsigned long generation_ = 0;
    bool stopping_ = false;
};

Workers &workers()
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    static Workers pool(int(std::min(hardware, 8u)) - 1);
    return pool;
}

} // namespace

void forRows(int rows, double work, const std::function<void(int begin, int end)> &body)
{
    // A part is worth handing to another thread from about this much work;
    // below it waking one costs more than it saves.
    constexpr double workPerPart = 2e6;
    const int parts = int(std::min<double>({ 64.0, double(rows), std::floor(work / workPerPart) }));
    if (parts <= 1 || workers().count() == 0) {
        body(0, rows);
        return;
    }
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->rows = rows;
    job->parts = parts;
    if (!workers().run(job))
        body(0, rows); // another picture has the threads: this one runs alone
}

} // namespace pictures
