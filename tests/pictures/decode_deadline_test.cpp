// The decode-time bound counts the decoding thread's own processor time: a
// thread that waits (for its turn on a busy machine) keeps its time, one that
// computes uses it up.

#include "named_case.h"
#include "pictures/formats/jpeg_scans.h"
#include "pictures/loading/decode_deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using test_support::PrintTo;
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

TEST(DecodeDeadlineTest, ABoundInsideAnotherEndsNoLaterThanIt)
{
    const DecodeDeadline outer(1ms);
    const DecodeDeadline inner(1h);
    volatile unsigned sink = 0;
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!DecodeDeadline::timeIsUp() && std::chrono::steady_clock::now() < giveUp)
        sink = sink + 1;
    EXPECT_TRUE(DecodeDeadline::timeIsUp());
}

TEST(DecodeDeadlineTest, APictureNoLongerWantedHasNoTimeLeft)
{
    std::atomic<bool> abandoned { false };
    const DecodeDeadline deadline(1h, &abandoned);
    {
        const DecodeDeadline narrower(30min); // keeps the flag of the one around it
        EXPECT_FALSE(DecodeDeadline::timeIsUp());
        abandoned = true;
        EXPECT_TRUE(DecodeDeadline::timeIsUp());
    }
    EXPECT_TRUE(DecodeDeadline::timeIsUp());
}

// The bound of a JPEG's decode follows what its data can carry.
struct LimitCase {
    const char *name;
    pictures::JpegScans scans;
    std::chrono::milliseconds atLeast, atMost; // before the sanitizer build's factor
};

class JpegDecodeTimeLimit : public testing::TestWithParam<LimitCase> { };

TEST_P(JpegDecodeTimeLimit, FollowsTheData)
{
    const LimitCase &c = GetParam();
    const auto limit = pictures::jpegDecodeTimeLimit(c.scans);
    EXPECT_GE(limit,
        std::min<std::chrono::nanoseconds>(
            c.atLeast * pictures::decoderSlowdown, pictures::decodeTimeLimit));
    EXPECT_LE(limit,
        std::min<std::chrono::nanoseconds>(
            c.atMost * pictures::decoderSlowdown, pictures::decodeTimeLimit));
}

INSTANTIATE_TEST_SUITE_P(Files, JpegDecodeTimeLimit,
    testing::Values(
        // A camera's 100-megapixel progressive picture: the whole bound.
        LimitCase {
            "RealProgressive100Megapixels", { 12000, 8333, false, 10, 30'000'000 }, 5900ms, 6s },
        // The same as one scan decodes in about half the time.
        LimitCase { "RealBaseline100Megapixels", { 12000, 8333, false, 1, 30'000'000 }, 3s, 4s },
        LimitCase { "SmallPicture", { 640, 480, false, 10, 60'000 }, 1s, 1100ms },
        // A kilobyte of arithmetic-coded data claiming a hundred megapixels.
        LimitCase { "KilobyteGiant", { 10000, 10000, true, 10, 1200 }, 1s, 1500ms },
        LimitCase { "KilobyteGiantOfNinetyScans", { 10000, 10000, true, 99, 5000 }, 1s, 2s }),
    [](const testing::TestParamInfo<LimitCase> &info) { return info.param.name; });

} // namespace
