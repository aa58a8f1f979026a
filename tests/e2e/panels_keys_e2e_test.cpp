// The file panel that comes and goes with the pointer, and the keys that
// step through the folder, on a real screen.

#include "x_session.h"

#include <gtest/gtest.h>

namespace {

constexpr int framePixels = 4; // the 60-twip sizing frame

using e2e::waitFor;

class PanelsAndKeysOnScreen : public e2e::SamplesOnScreen {
protected:
    void SetUp() override
    {
        e2e::SamplesOnScreen::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        session.activateWindow();
        ASSERT_TRUE(waitForSplashToGo()) << "the splash stayed";
        blank = pictureArea();
    }

    // A point of the drawing area, in pixels, on the screen.
    QPoint at(int x, int y) const
    {
        return session.windowGeometry().topLeft() + QPoint(framePixels + x, framePixels + y);
    }
    QRgb pixelAt(int x, int y) const
    {
        const QPoint p = at(x, y);
        return session.screenshot().pixel(p);
    }
    // The part of the screen where the first sample (Balloons.bmp, 360 x 240)
    // lies and the second (an icon of 128 x 128) does not.
    QImage pictureArea() const
    {
        const QPoint p = at(200, 140);
        return session.screenshot().copy(QRect(p, QSize(120, 80)));
    }
    // Waits until the picture area differs from what it was and stays so on
    // a second look; what it shows then.
    QImage pictureAreaAfterChange(const QImage &from) const
    {
        QImage now;
        waitFor([&] {
            const QImage last = now;
            now = pictureArea();
            return now != from && now == last;
        });
        return now;
    }

    QImage blank; // the picture area before any picture is shown
};

// The empty lower part of the file list shows its pale yellow.
bool isFileListColour(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 100 && qBlue(c) < 160;
}

TEST_F(PanelsAndKeysOnScreen, TheFilePanelShowsAtTheLeftEdgeAndHidesOverThePicture)
{
    session.key(QStringLiteral("space")); // the first picture, under the pointer's way
    ASSERT_NE(pictureAreaAfterChange(blank), blank) << "Space showed no picture";
    EXPECT_FALSE(isFileListColour(pixelAt(130, 250)));

    session.mouseMove(at(10, 150));
    ASSERT_TRUE(waitFor([&] { return isFileListColour(pixelAt(130, 250)); }))
        << "the file panel did not come";
    session.saveScreenshot(QStringLiteral("panel-shown"));

    // Across the file list onto the picture: the panel goes at once.
    session.mouseMove(at(100, 150));
    ASSERT_TRUE(session.sync()) << "the program did not answer";
    session.mouseMove(at(250, 150));
    ASSERT_TRUE(waitFor([&] { return !isFileListColour(pixelAt(130, 250)); }))
        << "the file panel stayed over the picture";
}

TEST_F(PanelsAndKeysOnScreen, SpaceAndBackSpaceStepThroughTheFolderAndF4Ends)
{
    session.mouseMove(at(450, 280)); // out of the way of the hot strip
    session.key(QStringLiteral("space"));
    const QImage first = pictureAreaAfterChange(blank);
    ASSERT_NE(first, blank) << "Space showed no picture";
    session.key(QStringLiteral("space"));
    const QImage second = pictureAreaAfterChange(first);
    EXPECT_NE(first, second) << "Space showed the next picture";
    session.key(QStringLiteral("BackSpace"));
    EXPECT_TRUE(waitFor([&] { return pictureArea() == first; }))
        << "BackSpace showed the first picture again";
    session.saveScreenshot(QStringLiteral("keys-back"));

    session.key(QStringLiteral("F4"));
    EXPECT_TRUE(session.waitForExit().has_value()) << "F4 did not end the program";
}

} // namespace
