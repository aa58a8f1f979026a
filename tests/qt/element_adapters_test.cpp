// Every kind of element that has a widget has its adapter; the timers, run
// by the window view on QTimers, have none. The kinds are walked from the
// first up to the last, so a new kind is checked as it is added.

#include "qt/element_adapters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using forms::ElementKind;

std::vector<ElementKind> kindsWithAWidget()
{
    std::vector<ElementKind> kinds;
    for (int k = 0; k <= int(ElementKind::Last); ++k) {
        if (ElementKind(k) != ElementKind::Timer)
            kinds.push_back(ElementKind(k));
    }
    return kinds;
}

class Adapters : public ::testing::TestWithParam<ElementKind> { };

TEST_P(Adapters, EveryKindWithAWidgetHasOne)
{
    EXPECT_NE(qtui::adapterFor(GetParam()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Adapters, ::testing::ValuesIn(kindsWithAWidget()));

TEST(Adapters, TimersHaveNone)
{
    EXPECT_EQ(qtui::adapterFor(ElementKind::Timer), nullptr);
}

TEST(Adapters, TheTwoScrollBarsAreNotOneAdapter)
{
    EXPECT_NE(qtui::adapterFor(ElementKind::VScrollBar), qtui::adapterFor(ElementKind::HScrollBar));
}

} // namespace
