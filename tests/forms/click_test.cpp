// Clicks as the model makes them from presses and releases: a press and a
// release on the same element, or both on the bare window.

#include "fakes.h"
#include "forms/forms.h"
#include "named_case.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using forms::ClickTracker;
using forms::Element;
using test_support::PrintTo;

// One pointer step: a press, a release or a double click, on the element at
// an index of the fixture's two elements (-1: the bare window).
enum class Step { Press, Release, ReleaseNamingNoButton, DoubleClick };
// The index is read for presses and releases alone: the loop reports a double click to the tracker
// without an element, so the 0 beside Step::DoubleClick in the table has no effect.
struct Input {
    Step step;
    int on;
};

struct ClickCase {
    const char *name;
    std::vector<Input> inputs;
    std::vector<int> clicks; // where each release that clicked landed
};

// Members are built in the order they are declared and destroyed in reverse. The window takes the
// services' runtime and the boxes take the window, so keep services first and the boxes last.
class Clicks : public ::testing::TestWithParam<ClickCase> {
protected:
    fakes::Services services;
    forms::Window window { services.runtime, QStringLiteral("W") };
    forms::PictureBox a { window, "A" };
    forms::PictureBox b { window, "B" };

    // A negative index gives null, which stands for the bare window; 0 gives a, and other values
    // give b, so a mistyped 2 in the table would pass silently as b.
    Element *at(int index)
    {
        return index < 0 ? nullptr : index == 0 ? &a : static_cast<Element *>(&b);
    }
};

TEST_P(Clicks, AreAPressAndAReleaseOnTheSameElement)
{
    // A new tracker for each row, so that no press is left over from the row before.
    ClickTracker tracker;
    std::vector<int> clicks;
    for (const Input &in : GetParam().inputs) {
        switch (in.step) {
        case Step::Press:
            tracker.pressed(at(in.on));
            break;
        case Step::DoubleClick:
            tracker.doubleClicked();
            break;
        case Step::Release:
        case Step::ReleaseNamingNoButton:
            // The second argument is false for ReleaseNamingNoButton. Such a release makes no
            // click and still uses up the press: in the row with press 0, that release, then an
            // ordinary release on 0, the expected list is empty.
            if (tracker.released(at(in.on), in.step == Step::Release))
                clicks.push_back(in.on);
            break;
        }
    }
    EXPECT_EQ(clicks, GetParam().clicks);
}

constexpr int bare = -1;
constexpr Step press = Step::Press;
constexpr Step release = Step::Release;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sequences, Clicks, ::testing::Values(
    ClickCase{"PressAndReleaseOnOneElement",     {{press, 0}, {release, 0}},                     {0}},
    ClickCase{"ReleasedOnAnother",               {{press, 0}, {release, 1}},                     {}},
    ClickCase{"PressedOnTheBareWindow",          {{press, bare}, {release, bare}},               {bare}},
    ClickCase{"FromAnElementOntoTheBareWindow",  {{press, 0}, {release, bare}},                  {}},
    ClickCase{"ReleaseWithoutAPress",            {{release, 0}},                                 {}},
    ClickCase{"OneReleasePerPress",              {{press, 1}, {release, 1}, {release, 1}},       {1}},
    ClickCase{"TheLastPressCounts",              {{press, 0}, {press, 1}, {release, 1}},         {1}},
    ClickCase{"ADoubleClickEndsThePress",        {{press, 0}, {Step::DoubleClick, 0}, {release, 0}}, {}},
    ClickCase{"AReleaseNamingNoButton",          {{press, 0}, {Step::ReleaseNamingNoButton, 0}, {release, 0}}, {}},
    ClickCase{"TwoClicksInARow",                 {{press, 0}, {release, 0}, {press, 1}, {release, 1}}, {0, 1}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(ClickTracker, ForgetsThePressWhenTheElementsGo)
{
    fakes::Services services;
    forms::Window window { services.runtime, QStringLiteral("W") };
    forms::PictureBox a { window, "A" };
    ClickTracker tracker;
    tracker.pressed(&a);
    tracker.forget();
    EXPECT_FALSE(tracker.released(&a, true));
    // Null is a real place to press, so the tracker must tell "no press" from "a press on the bare
    // window". If forget() merely set the pressed element to null, this release would count as a
    // click.
    EXPECT_FALSE(tracker.released(nullptr, true));
}

} // namespace
