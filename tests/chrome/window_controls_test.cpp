// The window's own controls against the element model: moving by the drag
// handles, minimize with its taskbar caption, maximize/restore with the
// glyph swap, and close.

#include "app/form1.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using forms::MouseArgs;
using forms::Window;

namespace {

// Fires the main form's events and procedures against fake services and reads the results back
// from the form or from what the fakes recorded, such as the count of window moves and the ended
// flag. The form is built on the services' runtime, so the services are declared first and outlive
// it. Each test starts from a fresh form after start-up. Sizes are in twips, 15 to a pixel. Tests
// that watch Resize wrap the wired handler and still call it, because the layout runs through it.
class WindowControls : public ::testing::Test {
protected:
    WindowControls() { form.startUp(); }

    fakes::Services services;
    Form1 form { services.runtime };
};

// --- moving by the drag handles ---------------------------------------------

struct PressCase {
    const char *handle; // "Form1": the window's own background
    // One value for each button: 1 left, 2 right, 4 middle.
    int16_t button;
    int16_t shift;
    int expectedMoves;
};

class DragHandlePress : public WindowControls, public ::testing::WithParamInterface<PressCase> {
protected:
    // Gives a reference to the handler slot itself. Form1 stands for the window and is answered
    // before the look-up among its elements.
    std::function<void(const MouseArgs &)> &mouseDownOf(const char *handle)
    {
        const QString name = QString::fromLatin1(handle);
        if (name == QLatin1String("Form1"))
            return form.MouseDown;
        forms::Element *element = form.find(name);
        EXPECT_NE(element, nullptr) << handle;
        return element->MouseDown;
    }
};

TEST_P(DragHandlePress, OnlyTheLeftButtonRunsTheMoveLoopOnce)
{
    const PressCase &c = GetParam();
    auto &mouseDown = mouseDownOf(c.handle);
    // Calling an empty std::function throws, so an unwired handle is reported here by name
    // instead.
    ASSERT_TRUE(mouseDown) << c.handle << " has no press procedure";
    mouseDown(MouseArgs { c.button, c.shift, 120, 90 });
    EXPECT_EQ(services.windows.moves, c.expectedMoves);
}

std::vector<PressCase> pressCases()
{
    std::vector<PressCase> cases;
    // Seven handles with four presses each make 28 cases.
    for (const char *handle :
        { "Ico", "Label1", "Label2", "Label3", "Polosa", "Form1", "Image1" }) {
        cases.push_back({ handle, 1, 0, 1 });
        cases.push_back({ handle, 1, 1, 1 }); // Shift held: the button alone decides
        cases.push_back({ handle, 2, 0, 0 });
        cases.push_back({ handle, 4, 0, 0 }); // middle
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    Handles, DragHandlePress, ::testing::ValuesIn(pressCases()), [](const auto &info) {
        // Test names must be unique within the suite. Ico_button1_shift0 and Ico_button1_shift1
        // differ only in the last part, so the shift state has to be in the name.
        return std::string(info.param.handle) + "_button" + std::to_string(info.param.button)
            + "_shift" + std::to_string(info.param.shift);
    });

TEST_F(WindowControls, PressesOnElementsThatAreNoDragHandleDoNotMove)
{
    for (forms::Element *e : form.elements()) {
        const QString name = e->name();
        // The six drag handles among the elements are passed over. File1 is passed over as well,
        // so this test says nothing about it.
        if (name == "Ico" || name == "Label1" || name == "Label2" || name == "Label3"
            || name == "Polosa" || name == "Image1" || name == "File1")
            continue;
        // Many elements have no press handler. The presses all go to one form, and the single
        // count at the end covers them together.
        if (e->MouseDown)
            e->MouseDown(MouseArgs { 1, 0, 0, 0 });
    }
    EXPECT_EQ(services.windows.moves, 0);
}

TEST_F(WindowControls, RightPressOnTheBackgroundGoesToItsRightClickPartWithoutMoving)
{
    // The background's right-click part moves the hidden bar S1 three of its
    // widths to the right while it is not beyond the window's width.
    const float barLeft = form.S1.Left();
    form.MouseDown(MouseArgs { 2, 0, 3000, 2000 });
    EXPECT_EQ(services.windows.moves, 0);
    EXPECT_EQ(form.S1.Left(), barLeft + 3 * form.S1.Width());

    // Same form, so the bar still stands where the right press left it; a second shift would put
    // it six widths from the start.
    form.MouseDown(MouseArgs { 1, 0, 3000, 2000 });
    EXPECT_EQ(form.S1.Left(), barLeft + 3 * form.S1.Width()) << "a left press is no right-click";
}

TEST_F(WindowControls, RightPressOnThePictureGoesToItsRightClickPartWithoutMoving)
{
    // The picture's right-click part moves the hidden frame s13 three of its
    // widths to the right unless it stands exactly at the window's width.
    const float frameLeft = form.s13.Left();
    // At exactly the window's width the frame would not move, and the check below would fail for
    // the wrong reason.
    ASSERT_NE(frameLeft, form.Width());
    form.Image1.MouseDown(MouseArgs { 2, 0, 10, 10 });
    EXPECT_EQ(services.windows.moves, 0);
    EXPECT_EQ(form.s13.Left(), frameLeft + 3 * form.s13.Width());

    form.Image1.MouseDown(MouseArgs { 1, 0, 10, 10 });
    EXPECT_EQ(form.s13.Left(), frameLeft + 3 * form.s13.Width())
        << "a left press is no right-click";
}

// --- minimize ---------------------------------------------------------------

TEST_F(WindowControls, MinimizeSetsTheTaskbarCaptionOnlyAfterTheWindowHasGone)
{
    // A snapshot taken inside the notification, so the order and the values in between can be
    // checked after the click.
    struct Seen {
        forms::WindowProperty property;
        int state;
        QString caption;
    };
    std::vector<Seen> seen;
    // Other window properties are filtered out, so the count of two below covers just the state
    // and the caption.
    form.observe([&](Window &w, forms::WindowProperty p) {
        if (p == forms::WindowProperty::WindowState || p == forms::WindowProperty::Caption)
            seen.push_back({ p, w.WindowState(), w.Caption() });
    });
    // A marker that differs from the expected empty text: if Resize never ran, the check below
    // fails.
    QString captionDuringResize = QStringLiteral("not raised");
    // A copy of the wired handler, taken before the slot is overwritten, so that the replacement
    // can still run the layout.
    auto layout = form.Resize;
    form.Resize = [&] {
        captionDuringResize = form.Caption();
        layout();
    };

    form.Sver.Click();

    EXPECT_EQ(form.WindowState(), Window::Minimized);
    EXPECT_EQ(captionDuringResize, QString()) << "Resize runs before the caption is set";
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].property, forms::WindowProperty::WindowState);
    // When the state change is announced the caption is still empty; the caption's own
    // notification then finds the window already minimized.
    EXPECT_EQ(seen[0].caption, QString());
    EXPECT_EQ(seen[1].property, forms::WindowProperty::Caption);
    EXPECT_EQ(seen[1].state, Window::Minimized);
    EXPECT_EQ(form.Caption(), QStringLiteral("Lumarvo°     by Kestrin"));
}

TEST_F(WindowControls, RestoringFromTheTaskbarClearsTheCaption)
{
    form.Sver_Click();
    // Without a caption to begin with, the empty one below would prove nothing.
    ASSERT_FALSE(form.Caption().isEmpty());
    // Restored by the system and not by a button of the form, so the clearing must hang on the
    // state change itself.
    form.windowStateChangedBySystem(Window::Normal);
    EXPECT_EQ(form.WindowState(), Window::Normal);
    EXPECT_EQ(form.Caption(), QString());
    // The normal size, 539 by 298 pixels at 15 twips each.
    EXPECT_EQ(form.Width(), 8085);
    EXPECT_EQ(form.Height(), 4470);
}

// --- maximize and restore ---------------------------------------------------

enum class Step { Command4, Razv, DoubleClick, Minimize };

// The steps run in order on one form, and the expectations describe only the end of the sequence.
struct SwapCase {
    const char *name;
    std::vector<Step> steps;
    int expectedState;
    bool stripsExchanged; // x11 shows the strip x12 had at start
};

class StripSwap : public WindowControls, public ::testing::WithParamInterface<SwapCase> { };

TEST_P(StripSwap, TheMiddleKeyFollowsEveryMaximizeAndRestore)
{
    const forms::PicturePtr maximizeStrip = form.x11.Picture();
    const forms::PicturePtr restoreStrip = form.x12.Picture();
    ASSERT_TRUE(maximizeStrip && restoreStrip);
    // With equal pictures an exchange could not be seen.
    ASSERT_NE(maximizeStrip, restoreStrip);

    // Command4, Razv and a double click on the picture are three ways into the same toggle, so the
    // cases mix them freely.
    for (Step step : GetParam().steps) {
        switch (step) {
        case Step::Command4:
            form.Command4.Click();
            break;
        case Step::Razv:
            form.Razv.Click();
            break;
        case Step::DoubleClick:
            form.Image1.DblClick();
            break;
        case Step::Minimize:
            form.Sver.Click();
            break;
        }
    }

    EXPECT_EQ(form.WindowState(), GetParam().expectedState);
    const bool exchanged = GetParam().stripsExchanged;
    // Shared, never copied: the very same picture objects change places.
    EXPECT_EQ(form.x11.Picture(), exchanged ? restoreStrip : maximizeStrip);
    EXPECT_EQ(form.x12.Picture(), exchanged ? maximizeStrip : restoreStrip);
    // x10 keeps the strip it passed on: the one now shown after a maximize,
    // the spare one after a restore.
    if (!GetParam().steps.empty() && GetParam().steps.back() != Step::Minimize) {
        // By the expectations above this is restoreStrip both times: x11 shows it after a
        // maximize, x12 after a restore.
        const auto &passedOn = GetParam().expectedState == Window::Maximized ? form.x11 : form.x12;
        EXPECT_EQ(form.x10.Picture(), passedOn.Picture());
    }
}

// An odd number of toggles leaves the strips exchanged, an even number puts them back. Minimizing
// is no toggle: from minimized, Command4 maximizes, and minimizing a maximized window leaves the
// strips exchanged.
INSTANTIATE_TEST_SUITE_P(Sequences, StripSwap,
    ::testing::Values(SwapCase { "AtStart", {}, Window::Normal, false },
        SwapCase { "Maximize", { Step::Command4 }, Window::Maximized, true },
        SwapCase { "MaximizeRestore", { Step::Command4, Step::Command4 }, Window::Normal, false },
        SwapCase {
            "RestoreKeyThenDoubleClick", { Step::Razv, Step::DoubleClick }, Window::Normal, false },
        SwapCase { "ThreeTimes", { Step::DoubleClick, Step::Razv, Step::Command4 },
            Window::Maximized, true },
        SwapCase {
            "FromMinimizedMaximizes", { Step::Minimize, Step::Command4 }, Window::Maximized, true },
        SwapCase {
            "MinimizeKeepsTheStrip", { Step::Command4, Step::Minimize }, Window::Minimized, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowControls, MaximizeLaysOutForTheScreenBeforeTheStateAssignmentReturns)
{
    // 1280 by 994 pixels, which is 19200 by 14910 twips.
    services.windows.screen = QSizeF(1280 * 15.0, 994 * 15.0);
    std::vector<QSizeF> resizes;
    auto layout = form.Resize;
    form.Resize = [&] {
        resizes.push_back({ form.Width(), form.Height() });
        layout();
    };

    // The frame (60 twips on every side) lies outside the screen: the
    // drawing area covers the available area exactly.
    form.Command4_Click();
    // Exactly one layout, already done when the procedure returns and not left for a later event.
    ASSERT_EQ(resizes.size(), 1u);
    // The frame adds 60 on each side: 19200 + 120 = 19320 and 14910 + 120 = 15030.
    EXPECT_EQ(resizes[0], QSizeF(19320, 15030));
    EXPECT_EQ(form.clientSize(), QSizeF(19200, 14910));
    EXPECT_EQ(form.X2.Height(), 15030) << "the layout ran for the maximized size";
    EXPECT_EQ(form.Polosa.Width(), 19320);

    // The window system reports the size it really gave: laid out again.
    form.resize(19320, 15000);
    EXPECT_EQ(resizes.size(), 2u);
    EXPECT_EQ(form.X2.Height(), 15000);

    form.Command4_Click();
    EXPECT_EQ(form.WindowState(), Window::Normal);
    // Takes the last recorded size, so it does not matter how many layouts the restore runs.
    EXPECT_EQ(resizes.back(), QSizeF(8085, 4470)) << "restore returns to the normal size";
    EXPECT_EQ(form.X2.Height(), 4470);
}

TEST_F(WindowControls, OnlyMaximizePutsThePictureInTheCorner)
{
    // With the layout disconnected, only the procedure itself places the
    // picture: maximize moves it to the corner, restore leaves it.
    form.Resize = nullptr;
    form.Image1.setPicture(services.pictures.add("small.gif", 40, 30));
    // Away from the corner, so that a move to 0, 0 can be told from no move.
    form.Image1.setLeft(600);
    form.Image1.setTop(450);

    form.Command4_Click();
    EXPECT_EQ(form.WindowState(), Window::Maximized);
    EXPECT_EQ(form.Image1.Left(), 0);
    EXPECT_EQ(form.Image1.Top(), 0);

    // Moved off the corner again, since the maximize has just put it there and a restore that
    // moved it would otherwise go unseen.
    form.Image1.setLeft(600);
    form.Image1.setTop(450);
    form.Command4_Click();
    EXPECT_EQ(form.WindowState(), Window::Normal);
    EXPECT_EQ(form.Image1.Left(), 600);
    EXPECT_EQ(form.Image1.Top(), 450);
}

struct NaturalSizeCase {
    const char *name;
    bool startMaximized;
};

class ZoomDropped : public WindowControls,
                    public ::testing::WithParamInterface<NaturalSizeCase> { };

TEST_P(ZoomDropped, PercentModePictureReturnsToItsNaturalSize)
{
    // Done before the picture is set up: for the Restore case the window is maximized first, so
    // the Command4_Click under test is the one that restores.
    if (GetParam().startMaximized)
        form.Command4_Click();
    form.Image1.setPicture(services.pictures.add("photo.jpg", 300, 200));
    // Zoomed to 50 % with percent mode on.
    form.proc.setTag(QStringLiteral("50"));
    form.Image1.setStretch(true);
    // Half of the natural size: 300 by 200 pixels are 4500 by 3000 twips, and 50 % of that is 2250
    // by 1500.
    form.Image1.setWidth(2250);
    form.Image1.setHeight(1500);

    form.Command4_Click();

    EXPECT_FALSE(form.Image1.Stretch());
    EXPECT_EQ(form.Image1.Width(), 4500);
    EXPECT_EQ(form.Image1.Height(), 3000);
    EXPECT_EQ(form.proc.Tag(), QStringLiteral("50")) << "percent mode stays on";
}

INSTANTIATE_TEST_SUITE_P(BothWays, ZoomDropped,
    ::testing::Values(NaturalSizeCase { "Maximize", false }, NaturalSizeCase { "Restore", true }),
    [](const auto &info) { return std::string(info.param.name); });

class FitModeReshrink : public WindowControls, public ::testing::WithParamInterface<bool> { };

TEST_P(FitModeReshrink, PictureIsShrunkFromItsNaturalSizeForTheNewWindow)
{
    const bool fitMode = GetParam();
    // Smaller than the 18000 by 15000 picture in both directions, so fit mode has to shrink it
    // even in the maximized window.
    services.windows.screen = QSizeF(15360, 11070);
    form.fit.setTag(fitMode ? QStringLiteral("1") : QStringLiteral("0"));
    form.Image1.setPicture(services.pictures.add("big.jpg", 1200, 1000)); // 18000 × 15000 twips

    // The order matters: the first click maximizes and the second restores, so each pass tests one
    // direction on the same form.
    for (int state : { Window::Maximized, Window::Normal }) {
        // Zoomed to something else before.
        form.Image1.setStretch(true);
        // A twentieth of the natural size, which fits both windows. Shrinking from here would
        // change nothing, so a right result shows that the natural size was taken first.
        form.Image1.setWidth(900);
        form.Image1.setHeight(750);

        form.Command4_Click();
        ASSERT_EQ(form.WindowState(), state);
        // Read before the comparison below, which overwrites the picture's size.
        const QSizeF got(form.Image1.Width(), form.Image1.Height());
        if (!fitMode) {
            EXPECT_FALSE(form.Image1.Stretch());
            EXPECT_EQ(got, QSizeF(18000, 15000)) << "natural size, not shrunk";
            continue;
        }
        EXPECT_TRUE(form.Image1.Stretch());
        EXPECT_LE(got.height(), form.Height());
        EXPECT_LT(got.width(), 18000);
        // Exactly what shrinking the natural-size picture gives for this window.
        form.Image1.setStretch(false);
        // The expected size comes from the form's own shrinking, so this checks that the click
        // gives the same result and not the shrinking rule itself.
        form.ShrinkToScreen();
        EXPECT_EQ(got, QSizeF(form.Image1.Width(), form.Image1.Height()));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FitModeReshrink, ::testing::Bool(),
    [](const auto &info) { return std::string(info.param ? "FitOn" : "FitOff"); });

// --- close ------------------------------------------------------------------

TEST_F(WindowControls, CloseEndsTheProgramAtOnce)
{
    // Shows that the flag is not already set by start-up.
    EXPECT_FALSE(services.program.ended);
    form.CloseX.Click();
    EXPECT_TRUE(services.program.ended);
}

TEST_F(WindowControls, CloseEndsTheProgramAlsoMaximizedWithTheHelpWindowOpen)
{
    form.Spravka_Click();
    // With the help window open and the window maximized, the close must still end the program.
    form.Command4_Click();
    form.CloseX_Click();
    EXPECT_TRUE(services.program.ended);
}

} // namespace
