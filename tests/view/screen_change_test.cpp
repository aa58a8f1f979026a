// The main window moved to a screen of another scale: the picture shown
// follows the new screen's pixel ratio (one picture pixel per device pixel
// at 100 %) and keeps the way it was sized; the information line keeps the
// picture's own pixels; the windows' own pictures come from the set drawn
// for the new screen and keep their design size.

#include "app/design_pictures.h"
#include "named_case.h"
#include "view_fixture.h"

#include <map>

namespace {

using test_support::PrintTo;
using viewtest::PictureFile;
using viewtest::ViewTest;

enum class Sizing { Natural, Zoom, Shrunk, FitMode, ZoomInFitMode };

struct MoveCase {
    const char *name;
    int widthPx, heightPx;
    Sizing sizing;
    double from, to; // the screens' pixel ratios
    float width, height; // the box after the move, in twips
    bool stretch;
};

class ScreenChange : public ViewTest, public ::testing::WithParamInterface<MoveCase> { };

// The window's drawing area is 7845 × 4230 twips (523 × 282 logical pixels).
TEST_P(ScreenChange, ThePictureKeepsHowItWasSizedInTheNewScreensPixels)
{
    const MoveCase &c = GetParam();
    s.windows.pixelRatio = c.from;
    startAt(7965, 4350);
    if (c.sizing == Sizing::FitMode || c.sizing == Sizing::ZoomInFitMode)
        form.fit_Click();
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.jpg"), c.widthPx, c.heightPx } });
    press(0);
    if (c.sizing == Sizing::Zoom || c.sizing == Sizing::ZoomInFitMode) {
        form.Combo1.setText(QStringLiteral("150"));
        form.Command6_Click();
    }
    if (c.sizing == Sizing::Shrunk)
        form.ShrinkToScreen();
    const QString line = form.Label1.Caption();
    const QImage pixels = form.Image1.Picture()->image(); // shares the pixels

    s.windows.pixelRatio = c.to;
    form.Form_PixelRatioChange(c.to);

    EXPECT_FLOAT_EQ(form.Image1.Width(), c.width);
    EXPECT_FLOAT_EQ(form.Image1.Height(), c.height);
    EXPECT_EQ(form.Image1.Stretch(), c.stretch);
    EXPECT_EQ(form.Image1.Picture()->pixelRatio(), c.to);
    // The same pixels, not loaded again.
    EXPECT_EQ(form.Image1.Picture()->image().constBits(), pixels.constBits());
    EXPECT_EQ(form.Label1.Caption(), line);
    EXPECT_EQ(form.Image1.Left(), 0);
    EXPECT_EQ(form.Image1.Top(), 0);
    EXPECT_TRUE(s.messages.shown.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Moves, ScreenChange, ::testing::Values(
    //       name                              w px  h px  sizing                from  to   Width   Height  Stretch
    // 100 %: 800 device pixels on each screen.
    MoveCase{"NaturalToTwiceTheScale",         800,  400,  Sizing::Natural,      1,    2,   6000,   3000,   false},
    MoveCase{"NaturalBackToOneX",              800,  400,  Sizing::Natural,      2,    1,   12000,  6000,   false},
    MoveCase{"NaturalToOneAndAHalf",           800,  400,  Sizing::Natural,      1,    1.5, 8000,   4000,   false},
    // 150 % of the natural size in device pixels: 1200 × 600 of them.
    MoveCase{"ZoomToTwiceTheScale",            800,  400,  Sizing::Zoom,         1,    2,   9000,   4500,   true},
    MoveCase{"ZoomBackToOneX",                 800,  400,  Sizing::Zoom,         2,    1,   18000,  9000,   true},
    // Shrunk to the window, which keeps its logical size: still fills its width...
    MoveCase{"ShrunkStaysShrunkToTheWindow",   1200, 600,  Sizing::Shrunk,       1,    2,   7845,   3922,   true},
    // ...unless it fits at its natural size on the new screen: not enlarged.
    MoveCase{"ShrunkThatNowFitsIsNatural",     800,  400,  Sizing::Shrunk,       1,    2,   6000,   3000,   false},
    // Fit mode shrinks what no longer fits.
    MoveCase{"FitModeShrinksWhatNoLongerFits", 800,  400,  Sizing::FitMode,      2,    1,   7845,   3922,   true},
    MoveCase{"FitModeKeepsShrinking",          1200, 600,  Sizing::FitMode,      1,    2,   7845,   3922,   true},
    // A zoom in fit mode stays a zoom.
    MoveCase{"ZoomInFitModeStaysAZoom",        800,  400,  Sizing::ZoomInFitMode, 2,   1,   18000,  9000,   true}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ViewTest, ThePanningRangesAreLaidOutForTheNewSize)
{
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.jpg"), 800, 400 } });
    press(0);
    ASSERT_TRUE(form.s23.Visible()); // 12000 twips wide in a 7845-twip area

    s.windows.pixelRatio = 2;
    form.Form_PixelRatioChange(2);
    // 6000 × 3000 twips fit: nothing is left to pan.
    EXPECT_FALSE(form.s23.Visible());
    EXPECT_FALSE(form.s13.Visible());
}

// The box sizes and the pictures of every picture box, by name.
std::map<QString, std::pair<QRectF, forms::PicturePtr>> pictureBoxes(const forms::Window &w)
{
    std::map<QString, std::pair<QRectF, forms::PicturePtr>> boxes;
    for (forms::Element *e : w.elements()) {
        if (auto *box = dynamic_cast<forms::PictureBox *>(e))
            boxes[box->name()]
                = { QRectF(box->Left(), box->Top(), box->Width(), box->Height()), box->Picture() };
    }
    return boxes;
}

TEST_F(ViewTest, TheWindowsOwnPicturesComeFromTheSetForTheNewScreenAtTheirDesignSize)
{
    startAt(7965, 4350);
    // The window keys' pictures have been moved round once by a maximize.
    form.Command4_Click();
    const auto before = pictureBoxes(form);
    const forms::PicturePtr icon = form.Icon();

    s.windows.pixelRatio = 2;
    form.Form_PixelRatioChange(2);
    const auto doubled = pictureBoxes(form);
    for (const auto &[name, box] : before) {
        SCOPED_TRACE(name.toStdString());
        const auto &[geometry, picture] = doubled.at(name);
        EXPECT_EQ(geometry, box.first);
        if (box.second) {
            ASSERT_TRUE(picture);
            EXPECT_EQ(QSizeF(picture->naturalSize()) / picture->pixelRatio(),
                QSizeF(box.second->naturalSize()) / box.second->pixelRatio());
        }
    }
    for (const forms::PictureBox *box : { &form.Spravka, &form.X13, &form.Image2, &form.x11 })
        EXPECT_EQ(box->Picture()->pixelRatio(), 2) << box->name().toStdString();
    EXPECT_EQ(form.Icon()->pixelRatio(), 2);

    // Back on a 1x screen: the very pictures shown at first.
    s.windows.pixelRatio = 1;
    form.Form_PixelRatioChange(1);
    EXPECT_EQ(pictureBoxes(form), before);
    EXPECT_EQ(form.Icon(), icon);
}

TEST_F(ViewTest, ASecondCallForTheSameScreenChangesNothing)
{
    s.windows.pixelRatio = 2;
    startAt(7965, 4350);
    listFiles(QStringLiteral("/p"), { { QStringLiteral("a.jpg"), 800, 400 } });
    press(0);
    form.Combo1.setText(QStringLiteral("150"));
    form.Command6_Click();
    form.Form_PixelRatioChange(2);
    const auto before = pictureBoxes(form);
    int changes = 0;
    form.Image1.observe([&changes](forms::Element &, forms::Property) { ++changes; });

    form.Form_PixelRatioChange(2);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(pictureBoxes(form), before);
}

} // namespace
