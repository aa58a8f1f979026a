// The window's own controls on a real screen: moving by the drag bar, and
// minimize, maximize/restore and close through the caption-button strip.

#include "coordinate_picture.h"
#include "x_session.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Where things are in the drawing area, in twips, as the layout puts them for
// a window of outer width W: the strip x11 ends half its height before the
// toolbar's right end; the hot spots Sver (225), Razv (255), CloseX (240)
// lie side by side from its left edge; the tab Image2 (315 wide) ends one
// strip height before the right end.
constexpr double stripWidth = 720, stripHeight = 210;
constexpr double framePixels = 4; // the 60-twip sizing frame

double stripLeft(double W)
{
    return W - stripWidth - stripHeight / 2;
}

// A maximized window's frame lies outside the screen: its drawing area
// starts at the window's corner.
QPoint onScreen(const QRect &window, double xTwips, double yTwips, double frame = framePixels)
{
    return window.topLeft() + QPoint(int(frame + xTwips / 15), int(frame + yTwips / 15));
}

using e2e::waitFor;

class WindowChromeOnScreen : public e2e::SamplesOnScreen {
protected:
    void clickHotSpot(double offsetInStripTwips)
    {
        session.click(twipsOnScreen(stripLeft(outerWidthTwips()) + offsetInStripTwips, 100));
    }
    void clickMinimize() { clickHotSpot(112); }
    void clickMaximizeRestore() { clickHotSpot(225 + 127); }
    void clickClose() { clickHotSpot(225 + 255 + 120); }

    QString windowName() const
    {
        return session.xdotool({ QStringLiteral("getwindowname"), session.windowId() }).trimmed();
    }
};

TEST_F(WindowChromeOnScreen, DragOnTheDragBarMovesTheWindowByTheDragDistance)
{
    ASSERT_TRUE(showToolbar()) << "no toolbar";
    const QRect before = session.windowGeometry();
    // A bare part of the drag bar, between the fit toggle and the strip.
    const QPoint from = onScreen(before, 6000, 150);
    ASSERT_TRUE(session.dragWindow(from, from + QPoint(100, 70)))
        << "the window did not follow the drag; it is at " << session.windowGeometry().x() << ", "
        << session.windowGeometry().y() << " from " << before.x() << ", " << before.y();
    const QRect after = session.windowGeometry();
    EXPECT_EQ(after.topLeft(), before.topLeft() + QPoint(100, 70)) << "moved on the release";
    EXPECT_EQ(after.size(), before.size());
    session.saveScreenshot(QStringLiteral("chrome-after-drag"));
}

TEST_F(WindowChromeOnScreen, RightDragOnTheDragBarLeavesTheWindowInPlace)
{
    ASSERT_TRUE(showToolbar()) << "no toolbar";
    const QRect before = session.windowGeometry();
    const QPoint from = onScreen(before, 6000, 150);
    session.mouseMove(from);
    session.mouseDown(3);
    ASSERT_TRUE(session.sync()) << "the program did not answer";
    for (int step = 1; step <= 5; ++step)
        session.mouseMove(from + QPoint(12 * step, 8 * step));
    session.mouseUp(3);
    ASSERT_TRUE(session.sync()) << "the program did not answer";
    EXPECT_EQ(session.windowGeometry(), before);
    // A left drag afterwards moves it by its own distance only: a move the
    // right drag had started late would show here.
    ASSERT_TRUE(showToolbar()) << "no toolbar";
    const QPoint again = twipsOnScreen(6000, 150);
    EXPECT_TRUE(session.dragWindow(again, again + QPoint(-50, 30)))
        << "not at the left drag's place: " << session.windowGeometry().x() << ", "
        << session.windowGeometry().y() << " from " << before.x() << ", " << before.y();
}

TEST_F(WindowChromeOnScreen, MinimizeMaximizeAndRestoreThroughTheStrip)
{
    const QRect normal = session.windowGeometry();

    ASSERT_TRUE(showToolbar()) << "no toolbar";
    clickMinimize();
    ASSERT_TRUE(waitFor([&] { return session.visibleWindows().isEmpty(); }))
        << "the window did not go";
    EXPECT_TRUE(waitFor([&] { return windowName() == QStringLiteral("Lumarvo°     by Kestrin"); }))
        << "the taskbar text: " << windowName().toStdString();

    // Back from the taskbar: the caption goes again, so no title bar shows.
    session.xdotool({ QStringLiteral("windowactivate"), session.windowId() });
    ASSERT_TRUE(waitFor([&] { return !session.visibleWindows().isEmpty(); }))
        << "the window did not come back";
    // (An empty title reads as the program's name on X11.)
    EXPECT_TRUE(waitFor([&] { return windowName() != QStringLiteral("Lumarvo°     by Kestrin"); }))
        << "the minimized caption stayed";
    EXPECT_TRUE(waitFor([&] { return session.windowGeometry() == normal; }))
        << "back, but not where it was";

    ASSERT_TRUE(showToolbar()) << "no toolbar";
    clickMaximizeRestore();
    ASSERT_TRUE(waitFor([&] { return session.windowGeometry().size() == QSize(1024, 768); }))
        << "not maximized";
    ASSERT_TRUE(showToolbar()) << "no toolbar on the maximized window";
    session.saveScreenshot(QStringLiteral("chrome-maximized"));

    clickMaximizeRestore();
    EXPECT_TRUE(waitFor([&] { return session.windowGeometry() == normal; }))
        << "not restored where it was";
    ASSERT_TRUE(showToolbar()) << "no toolbar on the restored window";
    session.saveScreenshot(QStringLiteral("chrome-restored"));
}

TEST_F(WindowChromeOnScreen, DoubleClickOnThePictureMaximizesAndRestoresWithoutMoving)
{
    const QRect normal = session.windowGeometry();
    // Nothing is loaded: the picture box is the empty 960 × 780 box at the
    // corner, and the hot strip (from 60, 60) covers all of it but a band
    // 60 twips wide along the left and top edges.
    const auto onPicture
        = [](const QRect &window, double frame) { return onScreen(window, 30, 600, frame); };
    session.doubleClick(onPicture(normal, framePixels));
    ASSERT_TRUE(waitFor([&] { return session.windowGeometry().size() == QSize(1024, 768); }))
        << "not maximized";
    session.doubleClick(onPicture(session.windowGeometry(), 0));
    ASSERT_TRUE(waitFor([&] { return session.windowGeometry().size() == normal.size(); }))
        << "not restored";
    EXPECT_TRUE(waitFor([&] { return session.windowGeometry() == normal; }))
        << "the press of the double click moved it";
}

// Maximized, the window has its frame outside the screen: the picture area
// covers the screen exactly, a picture larger than it reaching every edge
// one picture pixel per device pixel; restored, the frame is back around it.
class MaximizedOnScreen : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_SESSION(session);
        ASSERT_TRUE(folder.isValid());
        const QString picture = e2e::writeCoordinatePicture(folder, QSize(1500, 1000));
        ASSERT_FALSE(picture.isEmpty());
        session.setScale(GetParam());
        ASSERT_TRUE(session.launchOn(picture)) << session.error().toStdString();
    }

    // Room for the normal window at 2x (1078 × 596 device pixels).
    e2e::XSession session { QSize(1400, 900) };
    QTemporaryDir folder;
};

TEST_P(MaximizedOnScreen, ThePictureAreaCoversTheScreenExactly)
{
    const int scale = GetParam();
    const QRect normal = session.windowGeometry();
    session.key(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return session.windowGeometry().size() == session.screenSize(); }))
        << "not maximized";
    QStringList wrong;
    const QRect screen(QPoint(), session.screenSize());
    bool covered = waitFor([&] {
        wrong = e2e::edgeMismatches(session.screenshot(), screen);
        return wrong.isEmpty();
    });
    QString saved = session.saveScreenshot(QStringLiteral("maximized-at-%1x").arg(scale));
    EXPECT_TRUE(covered) << wrong.join(QStringLiteral("; ")).toStdString() << "; screenshot "
                         << saved.toStdString();

    session.key(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return session.windowGeometry() == normal; })) << "not restored";
    const int frame = int(framePixels) * scale;
    covered = waitFor([&] {
        const QImage shot = session.screenshot();
        wrong = e2e::edgeMismatches(shot, normal.adjusted(frame, frame, -frame, -frame));
        if (wrong.isEmpty() && e2e::edgeMismatches(shot, normal).isEmpty())
            wrong << QStringLiteral("no frame around the picture area");
        return wrong.isEmpty();
    });
    saved = session.saveScreenshot(QStringLiteral("restored-at-%1x").arg(scale));
    EXPECT_TRUE(covered) << wrong.join(QStringLiteral("; ")).toStdString() << "; screenshot "
                         << saved.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scales, MaximizedOnScreen, ::testing::Values(1, 2),
    [](const auto &info) { return "At" + std::to_string(info.param) + "x"; });

TEST_F(WindowChromeOnScreen, CloseKeyEndsTheProgram)
{
    ASSERT_TRUE(showToolbar()) << "no toolbar";
    clickClose();
    const std::optional<int> exitCode = session.waitForExit();
    ASSERT_TRUE(exitCode.has_value()) << "still running";
    EXPECT_EQ(*exitCode, 0);
}

} // namespace
