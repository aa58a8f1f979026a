#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

namespace pictures {

// How long one picture may take to decode. A file that needs longer on this
// machine is refused: no real picture the viewer shows comes near it, and a
// crafted one must not hold the window.
inline constexpr std::chrono::seconds decodeTimeLimit { 6 };

// The sanitizer builds run the decoders several times slower; the bounds
// that follow a file's data allow for it (decodeTimeLimit stays the same).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int decoderSlowdown = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int decoderSlowdown = 4;
#else
inline constexpr int decoderSlowdown = 1;
#endif
#else
inline constexpr int decoderSlowdown = 1;
#endif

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
// unless someone asks. A bound set inside another ends no later than that
// one (a decoder narrows the load's bound to what its file's data can
// need). With `abandoned`, the time is also up once that flag is set: the
// picture is no longer wanted (the program ends, another file is read
// ahead instead).
class DecodeDeadline {
public:
    explicit DecodeDeadline(ThreadCpuClock::duration limit = decodeTimeLimit,
        const std::atomic<bool> *abandoned = nullptr)
        : previous_(current())
        , previousAbandoned_(abandonedFlag())
    {
        current() = std::min(previous_, ThreadCpuClock::now() + limit);
        if (abandoned)
            abandonedFlag() = abandoned;
    }
    ~DecodeDeadline()
    {
        current() = previous_;
        abandonedFlag() = previousAbandoned_;
    }
    DecodeDeadline(const DecodeDeadline &) = delete;
    DecodeDeadline &operator=(const DecodeDeadline &) = delete;

    // Whether a bound is set on this thread.
    static bool isSet() { return current() != ThreadCpuClock::time_point::max(); }

    static bool timeIsUp()
    {
        const std::atomic<bool> *abandoned = abandonedFlag();
        if (abandoned && abandoned->load(std::memory_order_relaxed))
            return true;
        return current() != ThreadCpuClock::time_point::max() && ThreadCpuClock::now() > current();
    }

private:
    static ThreadCpuClock::time_point &current()
    {
        thread_local ThreadCpuClock::time_point deadline = ThreadCpuClock::time_point::max();
        return deadline;
    }
    static const std::atomic<bool> *&abandonedFlag()
    {
        thread_local const std::atomic<bool> *flag = nullptr;
        return flag;
    }

    ThreadCpuClock::time_point previous_;
    const std::atomic<bool> *previousAbandoned_;
};

} // namespace pictures
