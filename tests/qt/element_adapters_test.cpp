// Every kind of element that has a widget has its adapter in the table; the
// timers, run by the window view on QTimers, have none.

#include "qt/element_adapters.h"

#include <gtest/gtest.h>

namespace {

using forms::ElementKind;

class Adapters : public ::testing::TestWithParam<ElementKind> { };

TEST_P(Adapters, EveryKindWithAWidgetHasOne)
{
    EXPECT_NE(qtui::adapterFor(GetParam()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Adapters,
    ::testing::Values(ElementKind::PictureBox, ElementKind::Label, ElementKind::Frame,
        ElementKind::CommandButton, ElementKind::ComboBox, ElementKind::DriveList,
        ElementKind::DirList, ElementKind::FileList, ElementKind::VScrollBar,
        ElementKind::HScrollBar, ElementKind::Line));

TEST(Adapters, TimersHaveNone)
{
    EXPECT_EQ(qtui::adapterFor(ElementKind::Timer), nullptr);
}

TEST(Adapters, TheTwoScrollBarsAreNotOneAdapter)
{
    EXPECT_NE(qtui::adapterFor(ElementKind::VScrollBar), qtui::adapterFor(ElementKind::HScrollBar));
}

} // namespace
