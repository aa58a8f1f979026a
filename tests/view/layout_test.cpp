// Layout of the main window and panning of a picture larger than the window.

#include "view_fixture.h"

#include <tuple>
#include <vector>

namespace {

using viewtest::BarState;
using viewtest::barState;
using viewtest::ViewTest;

// Starts the form at chosen window sizes, gives it pictures of chosen pixel sizes and compares
// element positions, bar ranges and picture offsets with worked numbers. Lengths are in twips, 15
// to a pixel. The layout and panning cases set up a state, run a layout pass through a resize or
// Form_Resize and read the elements back, while the right-click cases go through the mouse
// handlers, which lay out only under a condition. A pass empties the caption and puts the picture
// back at its corner, so tests set these beforehand and use them to tell whether a pass ran.
constexpr BarState heldStill { 1, 1, 1 };

// --- one pass from the design state -----------------------------------------

enum class Prop { Left, Top, Width, Height, Visible };

// One element, one property and the value it must have after the first pass. Each element and
// property pair may appear once, because the pair also forms the test name and GoogleTest rejects
// duplicate names.
struct PlacedValue {
    const char *element;
    Prop prop;
    double expected;
};

// Turns the chosen property into a double so that one table column can hold positions, sizes and
// visibility alike.
double read(const forms::Element &e, Prop p)
{
    switch (p) {
    case Prop::Left:
        return e.Left();
    case Prop::Top:
        return e.Top();
    case Prop::Width:
        return e.Width();
    case Prop::Height:
        return e.Height();
    case Prop::Visible:
        // Visibility is mapped to 1 or 0, which is why the rows for s13 and s23 expect 0 for a
        // hidden frame.
        return e.Visible() ? 1 : 0;
    }
    // Reached only if p holds a value outside the enumeration, since each enumerator returns
    // above.
    return 0;
}

std::string placedValueName(const ::testing::TestParamInfo<PlacedValue> &info)
{
    // Indexed by the numeric value of Prop, so the order here must follow the enumerators; a new
    // property needs an entry in both places.
    static const char *const props[] = { "Left", "Top", "Width", "Height", "Visible" };
    return std::string(info.param.element) + "_" + props[int(info.param.prop)];
}

// Repeats the same start for each row, so every property is checked on a fresh form and a failure
// names the one element that is off.
class DesignWindowLayout : public ViewTest, public ::testing::WithParamInterface<PlacedValue> {
protected:
    void SetUp() override
    {
        // Sized before the first showing, so the first Resize is the only
        // pass from the design values; the picture box is empty (960 × 780).
        form.resize(7965, 4350);
        // Must come after the resize: shown first, the form would be laid out once at its design
        // size, and elements that move relative to their own position, such as s23, would end up
        // one shift further.
        form.startUp();
    }
};

// X13 shows the centring: it is 4365 × 1425, so Left is 7965 / 2 - 4365 / 2 = 1800 and Top is 4350
// / 2 - 1425 / 2 = 1462.5.
TEST_P(DesignWindowLayout, PlacesElementForTheWindowSize)
{
    const PlacedValue &row = GetParam();
    const forms::Element *e = form.find(QString::fromLatin1(row.element));
    // A fatal check, so that a misspelt element name ends the test here instead of dereferencing
    // null on the next line.
    ASSERT_NE(e, nullptr);
    // Exact comparison works because the expected values are whole or half twips, which float and
    // double both represent without rounding.
    EXPECT_EQ(read(*e, row.prop), row.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(WorkedExample, DesignWindowLayout, ::testing::Values(
    PlacedValue{"X13",    Prop::Left,    1800},
    PlacedValue{"X13",    Prop::Top,     1462.5},
    PlacedValue{"X2",     Prop::Left,    0},
    PlacedValue{"X2",     Prop::Top,     0},
    PlacedValue{"X2",     Prop::Height,  4350},
    PlacedValue{"Frame1", Prop::Width,   2175},
    PlacedValue{"Frame1", Prop::Height,  2175},
    PlacedValue{"File1",  Prop::Height,  3750},
    PlacedValue{"Dir1",   Prop::Width,   2175},
    PlacedValue{"Dir1",   Prop::Height,  1860},
    PlacedValue{"Drive1", Prop::Width,   2175},
    PlacedValue{"Frame2", Prop::Left,    1},
    PlacedValue{"Frame2", Prop::Top,     0},
    PlacedValue{"Frame2", Prop::Width,   7965},
    PlacedValue{"x11",    Prop::Left,    7140},
    PlacedValue{"Sver",   Prop::Left,    7140},
    PlacedValue{"Razv",   Prop::Left,    7365},
    PlacedValue{"CloseX", Prop::Left,    7620},
    PlacedValue{"Polosa", Prop::Width,   7965},
    PlacedValue{"Image2", Prop::Left,    7440},
    PlacedValue{"Image1", Prop::Left,    0},
    PlacedValue{"Image1", Prop::Top,     0},
    PlacedValue{"s13",    Prop::Visible, 0},
    PlacedValue{"s13",    Prop::Left,    10845},
    PlacedValue{"s23",    Prop::Visible, 0},
    PlacedValue{"s23",    Prop::Top,     5925}), // 3 × 495 + 4440: moved down by its own height
    placedValueName);
// clang-format on

TEST_F(ViewTest, EmptyPictureBoxFitsSoBothBarsAreHeldStill)
{
    // The window is sized before it is shown, so the bars are checked after a single pass with the
    // 960 × 780 box, far smaller than the window on both axes.
    form.resize(7965, 4350);
    form.startUp();
    EXPECT_EQ(barState(form.S1), heldStill);
    EXPECT_EQ(barState(form.S2), heldStill);
    EXPECT_EQ(form.Caption(), QString());
}

// Half of 4351 is 2175.5 and the frame gets 2175, whereas the full-height elements keep the odd
// twip: File1 is 4351 - 600 = 3751 and X2 is 4351. Dir1 follows the floored half, 2175 - 315 =
// 1860.
TEST_F(ViewTest, HalfTheHeightIsFlooredForTheListsFrame)
{
    startAt(7965, 4351);
    EXPECT_EQ(form.Frame1.Height(), 2175);
    EXPECT_EQ(form.Dir1.Height(), 1860);
    EXPECT_EQ(form.File1.Height(), 3751);
    EXPECT_EQ(form.X2.Height(), 4351);
}

// --- the height guard and the minimized window ------------------------------

struct Snapshot {
    // Name, position, size and visibility of each element, in the order of form.elements().
    // Equality depends on that order as well as on the values.
    std::vector<std::tuple<QString, float, float, float, float, bool>> elements;
    BarState s1, s2;
    // Member by member and exact, so a shift of any recorded element or a change in either bar
    // makes two snapshots differ.
    bool operator==(const Snapshot &) const = default;
};

// Records the geometry of the form without the element named in except; an empty name leaves
// nothing out as long as no element is nameless. The guard test excludes X13 because that element
// moves even when the rest must not.
Snapshot snapshot(const Form1 &form, const QString &except)
{
    Snapshot snap;
    for (const forms::Element *e : form.elements()) {
        if (e->name() != except)
            snap.elements.emplace_back(
                e->name(), e->Left(), e->Top(), e->Width(), e->Height(), e->Visible());
    }
    snap.s1 = barState(form.S1);
    snap.s2 = barState(form.S2);
    return snap;
}

struct GuardCase {
    double width, height;
    // True when the height is too low for the layout. The table puts the boundary between 945 and
    // 946, and the row 20000 wide shows that width does not lift the guard.
    bool guarded;
};

class HeightGuard : public ViewTest, public ::testing::WithParamInterface<GuardCase> { };

// The caption is emptied and X13 centred before the height is looked at, so both happen in guarded
// and unguarded rows; the other elements are laid out only in the latter.
TEST_P(HeightGuard, ALowWindowMovesOnlyTheCaptionAndTheSplash)
{
    const GuardCase &c = GetParam();
    form.startUp();
    // A panned picture and a caption are set up so that a pass leaves a visible trace: a guarded
    // resize keeps -750, a full one returns Top to 0.
    form.Image1.setTop(-750);
    form.setCaption(QStringLiteral("photo"));
    const Snapshot before = snapshot(form, QStringLiteral("X13"));

    form.resize(c.width, c.height);

    EXPECT_EQ(form.Caption(), QString());
    // Computed in double and then narrowed to float, the type the element stores. In a window 300
    // wide the result is 150 - 2182.5 = -2032.5, so a negative position is accepted.
    EXPECT_EQ(form.X13.Left(), float(c.width / 2 - 4365 / 2.0));
    EXPECT_EQ(form.X13.Top(), float(c.height / 2 - 1425 / 2.0));
    if (c.guarded) {
        EXPECT_TRUE(snapshot(form, QStringLiteral("X13")) == before);
    } else {
        EXPECT_EQ(form.X2.Height(), float(c.height));
        EXPECT_EQ(form.Image1.Top(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, HeightGuard,
    ::testing::Values(GuardCase { 7965, 945, true }, GuardCase { 20000, 945, true },
        GuardCase { 300, 600, true }, GuardCase { 7965, 946, false }));

// Form_Resize must return at once while minimized, before it even clears the caption. This is
// stricter than the height guard, which still clears it and moves X13.
TEST_F(ViewTest, MinimizedWindowIsLeftAloneUntilRestored)
{
    startAt(7965, 4350);
    form.Image1.setTop(-750);
    form.setWindowState(forms::Window::Minimized);
    // Set after the state change, so the snapshot and caption reflect exactly what precedes the
    // direct Form_Resize call.
    form.setCaption(QStringLiteral("Lumarvo°     by Kestrin"));
    const Snapshot before = snapshot(form, QString());

    form.Form_Resize();

    EXPECT_TRUE(snapshot(form, QString()) == before);
    EXPECT_EQ(form.Caption(), QStringLiteral("Lumarvo°     by Kestrin"));

    // Restoring triggers a pass by itself; no Form_Resize is called here, yet the caption is
    // emptied and the picture returns to the top.
    form.setWindowState(forms::Window::Normal);
    EXPECT_EQ(form.Caption(), QString());
    EXPECT_EQ(form.Image1.Top(), 0);
}

// --- panning: each axis on its own ------------------------------------------

struct AxisCase {
    const char *name;
    int widthPx, heightPx; // the picture, at 15 twips per pixel
    // Expected bar states, with Max in the middle. An axis that fits has Max 1, equal to its start
    // value, so there is nowhere to scroll.
    BarState s1, s2;
    // The Visible flags of the bars' frames. A frame can be flagged visible and still lie outside
    // the window.
    bool s13Shown, s23Shown;
};

class AxisRanges : public ViewTest, public ::testing::WithParamInterface<AxisCase> { };

// Max is the number of whole 375-twip steps in the overhang, but at least 2 and at most 32767. A
// height of 600 px is 9000 twips, 4770 over the 4230 available, giving 12; 290 px hangs over by
// just 120 and still gets 2. A picture of exactly 523 × 282 px fills the inner area and counts as
// fitting.
TEST_P(AxisRanges, AxisLargerThanTheWindowGetsARangeTheOtherIsHeld)
{
    const AxisCase &c = GetParam();
    startAt(7965, 4350);
    showPicture(c.widthPx, c.heightPx);
    // Both offsets start away from zero so that the final checks prove the pass resets them, also
    // on an axis that is held.
    form.Image1.setTop(-375);
    form.Image1.setLeft(-375);

    form.Form_Resize();

    EXPECT_EQ(barState(form.S1), c.s1);
    EXPECT_EQ(barState(form.S2), c.s2);
    EXPECT_EQ(form.s13.Visible(), c.s13Shown);
    EXPECT_EQ(form.s23.Visible(), c.s23Shown);
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_EQ(form.Image1.Left(), 0);
}

// Window 7965 × 4350, 7845 × 4230 inside the sizing frame; the pan step is 375.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Window7965x4350, AxisRanges, ::testing::Values(
    //        name                  w px  h px      S1                S2                s13    s23
    AxisCase{"LargerBothWays",      841,  600,      {1, 12, 1},       {1, 12, 1},       true,  true},
    AxisCase{"TallerAndNarrower",   64,   600,      {1, 12, 1},       heldStill,        true,  false},
    AxisCase{"WiderAndLower",       841,  200,      heldStill,        {1, 12, 1},       false, true},
    AxisCase{"TheAreaInsideTheFrame", 523, 282,     heldStill,        heldStill,        false, false},
    AxisCase{"TheWindowsOuterSize", 531,  290,      {1, 2, 1},        {1, 2, 1},        true,  true},
    AxisCase{"TallerByOneStep",     100,  315,      {1, 2, 1},        heldStill,        true,  false},
    AxisCase{"Fits",                64,   52,       heldStill,        heldStill,        false, false},
    AxisCase{"TallBeyond16Bits",    100,  1000000,  {1, 32767, 1},    heldStill,        true,  false}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ViewTest, TallPassPlacesBothFramesOutOfSight)
{
    startAt(7965, 4350);
    showPicture(841, 600);
    form.Form_Resize();
    EXPECT_EQ(form.s13.Top(), 0);
    // Both bars stop 382.5 short of the window size: 4350 - 382.5 = 3967.5 here and 7965 - 382.5 =
    // 7582.5 for the width of S2.
    EXPECT_EQ(form.S1.Height(), 3967.5);
    EXPECT_EQ(form.s13.Height(), 3967.5);
    EXPECT_EQ(form.s13.Left(), 7965 - 382.5 + 3 * 735); // beyond the right edge
    EXPECT_EQ(form.S2.Width(), 7582.5);
    EXPECT_EQ(form.s23.Width(), 7582.5);
    EXPECT_EQ(form.s23.Left(), 0);
    EXPECT_EQ(form.s23.Top(), 3967.5 + 3 * 495); // beyond the bottom edge
    EXPECT_FALSE(form.S1.effectivelyVisible());
    EXPECT_FALSE(form.S2.effectivelyVisible());
}

// The bars are left at 5 inside a range of 12 before the picture shrinks. The next pass has to
// bring Value as well as Max back to 1, and the picture to its corner.
TEST_F(ViewTest, ShortPictureAfterATallOneIsHeldStill)
{
    startAt(7965, 4350);
    showPicture(841, 600);
    form.Form_Resize();
    form.S1.setValue(5);
    form.S2.setValue(5);

    showPicture(64, 52);
    form.Form_Resize();

    EXPECT_EQ(barState(form.S1), heldStill);
    EXPECT_EQ(barState(form.S2), heldStill);
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_EQ(form.Image1.Left(), 0);
}

enum class Axis { Vertical, Horizontal };

struct PanCase {
    Axis axis;
    int pictureSizePx; // along the axis
    int16_t value;
    // The resulting Top or Left, zero or negative, since panning moves the picture up or left past
    // the window edge.
    float expectedOffset;
};

class PanPositions : public ViewTest, public ::testing::WithParamInterface<PanCase> { };

// Value 1 means no offset; values between 1 and Max give -375 × value; Max gives exactly the
// overhang. With an overhang of 4770, value 11 gives -4125 and value 12 gives -4770 instead of
// -4500, so the far edge is reached.
TEST_P(PanPositions, BarValueMovesThePictureByPanSteps)
{
    const PanCase &c = GetParam();
    startAt(7965, 4350);
    if (c.axis == Axis::Vertical)
        showPicture(200, c.pictureSizePx);
    else
        showPicture(c.pictureSizePx, 200);
    // The range has to be set by a pass first, otherwise the bar would still have Max 1 and no
    // room for the value.
    form.Form_Resize();

    forms::ScrollBar &bar = c.axis == Axis::Vertical ? form.S1 : form.S2;
    bar.setValue(c.value);

    const float offset = c.axis == Axis::Vertical ? form.Image1.Top() : form.Image1.Left();
    EXPECT_EQ(offset, c.expectedOffset);
}

// Vertical: 9000 twips in a window 4350 high (4230 inside the frame), Max
// 12. Horizontal: 12615 twips in a window 7965 wide (7845 inside), Max 12 as
// well. Value Max puts the far edge at the inner edge of the frame.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Steps, PanPositions, ::testing::Values(
    PanCase{Axis::Vertical,   600, 2,  -750},
    PanCase{Axis::Vertical,   600, 3,  -1125},
    PanCase{Axis::Vertical,   600, 11, -4125},
    PanCase{Axis::Vertical,   600, 12, -4770},
    PanCase{Axis::Vertical,   600, 1,  0},
    PanCase{Axis::Vertical,   315, 2,  -495},
    PanCase{Axis::Vertical,   290, 2,  -120},  // the window's outer height: the last 8 px
    PanCase{Axis::Horizontal, 841, 2,  -750},
    PanCase{Axis::Horizontal, 841, 11, -4125},
    PanCase{Axis::Horizontal, 841, 12, -4770},
    PanCase{Axis::Horizontal, 531, 2,  -120},
    PanCase{Axis::Horizontal, 541, 2,  -270}));
// clang-format on

TEST_F(ViewTest, LastPositionOfAClampedRangeShowsTheFarEdge)
{
    startAt(7965, 4350);
    showPicture(100, 1000000);
    form.Form_Resize();
    form.S1.setValue(32767);
    EXPECT_EQ(form.Image1.Top() + form.Image1.Height(), 4230); // the frame's inner edge
}

// --- the bars' frames never show --------------------------------------------

// A frame the user would see: shown and overlapping the window.
bool inSight(const forms::Frame &frame, const Form1 &form)
{
    return frame.Visible() && frame.Left() < form.Width() && frame.Top() < form.Height()
        && frame.Left() + frame.Width() > 0 && frame.Top() + frame.Height() > 0;
}

enum class Step { WideLow, Tall, Small, PictureRightClick, BackgroundRightClick };

struct FramesCase {
    const char *name;
    double width, height; // the window's outer size
    // Applied in order to one form, because the frames' positions carry over from step to step.
    std::vector<Step> steps;
};

class BarFrames : public ViewTest, public ::testing::WithParamInterface<FramesCase> { };

// Checks after each step, not just at the end, so a frame that shows briefly and is then moved
// away still fails the test.
TEST_P(BarFrames, StayOutOfTheWindowAfterEveryStep)
{
    const FramesCase &c = GetParam();
    startAt(c.width, c.height);
    int n = 0;
    for (Step step : c.steps) {
        switch (step) {
        case Step::WideLow: // 2400 × 100 px: wider than any of these windows, lower than all
            showPicture(2400, 100);
            form.Form_Resize();
            break;
        case Step::Tall:
            showPicture(100, 2000);
            form.Form_Resize();
            break;
        case Step::Small:
            showPicture(40, 30);
            form.Form_Resize();
            break;
        case Step::PictureRightClick:
            // Button 2 is the right button; the handlers react differently to button 1.
            form.Image1_MouseDown(forms::MouseArgs { 2, 0, 10, 10 });
            break;
        case Step::BackgroundRightClick:
            form.Form_MouseDown(forms::MouseArgs { 2, 0, 3000, 3000 });
            break;
        }
        // Counted before the checks, so the messages number steps from 1.
        ++n;
        EXPECT_FALSE(inSight(form.s13, form)) << "vertical frame after step " << n;
        EXPECT_FALSE(inSight(form.s23, form))
            << "horizontal frame after step " << n << " at top " << form.s23.Top();
    }
}

// 1024 × 768 and 1280 × 1024 px are maximized windows; 8085 × 4470 the start size.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Passes, BarFrames, ::testing::Values(
    FramesCase{"WideFirstInAMaximizedWindow", 15360, 11520, {Step::WideLow}},
    FramesCase{"WideFirstInALargeWindow",     19200, 15360, {Step::WideLow}},
    FramesCase{"WideFirstInTheStartWindow",   8085,  4470,  {Step::WideLow}},
    FramesCase{"WideAfterTall",               15360, 11520, {Step::Tall, Step::WideLow}},
    FramesCase{"WideAfterSmall",              15360, 11520, {Step::Small, Step::WideLow, Step::WideLow}},
    FramesCase{"RightClicksOnAWidePicture",   15360, 11520,
        {Step::WideLow, Step::PictureRightClick, Step::PictureRightClick, Step::BackgroundRightClick}},
    FramesCase{"TallThenRightClicks",         15360, 11520,
        {Step::Tall, Step::PictureRightClick, Step::BackgroundRightClick}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// --- right-clicks -------------------------------------------------------------

TEST_F(ViewTest, ElevenBackgroundRightClicksMoveTheBarsTheTwelfthLaysOut)
{
    startAt(7965, 4350);
    const float frameLeft = form.s13.Left();
    const forms::MouseArgs right { 2, 0, 3000, 3000 };
    for (int click = 1; click <= 11; ++click) {
        // Set again before each click: if it survives, no pass ran in that click.
        form.setCaption(QStringLiteral("photo"));
        form.Form_MouseDown(right);
        EXPECT_EQ(form.S1.Left(), 765.0f * click) << "click " << click;
        EXPECT_EQ(form.S2.Top(), 3 * form.S1.Height() + form.S1.Top()) << "click " << click;
        EXPECT_EQ(form.Caption(), QStringLiteral("photo")) << "click " << click;
        EXPECT_EQ(form.s13.Left(), frameLeft) << "click " << click;
    }
    ASSERT_EQ(form.S1.Left(), 8415);

    form.Form_MouseDown(right);

    EXPECT_EQ(form.Caption(), QString());
    // The empty box fits, and a pass for a fitting picture pushes the frame on by 3 × 735 = 2205.
    EXPECT_EQ(form.s13.Left(), frameLeft + 2205);
    EXPECT_EQ(form.S1.Left(), 8415); // nothing sets it back
}

// S1.Left staying at 0 is the evidence, as a right click would have made it 765.
TEST_F(ViewTest, LeftClickOnTheBackgroundHasNoRightClickPart)
{
    startAt(7965, 4350);
    form.Form_MouseDown(forms::MouseArgs { 1, 0, 3000, 3000 });
    EXPECT_EQ(form.S1.Left(), 0);
}

TEST_F(ViewTest, PictureRightClickMovesTheFramesUnlessTheBarFrameIsAtTheWindowWidth)
{
    startAt(7965, 4350);
    const forms::MouseArgs right { 2, 0, 10, 10 };
    const float frameLeft = form.s13.Left();
    const float frameTop = form.s23.Top();
    form.setCaption(QStringLiteral("photo"));

    form.Image1_MouseDown(right);

    EXPECT_EQ(form.s13.Left(), frameLeft + 2205);
    EXPECT_EQ(form.s23.Top(), frameTop + 3 * 495);
    EXPECT_EQ(form.Caption(), QStringLiteral("photo"));

    // Exactly the window width is the value that makes the next right click run a pass; the first
    // click, from the frame's usual place, just shifted both frames and kept the caption.
    form.s13.setLeft(7965);
    form.Image1_MouseDown(right);

    EXPECT_EQ(form.Caption(), QString());
    EXPECT_EQ(form.s13.Left(), 7965 + 2205); // the short-picture pass moved it on
}

} // namespace
