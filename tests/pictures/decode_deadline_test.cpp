// The decode-time bound counts the decoding thread's own processor time: a
// thread that waits (for its turn on a busy machine) keeps its time, one that
// computes uses it up.

#include "pictures/decode_deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using pictures::DecodeDeadline;

TEST(DecodeDeadlineTest, WaitingDoesNotUseUpTheTime)
{
    const DecodeDeadline deadline(50ms);
    std::this_thread::sleep_for(200ms); // descheduled: no processor time used
    EXPECT_FALSE(DecodeDeadline::timeIsUp());
}

TEST(DecodeDeadlineTest, ComputingUsesItUpAndTheBoundEndsWithItsScope)
{
    {
        const DecodeDeadline deadline(20ms);
        volatile unsigned sink = 0;
        // Bounded by the wall clock too, so a broken clock fails instead of hanging.
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        while (!DecodeDeadline::timeIsUp() && std::chrono::steady_clock::now() < giveUp)
            sink = sink + 1;
        EXPECT_TRUE(DecodeDeadline::timeIsUp());
    }
    EXPECT_FALSE(DecodeDeadline::timeIsUp()) << "no bound outside a DecodeDeadline";
}

} // namespace
