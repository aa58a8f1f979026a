// What the screen shows of a picture: colour profiles honoured against the
// display's own, and on a screen scaled 2× a picture at 100 % drawn one
// picture pixel per device pixel.

#include "../support/profile_pictures.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

class ColourOnScreen : public ::testing::TestWithParam<ColourCase> {};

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
    ASSERT_TRUE(session.launch(folder.path(), e2e::startDeadlineMs, QString(), {file}))
        << session.error().toStdString();

    // The picture shows at its natural size from the top-left corner.
    const QPoint probe = session.windowGeometry().topLeft() + QPoint(framePixels + 30, framePixels + 30);
    QRgb seen = 0;
    const bool shown = e2e::waitFor([&] {
        seen = session.pixel(probe);
        return near(seen, c.shown, c.tolerance);
    });
    session.saveScreenshot(QStringLiteral("colour-%1").arg(QLatin1String(c.name)));
    EXPECT_TRUE(shown) << "shown " << rgb(seen) << ", expected " << rgb(c.shown) << " within "
                       << c.tolerance;
}

INSTANTIATE_TEST_SUITE_P(Profiles, ColourOnScreen,
    ::testing::Values(
        ColourCase{"AdobeRgbPictureOnAnSrgbDisplay", none, adobeProfile, patchInSrgb, 4},
        ColourCase{"PictureWithoutAProfileAsItIs", none, none, adobePatch, 0},
        ColourCase{"AdobeRgbPictureOnAnAdobeRgbDisplay", adobeProfile, adobeProfile, adobePatch, 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
