// Zoom to a percentage, shrink to the window, and the two fixation modes.

#include "view_fixture.h"

namespace {

using viewtest::BarState;
using viewtest::barState;
using viewtest::ViewTest;

// The tests compare this text character by character, the \r\n between its two lines included, so
// a change of wording in the form has to be repeated here.
const QString zoomFailureText
    = QStringLiteral("Допущена ошибка при масштабировании изображения\r\n"
                     "Допустимые параметры масштабирования: от 1 до 426 %");
const QString zoomFailureTitle
    = QStringLiteral("Супер Критическая Ошибка - можно идти и топиться !");

// --- apply zoom ---------------------------------------------------------------

struct ZoomCase {
    // Becomes the last part of the test's name in gtest, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char *name;
    int widthPx, heightPx;
    // Goes into Combo1 as if typed, which lets a case use a fraction such as "0.5".
    const char *text;
    // In twips, already floored: 10 pixels are 150 twips, 425 % of that is 637.5, and the row
    // expects 637.
    float width, height;
};

class Zoom : public ViewTest, public ::testing::WithParamInterface<ZoomCase> { };

TEST_P(Zoom, ScalesFromTheNaturalSizeAndFloors)
{
    const ZoomCase &c = GetParam();
    startAt(7965, 4350);
    showPicture(c.widthPx, c.heightPx);
    // An earlier zoom must not accumulate.
    form.Combo1.setText(QStringLiteral("300"));
    form.Command6_Click();
    // Moves the picture off the top, so the check of Top below shows that the second zoom put it
    // back to 0.
    form.Image1.setTop(-750);

    form.Combo1.setText(QString::fromLatin1(c.text));
    form.Command6_Click();

    // Counted from 15 twips a pixel: 67 pixels are 1005 twips, and 110 % gives 1105. Scaled from
    // the 3015 twips of the 300 % zoom it would be 3316.
    EXPECT_EQ(form.Image1.Width(), c.width);
    EXPECT_EQ(form.Image1.Height(), c.height);
    // Holds at 100 % too: a zoom to the natural size still leaves Stretch on.
    EXPECT_TRUE(form.Image1.Stretch());
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_EQ(form.Image1.Left(), 0);
    EXPECT_TRUE(s.messages.shown.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Percentages, Zoom, ::testing::Values(
    //       name              w px  h px  text   Width   Height
    ZoomCase{"P110",           67,   49,   "110", 1105,   808},  // floors of 1105.5 and 808.5
    ZoomCase{"P10OnePixelHigh",20,   1,    "10",  30,     1},    // floor of 1.5
    ZoomCase{"P425Largest",    20,   10,   "425", 1275,   637},
    ZoomCase{"HalfAPercent",   67,   49,   "0.5", 5,      3},
    ZoomCase{"P100",           67,   49,   "100", 1005,   735}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ViewTest, ZoomLaysTheWindowOutAgain)
{
    startAt(7965, 4350);
    showPicture(300, 200); // 4500 × 3000, fits
    form.Combo1.setText(QStringLiteral("200"));
    // At 4500 × 3000 there was nothing to pan, so the ranges must come from this zoom: the width
    // is now 1155 twips over and the height 1770.
    form.Command6_Click();
    // 9000 × 6000 in 7845 × 4230 inside the frame: both axes now have a range.
    EXPECT_EQ(barState(form.S1), (BarState { 1, 4, 1 }));
    EXPECT_EQ(barState(form.S2), (BarState { 1, 3, 1 }));
}

class RefusedZoom : public ViewTest, public ::testing::WithParamInterface<const char *> { };

TEST_P(RefusedZoom, ShowsTheZoomMessageAndLeavesThePicture)
{
    startAt(7965, 4350);
    showPicture(67, 49);
    // A refused zoom must leave the position alone, while an accepted one would set it to 0.
    form.Image1.setTop(-100);

    // One of the texts is Cyrillic, so it is read as UTF-8; the Zoom cases are plain ASCII and get
    // by with Latin-1.
    form.Combo1.setText(QString::fromUtf8(GetParam()));
    form.Command6_Click();

    // ASSERT ends the test here if no message came, before shown[0] reads past the end.
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].text, zoomFailureText);
    EXPECT_EQ(s.messages.shown[0].title, zoomFailureTitle);
    EXPECT_EQ(form.Image1.Width(), 1005);
    EXPECT_EQ(form.Image1.Height(), 735);
    EXPECT_EQ(form.Image1.Top(), -100);
    EXPECT_FALSE(form.Image1.Stretch());
}

// "426" lies just past the 425 that the Zoom table accepts. The tests are named by index because
// gtest names cannot hold the minus sign of "-10".
INSTANTIATE_TEST_SUITE_P(Texts, RefusedZoom, ::testing::Values("426", "0", "-10", "1000", "сто"),
    [](const auto &info) { return std::to_string(info.index); });

// --- shrink to the window -----------------------------------------------------

struct ShrinkCase {
    const char *name;
    int widthPx, heightPx;
    float width, height;
    // False when the picture already fits, an exact fit included: 523 × 282 pixels are just 7845 ×
    // 4230 twips.
    bool shrunk;
};

class Shrink : public ViewTest, public ::testing::WithParamInterface<ShrinkCase> { };

// The smaller of the two ratios, area to picture, scales both sides. For 7965 × 4350 the height
// decides: 4230 / 4350 is about 0.972 against 0.985 for the width, so the width becomes 7745.
TEST_P(Shrink, KeepsTheProportionsAndFitsBothWays)
{
    const ShrinkCase &c = GetParam();
    startAt(7965, 4350);
    showPicture(c.widthPx, c.heightPx);
    // showPicture does not call for a layout itself, so the window is laid out for the natural
    // size before the shrink.
    form.Form_Resize();
    form.Image1.setTop(-750);
    form.Image1.setLeft(-375);
    // Counting starts after the layout above, so only repaints asked for by the shrink are seen.
    // The fixture owns the counter, and the pointer lasts as long as the test.
    int *refreshes = countWindowRefreshes();

    form.ShrinkToScreen();

    EXPECT_EQ(form.Image1.Width(), c.width);
    EXPECT_EQ(form.Image1.Height(), c.height);
    // Checked for pictures that fit as well: they keep their size but still return to the
    // top-left.
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_EQ(form.Image1.Left(), 0);
    EXPECT_EQ(form.Image1.Stretch(), c.shrunk);
    EXPECT_EQ(*refreshes, c.shrunk ? 1 : 0);
    if (c.shrunk) {
        EXPECT_EQ(barState(form.S1), (BarState { 1, 1, 1 }));
        EXPECT_EQ(barState(form.S2), (BarState { 1, 1, 1 }));
        EXPECT_FALSE(form.s13.Visible());
        EXPECT_FALSE(form.s23.Visible());
    }
}

// Window 7965 × 4350; the picture is fitted into 7845 × 4230, the area
// inside the 60-twip sizing frame.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Window7965x4350, Shrink, ::testing::Values(
    //         name                     w px   h px   Width  Height  shrunk
    ShrinkCase{"WiderOnly",             600,   290,   7845,  3791,   true},  // 9000 × 4350
    ShrinkCase{"FitsInsideTheFrame",    523,   282,   7845,  4230,   false},
    ShrinkCase{"TheWindowsOuterSize",   531,   290,   7745,  4230,   true},  // 7965 × 4350
    ShrinkCase{"Fits",                  100,   100,   1500,  1500,   false},
    ShrinkCase{"TwiceAsTallNarrow",     200,   580,   1458,  4230,   true},  // 3000 × 8700
    ShrinkCase{"TwiceAsWideLow",        1062,  100,   7845,  738,    true},  // 15930 × 1500
    ShrinkCase{"TwiceBothWays",         1062,  580,   7745,  4230,   true},
    ShrinkCase{"HeightLimitsMore",      600,   870,   2917,  4230,   true}), // 9000 × 13050
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// The start window is 8085 × 4470 twips, 7965 × 4350 (531 × 290 px) inside
// its frame: an 800 × 600 picture fills that height and is seen whole.
TEST_F(ViewTest, ShrinkInTheStartWindowFitsThePictureInsideTheFrame)
{
    startAt(8085, 4470);
    showPicture(800, 600);
    form.Form_Resize();
    form.ShrinkToScreen();
    EXPECT_EQ(form.Image1.Width(), 5800);
    EXPECT_EQ(form.Image1.Height(), 4350);
}

TEST_F(ViewTest, ShrunkPictureCannotBePannedByTheArrows)
{
    startAt(7965, 4350);
    showPicture(1062, 580);
    // Lays out the natural 15930 × 8700 first, so the shrink starts from a picture that is too
    // large both ways.
    form.Form_Resize();
    form.ShrinkToScreen();
    for (int16_t key : { vk::Down, vk::Right, vk::Up, vk::Left })
        form.HandleHotKey(key);
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_EQ(form.Image1.Left(), 0);
}

// --- fixation modes -----------------------------------------------------------

enum class Mode { None, Fit, Percent };
enum class Toggle { Fit, Proc };
// What the click does to the picture: fitted to the window, back at its natural size, or left as
// it was.
enum class Effect { Shrunk, Natural, Unchanged };

struct FixationCase {
    const char *name;
    Mode from;
    Toggle click;
    // The tag expected on proc is the zoom text recorded at the click, or "0" when that mode is
    // off.
    const char *fitTag, *procTag;
    float fitSize, procSize;
    Effect effect;
};

class Fixation : public ViewTest, public ::testing::WithParamInterface<FixationCase> {
protected:
    // Runs before each case, so every row starts from the same oversized picture with neither mode
    // on.
    void SetUp() override
    {
        startAt(7965, 4350);
        showPicture(600, 580); // 9000 × 8700; shrinks to 4375 × 4230 inside the frame
        form.Form_Resize();
    }
};

TEST_P(Fixation, ToggleMovesBetweenTheStates)
{
    const FixationCase &c = GetParam();
    if (c.from == Mode::Fit)
        form.fit_Click();
    if (c.from == Mode::Percent) {
        form.Combo1.setText(QStringLiteral("150"));
        form.proc_Click();
    }
    // Set after the starting mode is entered, so a tag of "70" can only come from the click under
    // test.
    form.Combo1.setText(QStringLiteral("70"));
    const float width = form.Image1.Width(), height = form.Image1.Height();
    const bool stretch = form.Image1.Stretch();
    form.Image1.setTop(-375); // where the picture is when the toggle is clicked

    if (c.click == Toggle::Fit)
        form.fit_Click();
    else
        form.proc_Click();

    EXPECT_EQ(form.fit.Tag(), QString::fromLatin1(c.fitTag));
    EXPECT_EQ(form.proc.Tag(), QString::fromLatin1(c.procTag));
    EXPECT_EQ(form.fit.Width(), c.fitSize);
    EXPECT_EQ(form.fit.Height(), c.fitSize);
    EXPECT_EQ(form.proc.Width(), c.procSize);
    EXPECT_EQ(form.proc.Height(), c.procSize);
    EXPECT_EQ(form.fit.Left(), 5100);
    EXPECT_EQ(form.proc.Left(), 4740);
    switch (c.effect) {
    case Effect::Shrunk:
        // The height decides: 9000 × 4230 / 8700 is 4375.9, floored to 4375.
        EXPECT_EQ(form.Image1.Width(), 4375);
        EXPECT_EQ(form.Image1.Height(), 4230);
        EXPECT_EQ(form.Image1.Top(), 0);
        EXPECT_TRUE(form.Image1.Stretch());
        break;
    case Effect::Natural:
        // Leaving fit mode through proc also ends here: the 70 % is recorded but not applied,
        // which would give a width of 6300.
        EXPECT_EQ(form.Image1.Width(), 9000);
        EXPECT_EQ(form.Image1.Height(), 8700);
        EXPECT_FALSE(form.Image1.Stretch());
        // Laid out again for the natural size: at the top-left, with the
        // ranges of 9000 × 8700 in 7845 × 4230.
        EXPECT_EQ(form.Image1.Top(), 0);
        EXPECT_EQ(form.Image1.Left(), 0);
        EXPECT_EQ(barState(form.S1), (BarState { 1, 11, 1 }));
        EXPECT_EQ(barState(form.S2), (BarState { 1, 3, 1 }));
        break;
    case Effect::Unchanged:
        EXPECT_EQ(form.Image1.Width(), width);
        EXPECT_EQ(form.Image1.Height(), height);
        EXPECT_EQ(form.Image1.Top(), -375);
        EXPECT_EQ(form.Image1.Stretch(), stretch);
        break;
    }
}

// The zoom text reads "70" when the toggle is clicked; an earlier percent
// mode recorded "150".
// clang-format off
INSTANTIATE_TEST_SUITE_P(StateTable, Fixation, ::testing::Values(
    //           name                from           click         fit  proc   fit size proc size effect
    FixationCase{"NoneFitToFit",     Mode::None,    Toggle::Fit,  "1", "0",   315,     210,      Effect::Shrunk},
    FixationCase{"FitFitToNone",     Mode::Fit,     Toggle::Fit,  "0", "0",   210,     210,      Effect::Natural},
    FixationCase{"NoneProcToPercent",Mode::None,    Toggle::Proc, "0", "70",  210,     315,      Effect::Unchanged},
    FixationCase{"PercentProcToNone",Mode::Percent, Toggle::Proc, "0", "0",   210,     210,      Effect::Unchanged},
    FixationCase{"FitProcToPercent", Mode::Fit,     Toggle::Proc, "0", "70",  210,     315,      Effect::Natural},
    FixationCase{"PercentFitToFit",  Mode::Percent, Toggle::Fit,  "1", "0",   315,     210,      Effect::Shrunk}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ViewTest, ToggleSizesGoBackAndForth)
{
    form.startUp();
    std::vector<float> sizes { form.fit.Width() };
    for (int i = 0; i < 4; ++i) {
        form.fit_Click();
        sizes.push_back(form.fit.Width());
        EXPECT_EQ(form.fit.Height(), form.fit.Width());
    }
    // The first entry is the size before any click. The comparison is exact, so repeated toggling
    // must not let the size drift.
    EXPECT_EQ(sizes, (std::vector<float> { 210, 315, 210, 315, 210 }));
}

} // namespace
