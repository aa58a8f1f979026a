#include "qt/qt_services.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ClockRandom, DrawsInTheHalfOpenUnitRange)
{
    qtui::ClockRandom random;
    double low = 1, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const double v = random.next();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 0.001);
    EXPECT_GT(high, 0.999);
}

TEST(ClockRandom, ReseedsInQuickSuccessionGiveDifferentSequences)
{
    qtui::ClockRandom random;
    std::set<double> firstDraws;
    for (int i = 0; i < 50; ++i) {
        random.randomize();
        firstDraws.insert(random.next());
    }
    EXPECT_EQ(firstDraws.size(), 50u);
}

} // namespace
