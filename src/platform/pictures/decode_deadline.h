#pragma once

#include <chrono>
#include <ctime>

namespace pictures {

// How long one picture may take to decode. A file that needs longer on this
// machine is refused: no real picture the viewer shows comes near it, and a
// crafted one must not hold the window.
inline constexpr std::chrono::seconds decodeTimeLimit { 6 };

// The processor time the calling thread has used. The decode-time bound
// counts it rather than the time on the wall, so that a busy machine, where
// the decoding thread waits for its turn, does not refuse a real picture.
struct ThreadCpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCpuClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept
    {
        timespec t {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

// The decode-time bound of the calling thread: a decoder that can stop part
// way (the JPEG decoder, between rows and scans) asks timeIsUp() as it goes.
// Set for the duration of one decode by a DecodeDeadline; none is set
// unless someone asks.
class DecodeDeadline {
public:
    explicit DecodeDeadline(ThreadCpuClock::duration limit = decodeTimeLimit)
        : previous_(current())
    {
        current() = ThreadCpuClock::now() + limit;
    }
    ~DecodeDeadline() { current() = previous_; }
    DecodeDeadline(const DecodeDeadline &) = delete;
    DecodeDeadline &operator=(const DecodeDeadline &) = delete;

    static bool timeIsUp()
    {
        return current() != ThreadCpuClock::time_point::max() && ThreadCpuClock::now() > current();
    }

private:
    static ThreadCpuClock::time_point &current()
    {
        thread_local ThreadCpuClock::time_point deadline = ThreadCpuClock::time_point::max();
        return deadline;
    }

    ThreadCpuClock::time_point previous_;
};

} // namespace pictures
