#pragma once

#include <chrono>

namespace pictures {

// How long one picture may take to decode. A file that needs longer on this
// machine is refused: no real picture the viewer shows comes near it, and a
// crafted one must not hold the window.
inline constexpr std::chrono::seconds decodeTimeLimit { 6 };

// The decode-time bound of the calling thread: a decoder that can stop part
// way (the JPEG decoder, between rows and scans) asks timeIsUp() as it goes.
// Set for the duration of one decode by a DecodeDeadline; none is set
// unless someone asks.
class DecodeDeadline {
public:
    explicit DecodeDeadline(std::chrono::steady_clock::duration limit = decodeTimeLimit)
        : previous_(current())
    {
        current() = std::chrono::steady_clock::now() + limit;
    }
    ~DecodeDeadline() { current() = previous_; }
    DecodeDeadline(const DecodeDeadline &) = delete;
    DecodeDeadline &operator=(const DecodeDeadline &) = delete;

    static bool timeIsUp()
    {
        return current() != std::chrono::steady_clock::time_point::max()
            && std::chrono::steady_clock::now() > current();
    }

private:
    static std::chrono::steady_clock::time_point &current()
    {
        thread_local std::chrono::steady_clock::time_point deadline
            = std::chrono::steady_clock::time_point::max();
        return deadline;
    }

    std::chrono::steady_clock::time_point previous_;
};

} // namespace pictures
