// The program as the user first sees it: a frameless window centred on the
// screen, the backdrop colour, the hint arrow, the tab image at the top
// right and the splash picture, which goes after two seconds; a click on the
// splash draws a new backdrop colour.

#include "x_session.h"

#include <gtest/gtest.h>

namespace {

constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
constexpr int windowWidth = 539; // 8085 twips
constexpr int windowHeight = 298; // 4470 twips
constexpr int frame = 4; // the 60-twip sizing frame

// Pixels of a rectangle (in drawing-area coordinates) that differ from a colour.
int differingPixels(const QImage &shot, QPoint origin, const QRect &area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shot.pixel(origin + QPoint(x, y)) != colour)
                ++count;
        }
    }
    return count;
}

// The bounding box of the pixels in a rectangle that differ from a colour.
QRect differingBounds(const QImage &shot, QPoint origin, const QRect &area, QRgb colour)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shot.pixel(origin + QPoint(x, y)) != colour)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

class StartupE2E : public e2e::SamplesOnScreen {
protected:
    void SetUp() override
    {
        e2e::SamplesOnScreen::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        geometry = session.windowGeometry();
        origin = geometry.topLeft() + QPoint(frame, frame);
    }

    // A pixel of the bare backdrop: below the splash, right of the arrow.
    QRgb backdrop(const QImage &shot) const { return shot.pixel(origin + QPoint(300, 250)); }

    QRect geometry;
    QPoint origin; // the drawing area's top-left on the screen
};

TEST_F(StartupE2E, WindowIsCentredWithTheDesignSize)
{
    EXPECT_EQ(geometry.width(), windowWidth);
    EXPECT_EQ(geometry.height(), windowHeight);
    EXPECT_NEAR(geometry.x(), (screenWidth - windowWidth) / 2, 1);
    EXPECT_NEAR(geometry.y(), (screenHeight - windowHeight) / 2, 1);
}

TEST_F(StartupE2E, FirstViewShowsBackdropArrowTabAndSplashUntilTheTimer)
{
    const QImage early = session.screenshot();
    session.saveScreenshot(QStringLiteral("startup-early"));
    ASSERT_FALSE(early.isNull());
    const QRgb back = backdrop(early);

    // The bare backdrop is one colour wherever no element covers it: right
    // of the arrow, below and around the splash, left of the tab.
    EXPECT_EQ(differingPixels(early, origin, QRect(150, 205, 370, 80), back), 0);
    EXPECT_EQ(differingPixels(early, origin, QRect(150, 5, 330, 90), back), 0);
    EXPECT_EQ(differingPixels(early, origin, QRect(100, 100, 20, 100), back), 0);

    // The hint arrow: its shaft runs right from its point at (44, 88).
    for (int x = 50; x <= 84; x += 8)
        EXPECT_NE(early.pixel(origin + QPoint(x, 88)), back) << "shaft at x " << x;
    EXPECT_EQ(early.pixel(origin + QPoint(64, 80)), back) << "above the shaft";

    // The tab image at the top right of the window.
    EXPECT_GT(differingPixels(early, origin, QRect(480, 0, 51, 40), back), 20);

    // The splash picture, 291 x 95 pixels, centred on the window.
    const QRect splash = differingBounds(early, origin, QRect(110, 95, 320, 108), back);
    EXPECT_NEAR(splash.width(), 291, 2);
    EXPECT_NEAR(splash.height(), 95, 2);
    EXPECT_NEAR(splash.center().x(), windowWidth / 2, 2);
    EXPECT_NEAR(splash.center().y(), windowHeight / 2, 2);

    ASSERT_TRUE(waitForSplashToGo()) << "the splash stayed";
    const QImage later = session.screenshot();
    session.saveScreenshot(QStringLiteral("startup-later"));
    EXPECT_EQ(backdrop(later), back);
    EXPECT_EQ(differingPixels(later, origin, QRect(110, 95, 320, 108), back), 0)
        << "the splash is gone";
    // The arrow and the tab stay.
    EXPECT_NE(later.pixel(origin + QPoint(60, 88)), back);
    EXPECT_GT(differingPixels(later, origin, QRect(480, 0, 51, 40), back), 20);
}

TEST_F(StartupE2E, ClickOnTheSplashDrawsANewBackdropColour)
{
    const QRgb before = backdrop(session.screenshot());
    session.click(origin + QPoint(windowWidth / 2, windowHeight / 2));
    ASSERT_TRUE(e2e::waitFor([&] { return backdrop(session.screenshot()) != before; }))
        << "the backdrop kept its colour";
    const QImage after = session.screenshot();
    session.saveScreenshot(QStringLiteral("startup-after-click"));
    EXPECT_NE(backdrop(after), before);
    EXPECT_EQ(differingPixels(after, origin, QRect(150, 205, 370, 80), backdrop(after)), 0);
    EXPECT_TRUE(session.programRunning());
}

} // namespace
