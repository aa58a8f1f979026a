// A metafile zoomed to 400 % in the real window, by the zoom keys of a
// maximized window: the screen shows the file drawn at four times its size,
// sharp, not its pixels stretched; on a screen scaled 2x as well, where the
// drawing is drawn at device pixels.

#include "x_session.h"

#include "pictures/metafile/metafile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr int framePixels = 4; // the sizing frame, in logical pixels

// Mean difference per channel of `part` against the screen at `origin`.
double differenceAt(const QImage &screen, QPoint origin, const QImage &part)
{
    double total = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QRgb a = screen.pixel(origin + QPoint(x, y));
            const QRgb b = part.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
        }
    }
    return total / (3.0 * part.width() * part.height());
}

// The least difference of `part` against the screen with its top-left corner
// near `near` (the frame's width in device pixels is the window manager's).
double bestDifference(const QImage &screen, QPoint near, const QImage &part, int reach)
{
    double best = std::numeric_limits<double>::max();
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const QPoint at = near + QPoint(dx, dy);
            if (QRect(QPoint(0, 0), screen.size()).contains(QRect(at, part.size())))
                best = std::min(best, differenceAt(screen, at, part));
        }
    }
    return best;
}

class MetafileZoom : public ::testing::TestWithParam<double> { };

TEST_P(MetafileZoom, At400PercentTheScreenShowsTheFileDrawnFourTimesAsLarge)
{
    const double scale = GetParam();
    e2e::XSession session(QSize(1600, 1000));
    LUMARVO_E2E_REQUIRE_SESSION(session);
    session.setScale(scale);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = QDir(folder.path()).filePath(QStringLiteral("scripts.emf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMARVO_FIXTURES_DIR "/metafile/scripts-lo.emf"), file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const pictures::MetafileDrawing drawing(in.readAll());
    ASSERT_TRUE(session.launchOn(file)) << session.error().toStdString();

    session.key(QStringLiteral("Return")); // maximize: room for 400 %
    ASSERT_TRUE(e2e::waitFor([&] { return session.windowGeometry().width() == 1600; }))
        << "not maximized";
    ASSERT_TRUE(session.sync());
    for (int step = 0; step < 14; ++step) // 100 % to 400 % on the zoom list
        session.key(QStringLiteral("plus"));
    ASSERT_TRUE(session.sync());

    // A band of the picture right of the arrow at the window's top-left, in
    // device pixels: the file drawn at four times its natural size there.
    const QSize shown = drawing.naturalSize() * 4;
    const QRect band(300, 60, 700, 400);
    const QImage drawnLarge = drawing.render(shown, band).convertToFormat(QImage::Format_RGB32);
    const int frame = int(std::lround(framePixels * scale));
    double difference = 0;
    const bool sharp = e2e::waitFor([&] {
        const QPoint near = session.windowGeometry().topLeft() + QPoint(frame, frame);
        difference
            = bestDifference(session.screenshot(), near + band.topLeft(), drawnLarge, frame + 2);
        return difference < 1.0;
    });
    session.saveScreenshot(QStringLiteral("metafile-400-x%1").arg(scale));
    EXPECT_TRUE(sharp) << "mean difference " << difference << " per channel";

    // The comparison tells the drawing apart from its pixels stretched.
    const QImage natural
        = drawing.render(drawing.naturalSize(), QRect(QPoint(0, 0), drawing.naturalSize()));
    const QImage stretched = natural.scaled(shown).copy(band).convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(differenceAt(stretched, QPoint(0, 0), drawnLarge), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Screens, MetafileZoom, ::testing::Values(1.0, 2.0), [](const auto &info) {
    return info.param == 1.0 ? std::string("Plain") : std::string("Scaled2x");
});

} // namespace
