// What the screen shows of a picture: colour profiles honoured against the
// display's own, and on a screen scaled 2× a picture at 100 % drawn one
// picture pixel per device pixel.

#include "../support/profile_pictures.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace profile_pictures;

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

void PrintTo(const ColourCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray none()
{
    return {};
}

class ColourOnScreen : public ::testing::TestWithParam<ColourCase> { };

TEST_P(ColourOnScreen, ThePatchShowsInTheDisplaysColours)
{
    LUMARVO_E2E_REQUIRE_TOOLS();
    const ColourCase &c = GetParam();
    e2e::XSession session;
    ASSERT_TRUE(session.started()) << session.error().toStdString();
    if (const QByteArray display = c.displayProfile(); !display.isEmpty()) {
        ASSERT_TRUE(session.setRootProperty("_ICC_PROFILE", display));
    }

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QDir(folder.path()).filePath(QStringLiteral("patch.bmp"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bmpWith(c.fileProfile(), QSize(200, 150)));
    out.close();
    ASSERT_TRUE(session.launch(folder.path(), e2e::startDeadlineMs, QString(), { file }))
        << session.error().toStdString();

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

// A 123 × 77 checkerboard of single pixels in two colours no backdrop
// takes: any scaling blends or doubles its pixels.
constexpr QRgb checkerA = 0xffc90d4d;
constexpr QRgb checkerB = 0xff0dc94d;
constexpr int checkerWidth = 123, checkerHeight = 77;

QRgb checkerAt(int x, int y)
{
    return (x + y) % 2 ? checkerA : checkerB;
}

// What differs from a checkerboard drawn one picture pixel per device pixel
// at `origin` (where the drawing area begins) on the screenshot: its own
// pixels, and the column and row after it, which must not be its colours.
QStringList checkerboardMismatches(const QImage &shot, QPoint origin, double scale)
{
    QStringList wrong;
    auto note = [&wrong](const QString &what) {
        if (wrong.size() < 6)
            wrong << what;
    };
    // The hint arrow lies over everything; its pixels are not the picture's.
    const QRect arrow(
        QPoint(int(40 * scale), int(74 * scale)), QPoint(int(93 * scale), int(102 * scale)));
    for (int y = 0; y < checkerHeight; ++y) {
        for (int x = 0; x < checkerWidth; ++x) {
            const QRgb seen = shot.pixel(origin + QPoint(x, y));
            if (!arrow.contains(QPoint(x, y)) && seen != checkerAt(x, y))
                note(QStringLiteral("device pixel %1, %2 is %3")
                         .arg(x)
                         .arg(y)
                         .arg(QString::fromStdString(rgb(seen))));
        }
    }
    for (int y = 0; y < checkerHeight; y += 7) {
        const QRgb after = shot.pixel(origin + QPoint(checkerWidth, y));
        if (after == checkerA || after == checkerB)
            note(QStringLiteral("column %1, row %2 is the picture's").arg(checkerWidth).arg(y));
    }
    for (int x = 0; x < checkerWidth; x += 7) {
        const QRgb after = shot.pixel(origin + QPoint(x, checkerHeight));
        if (after == checkerA || after == checkerB)
            note(QStringLiteral("row %1, column %2 is the picture's").arg(checkerHeight).arg(x));
    }
    return wrong;
}

class ScaledScreen : public ::testing::TestWithParam<double> { };

// At 100 % one picture pixel is one device pixel, on every scale factor.
TEST_P(ScaledScreen, APictureAtItsNaturalSizeTakesOneDevicePixelPerPixel)
{
    LUMARVO_E2E_REQUIRE_TOOLS();
    const double scale = GetParam();
    // Room for the window scaled 2x.
    e2e::XSession session(QSize(1600, 1000));
    ASSERT_TRUE(session.started()) << session.error().toStdString();
    session.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage checker(checkerWidth, checkerHeight, QImage::Format_RGB32);
    for (int y = 0; y < checkerHeight; ++y)
        for (int x = 0; x < checkerWidth; ++x)
            checker.setPixel(x, y, checkerAt(x, y));
    const QString file = QDir(folder.path()).filePath(QStringLiteral("checker.bmp"));
    ASSERT_TRUE(checker.save(file, "BMP"));
    ASSERT_TRUE(session.launch(folder.path(), e2e::startDeadlineMs, QString(), { file }))
        << session.error().toStdString();

    // Waits until the screen shows the whole checkerboard pixel for pixel
    // and nothing of it beyond its size, wherever the window has settled.
    QStringList wrong;
    const bool shown = e2e::waitFor([&] {
        const QPoint origin = session.windowGeometry().topLeft()
            + QPoint(int(std::lround(framePixels * scale)), int(std::lround(framePixels * scale)));
        wrong = checkerboardMismatches(session.screenshot(), origin, scale);
        return wrong.isEmpty();
    });
    session.saveScreenshot(QStringLiteral("hidpi-%1").arg(scale));
    EXPECT_TRUE(shown) << wrong.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaledScreen, ::testing::Values(1.0, 1.25, 1.5, 2.0),
    [](const auto &info) { return "x" + std::to_string(int(info.param * 100)); });

} // namespace
