#include "qt/scaled_part.h"

#include "imaging/picture_resize.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

// A photo-like source: smooth gradients with a little noise, so that a
// misplaced part shows as a clear difference.
QImage gradientPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random() % 9);
            image.setPixel(x, y,
                qRgb((x * 255 / size.width() + noise) % 256, (y * 255 / size.height()) % 256,
                    ((x + y) * 97 / (size.width() + size.height())) % 256));
        }
    }
    return image;
}

struct PartCase {
    QSize source, target;
    QRect part;
};

void PrintTo(const PartCase &c, std::ostream *os)
{
    *os << c.source.width() << "x" << c.source.height() << " to " << c.target.width() << "x"
        << c.target.height() << " part " << c.part.x() << "," << c.part.y() << " " << c.part.width()
        << "x" << c.part.height();
}

class ScaledPart : public testing::TestWithParam<PartCase> { };

void expectSamePixels(const QImage &part, const QImage &whole, const QRect &expected);

// The part's pixels are those of the whole picture scaled, within what the
// filter's different phase at the part's edge can change; the second time
// too, when a zoom far out takes it from the picture's reduced copy.
TEST_P(ScaledPart, MatchesTheSamePartOfTheWholePictureScaled)
{
    const PartCase &c = GetParam();
    const QImage source = gradientPicture(c.source);
    const QImage whole = pictures::resampled(source, c.target);
    pictures::PartResampler resampler;
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time == 1 ? "the first time" : "the second time");
        expectSamePixels(qtui::scaledPart(resampler, source, c.target, c.part), whole,
            c.part & QRect(QPoint(), c.target));
    }
}

void expectSamePixels(const QImage &part, const QImage &whole, const QRect &expected)
{
    ASSERT_EQ(part.size(), expected.size());
    double total = 0;
    int worst = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QRgb a = part.pixel(x, y);
            const QRgb b = whole.pixel(expected.x() + x, expected.y() + y);
            const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
            total += d;
            worst = std::max(worst, d);
        }
    }
    EXPECT_LT(total / (part.width() * part.height()), 2.5);
    EXPECT_LT(worst, 60);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ScaledPart,
    testing::Values(PartCase { { 1200, 800 }, { 960, 640 }, { 100, 50, 300, 200 } }, // 80 %
        PartCase { { 1200, 800 }, { 600, 400 }, { 0, 0, 200, 150 } }, // 50 %, a corner
        PartCase { { 1200, 800 }, { 240, 160 }, { 40, 30, 100, 80 } }, // 20 %
        PartCase { { 2400, 1600 }, { 240, 160 }, { 40, 30, 100, 80 } }, // 10 %
        PartCase { { 300, 200 }, { 1200, 800 }, { 500, 300, 320, 240 } }, // 400 %
        PartCase { { 1200, 800 }, { 960, 640 }, { 800, 500, 400, 400 } }, // past the edge
        PartCase { { 1200, 800 }, { 960, 640 }, { 0, 0, 960, 640 } })); // all of it

TEST(ScaledPartOf, AnEmptyPartIsANullImage)
{
    const QImage source = gradientPicture({ 40, 30 });
    pictures::PartResampler resampler;
    EXPECT_TRUE(qtui::scaledPart(resampler, source, { 20, 15 }, QRect(30, 30, 10, 10)).isNull());
    EXPECT_TRUE(qtui::scaledPart(resampler, source, { 20, 15 }, QRect()).isNull());
}

} // namespace
