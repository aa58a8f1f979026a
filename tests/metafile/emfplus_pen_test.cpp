// EMF+ pens on the rendered pixels: compound bands, the start and end caps
// apart, anchors, caps of the file's own shape, dash caps, closed figures
// drawn inside their outline, and pens whose counts and sizes lie; the pixel
// offset and text hints, and the GDI path filled and stroked from EMF+.

#include "metafile_builders.h"
#include "named_case.h"
#include "record_codes.h"

#include "pictures/metafile/metafile.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace {

using test_support::PrintTo;
using namespace metafile_test;

constexpr std::uint16_t kObject = 0x4008;
constexpr std::uint16_t kFillRects = 0x400A;
constexpr std::uint16_t kDrawRects = 0x400B;
constexpr std::uint16_t kDrawLines = 0x400D;
constexpr std::uint16_t kDrawString = 0x401C;
constexpr std::uint16_t kSetAntiAliasMode = 0x401E;
constexpr std::uint16_t kSetTextRenderingHint = 0x401F;
constexpr std::uint16_t kSetPixelOffsetMode = 0x4022;
constexpr std::uint16_t kDrawDriverString = 0x4036;
constexpr std::uint16_t kStrokeFillPath = 0x4037;
constexpr std::uint16_t kSolid = 0x8000;
constexpr std::uint32_t kVersion = 0xDBC01002u;

// Pen flags: which optional fields follow the width, in this order.
constexpr std::uint32_t kStartCap = 0x0002;
constexpr std::uint32_t kEndCap = 0x0004;
constexpr std::uint32_t kLineStyle = 0x0020;
constexpr std::uint32_t kDashCap = 0x0040;
constexpr std::uint32_t kDashData = 0x0100;
constexpr std::uint32_t kAlignment = 0x0200;
constexpr std::uint32_t kCompound = 0x0400;
constexpr std::uint32_t kCustomEndCap = 0x1000;

// Line caps.
constexpr std::uint32_t kCapSquare = 1;
constexpr std::uint32_t kCapRound = 2;
constexpr std::uint32_t kCapTriangle = 3;
constexpr std::uint32_t kCapSquareAnchor = 0x11;
constexpr std::uint32_t kCapRoundAnchor = 0x12;
constexpr std::uint32_t kCapDiamondAnchor = 0x13;
constexpr std::uint32_t kCapArrowAnchor = 0x14;
constexpr std::uint32_t kCapCustom = 0xFF;

constexpr QRgb kWhite = 0xFFFFFF;

QRgb rgbAt(const QImage &image, QPoint p)
{
    return image.pixel(p) & 0xFFFFFF;
}

QByteArray solidBrush(std::uint32_t argb)
{
    return PlusData().u32(kVersion).u32(0).u32(argb);
}

// A pen in world units; `optional` holds the fields `flags` announces.
QByteArray pen(
    float width, std::uint32_t flags, const QByteArray &optional, std::uint32_t argb = 0xFF0000FFu)
{
    return PlusData().u32(kVersion).u32(0).u32(flags).u32(0).f32(width).bytes(optional).bytes(
        solidBrush(argb));
}

// An adjustable arrow, `width` and `height` in pen widths.
QByteArray arrowCap(float width, float height, bool filled)
{
    PlusData d;
    d.u32(kVersion).u32(1).f32(width).f32(height).f32(0).u32(filled ? 1 : 0);
    d.u32(0).u32(0).u32(0).f32(10).f32(1); // its stroke's caps, join, miter, width scale
    d.f32(0).f32(0).f32(0).f32(0); // hot spots
    return d;
}

// A path object of float points, each figure open unless `closed`.
QByteArray pathObject(std::initializer_list<QPointF> points, bool closed)
{
    PlusData d;
    d.u32(kVersion).u32(std::uint32_t(points.size())).u32(0);
    for (QPointF p : points)
        d.f32(float(p.x())).f32(float(p.y()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::uint8_t type = i == 0 ? 0 : 1;
        if (closed && i + 1 == points.size())
            type |= 0x80;
        d.u8(type);
    }
    return d;
}

// A cap of its own paths: `fill` (flag 1) and/or `line` (flag 2).
QByteArray ownCap(
    std::uint32_t flags, const QByteArray &fill, const QByteArray &line, float baseInset = 0)
{
    PlusData d;
    d.u32(kVersion).u32(0).u32(flags).u32(0).f32(baseInset);
    d.u32(0).u32(0).u32(0).f32(10).f32(1); // stroke caps, join, miter, width scale
    d.f32(0).f32(0).f32(0).f32(0);
    if (flags & 1)
        d.u32(std::uint32_t(fill.size())).bytes(fill);
    if (flags & 2)
        d.u32(std::uint32_t(line.size())).bytes(line);
    return d;
}

QByteArray sized(const QByteArray &object)
{
    return PlusData().u32(std::uint32_t(object.size())).bytes(object);
}

// A line from (20, 50) to (80, 50) in the pen given, on white, aliased.
QImage drawLine(const QByteArray &penObject)
{
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, 0x0200 | 1, penObject);
    plus.record(kDrawLines, 1, PlusData().u32(2).f32(20).f32(50).f32(80).f32(50));
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());
    return pictures::renderMetafile(b.bytes());
}

struct PenCase {
    const char *name;
    float width;
    std::uint32_t flags;
    QByteArray optional;
    std::vector<QPoint> ink; // blue
    std::vector<QPoint> paper; // white
};

class PenShape : public ::testing::TestWithParam<PenCase> { };

TEST_P(PenShape, LeavesInkWhereThePenReaches)
{
    const PenCase &c = GetParam();

    const QImage image = drawLine(pen(c.width, c.flags, c.optional));

    for (QPoint p : c.ink)
        EXPECT_EQ(rgbAt(image, p), 0x0000FFu) << "no ink at " << p.x() << "," << p.y();
    for (QPoint p : c.paper)
        EXPECT_EQ(rgbAt(image, p), kWhite) << "ink at " << p.x() << "," << p.y();
}

INSTANTIATE_TEST_SUITE_P(Pens, PenShape,
    ::testing::Values(
        // Two bands of 6 px with the background between them.
        PenCase { "compound_two_bands", 20, kCompound,
            PlusData().u32(4).f32(0).f32(0.3f).f32(0.7f).f32(1), { { 50, 42 }, { 50, 57 } },
            { { 50, 50 }, { 50, 38 }, { 50, 62 } } },
        PenCase { "round_end_flat_start", 20, kStartCap | kEndCap, PlusData().u32(0).u32(kCapRound),
            { { 86, 50 }, { 50, 50 } }, { { 14, 50 } } },
        PenCase { "square_start_flat_end", 20, kStartCap | kEndCap,
            PlusData().u32(kCapSquare).u32(0), { { 14, 50 } }, { { 86, 50 } } },
        PenCase { "triangle_start", 20, kStartCap, PlusData().u32(kCapTriangle), { { 14, 50 } },
            { { 14, 45 }, { 86, 50 } } },
        PenCase { "round_anchor_end", 6, kEndCap, PlusData().u32(kCapRoundAnchor), { { 80, 55 } },
            { { 20, 55 }, { 85, 55 } } },
        PenCase { "square_anchor_end", 6, kEndCap, PlusData().u32(kCapSquareAnchor), { { 84, 54 } },
            { { 20, 54 } } },
        PenCase { "diamond_anchor_end", 6, kEndCap, PlusData().u32(kCapDiamondAnchor),
            { { 80, 55 } }, { { 85, 55 }, { 20, 55 } } },
        // Its tip on the end, two widths back along the line.
        PenCase { "arrow_anchor_end", 6, kEndCap, PlusData().u32(kCapArrowAnchor), { { 72, 53 } },
            { { 20, 53 }, { 82, 50 } } },
        // 16 px across and 16 long, its tip on the end.
        PenCase { "filled_arrow_end_cap", 4, kEndCap | kCustomEndCap,
            PlusData().u32(kCapCustom).bytes(sized(arrowCap(4, 4, true))),
            { { 70, 53 }, { 70, 46 }, { 78, 50 } }, { { 30, 53 }, { 82, 50 } } },
        // Only the barbs, stroked with the pen; the inside stays white.
        PenCase { "open_arrow_end_cap", 2, kEndCap | kCustomEndCap,
            PlusData().u32(kCapCustom).bytes(sized(arrowCap(8, 8, false))),
            { { 70, 55 }, { 70, 45 } }, { { 68, 53 }, { 30, 55 } } },
        // A square of two widths beyond the end, from the cap's fill path.
        PenCase { "own_fill_path_cap", 5, kEndCap | kCustomEndCap,
            PlusData()
                .u32(kCapCustom)
                .bytes(sized(
                    ownCap(1, pathObject({ { -1, 0 }, { 1, 0 }, { 1, 2 }, { -1, 2 } }, true), {}))),
            { { 85, 54 } }, { { 15, 54 }, { 92, 50 } } },
        // A bar across the end, from the cap's line path.
        PenCase { "own_line_path_cap", 4, kEndCap | kCustomEndCap,
            PlusData()
                .u32(kCapCustom)
                .bytes(sized(ownCap(2, {}, pathObject({ { -2, 0 }, { 2, 0 } }, false)))),
            { { 80, 56 }, { 80, 44 } }, { { 84, 56 }, { 20, 56 } } },
        // Dashes of 20 px with round dash caps reaching into the gaps.
        PenCase { "round_dash_caps", 10, kLineStyle | kDashCap | kDashData,
            PlusData().u32(5).u32(kCapRound).u32(2).f32(2).f32(2), { { 43, 50 }, { 57, 50 } },
            { { 50, 50 } } },
        // Triangles 5 px long: narrower than round caps away from the middle.
        PenCase { "triangle_dash_caps", 10, kLineStyle | kDashCap | kDashData,
            PlusData().u32(5).u32(kCapTriangle).u32(2).f32(2).f32(2),
            { { 42, 50 }, { 57, 50 }, { 30, 46 } }, { { 43, 46 }, { 56, 54 }, { 50, 50 } } }),
    [](const auto &info) { return std::string(info.param.name); });

// A translucent pen lays its ink once where its caps overlap its line.
TEST(PenCaps, TranslucentAnchorOverTheLineIsInkedOnce)
{
    const QImage image = drawLine(pen(6, kEndCap, PlusData().u32(kCapSquareAnchor), 0x800000FFu));

    const QRgb anchorOnly = rgbAt(image, { 77, 45 });
    EXPECT_NE(anchorOnly, kWhite);
    EXPECT_EQ(rgbAt(image, { 77, 50 }), anchorOnly) << "the line shows through the anchor";
    EXPECT_EQ(rgbAt(image, { 50, 50 }), anchorOnly);
}

// A filled arrow's base stands where the line stops: under a translucent
// arrow the line does not show.
TEST(PenCaps, TranslucentArrowHidesNoLineUnderIt)
{
    const QImage image = drawLine(pen(4, kEndCap | kCustomEndCap,
        PlusData().u32(kCapCustom).bytes(sized(arrowCap(4, 4, true))), 0x800000FFu));

    const QRgb arrowOnly = rgbAt(image, { 72, 53 });
    EXPECT_NE(arrowOnly, kWhite);
    EXPECT_EQ(rgbAt(image, { 72, 50 }), arrowOnly);
    EXPECT_EQ(rgbAt(image, { 40, 50 }), arrowOnly);
}

// An inset pen draws a closed figure inside its outline: the 10 px border of
// a rectangle from 20 to 80 runs from 20 to 30, none of it outside.
TEST(PenAlignment, InsetPenDrawsInsideTheRectangle)
{
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, 0x0200 | 1, pen(10, kAlignment, PlusData().u32(1)));
    plus.record(kDrawRects, 1, PlusData().u32(1).rect(20, 20, 60, 60));
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(rgbAt(image, { 28, 50 }), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, { 72, 50 }), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, { 17, 50 }), kWhite);
    EXPECT_EQ(rgbAt(image, { 50, 83 }), kWhite);
    EXPECT_EQ(rgbAt(image, { 50, 50 }), kWhite);
}

// Both bands of an inset compound pen lie inside: 3 px at 20 and at 27.
TEST(PenAlignment, InsetCompoundPenKeepsBothBandsInside)
{
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, 0x0200 | 1,
        pen(10, kAlignment | kCompound,
            PlusData().u32(1).u32(4).f32(0).f32(0.3f).f32(0.7f).f32(1)));
    plus.record(kDrawRects, 1, PlusData().u32(1).rect(20, 20, 60, 60));
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(rgbAt(image, { 21, 50 }), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, { 28, 50 }), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, { 50, 78 }), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, { 25, 50 }), kWhite);
    EXPECT_EQ(rgbAt(image, { 17, 50 }), kWhite);
    EXPECT_EQ(rgbAt(image, { 32, 50 }), kWhite);
}

// Pens whose counts and sizes say more than they hold: a pen that cannot be
// read draws nothing, a cap that cannot be read is left off, and the
// rectangle after them is drawn.
struct LyingPenCase {
    const char *name;
    QByteArray pen;
    bool lineDrawn;
};

class LyingPen : public ::testing::TestWithParam<LyingPenCase> { };

TEST_P(LyingPen, DrawsWhatItCanAndPlayingGoesOn)
{
    const LyingPenCase &c = GetParam();
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, 0x0200 | 1, c.pen);
    plus.record(kDrawLines, 1, PlusData().u32(2).f32(20).f32(30).f32(80).f32(30));
    plus.record(kFillRects, kSolid, PlusData().u32(0xFF00FF00u).u32(1).rect(60, 70, 30, 20));
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(rgbAt(image, { 50, 30 }), c.lineDrawn ? 0x0000FFu : kWhite);
    EXPECT_EQ(rgbAt(image, { 75, 80 }), 0x00FF00u);
}

// Lines whose ends lie far outside the picture, out to where pixel
// rectangles no longer fit an int, or are not numbers: no sum overflows
// (the sanitizer build stops on one) and playing goes on. Where the line's
// ends are within reach of the picture its part inside is drawn; lines
// billions of pixels long are not drawn at all.
struct FarLineCase {
    const char *name;
    float x1, y1, x2, y2;
    bool translucent;
    float worldScale = 1; // the world transform's scale on x
    bool insideDrawn = false;
};

class FarLine : public ::testing::TestWithParam<FarLineCase> { };

TEST_P(FarLine, DrawsThePartInsideAndPlayingGoesOn)
{
    const FarLineCase &c = GetParam();
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, 0x0200 | 1, pen(4, 0, {}, c.translucent ? 0x800000FFu : 0xFF0000FFu));
    if (c.worldScale != 1)
        plus.record(0x402A, 0, PlusData().f32(c.worldScale).f32(0).f32(0).f32(1).f32(0).f32(0));
    plus.record(
        kDrawLines, 1, PlusData().u32(3).f32(c.x1).f32(c.y1).f32(50).f32(30).f32(c.x2).f32(c.y2));
    plus.record(kFillRects, kSolid, PlusData().u32(0xFF00FF00u).u32(1).rect(60, 70, 30, 20));
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());

    const QImage image = pictures::renderMetafile(b.bytes());

    ASSERT_FALSE(image.isNull());
    if (c.insideDrawn) {
        EXPECT_NE(rgbAt(image, { 50, 30 }), kWhite);
    }
    EXPECT_EQ(rgbAt(image, { 75, 80 }), 0x00FF00u);
}

INSTANTIATE_TEST_SUITE_P(EdgesOfTheIntRange, FarLine,
    ::testing::Values(FarLineCase { "just_outside", -200, 30, 300, 30, false, 1, true },
        FarLineCase { "left_and_right", -2.2e9f, 30, 2.2e9f, 30, false },
        FarLineCase { "up_and_down", 50, -2.2e9f, 50, 2.2e9f, false },
        FarLineCase { "translucent_corners", -2.2e9f, -2.2e9f, 2.2e9f, 2.2e9f, true },
        FarLineCase { "beyond_the_range", -1e30f, 30, 1e30f, 30, true },
        FarLineCase { "one_end_at_the_lowest_int", -2147483648.0f, 30, 80, 30, true },
        FarLineCase { "largest_floats", -3.4e38f, 30, 3.4e38f, 30, true },
        FarLineCase { "infinite_end", -std::numeric_limits<float>::infinity(), 30, 80, 30, true },
        FarLineCase { "nan_end", std::numeric_limits<float>::quiet_NaN(), 30, 80, 30, true },
        FarLineCase { "scaled_past_the_range", -1, 30, 1, 30, true, 3e38f, true },
        FarLineCase { "scaled_to_the_range", -0.5f, 30, 0.5f, 30, true, 4.29e9f, true },
        FarLineCase { "scaled_far", 0, 30, 1e-9f, 30, true, 1e18f, true }),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(CountsBeyondTheData, LyingPen,
    ::testing::Values(LyingPenCase { "compound_count",
                          pen(4, kCompound, PlusData().u32(0xFFFFFFFFu).f32(0).f32(1)), false },
        LyingPenCase { "custom_cap_size",
            pen(4, kEndCap | kCustomEndCap, PlusData().u32(kCapCustom).u32(0x7FFFFFF0u)), false },
        LyingPenCase { "cap_path_point_count",
            pen(4, kEndCap | kCustomEndCap,
                PlusData()
                    .u32(kCapCustom)
                    .bytes(sized(ownCap(1,
                        PlusData().u32(kVersion).u32(100000).u32(0).f32(0).f32(0).f32(1).f32(1),
                        {})))),
            true },
        LyingPenCase { "cap_path_length",
            pen(4, kEndCap | kCustomEndCap,
                PlusData()
                    .u32(kCapCustom)
                    .bytes(sized(PlusData()
                                     .u32(kVersion)
                                     .u32(0)
                                     .u32(1)
                                     .u32(0)
                                     .f32(0)
                                     .u32(0)
                                     .u32(0)
                                     .u32(0)
                                     .f32(10)
                                     .f32(1)
                                     .f32(0)
                                     .f32(0)
                                     .f32(0)
                                     .f32(0)
                                     .u32(0x10000000u)))),
            true },
        // An arrow a hundred million widths long is drawn at most a thousand.
        LyingPenCase { "arrow_of_absurd_size",
            pen(4, kEndCap | kCustomEndCap,
                PlusData().u32(kCapCustom).bytes(sized(arrowCap(1e8f, 1e8f, true)))),
            true },
        LyingPenCase { "cap_of_unknown_kind",
            pen(4, kEndCap | kCustomEndCap,
                PlusData().u32(kCapCustom).bytes(sized(PlusData().u32(kVersion).u32(7)))),
            true }),
    [](const auto &info) { return std::string(info.param.name); });

// A one-pixel line on a whole coordinate, anti-aliased: with pixel centres on
// whole coordinates it fills one row; with them between, half of two.
struct OffsetCase {
    const char *name;
    int mode; // negative: no record
    bool oneRow;
};

class PixelOffset : public ::testing::TestWithParam<OffsetCase> { };

TEST_P(PixelOffset, PlacesAThinLineAsTheFileAsks)
{
    const OffsetCase &c = GetParam();
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kSetAntiAliasMode, 0x0001 | (4 << 1), {}); // anti-aliased, 8 x 4
    if (c.mode >= 0)
        plus.record(kSetPixelOffsetMode, std::uint16_t(c.mode), {});
    plus.record(kObject, 0x0200 | 1, pen(1, 0, {}, 0xFF000000u));
    plus.record(kDrawLines, 1, PlusData().u32(2).f32(10).f32(50).f32(90).f32(50));
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());

    const QImage image = pictures::renderMetafile(b.bytes());

    const int above = qRed(image.pixel(50, 49));
    const int on = qRed(image.pixel(50, 50));
    const int below = qRed(image.pixel(50, 51));
    if (c.oneRow) {
        EXPECT_EQ(on, 0);
        EXPECT_EQ(above, 255);
        EXPECT_EQ(below, 255);
    } else {
        EXPECT_NEAR(above, 128, 16);
        EXPECT_NEAR(on, 128, 16);
        EXPECT_EQ(below, 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PixelOffset,
    ::testing::Values(OffsetCase { "none", 3, true }, OffsetCase { "high_speed", 1, true },
        OffsetCase { "half", 4, false }, OffsetCase { "high_quality", 2, false },
        OffsetCase { "default", 0, false }, OffsetCase { "not_set", -1, false }),
    [](const auto &info) { return std::string(info.param.name); });

QByteArray fontObject(float emSize)
{
    const QString family = QStringLiteral("DejaVu Sans");
    PlusData d;
    d.u32(kVersion).f32(emSize).u32(2).u32(0).u32(0).u32(std::uint32_t(family.size()));
    for (QChar ch : family)
        d.i16(std::int16_t(ch.unicode()));
    return d;
}

// Black text: one bit per pixel leaves only black and white, the smoothing
// hints shades of grey along the glyphs' edges.
struct TextHintCase {
    const char *name;
    int hint;
    bool driverString;
    bool twoColours;
};

class TextHint : public ::testing::TestWithParam<TextHintCase> { };

TEST_P(TextHint, SmoothsGlyphsOnlyWhenTheFileAsks)
{
    const TextHintCase &c = GetParam();
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kSetTextRenderingHint, std::uint16_t(c.hint), {});
    plus.record(kObject, 0x0600 | 4, fontObject(40));
    const QString text = QStringLiteral("ЖМ");
    if (c.driverString) {
        PlusData d;
        d.u32(0xFF000000u).u32(1).u32(0).u32(2); // characters, no matrix, two
        d.i16(std::int16_t(text[0].unicode())).i16(std::int16_t(text[1].unicode()));
        d.f32(5).f32(60).f32(50).f32(60);
        plus.record(kDrawDriverString, kSolid | 4, d);
    } else {
        PlusData d;
        d.u32(0xFF000000u).u32(0xFFFFFFFFu).u32(2).rect(5, 20, 0, 0);
        d.i16(std::int16_t(text[0].unicode())).i16(std::int16_t(text[1].unicode()));
        plus.record(kDrawString, kSolid | 4, d);
    }
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());

    const QImage image = pictures::renderMetafile(b.bytes());

    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    ASSERT_TRUE(colours.count(0x000000)) << "no text drawn";
    if (c.twoColours)
        EXPECT_EQ(colours.size(), 2u);
    else
        EXPECT_GT(colours.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Hints, TextHint,
    ::testing::Values(TextHintCase { "single_bit_grid_fit", 1, false, true },
        TextHintCase { "single_bit_driver_string", 2, true, true },
        TextHintCase { "anti_alias", 4, false, false },
        TextHintCase { "clear_type_driver_string", 5, true, false }),
    [](const auto &info) { return std::string(info.param.name); });

// A GDI path built under EMF+ is filled with the GDI brush and stroked with
// the GDI pen by the EMF+ record; the GDI record standing in for it is not
// drawn again. (The EMF+ rectangle keeps the file from being drawn as GDI
// alone, as a file whose EMF+ draws nothing is.)
TEST(StrokeFillPath, FillsAndStrokesTheGdiPath)
{
    EmfBuilder b;
    b.raw(emf::Comment,
        EmfPlusRecords()
            .header(1)
            .record(kFillRects, kSolid, PlusData().u32(0xFF00FF00u).u32(1).rect(90, 90, 8, 8))
            .comment());
    b.record(emf::CreatePen, { 8, 0, 6, 0, colorRef(0x0000FF) });
    b.record(emf::SelectObject, { 8 });
    b.record(emf::CreateBrushIndirect, { 9, 0, colorRef(0xFF0000), 0 });
    b.record(emf::SelectObject, { 9 });
    b.record(emf::BeginPath, {});
    b.record(emf::Rectangle, { 20, 20, 80, 80 });
    b.record(emf::EndPath, {});
    b.raw(emf::Comment, EmfPlusRecords().record(kStrokeFillPath, 0, {}).comment());
    b.record(emf::StrokeAndFillPath, { 0, 0, 100, 100 });

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(rgbAt(image, { 50, 50 }), 0xFF0000u);
    EXPECT_EQ(rgbAt(image, { 20, 50 }), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, { 50, 79 }), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, { 10, 50 }), kWhite);
    EXPECT_EQ(rgbAt(image, { 94, 94 }), 0x00FF00u);
}

} // namespace
