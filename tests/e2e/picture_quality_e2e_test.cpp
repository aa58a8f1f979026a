// What the screen shows of a picture: colour profiles honoured against the
// display's own, and on a screen scaled 2× a picture at 100 % drawn one
// picture pixel per device pixel.

#include "../support/profile_pictures.h"
#include "checkerboard.h"
#include "named_case.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace {

using test_support::PrintTo;
using namespace profile_pictures;
using e2e::checkerboardMismatches;
using e2e::writeCheckerboard;

// The drawing area starts inside the 4-pixel sizing frame.
constexpr int framePixels = 4;

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string rgb(QRgb p)
{
    return "(" + std::to_string(qRed(p)) + ", " + std::to_string(qGreen(p)) + ", "
        + std::to_string(qBlue(p)) + ")";
}

struct ColourCase {
    const char *name;
    QByteArray (*displayProfile)();
    QByteArray (*fileProfile)();
    QRgb shown;
    int tolerance;
};

QByteArray none()
{
    return {};
}

class ColourOnScreen : public ::testing::TestWithParam<ColourCase> { };

TEST_P(ColourOnScreen, ThePatchShowsInTheDisplaysColours)
{
    const ColourCase &c = GetParam();
    e2e::XSession session;
    LUMARVO_E2E_REQUIRE_SESSION(session);
    if (const QByteArray display = c.displayProfile(); !display.isEmpty()) {
        ASSERT_TRUE(session.setRootProperty("_ICC_PROFILE", display));
    }

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QDir(folder.path()).filePath(QStringLiteral("patch.bmp"));
    ASSERT_TRUE(e2e::writeFile(file, bmpWith(c.fileProfile(), QSize(200, 150))));
    ASSERT_TRUE(session.launchOn(file)) << session.error().toStdString();

    // The picture shows at its natural size from the top-left corner, of
    // the window wherever it has settled.
    QRgb seen = 0;
    const bool shown = e2e::waitFor([&] {
        seen = session.pixel(
            session.windowGeometry().topLeft() + QPoint(framePixels + 30, framePixels + 30));
        return near(seen, c.shown, c.tolerance);
    });
    session.saveScreenshot(QStringLiteral("colour-%1").arg(QLatin1String(c.name)));
    EXPECT_TRUE(shown) << "shown " << rgb(seen) << ", expected " << rgb(c.shown) << " within "
                       << c.tolerance;
}

INSTANTIATE_TEST_SUITE_P(Profiles, ColourOnScreen,
    ::testing::Values(
        ColourCase { "AdobeRgbPictureOnAnSrgbDisplay", none, adobeProfile, patchInSrgb, 4 },
        ColourCase { "PictureWithoutAProfileAsItIs", none, none, adobePatch, 0 },
        ColourCase {
            "AdobeRgbPictureOnAnAdobeRgbDisplay", adobeProfile, adobeProfile, adobePatch, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

// Starts the program on the checkerboard, written into the folder.
::testing::AssertionResult launchOnCheckerboard(e2e::XSession &session, const QTemporaryDir &folder)
{
    if (!folder.isValid())
        return ::testing::AssertionFailure() << "no folder for the picture";
    const QString file = writeCheckerboard(folder);
    if (file.isEmpty())
        return ::testing::AssertionFailure() << "the checkerboard could not be written";
    if (!session.launchOn(file))
        return ::testing::AssertionFailure() << session.error().toStdString();
    return ::testing::AssertionSuccess();
}

// Waits until the screen shows the whole checkerboard pixel for pixel at
// the window's top-left, on a screen of this scale, and nothing of it
// beyond its size, wherever the window has settled; what was still wrong
// when the wait ended (nothing when it is shown).
QStringList waitForCheckerboard(const e2e::XSession &session, double scale)
{
    QStringList wrong;
    e2e::waitFor([&] {
        const QPoint origin = session.windowGeometry().topLeft()
            + QPoint(int(std::lround(framePixels * scale)), int(std::lround(framePixels * scale)));
        wrong = checkerboardMismatches(session.screenshot(), origin, scale);
        return wrong.isEmpty();
    });
    return wrong;
}

class ScaledScreen : public ::testing::TestWithParam<double> { };

// At 100 % one picture pixel is one device pixel, on every scale factor.
TEST_P(ScaledScreen, APictureAtItsNaturalSizeTakesOneDevicePixelPerPixel)
{
    const double scale = GetParam();
    // Room for the window scaled 2x.
    e2e::XSession session(QSize(1600, 1000));
    LUMARVO_E2E_REQUIRE_SESSION(session);
    session.setScale(scale);

    QTemporaryDir folder;
    ASSERT_TRUE(launchOnCheckerboard(session, folder));

    const QStringList wrong = waitForCheckerboard(session, scale);
    session.saveScreenshot(QStringLiteral("hidpi-%1").arg(scale));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaledScreen, ::testing::Values(1.0, 1.25, 1.5, 2.0),
    [](const auto &info) { return "x" + std::to_string(int(info.param * 100)); });

// Where the tab that calls the toolbar shows in the screenshot, drawn pixel
// for pixel from `tab` (its transparent pixels show the backdrop), along the
// top edge of the drawing area that begins at `origin`; nothing when it is
// not there.
std::optional<QPoint> findTab(const QImage &shot, QPoint origin, int width, const QImage &tab)
{
    for (int x = 0; x + tab.width() <= width; ++x) {
        bool same = true;
        for (int ty = 0; ty < tab.height() && same; ++ty) {
            for (int tx = 0; tx < tab.width() && same; ++tx) {
                const QRgb p = tab.pixel(tx, ty);
                same = qAlpha(p) < 255
                    || (shot.pixel(origin + QPoint(x + tx, ty)) & 0xffffff) == (p & 0xffffff);
            }
        }
        if (same)
            return origin + QPoint(x, 0);
    }
    return std::nullopt;
}

// Two displays side by side, the left one at 1x, the right one scaled 2x.
// A window moved from one to the other, as the window manager moves it,
// shows at once, without a new layout: the picture at 100 % one picture
// pixel per device pixel, the windows' own pictures from the set drawn for
// that screen (the tab at the top right), and the window at its size in
// logical pixels.
TEST(ScreensOfTwoScales, PicturesFollowTheWindowToEachScreen)
{
    e2e::XSession session(QSize(2400, 1100));
    LUMARVO_E2E_REQUIRE_SESSION(session);
    ASSERT_TRUE(session.setMonitors({ { QStringLiteral("LEFT"), QRect(0, 0, 1000, 1100) },
        { QStringLiteral("RIGHT"), QRect(1000, 0, 1400, 1100) } }))
        << session.error().toStdString();
    session.setEnvironment(
        QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("LEFT=1;RIGHT=2"));
    const QImage tab1x(QStringLiteral(LUMARVO_ASSETS_DIR "/image2.gif"));
    const QImage tab2x(QStringLiteral(LUMARVO_ASSETS_DIR "/image2@2x.gif"));
    ASSERT_FALSE(tab1x.isNull());
    ASSERT_FALSE(tab2x.isNull());

    QTemporaryDir folder;
    ASSERT_TRUE(launchOnCheckerboard(session, folder));

    struct Stop {
        QPoint at; // the window's top-left, in device pixels of the X screen
        double scale;
        const char *name;
    };
    const Stop stops[] = { { QPoint(40, 40), 1.0, "left" }, { QPoint(1100, 40), 2.0, "right" },
        { QPoint(60, 80), 1.0, "left-again" } };
    QSize logicalSize;
    for (const Stop &stop : stops) {
        SCOPED_TRACE(stop.name);
        session.xdotool({ QStringLiteral("windowmove"), session.windowId(),
            QString::number(stop.at.x()), QString::number(stop.at.y()) });
        ASSERT_TRUE(e2e::waitFor([&] { return session.windowGeometry().topLeft() == stop.at; }))
            << "the window stayed at " << session.windowGeometry().x() << ", "
            << session.windowGeometry().y();
        if (logicalSize.isEmpty())
            logicalSize = session.windowGeometry().size();
        const QSize expected = logicalSize * stop.scale;
        EXPECT_TRUE(e2e::waitFor([&] { return session.windowGeometry().size() == expected; }))
            << "the window is " << session.windowGeometry().width() << " × "
            << session.windowGeometry().height() << ", not " << expected.width() << " × "
            << expected.height();

        const QStringList wrong = waitForCheckerboard(session, stop.scale);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();

        const QImage &tab = stop.scale > 1 ? tab2x : tab1x;
        const bool tabShown = e2e::waitFor([&] {
            const QRect window = session.windowGeometry();
            const int frame = int(std::lround(framePixels * stop.scale));
            return findTab(session.screenshot(), window.topLeft() + QPoint(frame, frame),
                window.width() - 2 * frame, tab)
                .has_value();
        });
        EXPECT_TRUE(tabShown) << "the tab is not drawn from "
                              << (stop.scale > 1 ? "the 2x" : "the 1x") << " set";
        session.saveScreenshot(QStringLiteral("two-screens-%1").arg(QLatin1String(stop.name)));
    }
}

} // namespace
