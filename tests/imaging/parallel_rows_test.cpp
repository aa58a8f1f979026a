// Rows split over threads: every row done once, and a body that throws on
// any thread (it allocates) ends the call with that exception, after every
// part that had begun, so no thread is left inside the caller's body.

#include "imaging/parallel_rows.h"
#include "named_case.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using test_support::PrintTo;

// Work enough for every part to go to a thread of its own.
constexpr double plentyOfWork = 1e9;

TEST(ForRows, DoesEveryRowOnce)
{
    std::vector<std::atomic<int>> done(5000);
    pictures::forRows(int(done.size()), plentyOfWork, [&](int begin, int end) {
        for (int row = begin; row < end; ++row)
            done[size_t(row)].fetch_add(1);
    });
    for (size_t row = 0; row < done.size(); ++row)
        ASSERT_EQ(done[row].load(), 1) << "row " << row;
}

struct ThrowCase {
    const char *name;
    bool onTheCallingThread; // else on one of the pool's threads
};

class ForRowsThrow : public testing::TestWithParam<ThrowCase> { };

TEST_P(ForRowsThrow, EndsWithTheExceptionOnceNoPartIsRunning)
{
    const std::thread::id caller = std::this_thread::get_id();
    const bool onCaller = GetParam().onTheCallingThread;
    std::atomic<int> inside { 0 };
    std::atomic<int> after { 0 }; // parts still in the body when the call ended
    std::atomic<bool> ended { false };
    std::atomic<bool> thrown { false };
    auto body = [&](int begin, int) {
        inside.fetch_add(1);
        const bool here = std::this_thread::get_id() == caller;
        // The first part on the chosen kind of thread throws; the others
        // take a little while, so that some are running when it does.
        if (here == onCaller && !thrown.exchange(true)) {
            inside.fetch_sub(1);
            throw std::bad_alloc();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100 + begin));
        if (ended.load())
            after.fetch_add(1);
        inside.fetch_sub(1);
    };

    bool caught = false;
    // On a machine with one core there are no pool threads: nothing to
    // throw on but the caller, and the case is the other one.
    if (!onCaller && std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "no second thread on this machine";
    for (int attempt = 0; attempt < 50 && !thrown.load(); ++attempt) {
        try {
            pictures::forRows(64, plentyOfWork, body);
        } catch (const std::bad_alloc &) {
            caught = true;
        }
    }
    ended.store(true);
    ASSERT_TRUE(thrown.load()) << "no part ran on the chosen kind of thread";
    EXPECT_TRUE(caught);
    EXPECT_EQ(inside.load(), 0) << "a part was still in the body when the call ended";
    EXPECT_EQ(after.load(), 0);

    // The threads are kept and serve the next call.
    std::atomic<int> rows { 0 };
    pictures::forRows(64, plentyOfWork, [&](int begin, int end) { rows.fetch_add(end - begin); });
    EXPECT_EQ(rows.load(), 64);
}

INSTANTIATE_TEST_SUITE_P(Threads, ForRowsThrow,
    testing::Values(ThrowCase { "calling_thread", true }, ThrowCase { "pool_thread", false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
