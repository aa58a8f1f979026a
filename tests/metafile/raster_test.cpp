// How the player puts shapes onto pixels: raster operations drawn aliased and
// exact, polygons that meet edge to edge without seams, pens thinner than a
// pixel and thin lines on fractional coordinates.

#include "dib_builder.h"
#include "metafile_builders.h"
#include "named_case.h"
#include "record_codes.h"

#include "pictures/metafile/metafile.h"

#include <QPolygonF>
#include <QSet>

#include <cmath>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using test_support::PrintTo;
using namespace metafile_test;

QRgb rgbAt(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

EmfBuilder &worldScale(EmfBuilder &b, float scale)
{
    QByteArray xform;
    for (float f : { scale, 0.0f, 0.0f, scale, 0.0f, 0.0f })
        putFloat(xform, f);
    return b.raw(emf::SetWorldTransform, xform);
}

// A brush of 0xRRGGBB made in `handle` and selected, with the stock null pen.
EmfBuilder &fillWith(EmfBuilder &b, std::uint32_t rgb, std::uint32_t handle)
{
    b.record(emf::SelectObject, { kNullPen });
    b.record(emf::CreateBrushIndirect, { handle, 0, colorRef(rgb), 0 });
    return b.record(emf::SelectObject, { handle });
}

EmfBuilder &polygon(EmfBuilder &b, const QPolygonF &points)
{
    QByteArray p;
    for (int v : { 0, 0, 0, 0 })
        put32(p, std::uint32_t(v));
    put32(p, std::uint32_t(points.size()));
    for (const QPointF &at : points) {
        put32(p, std::uint32_t(std::int32_t(at.x())));
        put32(p, std::uint32_t(std::int32_t(at.y())));
    }
    return b.raw(emf::Polygon, p);
}

// The colours that occur in a picture.
QSet<QRgb> coloursIn(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(rgbAt(image, x, y));
    return colours;
}

// Each binary raster operation, per channel of pen P over destination D.
struct Rop2Case {
    const char *name;
    int mode;
    std::uint32_t (*result)(std::uint32_t pen, std::uint32_t dest);
};

constexpr std::uint32_t kPen = 0x55AA0F;
constexpr std::uint32_t kDest = 0x3366CC;

class Rop2Fill : public ::testing::TestWithParam<Rop2Case> { };

TEST_P(Rop2Fill, CombinesPenAndDestinationExactlyWithoutAntiAliasing)
{
    const Rop2Case &c = GetParam();
    EmfBuilder b;
    fillWith(b, kDest, 1).record(emf::Rectangle, { 0, 0, 101, 101 });
    // Edges at fractional pixels: any smoothing there would blend the two colours.
    worldScale(b, 0.37f);
    b.record(emf::SetRop2, { c.mode });
    fillWith(b, kPen, 2);
    polygon(b, QPolygonF({ { 30, 25 }, { 230, 40 }, { 200, 230 }, { 45, 190 } }));

    const QImage image = pictures::renderMetafile(b.bytes());

    const std::uint32_t expected = c.result(kPen, kDest) & 0xFFFFFF;
    EXPECT_EQ(rgbAt(image, 40, 40), expected);
    EXPECT_EQ(rgbAt(image, 95, 95), kDest);
    const QSet<QRgb> colours = coloursIn(image);
    for (QRgb colour : colours)
        EXPECT_TRUE(colour == kDest || colour == expected)
            << std::hex << "a pixel of 0x" << colour << " is neither the destination nor 0x"
            << expected;
}

INSTANTIATE_TEST_SUITE_P(EveryMode, Rop2Fill,
    ::testing::Values(Rop2Case { "black", 1, [](std::uint32_t, std::uint32_t) { return 0u; } },
        Rop2Case { "notmergepen", 2, [](std::uint32_t p, std::uint32_t d) { return ~(p | d); } },
        Rop2Case { "masknotpen", 3, [](std::uint32_t p, std::uint32_t d) { return d & ~p; } },
        Rop2Case { "notcopypen", 4, [](std::uint32_t p, std::uint32_t) { return ~p; } },
        Rop2Case { "maskpennot", 5, [](std::uint32_t p, std::uint32_t d) { return p & ~d; } },
        Rop2Case { "not", 6, [](std::uint32_t, std::uint32_t d) { return ~d; } },
        Rop2Case { "xorpen", 7, [](std::uint32_t p, std::uint32_t d) { return p ^ d; } },
        Rop2Case { "notmaskpen", 8, [](std::uint32_t p, std::uint32_t d) { return ~(p & d); } },
        Rop2Case { "maskpen", 9, [](std::uint32_t p, std::uint32_t d) { return p & d; } },
        Rop2Case { "notxorpen", 10, [](std::uint32_t p, std::uint32_t d) { return ~(p ^ d); } },
        Rop2Case { "nop", 11, [](std::uint32_t, std::uint32_t d) { return d; } },
        Rop2Case { "mergenotpen", 12, [](std::uint32_t p, std::uint32_t d) { return d | ~p; } },
        Rop2Case { "mergepennot", 14, [](std::uint32_t p, std::uint32_t d) { return p | ~d; } },
        Rop2Case { "mergepen", 15, [](std::uint32_t p, std::uint32_t d) { return p | d; } },
        Rop2Case { "white", 16, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; } }),
    [](const auto &info) { return std::string(info.param.name); });

// Strips that meet along slanted edges at fractional pixels.
const QPolygonF kStrips[3] = {
    QPolygonF({ { 0, 0 }, { 90, 0 }, { 40, 270 }, { 0, 270 } }),
    QPolygonF({ { 90, 0 }, { 180, 0 }, { 130, 270 }, { 40, 270 } }),
    QPolygonF({ { 180, 0 }, { 270, 0 }, { 270, 270 }, { 130, 270 } }),
};
constexpr std::uint32_t kStripColours[3] = { 0xC02040, 0x8040A0, 0x4060F0 };

TEST(XorGradient, StripsXoredTwiceAroundABlackShapeComeOutClean)
{
    // The gradient trick: the strips XORed in, the shape painted black, the
    // strips XORed again. Outside the shape the two XORs cancel; inside, black
    // XOR strip is the strip. A strip edge drawn twice, or a smoothed edge,
    // leaves a speckle of some other colour.
    EmfBuilder b;
    worldScale(b, 0.37f);
    auto strips = [&b](std::uint32_t firstHandle) {
        for (int i = 0; i < 3; ++i) {
            fillWith(b, kStripColours[i], firstHandle + std::uint32_t(i));
            polygon(b, kStrips[i]);
        }
    };
    b.record(emf::SetRop2, { 7 });
    strips(1);
    b.record(emf::SetRop2, { 13 });
    fillWith(b, 0x000000, 4);
    polygon(b, QPolygonF({ { 20, 20 }, { 250, 35 }, { 235, 250 }, { 30, 200 } }));
    b.record(emf::SetRop2, { 7 });
    strips(5);
    b.record(emf::SetRop2, { 13 });

    const QImage image = pictures::renderMetafile(b.bytes());

    const QSet<QRgb> allowed { 0xFFFFFF, kStripColours[0], kStripColours[1], kStripColours[2] };
    int speckles = 0;
    for (QRgb colour : coloursIn(image))
        if (!allowed.contains(colour))
            ++speckles;
    EXPECT_EQ(speckles, 0) << "colours other than white and the strips' own";
    EXPECT_EQ(rgbAt(image, 10, 40), kStripColours[0]);
    EXPECT_EQ(rgbAt(image, 70, 50), kStripColours[2]);
    EXPECT_EQ(rgbAt(image, 2, 95), 0xFFFFFFu);
}

TEST(CopyStrips, NeighbouringStripsLeaveNoSeam)
{
    EmfBuilder b;
    worldScale(b, 0.37f);
    for (int i = 0; i < 3; ++i) {
        fillWith(b, kStripColours[i], std::uint32_t(i + 1));
        polygon(b, kStrips[i]);
    }

    const QImage image = pictures::renderMetafile(b.bytes());

    // Every pixel of the covered area is one strip's colour: none lets the
    // white background show through along a shared edge.
    for (int y = 0; y < 99; ++y)
        for (int x = 0; x < 99; ++x) {
            const QRgb c = rgbAt(image, x, y);
            ASSERT_TRUE(c == kStripColours[0] || c == kStripColours[1] || c == kStripColours[2])
                << "a seam at " << x << "," << y << ": 0x" << std::hex << c;
        }
}

TEST(CopyStrips, PiecesOfOneColourJoinAndKeepSmoothOuterEdges)
{
    // A line written as two triangles of one colour: the diagonal they share
    // must not show, their outside edges stay anti-aliased.
    EmfBuilder b;
    worldScale(b, 0.37f);
    fillWith(b, 0x204080, 1);
    polygon(b, QPolygonF({ { 30, 30 }, { 230, 30 }, { 230, 230 } }));
    polygon(b, QPolygonF({ { 30, 30 }, { 230, 230 }, { 30, 230 } }));

    const QImage image = pictures::renderMetafile(b.bytes());

    for (int i = 14; i < 82; ++i)
        EXPECT_EQ(rgbAt(image, i, i), 0x204080u) << "a seam on the diagonal at " << i;
    // 30 × 0.37 = 11.1: the pixel column 11 is nine tenths covered.
    const QRgb edge = rgbAt(image, 11, 50);
    EXPECT_NE(edge, 0x204080u);
    EXPECT_NE(edge, 0xFFFFFFu);
}

// Pens: one pixel wide or less, placed on whole pixels as GDI rounds them.
struct ThinLineCase {
    const char *name;
    float scale; // world transform
    int penWidth; // logical units
    int y; // logical
    int darkRow; // the row that must carry the line
    int minGrey; // the line's grey level there, 0..255
    int maxGrey;
};

class ThinLine : public ::testing::TestWithParam<ThinLineCase> { };

TEST_P(ThinLine, LightsOneRowWithItsCoverage)
{
    const ThinLineCase &c = GetParam();
    EmfBuilder b;
    worldScale(b, c.scale);
    b.record(emf::CreatePen, { 1, 0, c.penWidth, 0, 0 }).record(emf::SelectObject, { 1 });
    const int from = int(10 / c.scale);
    const int to = int(90 / c.scale);
    b.record(emf::MoveToEx, { from, c.y }).record(emf::LineTo, { to, c.y });

    const QImage image = pictures::renderMetafile(b.bytes());

    const int grey = qGray(image.pixel(50, c.darkRow));
    EXPECT_GE(grey, c.minGrey);
    EXPECT_LE(grey, c.maxGrey);
    EXPECT_EQ(rgbAt(image, 50, c.darkRow - 1), 0xFFFFFFu) << "the row above is touched";
    EXPECT_EQ(rgbAt(image, 50, c.darkRow + 1), 0xFFFFFFu) << "the row below is touched";
}

INSTANTIATE_TEST_SUITE_P(Pens, ThinLine,
    ::testing::Values(
        // y = 102 × 0.2 = 20.4 rounds to row 20; 20.6 and 20.75 to row 21.
        ThinLineCase { "cosmetic_at_20_4", 0.2f, 0, 102, 20, 0, 0 },
        ThinLineCase { "cosmetic_at_20_6", 0.2f, 0, 103, 21, 0, 0 },
        ThinLineCase { "one_pixel_at_20_75", 0.25f, 4, 83, 21, 0, 0 },
        // A pen a quarter of a pixel wide covers a quarter of the row.
        ThinLineCase { "quarter_pixel_pen", 0.25f, 1, 200, 50, 180, 200 },
        ThinLineCase { "half_pixel_pen", 0.25f, 2, 200, 50, 118, 138 }),
    [](const auto &info) { return std::string(info.param.name); });

// A five-pointed star drawn in one stroke round (its edges cross), centred at
// 50,50 with its points 45 away: under the alternate rule (GDI's own) its
// pentagon centre stays empty, under the winding rule it is filled.
QPolygonF star()
{
    QPolygonF points;
    for (int k = 0; k < 5; ++k) {
        const double angle = (-90 + 144 * k) * M_PI / 180;
        points.append(QPointF(50 + 45 * std::cos(angle), 50 + 45 * std::sin(angle)));
    }
    return points;
}

constexpr std::uint32_t kAlternate = 1;
constexpr std::uint32_t kWinding = 2;
constexpr std::uint32_t kSetPolyFillMode = 19;
constexpr std::uint32_t kFillPath = 62;

struct StarCase {
    const char *name;
    std::function<QByteArray(std::uint32_t mode)> file;
};

class Star : public ::testing::TestWithParam<std::tuple<StarCase, std::uint32_t>> { };

TEST_P(Star, KeepsTheFileFillRule)
{
    const auto &[c, mode] = GetParam();
    const QImage image = pictures::renderMetafile(c.file(mode));

    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(rgbAt(image, 50, 12), 0x2060C0u) << "the top point";
    EXPECT_EQ(rgbAt(image, 20, 42), 0x2060C0u) << "the left point";
    EXPECT_EQ(rgbAt(image, 50, 52), mode == kWinding ? 0x2060C0u : 0xFFFFFFu) << "the centre";
}

EmfBuilder emfStar(std::uint32_t mode)
{
    EmfBuilder b;
    b.record(kSetPolyFillMode, { mode });
    fillWith(b, 0x2060C0, 1);
    return b;
}

INSTANTIATE_TEST_SUITE_P(FillModes, Star,
    ::testing::Combine(
        ::testing::Values(StarCase { "emf_polygon",
                              [](std::uint32_t mode) {
                                  EmfBuilder b = emfStar(mode);
                                  return polygon(b, star()).bytes();
                              } },
            StarCase { "emf_path",
                [](std::uint32_t mode) {
                    EmfBuilder b = emfStar(mode);
                    b.record(emf::BeginPath, {});
                    polygon(b, star()).record(emf::EndPath, {});
                    return b.record(kFillPath, { 0, 0, 100, 100 }).bytes();
                } },
            // A same-colour piece sharing an edge with the star comes next:
            // the two are filled as one, and the star keeps its rule.
            StarCase { "emf_polygon_beside_a_piece_of_its_colour",
                [](std::uint32_t mode) {
                    EmfBuilder b = emfStar(mode);
                    const QPolygonF s = star();
                    polygon(b, s);
                    return polygon(b, QPolygonF { s[0], s[1], QPointF(100, 0) }).bytes();
                } },
            StarCase { "wmf_polygon",
                [](std::uint32_t mode) {
                    WmfBuilder b(QRect(0, 0, 100, 100), 96);
                    b.record(0x0106, { int(mode) }); // SETPOLYFILLMODE
                    b.record(wmf::CreatePenIndirect, { 5, 0, 0, 0, 0 })
                        .record(wmf::SelectObject, { 0 });
                    b.record(wmf::CreateBrushIndirect,
                         { 0, colorLow(0x2060C0), colorHigh(0x2060C0), 0 })
                        .record(wmf::SelectObject, { 1 });
                    QByteArray points;
                    put16(points, 5);
                    for (const QPointF &p : star()) {
                        put16(points, std::uint16_t(std::lround(p.x())));
                        put16(points, std::uint16_t(std::lround(p.y())));
                    }
                    return b.raw(wmf::Polygon, points).bytes();
                } }),
        ::testing::Values(kAlternate, kWinding)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == kWinding ? "_winding" : "_alternate");
    });

// StretchDIBits of a whole packed DIB onto a rectangle of the picture.
EmfBuilder &stretchDib(EmfBuilder &b, const QByteArray &dib, QRect dest, std::uint32_t rop)
{
    const QSize size(qFromLittleEndian<std::int32_t>(dib.constData() + 4),
        qFromLittleEndian<std::int32_t>(dib.constData() + 8));
    QByteArray p;
    for (int v : { dest.left(), dest.top(), dest.right(), dest.bottom(), dest.left(), dest.top(), 0,
             0, size.width(), size.height() })
        put32(p, std::uint32_t(v));
    put32(p, 80); // offBmiSrc
    put32(p, 40); // cbBmiSrc
    put32(p, 120); // offBitsSrc
    put32(p, std::uint32_t(dib.size() - 40));
    put32(p, 0); // DIB_RGB_COLORS
    put32(p, rop);
    put32(p, std::uint32_t(dest.width()));
    put32(p, std::uint32_t(dest.height()));
    return b.raw(emf::StretchDIBits, p + dib);
}

// A DIB of `width` × `height` pixels whose left half is `left` and right
// half `right` (0xAARRGGBB; 24-bit unless `bits` is 32, then premultiplied
// BGRA), stored bottom-up.
QByteArray halvesDib(int width, int height, QRgb left, QRgb right, int bits = 24)
{
    QByteArray b;
    put32(b, 40);
    put32(b, std::uint32_t(width));
    put32(b, std::uint32_t(height));
    put16(b, 1);
    put16(b, std::uint16_t(bits));
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    const int bytes = bits / 8;
    QByteArray row;
    for (int x = 0; x < width; ++x) {
        const QRgb c = x < width / 2 ? left : right;
        row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (bytes == 4)
            row.append(char(qAlpha(c)));
    }
    row.append(QByteArray((4 - row.size() % 4) % 4, '\0'));
    return b + row.repeated(height);
}

// A bitmap far larger than the place it is drawn at is decoded at that
// place's size: its colours, and the part of it the record asks for, land
// where they belong.
struct LargeBitmapCase {
    const char *name;
    QRect source; // in the bitmap's pixels, its rows counted from the bottom
    QRgb atLeft; // at 20, 50 and at 80, 50
    QRgb atRight;
};

class LargeBitmap : public ::testing::TestWithParam<LargeBitmapCase> { };

TEST_P(LargeBitmap, IsDrawnAtTheSizeItIsShown)
{
    const LargeBitmapCase &c = GetParam();
    const QByteArray dib = halvesDib(2000, 1500, 0xFFFF0000, 0xFF0000FF);
    QByteArray p;
    for (int v :
        { 0, 0, 100, 100, 0, 0, c.source.x(), c.source.y(), c.source.width(), c.source.height() })
        put32(p, std::uint32_t(v));
    for (std::uint32_t v : { 80u, 40u, 120u, std::uint32_t(dib.size() - 40), 0u, kSrcCopy })
        put32(p, v);
    put32(p, 100);
    put32(p, 100);
    EmfBuilder b;
    b.raw(emf::StretchDIBits, p + dib);

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(rgbAt(image, 20, 50), c.atLeft & 0xFFFFFF);
    EXPECT_EQ(rgbAt(image, 80, 50), c.atRight & 0xFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(Parts, LargeBitmap,
    ::testing::Values(LargeBitmapCase { "whole", QRect(0, 0, 2000, 1500), 0xFFFF0000, 0xFF0000FF },
        LargeBitmapCase { "right_half", QRect(1000, 0, 1000, 1500), 0xFF0000FF, 0xFF0000FF },
        LargeBitmapCase { "left_quarter_low_rows", QRect(0, 0, 500, 300), 0xFFFF0000, 0xFFFF0000 }),
    [](const auto &info) { return std::string(info.param.name); });

// An RLE8 bitmap of `side` pixels (a multiple of 4): its bottom half left
// out by a delta (index 0, black), each row of its top half a run of red
// then a literal run of blue; drawn over 100 × 100, smaller or larger.
class RleBitmap : public ::testing::TestWithParam<int> { };

TEST_P(RleBitmap, IsDrawnWithItsRunsAndItsSkippedRows)
{
    const int side = GetParam();
    QByteArray stream;
    for (int up = side / 2; up > 0; up -= 200) // deltas up the bottom half
        stream.append('\0').append('\x02').append('\0').append(char(std::min(up, 200)));
    for (int row = 0; row < side / 2; ++row) {
        for (int left = side / 2; left > 0; left -= 200)
            stream.append(char(std::min(left, 200))).append('\x01'); // red
        for (int left = side / 2; left > 0; left -= 200) {
            const int n = std::min(left, 200);
            stream.append('\0').append(char(n)).append(QByteArray(n, '\x02')); // blue
        }
        stream.append('\0').append('\0'); // end of line
    }
    stream.append('\0').append('\x01'); // end of bitmap
    QByteArray dib;
    for (std::uint32_t v : { 40u, std::uint32_t(side), std::uint32_t(side) })
        put32(dib, v);
    put16(dib, 1);
    put16(dib, 8);
    for (std::uint32_t v : { 1u, std::uint32_t(stream.size()), 0u, 0u, 3u, 0u })
        put32(dib, v);
    for (std::uint32_t v : { 0x000000u, 0xFF0000u, 0x0000FFu })
        put32(dib, v);
    QByteArray p;
    for (int v : { 0, 0, 100, 100, 0, 0, 0, 0, side, side })
        put32(p, std::uint32_t(v));
    for (std::uint32_t v : { 80u, 52u, 132u, std::uint32_t(stream.size()), 0u, kSrcCopy })
        put32(p, v);
    put32(p, 100);
    put32(p, 100);
    while ((dib.size() + stream.size()) % 4)
        stream.append('\0');
    EmfBuilder b;
    b.raw(emf::StretchDIBits, p + dib + stream);

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(rgbAt(image, 20, 20), 0xFF0000u);
    EXPECT_EQ(rgbAt(image, 80, 20), 0x0000FFu);
    EXPECT_EQ(rgbAt(image, 20, 80), 0x000000u);
    EXPECT_EQ(rgbAt(image, 80, 80), 0x000000u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RleBitmap, ::testing::Values(8, 2000));

// AlphaBlend of a 32-bit bitmap with per-pixel alpha: its left half blue at
// half alpha, its right half clear, over red; small and large bitmaps alike.
class AlphaBlendBitmap : public ::testing::TestWithParam<int> { };

TEST_P(AlphaBlendBitmap, BlendsByItsPixelsAlpha)
{
    const int width = GetParam();
    const QByteArray dib = halvesDib(width, width / 2, 0x80000080, 0x00000000, 32);
    QByteArray p;
    for (int v : { 0, 0, 100, 100, 0, 0, 100, 100 }) // bounds, destination
        put32(p, std::uint32_t(v));
    put32(p, 0x01FF0000); // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
    put32(p, 0); // source x, y
    put32(p, 0);
    for (float f : { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f })
        putFloat(p, f);
    put32(p, 0); // background colour
    put32(p, 0); // DIB_RGB_COLORS
    for (std::uint32_t v : { 108u, 40u, 148u, std::uint32_t(dib.size() - 40) })
        put32(p, v);
    put32(p, std::uint32_t(width));
    put32(p, std::uint32_t(width / 2));
    EmfBuilder b;
    fillWith(b, 0xFF0000, 1).record(emf::Rectangle, { 0, 0, 101, 101 });
    b.raw(114, p + dib); // ALPHABLEND

    const QImage image = pictures::renderMetafile(b.bytes());

    const QRgb left = image.pixel(20, 50);
    EXPECT_NEAR(qRed(left), 127, 4);
    EXPECT_NEAR(qGreen(left), 0, 4);
    EXPECT_NEAR(qBlue(left), 128, 4);
    EXPECT_EQ(rgbAt(image, 80, 50), 0xFF0000u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AlphaBlendBitmap, ::testing::Values(2, 1600));

constexpr std::uint32_t kSrcPaint = 0x00EE0086u;
constexpr std::uint32_t kSrcAnd = 0x008800C6u;

struct MaskPairCase {
    const char *name;
    QRgb maskRight; // the mask's right pixel; its left one is white
    QRect imageDest; // where the image goes; the mask goes to 0,0 100 x 50
    QRgb expectRight; // at 75, 25
};

class MaskAndImage : public ::testing::TestWithParam<MaskPairCase> { };

TEST_P(MaskAndImage, PairAtOnePlaceIsThePictureWithTheMaskAsAlpha)
{
    const MaskPairCase &c = GetParam();
    EmfBuilder b;
    fillWith(b, 0x0000FF, 1).record(emf::Rectangle, { 0, 0, 101, 101 });
    stretchDib(b, packedDib(2, { { 0xFFFFFFFF, c.maskRight } }), QRect(0, 0, 100, 50), kSrcPaint);
    stretchDib(b, packedDib(2, { { 0xFFFF0000, 0xFFFF0000 } }), c.imageDest, kSrcAnd);

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(rgbAt(image, 20, 25), 0xFF0000u) << "where the mask is white the picture shows";
    const QRgb right = rgbAt(image, 75, 25);
    EXPECT_NEAR(qRed(right), qRed(c.expectRight), 3);
    EXPECT_NEAR(qGreen(right), qGreen(c.expectRight), 3);
    EXPECT_NEAR(qBlue(right), qBlue(c.expectRight), 3);
}

INSTANTIATE_TEST_SUITE_P(Pairs, MaskAndImage,
    ::testing::Values(
        // A grey of 128 is half opaque: half red over the blue, no dark halo.
        MaskPairCase { "grey_mask", 0xFF808080, QRect(0, 0, 100, 50), qRgb(128, 0, 127) },
        // Not a pair: the image elsewhere, or a coloured first bitmap, are drawn bitwise:
        // blue OR grey 128 is (128, 128, 255); a red AND over that leaves (128, 0, 0).
        MaskPairCase { "image_elsewhere", 0xFF808080, QRect(0, 0, 100, 49), qRgb(128, 0, 0) },
        MaskPairCase { "coloured_mask", 0xFF808000, QRect(0, 0, 100, 50), qRgb(128, 0, 0) }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
