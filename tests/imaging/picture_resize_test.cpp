// Shrinking filters out what the smaller picture cannot hold instead of
// folding it back as false patterns; tiles join, flat areas stay flat and
// transparent edges keep their colour.

#include "imaging/picture_resize.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// Rings of rising frequency around the centre, reaching half a cycle per
// pixel (the finest a picture holds) at the corners.
QImage zonePlate(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const double reach = std::hypot(width / 2.0, height / 2.0);
    const double k = 3.14159265358979323846 * 0.5 / reach;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
            const int v = int(std::lround(128 + 127 * std::cos(k * (dx * dx + dy * dy))));
            line[x] = qRgb(v, v, v);
        }
    }
    return image;
}

// Mean distances from grey of a zone plate shrunk to `shrunk.size()`, by
// the radius where its rings pass the finest detail the shrunk picture holds.
struct PlateDeviation {
    double outside = 0; // outside the centre: the rings it holds near the limit, and the rest
    double beyond = 0; // beyond twice the limit: only false rings can show here
    double centre = 0; // inside half the limit: coarse rings, which must stay
};

PlateDeviation deviation(const QImage &shrunk, QSize plate)
{
    const double scale = double(shrunk.width()) / plate.width();
    const double limit = scale * scale * std::hypot(plate.width() / 2.0, plate.height() / 2.0);
    double sum[3] = { 0, 0, 0 };
    long count[3] = { 0, 0, 0 };
    for (int y = 0; y < shrunk.height(); ++y) {
        for (int x = 0; x < shrunk.width(); ++x) {
            const double r
                = std::hypot(x + 0.5 - shrunk.width() / 2.0, y + 0.5 - shrunk.height() / 2.0);
            const int off = std::abs(qGreen(shrunk.pixel(x, y)) - 128);
            const int zone = r < 0.5 * limit ? 2 : 0;
            sum[zone] += off;
            ++count[zone];
            if (r > 2 * limit) {
                sum[1] += off;
                ++count[1];
            }
        }
    }
    auto mean = [&](int zone) { return sum[zone] / double(std::max(1L, count[zone])); };
    return { mean(0), mean(1), mean(2) };
}

// The same plate shrunk by ImageMagick's -resize, the careful reference.
QImage referenceResize(const QImage &plate, QSize to, const QString &folder)
{
    const QString in = folder + QStringLiteral("/plate.pgm");
    const QString out = folder + QStringLiteral("/shrunk.pgm");
    if (!plate.convertToFormat(QImage::Format_Grayscale8).save(in))
        return QImage();
    QProcess convert;
    convert.start(QStringLiteral("convert"),
        { in, QStringLiteral("-resize"), QStringLiteral("%1x%2!").arg(to.width()).arg(to.height()),
            out });
    if (!convert.waitForFinished(120000) || convert.exitCode() != 0)
        return QImage();
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// A zone plate shrunk by a range of scales: the start window's (a tenth),
// and the scales either side of where large reductions first reduce by a
// binomial kernel (by two from five, by four from ten), where the kernel
// would let false rings through if it left the sinc too little to do.
struct PlateCase {
    QSize window;
    const char *why;
};

class ZonePlate : public ::testing::TestWithParam<PlateCase> {
protected:
    static const QImage &plate()
    {
        static const QImage image = zonePlate(4000, 3000);
        return image;
    }
};

// The shrunk plate against ImageMagick's: no more false rings, and the
// central rings kept.
void expectNoFalseRings(const QImage &plate, const QImage &shrunk, const char *why)
{
    const QSize window = shrunk.size();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QImage reference = referenceResize(plate, window, folder.path());
    ASSERT_EQ(reference.size(), window);
    const PlateDeviation ours = deviation(shrunk, plate.size());
    const PlateDeviation theirs = deviation(reference, plate.size());
    EXPECT_LE(ours.outside, 1.2 * theirs.outside)
        << "ours " << ours.outside << ", reference " << theirs.outside;
    // Beyond the limit both are a small fraction of one grey level (mostly
    // rounding), far below anything the eye sees as rings.
    EXPECT_LE(ours.beyond, 0.1) << "reference " << theirs.beyond;
    EXPECT_GE(ours.centre, 0.95 * theirs.centre)
        << "the central rings fade: ours " << ours.centre << ", reference " << theirs.centre;

    // The measure tells a box average, which lets the rings fold back, from
    // a careful filter.
    const QImage boxed = plate.scaled(window, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const PlateDeviation box = deviation(boxed, plate.size());
    EXPECT_GT(box.outside, 1.2 * theirs.outside);
    EXPECT_GT(box.beyond, 0.1);
    std::printf("zone plate, %s, mean distance from grey outside the centre / beyond the "
                "limit / centre: ours %.3f / %.3f / %.2f, reference %.3f / %.3f / %.2f, box "
                "%.3f / %.3f / %.2f\n",
        why, ours.outside, ours.beyond, ours.centre, theirs.outside, theirs.beyond, theirs.centre,
        box.outside, box.beyond, box.centre);
}

bool haveImageMagick()
{
    return !QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty();
}

TEST_P(ZonePlate, ShrunkShowsNoFalseRingsAndKeepsTheCentre)
{
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/install-deps)";
    const QImage shrunk = pictures::resampled(plate(), GetParam().window);
    ASSERT_EQ(shrunk.size(), GetParam().window);
    expectNoFalseRings(plate(), shrunk, GetParam().why);
}

// The same through the resampler a view keeps, the second time, when it
// takes zooms far out from its reduced copy of the picture.
TEST_P(ZonePlate, ShrunkAgainThroughAViewsResamplerShowsNoFalseRings)
{
    if (!haveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/install-deps)";
    const QSize window = GetParam().window;
    const QRectF all(QPointF(0, 0), QSizeF(plate().size()));
    pictures::PartResampler resampler;
    resampler.resampled(plate(), all, window);
    const QImage shrunk = resampler.resampled(plate(), all, window);
    ASSERT_EQ(shrunk.size(), window);
    expectNoFalseRings(plate(), shrunk, GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(Scales, ZonePlate,
    ::testing::Values(PlateCase { QSize(397, 298), "the start window's height" },
        PlateCase { QSize(1000, 750), "by four" }, PlateCase { QSize(800, 600), "by five" },
        PlateCase { QSize(667, 500), "by six" }, PlateCase { QSize(444, 333), "by nine" },
        PlateCase { QSize(290, 218), "by 13.8" }));

struct FlatCase {
    QSize from, to;
    QImage::Format format;
};

class FlatAreas : public ::testing::TestWithParam<FlatCase> { };

// The negative lobes of the filter must not make a flat picture ripple, at
// its edges or anywhere, whether it shrinks, grows or both.
TEST_P(FlatAreas, StayExactlyFlat)
{
    const FlatCase c = GetParam();
    QImage flat(c.from, c.format);
    const QRgb colour = c.format == QImage::Format_RGB32 ? qRgb(200, 17, 99)
                                                         : qPremultiply(qRgba(200, 17, 99, 128));
    flat.fill(colour);
    const QImage out = pictures::resampled(flat, c.to);
    ASSERT_EQ(out.size(), c.to);
    EXPECT_EQ(out.format(), c.format);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            ASSERT_EQ(out.pixel(x, y), flat.pixel(0, 0)) << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlatAreas,
    ::testing::Values(FlatCase { QSize(1000, 700), QSize(97, 61), QImage::Format_RGB32 },
        FlatCase { QSize(1000, 700), QSize(97, 61), QImage::Format_ARGB32_Premultiplied },
        FlatCase { QSize(13, 9), QSize(52, 40), QImage::Format_RGB32 }, // grows
        FlatCase { QSize(600, 5), QSize(50, 30),
            QImage::Format_RGB32 }, // shrinks one way, grows the other
        FlatCase { QSize(1, 1), QSize(7, 3), QImage::Format_RGB32 }, // one pixel
        FlatCase { QSize(3000, 2), QSize(1, 1), QImage::Format_RGB32 })); // to one pixel

// A stripe pattern shrunk as a whole and as two tiles of source rectangles
// gives the same pixels, so a view that scales only the exposed part joins;
// also where the reduction first halves or quarters the source.
class Tiles : public ::testing::TestWithParam<QSize> { };

TEST_P(Tiles, OfSourceRectanglesJoinWithoutSeams)
{
    QImage stripes(1000, 400, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x / 3 + y / 5) % 2 ? qRgb(250, 250, 250) : qRgb(5, 40, 5));
    const QSize size = GetParam();
    const int half = size.width() / 2;
    const QImage whole = pictures::resampled(stripes, size);
    const QImage left
        = pictures::resampled(stripes, QRectF(0, 0, 500, 400), QSize(half, size.height()));
    const QImage right
        = pictures::resampled(stripes, QRectF(500, 0, 500, 400), QSize(half, size.height()));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < half; ++x) {
            ASSERT_EQ(left.pixel(x, y), whole.pixel(x, y)) << x << ", " << y;
            ASSERT_EQ(right.pixel(x, y), whole.pixel(x + half, y)) << x + half << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, Tiles,
    ::testing::Values(QSize(250, 100), QSize(200, 80), QSize(160, 64), QSize(80, 32)));

// Opaque red beside full transparency: filtered premultiplied, the edge
// fades in alpha but never darkens or takes a colour, and no channel rises
// above its alpha where the lobes overshoot.
TEST(ShrinkFilter, TransparentEdgesKeepTheirColour)
{
    QImage picture(300, 60, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 60; ++y)
        for (int x = 150; x < 300; ++x)
            picture.setPixel(x, y, qRgba(255, 0, 0, 255));
    const QImage out = pictures::resampled(picture, QSize(37, 7));
    ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    bool sawEdge = false;
    for (int x = 0; x < out.width(); ++x) {
        const QRgb raw = reinterpret_cast<const QRgb *>(out.constScanLine(3))[x];
        const QRgb p = qUnpremultiply(raw);
        EXPECT_LE(qRed(raw), qAlpha(raw));
        if (qAlpha(p) > 20) {
            EXPECT_GE(qRed(p), 240) << "at " << x;
            EXPECT_LE(qGreen(p) + qBlue(p), 10) << "at " << x;
        }
        sawEdge = sawEdge || (qAlpha(p) > 20 && qAlpha(p) < 235);
    }
    EXPECT_TRUE(sawEdge) << "the edge should fade over a pixel or so";
}

// Growing interpolates: between a dark and a light pixel the values rise
// steadily, without the overshoot a windowed sinc would add.
TEST(ShrinkFilter, GrowingInterpolatesWithoutOvershoot)
{
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(0, 0, 0));
    two.setPixel(1, 0, qRgb(200, 200, 200));
    const QImage out = pictures::resampled(two, QSize(8, 1));
    int previous = -1;
    for (int x = 0; x < 8; ++x) {
        const int v = qGreen(out.pixel(x, 0));
        EXPECT_GE(v, previous) << "at " << x;
        EXPECT_LE(v, 200);
        previous = v;
    }
    EXPECT_EQ(qGreen(out.pixel(0, 0)), 0);
    EXPECT_EQ(qGreen(out.pixel(7, 0)), 200);
    EXPECT_GT(qGreen(out.pixel(4, 0)), 60);
    EXPECT_LT(qGreen(out.pixel(3, 0)), 140);
}

// A view's resampler makes its reduced copy only when a picture is shrunk
// far a second time (a single shrink to the window does not pay for it),
// and lets it go for another picture or when told.
TEST(PartResampler, KeepsAReducedCopyOnlyWhileAPictureIsShrunkFar)
{
    QImage picture(2000, 1200, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    const QRectF all(0, 0, 2000, 1200);
    pictures::PartResampler resampler;
    resampler.resampled(picture, all, QSize(1000, 600)); // to half: never from the copy
    resampler.resampled(picture, all, QSize(1000, 600));
    EXPECT_FALSE(resampler.holdsReducedCopy());
    const QImage first = resampler.resampled(picture, all, QSize(400, 240)); // to a fifth
    EXPECT_FALSE(resampler.holdsReducedCopy());
    const QImage second = resampler.resampled(picture, all, QSize(200, 120)); // to a tenth
    EXPECT_TRUE(resampler.holdsReducedCopy());
    ASSERT_EQ(second.size(), QSize(200, 120));
    EXPECT_EQ(second.pixel(0, 0), picture.pixel(0, 0));
    EXPECT_EQ(second.pixel(199, 119), picture.pixel(0, 0));

    QImage other(2000, 1200, QImage::Format_RGB32);
    other.fill(qRgb(250, 0, 0));
    const QImage fromOther = resampler.resampled(other, all, QSize(200, 120));
    EXPECT_FALSE(resampler.holdsReducedCopy()) << "the copy of the first picture stayed";
    EXPECT_EQ(fromOther.pixel(100, 60), other.pixel(0, 0));
    resampler.resampled(other, all, QSize(400, 240));
    EXPECT_TRUE(resampler.holdsReducedCopy());
    resampler.forget();
    EXPECT_FALSE(resampler.holdsReducedCopy());
}

TEST(ShrinkFilter, NothingToResampleGivesANullImage)
{
    QImage some(10, 10, QImage::Format_RGB32);
    some.fill(Qt::white);
    EXPECT_TRUE(pictures::resampled(QImage(), QSize(5, 5)).isNull());
    EXPECT_TRUE(pictures::resampled(some, QSize(0, 5)).isNull());
    EXPECT_TRUE(pictures::resampled(some, QRectF(0, 0, 0, 10), QSize(5, 5)).isNull());
}

} // namespace
