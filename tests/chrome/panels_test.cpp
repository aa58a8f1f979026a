// The auto-hiding panels as a state machine: sequences of pointer moves,
// clicks and timer ticks, and what is shown after them.

#include "app/form1.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using forms::MouseArgs;

namespace {

enum class Ev {
    Strip, // pointer over the hot strip Image3
    StripClick, // click on the hot strip
    Button, // pointer over "Открыть папку"
    Files, // pointer over the file list
    Picture, // pointer over the picture Image1
    Tab, // pointer over the tab Image2
    Bare, // pointer over the bare window
    Tick, // Timer2's interval has run out
};

struct Shown {
    bool panel = false; // X2
    bool lists = false; // Frame1
    bool button = true; // Command1
    bool toolbar = false; // Frame2
    bool arrow = true; // Line1, Line2, Line3
    bool timer = false; // Timer2.Enabled
    bool operator==(const Shown &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Shown &s)
{
    return os << "{panel " << s.panel << ", lists " << s.lists << ", button " << s.button
              << ", toolbar " << s.toolbar << ", arrow " << s.arrow << ", timer " << s.timer << "}";
}

struct PanelCase {
    const char *name;
    std::vector<Ev> events;
    Shown expected;
};

class Panels : public ::testing::TestWithParam<PanelCase> {
protected:
    Panels() { form.startUp(); }

    // Delivers an event the way the presenter does: through the element's
    // event, as wired by the event table.
    void deliver(Ev ev)
    {
        const MouseArgs move { 0, 0, 30, 30 };
        switch (ev) {
        case Ev::Strip:
            form.Image3.MouseMove(move);
            break;
        case Ev::StripClick:
            form.Image3.Click();
            break;
        case Ev::Button:
            form.Command1.MouseMove(move);
            break;
        case Ev::Files:
            form.File1.MouseMove(move);
            break;
        case Ev::Picture:
            form.Image1.MouseMove(move);
            break;
        case Ev::Tab:
            form.Image2.MouseMove(move);
            break;
        case Ev::Bare:
            form.MouseMove(move);
            break;
        case Ev::Tick:
            form.Timer2.tick();
            break;
        }
    }

    Shown shown() const
    {
        return { form.X2.Visible(), form.Frame1.Visible(), form.Command1.Visible(),
            form.Frame2.Visible(), form.Line1.Visible(), form.Timer2.Enabled() };
    }

    fakes::Services services;
    Form1 form { services.runtime };
};

TEST_P(Panels, EventSequenceLeavesThePanelsAsExpected)
{
    for (Ev ev : GetParam().events)
        deliver(ev);
    EXPECT_EQ(shown(), GetParam().expected);
    // The three lines of the arrow go together.
    EXPECT_EQ(form.Line2.Visible(), form.Line1.Visible());
    EXPECT_EQ(form.Line3.Visible(), form.Line1.Visible());
    // No procedure hides the tab.
    EXPECT_TRUE(form.Image2.Visible());
}

// Expected states, written out field by field: panel, lists, button,
// toolbar, arrow, timer.
constexpr Shown start { false, false, true, false, true, false };
constexpr Shown panelOpen { true, false, true, false, true, false };

INSTANTIATE_TEST_SUITE_P(Sequences, Panels,
    ::testing::Values(PanelCase { "AtStart", {}, start },
        PanelCase { "StripOpensThePanel", { Ev::Strip }, panelOpen },
        PanelCase { "PictureClosesItAtOnce", { Ev::Picture, Ev::Strip, Ev::Picture }, start },
        PanelCase { "TabShowsTheToolbar", { Ev::Tab }, { false, false, true, true, true, false } },
        PanelCase { "PictureHidesBothPanels", { Ev::Tab, Ev::Strip, Ev::Picture }, start },
        PanelCase { "BareWindowHidesTheToolbarAtOnceAndArmsTheTimer",
            { Ev::Tab, Ev::Strip, Ev::Bare }, { true, false, true, false, true, true } },
        PanelCase { "TickClosesThePanel", { Ev::Strip, Ev::Bare, Ev::Tick }, start },
        PanelCase {
            "StripWithinTheSecondDoesNotStopTheTimer", { Ev::Bare, Ev::Strip, Ev::Tick }, start },
        PanelCase { "NextMoveOverTheStripReopensForGood",
            { Ev::Bare, Ev::Strip, Ev::Tick, Ev::Strip, Ev::Tick }, panelOpen },
        PanelCase {
            "ClickOnTheStripStopsTheTimer", { Ev::Bare, Ev::StripClick, Ev::Tick }, panelOpen },
        PanelCase { "ClickWithoutTimerOpens", { Ev::StripClick }, panelOpen },
        PanelCase { "MovesInsideThePanelDoNotStopTheTimer",
            { Ev::Strip, Ev::Bare, Ev::Button, Ev::Files, Ev::Tick },
            { false, false, true, false, false, false } },
        PanelCase { "ButtonGivesWayToTheLists", { Ev::Strip, Ev::Button },
            { true, true, false, false, true, false } },
        PanelCase { "FileListFoldsTheListsAndRemovesTheArrow", { Ev::Strip, Ev::Button, Ev::Files },
            { true, false, true, false, false, false } },
        PanelCase { "ArrowStaysGone", { Ev::Strip, Ev::Files, Ev::Picture, Ev::Strip, Ev::Button },
            { true, true, false, false, false, false } },
        PanelCase { "PanelReopensShowingTheLists",
            { Ev::Strip, Ev::Button, Ev::Picture, Ev::Strip },
            { true, true, false, false, true, false } },
        PanelCase { "ToolbarStaysOverTheFilePanel", { Ev::Tab, Ev::Strip, Ev::Button, Ev::Files },
            { true, false, true, true, false, false } },
        PanelCase { "NoTimerHidesTheToolbar", { Ev::Bare, Ev::Tab, Ev::Tick },
            { false, false, true, true, true, false } },
        PanelCase { "TickWithTheTimerOffDoesNothing", { Ev::Strip, Ev::Tick }, panelOpen }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Panels, RepeatedMovesOverTheBareWindowDoNotRestartTheTimer)
{
    // The presenter starts the clock when Enabled changes; further moves must
    // not tell it anything, so the panel closes one second after the first.
    int enabledChanges = 0;
    form.Timer2.observe([&](forms::Element &, forms::Property p) {
        enabledChanges += p == forms::Property::Enabled;
    });
    deliver(Ev::Bare);
    deliver(Ev::Bare);
    deliver(Ev::Bare);
    EXPECT_EQ(enabledChanges, 1);
    EXPECT_TRUE(form.Timer2.Enabled());
    EXPECT_EQ(form.Timer2.Interval(), 1000);
}

} // namespace
