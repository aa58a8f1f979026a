// EMF+ brushes: path gradients, painted as the colours running from the
// centre to each boundary point, and textures, linear gradients and hatches.

#include "emfplus_test_support.h"
#include "named_case.h"

#include <QColor>
#include <QImage>
#include <QPointF>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using test_support::PrintTo;
using namespace metafile_test;

constexpr std::uint16_t kBrushObject = 0x0100;

// Path-gradient brush data flags.
constexpr std::uint32_t kBoundaryPath = 0x01;
constexpr std::uint32_t kTransform = 0x02;
constexpr std::uint32_t kPresetColours = 0x04;
constexpr std::uint32_t kBlendFactors = 0x08;
constexpr std::uint32_t kFocusScales = 0x40;

constexpr int kTile = 0;
constexpr int kFlipX = 1;
constexpr int kClamp = 4;

// A path-gradient brush whose boundary is `points`; `optional` is the data
// the flags announce after the boundary.
QByteArray pointGradient(std::uint32_t flags, int wrap, std::uint32_t centre, QPointF centrePoint,
    const std::vector<std::uint32_t> &surround, const std::vector<QPointF> &points,
    const QByteArray &optional = {})
{
    PlusData d;
    d.u32(kVersion).u32(3).u32(flags).u32(std::uint32_t(wrap)).u32(centre);
    d.f32(float(centrePoint.x())).f32(float(centrePoint.y()));
    d.u32(std::uint32_t(surround.size()));
    for (std::uint32_t c : surround)
        d.u32(c);
    d.u32(std::uint32_t(points.size()));
    for (QPointF p : points)
        d.f32(float(p.x())).f32(float(p.y()));
    return d.bytes(optional);
}

// The square 0..100 with red, green, blue and black corners around a white
// centre: the colour at a pixel centre follows from its place in the fan.
const std::vector<QPointF> kSquare { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
const std::vector<std::uint32_t> kCorners { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u };

QByteArray fillWithBrush(int brushId, float x, float y, float w, float h)
{
    return PlusData().u32(std::uint32_t(brushId)).u32(1).rect(x, y, w, h);
}

struct GradientCase {
    const char *name;
    std::uint32_t flags;
    QByteArray optional;
    std::vector<Probe> probes;
};

QByteArray blend(const std::vector<float> &positions, const std::vector<float> &factors)
{
    PlusData d;
    d.u32(std::uint32_t(positions.size()));
    for (float p : positions)
        d.f32(p);
    for (float f : factors)
        d.f32(f);
    return d;
}

QByteArray preset(const std::vector<float> &positions, const std::vector<std::uint32_t> &colours)
{
    PlusData d;
    d.u32(std::uint32_t(positions.size()));
    for (float p : positions)
        d.f32(p);
    for (std::uint32_t c : colours)
        d.u32(c);
    return d;
}

class PathGradientColours : public ::testing::TestWithParam<GradientCase> { };

TEST_P(PathGradientColours, FollowTheFanFromTheCentre)
{
    const GradientCase &c = GetParam();
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, kBrushObject | 1,
        pointGradient(c.flags, kClamp, 0xFFFFFFFFu, { 50, 50 }, kCorners, kSquare, c.optional));
    plus.record(kFillRects, 0, fillWithBrush(1, 0, 0, 100, 100));

    const QImage image = renderPlus(plus);

    for (const Probe &p : c.probes) {
        const QColor got = image.pixelColor(p.at);
        EXPECT_NEAR(got.red(), p.colour.red(), 4) << "at " << p.at.x() << "," << p.at.y();
        EXPECT_NEAR(got.green(), p.colour.green(), 4) << "at " << p.at.x() << "," << p.at.y();
        EXPECT_NEAR(got.blue(), p.colour.blue(), 4) << "at " << p.at.x() << "," << p.at.y();
    }
}

// Pixel (24,24) lies on the diagonal to the red corner, 0.49 of the way from
// the boundary to the centre; (37,37) 0.75 of it; (12,12) 0.25. Pixel (49,0)
// sits at the top edge halfway between red and green, (99,49) at the right
// edge between green and blue, 0.01 of the way in.
INSTANTIATE_TEST_SUITE_P(SquareOfFourColours, PathGradientColours,
    ::testing::Values(
        GradientCase { "linear_from_the_boundary", 0, {},
            { { { 49, 49 }, QColor(253, 253, 253) }, { { 24, 24 }, QColor(255, 125, 125) },
                { { 49, 0 }, QColor(130, 127, 3) }, { { 99, 49 }, QColor(3, 130, 127) },
                { { 37, 37 }, QColor(255, 191, 191) } } },
        // The centre's colour fills the square scaled by a half; from there
        // the colours run to the boundary over the half that is left.
        GradientCase { "focus_scales", kFocusScales, PlusData().u32(2).f32(0.5f).f32(0.5f),
            { { { 37, 37 }, QColor(255, 255, 255) }, { { 12, 12 }, QColor(255, 127, 127) },
                { { 49, 49 }, QColor(255, 255, 255) } } },
        // No centre colour until halfway, then all of it by the centre.
        GradientCase { "blend_factors", kBlendFactors, blend({ 0, 0.5f, 1 }, { 0, 0, 1 }),
            { { { 24, 24 }, QColor(255, 0, 0) }, { { 37, 37 }, QColor(255, 127, 127) } } },
        // Preset colours take the place of the centre and corner colours.
        GradientCase { "preset_colours", kPresetColours,
            preset({ 0, 0.5f, 1 }, { 0xFF000000u, 0xFF00FF00u, 0xFFFFFFFFu }),
            { { { 24, 24 }, QColor(0, 250, 0) }, { { 37, 37 }, QColor(127, 255, 127) },
                { { 49, 0 }, QColor(0, 5, 0) } } }),
    [](const auto &info) { return std::string(info.param.name); });

// Outside its boundary a clamped brush paints nothing, a tiled one repeats
// the boundary's box, mirrored every other time when it flips.
struct WrapCase {
    const char *name;
    int wrap;
    QPoint first;
    QPoint second;
    bool secondWhite; // else the same colour as the first
};

class PathGradientWrap : public ::testing::TestWithParam<WrapCase> { };

TEST_P(PathGradientWrap, PaintsOutsideTheBoundaryAsItsModeSays)
{
    const WrapCase &c = GetParam();
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, kBrushObject | 1,
        pointGradient(0, c.wrap, 0xFF0000FFu, { 25, 25 }, kCorners,
            { { 0, 0 }, { 50, 0 }, { 50, 50 }, { 0, 50 } }));
    plus.record(kFillRects, 0, fillWithBrush(1, 0, 0, 100, 100));

    const QImage image = renderPlus(plus);

    const QColor first = image.pixelColor(c.first);
    const QColor second = image.pixelColor(c.second);
    EXPECT_NE(first, QColor(Qt::white));
    if (c.secondWhite) {
        EXPECT_EQ(second, QColor(Qt::white));
    } else {
        EXPECT_NEAR(second.red(), first.red(), 3);
        EXPECT_NEAR(second.green(), first.green(), 3);
        EXPECT_NEAR(second.blue(), first.blue(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(WrapModes, PathGradientWrap,
    ::testing::Values(WrapCase { "clamp_leaves_the_outside", kClamp, { 25, 25 }, { 75, 25 }, true },
        WrapCase { "clamp_leaves_the_outside_near_the_edge", kClamp, { 48, 10 }, { 52, 10 }, true },
        WrapCase { "tile_repeats", kTile, { 5, 20 }, { 55, 20 }, false },
        WrapCase { "tile_repeats_downwards", kTile, { 20, 5 }, { 20, 55 }, false },
        WrapCase { "flip_mirrors_the_next_tile", kFlipX, { 5, 20 }, { 94, 20 }, false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PathGradient, BrushTransformMovesTheFan)
{
    EmfPlusRecords plus;
    plus.header(0);
    // The square 0..50 moved 50 to the right by the brush's transform.
    plus.record(kObject, kBrushObject | 1,
        pointGradient(kTransform, kClamp, 0xFF0000FFu, { 25, 25 }, { 0xFFFF0000u },
            { { 0, 0 }, { 50, 0 }, { 50, 50 }, { 0, 50 } },
            PlusData().f32(1).f32(0).f32(0).f32(1).f32(50).f32(0)));
    plus.record(kFillRects, 0, fillWithBrush(1, 0, 0, 100, 100));

    const QImage image = renderPlus(plus);

    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::white));
    const QColor centre = image.pixelColor(74, 24);
    EXPECT_LT(centre.red(), 12);
    EXPECT_GT(centre.blue(), 243);
}

// A boundary path with a curve: the colours reach the curve, not the
// straight line between its ends, and one colour for all the points serves
// every point.
TEST(PathGradient, BoundaryPathFollowsItsCurve)
{
    PlusData path;
    // (10,50) to (90,50) straight, then back by a Bezier bulging up to y = 30.
    path.u32(kVersion).u32(5).u32(0);
    path.f32(10).f32(50).f32(90).f32(50).f32(63.33f).f32(23.33f).f32(36.67f).f32(23.33f);
    path.f32(10).f32(50);
    path.u8(0).u8(1).u8(3).u8(3).u8(0x83);
    PlusData brush;
    brush.u32(kVersion).u32(3).u32(kBoundaryPath).u32(kClamp).u32(0xFF0000FFu);
    brush.f32(50).f32(45).u32(1).u32(0xFFFF0000u);
    const QByteArray pathBytes = path;
    brush.u32(std::uint32_t(pathBytes.size())).bytes(pathBytes);
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, kBrushObject | 1, brush);
    plus.record(kFillRects, 0, fillWithBrush(1, 0, 0, 100, 100));

    const QImage image = renderPlus(plus);

    // The curve's top is at y = 30 (a quarter each of the ends, three
    // quarters of the controls): just under it the brush is nearly red.
    const QColor top = image.pixelColor(50, 31);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_EQ(image.pixelColor(50, 25), QColor(Qt::white));
    EXPECT_GT(image.pixelColor(49, 44).blue(), 235);
    EXPECT_EQ(image.pixelColor(50, 60), QColor(Qt::white));
}

// A line drawn with a path gradient takes its colours from the fan too: along
// the top of the square it runs from the red corner to the green one.
TEST(PathGradient, PenDrawsWithTheFansColours)
{
    EmfPlusRecords plus;
    plus.header(0);
    PlusData pen;
    pen.u32(kVersion).u32(0).u32(0).u32(0).f32(4); // world units, 4 wide
    pen.bytes(pointGradient(0, kClamp, 0xFFFFFFFFu, { 50, 50 }, kCorners, kSquare));
    plus.record(kObject, 0x0200 | 1, pen);
    plus.record(0x400D, 1, PlusData().u32(2).f32(0).f32(2).f32(100).f32(2));

    const QImage image = renderPlus(plus);

    const QColor left = image.pixelColor(4, 2);
    const QColor right = image.pixelColor(95, 2);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.green(), 70);
    EXPECT_GT(right.green(), 200);
    EXPECT_LT(right.red(), 70);
}

// A tiled path gradient seen through a world that stretches one way a
// million times and squeezes the other as much: its tile, a sliver in
// pixels, keeps within the pixel budget along the long side too.
TEST(PathGradient, SliverTileStaysWithinItsPixels)
{
    const std::vector<QPointF> sliver { { 0, 0 }, { 1e9, 0 }, { 1e9, 1 }, { 0, 1 } };
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, kBrushObject | 1,
        pointGradient(0, kTile, 0xFF0000FFu, { 5e8, 0.5 }, { 0xFFFF0000u }, sliver));
    plus.record(0x402A, 0, PlusData().f32(1e6).f32(0).f32(0).f32(1e-6).f32(0).f32(0));
    plus.record(kFillRects, 0, fillWithBrush(1, 0, 0, 1e-4f, 1e8f));

    const QImage image = renderPlus(plus);

    ASSERT_FALSE(image.isNull());
}

// A boundary of a quarter of a million points is thinned, not refused and
// not drawn point by point.
TEST(PathGradient, VeryLongBoundaryIsThinned)
{
    std::vector<QPointF> circle;
    const int n = 250000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        circle.push_back({ 50 + 45 * std::cos(a), 50 + 45 * std::sin(a) });
    }
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, kBrushObject | 1,
        pointGradient(0, kClamp, 0xFF0000FFu, { 50, 50 }, { 0xFFFF0000u }, circle));
    plus.record(kFillRects, 0, fillWithBrush(1, 0, 0, 100, 100));

    const QImage image = renderPlus(plus);

    EXPECT_GT(image.pixelColor(50, 50).blue(), 240);
    EXPECT_GT(image.pixelColor(50, 7).red(), 240);
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white));
}

// Brushes whose counts say more than their data holds are not made: the fill
// that uses one draws nothing, and the rectangle after it is drawn.
struct LyingBrushCase {
    const char *name;
    QByteArray brush;
};

class LyingPathGradient : public ::testing::TestWithParam<LyingBrushCase> { };

TEST_P(LyingPathGradient, IsNotMade)
{
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, kBrushObject | 1, GetParam().brush);
    plus.record(kFillRects, 0, fillWithBrush(1, 0, 0, 50, 50));
    plus.record(kFillRects, kSolid, PlusData().u32(0xFF00FF00u).u32(1).rect(60, 60, 30, 30));

    const QImage image = renderPlus(plus);

    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(75, 75), QColor(Qt::green));
}

QByteArray withCount(std::uint32_t surroundCount, std::uint32_t pointCount)
{
    PlusData d;
    d.u32(kVersion).u32(3).u32(0).u32(kClamp).u32(0xFF0000FFu).f32(25).f32(25);
    d.u32(surroundCount).u32(0xFFFF0000u);
    d.u32(pointCount).f32(0).f32(0).f32(50).f32(0).f32(50).f32(50);
    return d;
}

const std::vector<QPointF> kSmallSquare { { 0, 0 }, { 50, 0 }, { 50, 50 }, { 0, 50 } };

INSTANTIATE_TEST_SUITE_P(CountsBeyondTheData, LyingPathGradient,
    ::testing::Values(LyingBrushCase { "surround_colour_count", withCount(0x40000000u, 3) },
        LyingBrushCase { "no_surround_colour", withCount(0, 3) },
        LyingBrushCase { "boundary_point_count", withCount(1, 0x20000000u) },
        LyingBrushCase { "boundary_path_size",
            PlusData()
                .u32(kVersion)
                .u32(3)
                .u32(kBoundaryPath)
                .u32(kClamp)
                .u32(0xFF0000FFu)
                .f32(25)
                .f32(25)
                .u32(1)
                .u32(0xFFFF0000u)
                .u32(0x7FFFFFF0u)
                .u32(kVersion) },
        LyingBrushCase { "blend_count",
            pointGradient(kBlendFactors, kClamp, 0xFF0000FFu, { 25, 25 }, { 0xFFFF0000u },
                kSmallSquare, PlusData().u32(1000).f32(0).f32(1)) },
        LyingBrushCase { "preset_count",
            pointGradient(kPresetColours, kClamp, 0xFF0000FFu, { 25, 25 }, { 0xFFFF0000u },
                kSmallSquare, PlusData().u32(0xFFFFFFFFu).f32(0).u32(0xFF000000u)) },
        LyingBrushCase { "focus_scale_count",
            pointGradient(kFocusScales, kClamp, 0xFF0000FFu, { 25, 25 }, { 0xFFFF0000u },
                kSmallSquare, PlusData().u32(7).f32(0.5f).f32(0.5f)) },
        LyingBrushCase { "transform_missing",
            pointGradient(kTransform, kClamp, 0xFF0000FFu, { 25, 25 }, { 0xFFFF0000u },
                kSmallSquare, PlusData().f32(1).f32(0)) }),
    [](const auto &info) { return std::string(info.param.name); });

// Textures and linear gradients repeat as their wrap mode says: tiled,
// mirrored every other time, or (textures) not at all.
struct RepeatCase {
    const char *name;
    bool texture; // else a linear gradient
    int wrap;
    std::vector<Probe> probes;
};

// A 2 x 2 bitmap, red and blue over green and black, each pixel 10 x 10
// through the brush's transform.
QByteArray textureBrush(int wrap)
{
    PlusData d;
    d.u32(kVersion).u32(2).u32(kTransform).u32(std::uint32_t(wrap));
    d.f32(10).f32(0).f32(0).f32(10).f32(0).f32(0);
    d.u32(kVersion).u32(1).u32(2).u32(2).u32(8).u32(0x0026200A).u32(0);
    d.u32(0xFFFF0000u).u32(0xFF0000FFu).u32(0xFF00FF00u).u32(0xFF000000u);
    return d;
}

// Red to blue across x 0..20.
QByteArray linearBrush(int wrap)
{
    return PlusData()
        .u32(kVersion)
        .u32(4)
        .u32(0)
        .u32(std::uint32_t(wrap))
        .rect(0, 0, 20, 20)
        .u32(0xFFFF0000u)
        .u32(0xFF0000FFu)
        .u32(0)
        .u32(0);
}

class BrushRepeat : public ::testing::TestWithParam<RepeatCase> { };

TEST_P(BrushRepeat, FollowsTheWrapMode)
{
    const RepeatCase &c = GetParam();
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, kBrushObject | 1, c.texture ? textureBrush(c.wrap) : linearBrush(c.wrap));
    plus.record(kFillRects, 0, fillWithBrush(1, 0, 0, 100, 100));

    const QImage image = renderPlus(plus);

    // Smoothing blends a little of the neighbouring texel or step in; the
    // colours told apart are far from each other.
    for (const Probe &p : c.probes) {
        const QColor got = image.pixelColor(p.at);
        EXPECT_NEAR(got.red(), p.colour.red(), 40) << "at " << p.at.x() << "," << p.at.y();
        EXPECT_NEAR(got.green(), p.colour.green(), 40) << "at " << p.at.x() << "," << p.at.y();
        EXPECT_NEAR(got.blue(), p.colour.blue(), 40) << "at " << p.at.x() << "," << p.at.y();
    }
}

INSTANTIATE_TEST_SUITE_P(WrapModes, BrushRepeat,
    ::testing::Values(
        RepeatCase { "texture_tiled", true, kTile,
            { { { 25, 5 }, Qt::red }, { { 35, 5 }, Qt::blue }, { { 5, 25 }, Qt::red } } },
        RepeatCase { "texture_flipped_across", true, kFlipX,
            { { { 25, 5 }, Qt::blue }, { { 35, 5 }, Qt::red }, { { 5, 25 }, Qt::red } } },
        RepeatCase { "texture_flipped_down", true, 2,
            { { { 25, 5 }, Qt::red }, { { 5, 25 }, Qt::green }, { { 5, 35 }, Qt::red } } },
        RepeatCase { "texture_flipped_both", true, 3,
            { { { 25, 25 }, Qt::black }, { { 35, 35 }, Qt::red } } },
        RepeatCase { "texture_clamped", true, kClamp,
            { { { 5, 5 }, Qt::red }, { { 25, 5 }, Qt::white }, { { 5, 25 }, Qt::white } } },
        RepeatCase { "gradient_tiled", false, kTile,
            { { { 1, 50 }, Qt::red }, { { 21, 50 }, Qt::red }, { { 38, 50 }, Qt::blue } } },
        RepeatCase { "gradient_flipped", false, kFlipX,
            { { { 1, 50 }, Qt::red }, { { 21, 50 }, Qt::blue }, { { 38, 50 }, Qt::red } } }),
    [](const auto &info) { return std::string(info.param.name); });

// A hatch's lines are a pixel wide and eight apart in the picture, however
// the world is scaled.
TEST(HatchBrush, KeepsItsPatternInPicturePixels)
{
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(0x402A, 0, PlusData().f32(4).f32(0).f32(0).f32(4).f32(0).f32(0)); // world x4
    plus.record(kObject, kBrushObject | 1,
        PlusData().u32(kVersion).u32(1).u32(0).u32(0xFF000000u).u32(0xFFFFFFFFu)); // horizontal
    plus.record(kFillRects, 0, fillWithBrush(1, 0, 0, 25, 25));

    const QImage image = renderPlus(plus);

    std::vector<int> dark;
    for (int y = 0; y < 64; ++y)
        if (image.pixelColor(40, y).value() < 128)
            dark.push_back(y);
    ASSERT_EQ(dark.size(), 8u) << "rows of ink in 64";
    for (std::size_t i = 1; i < dark.size(); ++i)
        EXPECT_EQ(dark[i] - dark[i - 1], 8) << "row " << dark[i];
}

} // namespace
