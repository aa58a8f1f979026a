// The player's drawing of single records and of the device-context state they
// share, on small hand-built files. Colours are checked where no anti-aliased
// edge is near.

#include "dib_builder.h"
#include "metafile_builders.h"
#include "named_case.h"
#include "record_codes.h"

#include "forms/runtime_error.h"
#include "pictures/metafile/metafile.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

using test_support::PrintTo;
using namespace metafile_test;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;

QRgb pixel(const QImage &image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000;
}

// A WMF brush record for a solid colour given as 0xRRGGBB.
WmfBuilder &wmfSolidBrush(WmfBuilder &b, std::uint32_t rgb)
{
    return b.record(wmf::CreateBrushIndirect, { 0, colorLow(rgb), colorHigh(rgb), 0 });
}

WmfBuilder &wmfNullPen(WmfBuilder &b)
{
    return b.record(wmf::CreatePenIndirect, { 5, 0, 0, 0, 0 });
}

// WMF rectangle: the words run bottom, right, top, left.
WmfBuilder &wmfRect(WmfBuilder &b, int left, int top, int right, int bottom)
{
    return b.record(wmf::Rectangle, { bottom, right, top, left });
}

TEST(WmfPlayback, PlaceableWindowIsStretchedOverThePicture)
{
    // 1000 units at 1000 per inch: 96 x 96 pixels. The window is 200 x 200, so a
    // 100 x 100 rectangle at its origin fills the top-left quarter.
    WmfBuilder b;
    b.record(wmf::SetWindowOrg, { 0, 0 }).record(wmf::SetWindowExt, { 200, 200 });
    wmfNullPen(b).record(wmf::SelectObject, { 0 });
    wmfSolidBrush(b, 0xFF0000).record(wmf::SelectObject, { 1 });
    wmfRect(b, 0, 0, 100, 100);

    const QImage image = pictures::renderMetafile(b.bytes());

    ASSERT_EQ(image.size(), QSize(96, 96));
    EXPECT_EQ(pixel(image, 20, 20), kRed);
    EXPECT_EQ(pixel(image, 70, 20), kWhite);
    EXPECT_EQ(pixel(image, 20, 70), kWhite);
}

TEST(WmfPlayback, NewObjectTakesTheLowestFreeSlot)
{
    WmfBuilder b;
    wmfNullPen(b); // slot 0
    wmfSolidBrush(b, 0xFF0000); // slot 1
    wmfSolidBrush(b, 0x0000FF); // slot 2
    b.record(wmf::DeleteObject, { 1 });
    wmfSolidBrush(b, 0x00FF00); // takes slot 1 again
    b.record(wmf::SelectObject, { 0 }).record(wmf::SelectObject, { 1 });
    wmfRect(b, 0, 0, 1000, 1000);

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 48, 48), kGreen);
}

TEST(WmfPlayback, SelectingADeletedOrMissingObjectChangesNothing)
{
    WmfBuilder b;
    wmfNullPen(b).record(wmf::SelectObject, { 0 });
    wmfSolidBrush(b, 0x0000FF).record(wmf::SelectObject, { 1 });
    wmfSolidBrush(b, 0xFF0000).record(wmf::DeleteObject, { 2 });
    b.record(wmf::SelectObject, { 2 }).record(wmf::SelectObject, { 999 });
    wmfRect(b, 0, 0, 1000, 1000);

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 48, 48), kBlue);
}

TEST(WmfPlayback, IntersectClipRectAndRestoreDc)
{
    WmfBuilder b;
    wmfNullPen(b).record(wmf::SelectObject, { 0 });
    wmfSolidBrush(b, 0xFF0000).record(wmf::SelectObject, { 1 });
    b.record(wmf::SaveDC, {});
    b.record(wmf::IntersectClipRect, { 500, 500, 0, 0 }); // bottom, right, top, left
    wmfRect(b, 0, 0, 1000, 1000); // red, top-left quarter only
    b.record(wmf::RestoreDC, { -1 });
    wmfSolidBrush(b, 0x0000FF).record(wmf::SelectObject, { 2 });
    wmfRect(b, 0, 750, 1000, 1000); // blue strip, no clip any more

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 20, 20), kRed);
    EXPECT_EQ(pixel(image, 70, 20), kWhite);
    EXPECT_EQ(pixel(image, 70, 90), kBlue);
}

TEST(WmfPlayback, DashedPenLeavesGaps)
{
    WmfBuilder b;
    b.record(wmf::SetBkMode, { 1 }); // transparent: the gaps stay white
    b.record(wmf::CreatePenIndirect, { 1, 0, 0, 0, 0 }).record(wmf::SelectObject, { 0 }); // PS_DASH
    b.record(wmf::MoveTo, { 500, 0 }).record(wmf::LineTo, { 500, 1000 }); // y, x

    const QImage image = pictures::renderMetafile(b.bytes());

    int inked = 0;
    int blank = 0;
    for (int x = 2; x < 94; ++x)
        (qGray(image.pixel(x, 48)) < 128 ? inked : blank)++;
    EXPECT_GT(inked, 30);
    EXPECT_GT(blank, 15);
}

TEST(WmfPlayback, StretchDibDrawsRowsTheRightWayUp)
{
    const QByteArray dib = packedDib(2, { { kBlue, kYellow }, { kRed, kGreen } });
    QByteArray params;
    put32(params, kSrcCopy);
    for (int w : { 0, 2, 2, 0, 0, 1000, 1000, 0,
             0 }) // usage, srcH, srcW, srcY, srcX, dstH, dstW, dstY, dstX
        put16(params, std::uint16_t(w));
    WmfBuilder b;
    b.raw(wmf::StretchDib, params + dib);

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 12, 12), kBlue);
    EXPECT_EQ(pixel(image, 84, 12), kYellow);
    EXPECT_EQ(pixel(image, 12, 84), kRed);
    EXPECT_EQ(pixel(image, 84, 84), kGreen);
}

TEST(WmfPlayback, MonochromeStretchBltUsesTextAndBackgroundColours)
{
    // A 2 x 2 BITMAP16, one bit a pixel: 0 bits take the text colour, 1 bits the background.
    QByteArray params;
    put32(params, kSrcCopy);
    for (int w : { 2, 2, 0, 0, 1000, 1000, 0, 0 }) // srcH, srcW, srcY, srcX, dstH, dstW, dstY, dstX
        put16(params, std::uint16_t(w));
    for (int w : { 0, 2, 2, 2 }) // type, width, height, bytes a row
        put16(params, std::uint16_t(w));
    params.append(char(1)); // planes
    params.append(char(1)); // bits a pixel
    params.append(char(0x40)).append(char(0)); // row 0: ink, paper
    params.append(char(0x80)).append(char(0)); // row 1: paper, ink
    WmfBuilder b;
    b.record(wmf::SetTextColor, { colorLow(0xFF0000), colorHigh(0xFF0000) });
    b.record(0x0201, { colorLow(0x0000FF), colorHigh(0x0000FF) }); // SETBKCOLOR
    b.raw(0x0B23, params); // STRETCHBLT

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 12, 12), kRed);
    EXPECT_EQ(pixel(image, 84, 12), kBlue);
    EXPECT_EQ(pixel(image, 12, 84), kBlue);
    EXPECT_EQ(pixel(image, 84, 84), kRed);
}

struct NaturalSizeCase {
    const char *name;
    bool placeable;
    QRect bounds;
    int unitsPerInch;
    bool window;
    QSize window_ext;
    QSize expected;
    int mapMode = 0; // SetMapMode before the window; 0: none
};

class WmfNaturalSize : public ::testing::TestWithParam<NaturalSizeCase> { };

TEST_P(WmfNaturalSize, FollowsTheHeaderOrTheFirstWindow)
{
    const NaturalSizeCase &c = GetParam();
    WmfBuilder b(c.bounds, c.unitsPerInch, c.placeable);
    if (c.mapMode != 0)
        b.record(wmf::SetMapMode, { c.mapMode });
    if (c.window)
        b.record(wmf::SetWindowExt, { c.window_ext.height(), c.window_ext.width() });
    b.record(wmf::Polygon, { 3, 10, 20, 60, 20, 60, 50 }); // bounds 10..60 x 20..50

    EXPECT_EQ(pictures::renderMetafile(b.bytes()).size(), c.expected);
}

// Placeable: bounds × 96 / units per inch. Plain: the first window in the
// units of the mapping mode set before it, at 1440 units per inch without a
// fixed mode, or else the drawing's bounds taken as pixels.
INSTANTIATE_TEST_SUITE_P(Rules, WmfNaturalSize,
    ::testing::Values(NaturalSizeCase { "placeable_inch", true, QRect(0, 0, 2540, 1270), 2540,
                          false, {}, QSize(96, 48) },
        NaturalSizeCase { "placeable_twips", true, QRect(100, 100, 2880, 1440), 1440, true,
            QSize(50, 50), QSize(192, 96) },
        NaturalSizeCase { "plain_window", false, {}, 0, true, QSize(1440, 720), QSize(96, 48) },
        NaturalSizeCase {
            "plain_window_flipped", false, {}, 0, true, QSize(2880, -1440), QSize(192, 96) },
        NaturalSizeCase { "plain_no_window", false, {}, 0, false, {}, QSize(50, 30) },
        // A 2540 x -1270 window of 0.01 mm is an inch by half an inch, not 1.76 inches.
        NaturalSizeCase {
            "plain_himetric", false, {}, 0, true, QSize(2540, -1270), QSize(96, 48), 3 },
        NaturalSizeCase {
            "plain_lometric", false, {}, 0, true, QSize(254, -127), QSize(96, 48), 2 },
        NaturalSizeCase {
            "plain_hienglish", false, {}, 0, true, QSize(1000, -500), QSize(96, 48), 5 },
        NaturalSizeCase { "plain_twips", false, {}, 0, true, QSize(1440, -720), QSize(96, 48), 6 },
        NaturalSizeCase {
            "plain_text_pixels", false, {}, 0, true, QSize(96, 48), QSize(96, 48), 1 },
        NaturalSizeCase {
            "plain_anisotropic", false, {}, 0, true, QSize(1440, 720), QSize(96, 48), 8 }),
    [](const auto &info) { return std::string(info.param.name); });

// A plain WMF of text alone, with no window: its size is the text's (guessed,
// as nothing is measured before drawing), not refused as empty.
struct TextOnlyCase {
    const char *name;
    std::function<void(WmfBuilder &)> text; // "Hello" at 10,10 in a 20-unit font
};

class TextOnlyWmf : public ::testing::TestWithParam<TextOnlyCase> { };

TEST_P(TextOnlyWmf, IsAsLargeAsItsText)
{
    WmfBuilder b(QRect(), 0, false);
    QByteArray font;
    put16(font, std::uint16_t(-20)); // height: the characters 20 units tall
    font.append(QByteArray(16, '\0'));
    font.append("DejaVu Sans");
    font.append(QByteArray(32 - 11, '\0'));
    b.raw(wmf::CreateFontIndirect, font).record(wmf::SelectObject, { 0 });
    GetParam().text(b);

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_GE(image.width(), 40);
    EXPECT_LE(image.width(), 120);
    EXPECT_GE(image.height(), 16);
    EXPECT_LE(image.height(), 40);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20) << "the text is drawn";
}

INSTANTIATE_TEST_SUITE_P(Records, TextOnlyWmf,
    ::testing::Values(TextOnlyCase { "textout",
                          [](WmfBuilder &b) {
                              QByteArray p;
                              put16(p, 5);
                              p.append(wmfString("Hello"));
                              put16(p, 10); // y, then x
                              put16(p, 10);
                              b.raw(0x0521, p);
                          } },
        TextOnlyCase { "exttextout_with_advances",
            [](WmfBuilder &b) {
                QByteArray p;
                put16(p, 10); // y, x
                put16(p, 10);
                put16(p, 5);
                put16(p, 0); // no options, no rectangle
                p.append(wmfString("Hello"));
                for (int i = 0; i < 5; ++i)
                    put16(p, 12);
                b.raw(wmf::ExtTextOut, p);
            } },
        TextOnlyCase { "baseline_and_centred",
            [](WmfBuilder &b) {
                b.record(0x012E, { 24 | 6 }); // SETTEXTALIGN: TA_BASELINE | TA_CENTER
                QByteArray p;
                put16(p, 5);
                p.append(wmfString("Hello"));
                put16(p, 30);
                put16(p, 60);
                b.raw(0x0521, p);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// An EMF kept in a WMF's comment escapes, in pieces of at most `piece` bytes;
// `lie` is added to the size each piece announces for the whole EMF.
QByteArray wmfWithEmf(const QByteArray &emf, int piece, int lie)
{
    WmfBuilder b;
    wmfNullPen(b).record(wmf::SelectObject, { 0 });
    wmfSolidBrush(b, 0x0000FF).record(wmf::SelectObject, { 1 });
    wmfRect(b, 0, 0, 1000, 1000);
    const int count = int((emf.size() + piece - 1) / piece);
    for (int i = 0; i < count; ++i) {
        const QByteArray part = emf.mid(i * piece, piece);
        QByteArray p;
        put16(p, 0x000F); // MFCOMMENT
        put16(p, std::uint16_t(34 + part.size()));
        put32(p, 0x43464D57u); // "WMFC"
        put32(p, 1);
        put32(p, 0x00010000u);
        put16(p, 0); // checksum
        put32(p, 0);
        put32(p, std::uint32_t(count));
        put32(p, std::uint32_t(part.size()));
        put32(p, std::uint32_t(emf.size() - i * piece - part.size()));
        put32(p, std::uint32_t(emf.size() + lie));
        b.raw(0x0626, p + part);
    }
    return b.bytes();
}

struct EmbeddedEmfCase {
    const char *name;
    int piece;
    int lie;
    QRgb expected;
};

class EmbeddedEmf : public ::testing::TestWithParam<EmbeddedEmfCase> { };

QByteArray redEmf();

TEST_P(EmbeddedEmf, IsDrawnInsteadOfTheWmfRecordsWhenItsPiecesAddUp)
{
    const EmbeddedEmfCase &c = GetParam();
    const QImage image = pictures::renderMetafile(wmfWithEmf(redEmf(), c.piece, c.lie));

    ASSERT_EQ(image.size(), QSize(96, 96));
    EXPECT_EQ(pixel(image, 48, 48), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pieces, EmbeddedEmf,
    ::testing::Values(EmbeddedEmfCase { "one_piece", 8192, 0, kRed },
        EmbeddedEmfCase { "many_pieces", 40, 0, kRed },
        // Pieces that do not add up to the announced size: the WMF records are drawn.
        EmbeddedEmfCase { "announces_more", 40, 4, kBlue },
        EmbeddedEmfCase { "announces_less", 40, -4, kBlue }),
    [](const auto &info) { return std::string(info.param.name); });

// An EMF with a stock null pen and a solid brush of 0xRRGGBB in handle 1.
EmfBuilder &emfSolid(EmfBuilder &b, std::uint32_t rgb, std::uint32_t handle = 1)
{
    b.record(emf::SelectObject, { kNullPen });
    b.record(emf::CreateBrushIndirect, { handle, 0, colorRef(rgb), 0 });
    return b.record(emf::SelectObject, { handle });
}

QByteArray redEmf()
{
    EmfBuilder b;
    emfSolid(b, 0xFF0000).record(emf::Rectangle, { 0, 0, 101, 101 });
    return b.bytes();
}

TEST(EmfPlayback, PathClipKeepsDrawingInsideTheEllipse)
{
    EmfBuilder b;
    b.record(emf::BeginPath, {}).record(emf::Ellipse, { 0, 0, 100, 100 }).record(emf::EndPath, {});
    b.record(emf::SelectClipPath, { 5 }); // RGN_COPY
    emfSolid(b, 0x0000FF).record(emf::Rectangle, { 0, 0, 100, 100 });

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 50, 50), kBlue);
    EXPECT_EQ(pixel(image, 4, 4), kWhite);
    EXPECT_EQ(pixel(image, 95, 95), kWhite);
}

TEST(EmfPlayback, StrokedOpenPathIsNotClosed)
{
    EmfBuilder b;
    b.record(emf::CreatePen, { 1, 0, 4, 0, 0 })
        .record(emf::SelectObject, { 1 }); // solid, 4 wide, black
    b.record(emf::BeginPath, {});
    b.record(emf::MoveToEx, { 10, 80 });
    QByteArray bezier;
    for (int v : { 0, 0, 0, 0 })
        put32(bezier, std::uint32_t(v));
    put32(bezier, 3);
    for (int v : { 30, 10, 70, 10, 90, 80 })
        put16(bezier, std::uint16_t(v));
    b.raw(emf::PolyBezierTo16, bezier);
    b.record(emf::EndPath, {}).record(emf::StrokePath, { 0, 0, 100, 100 });

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 50, 80), kWhite) << "the chord from end back to start was drawn";
    EXPECT_LT(qGray(image.pixel(50, 28)), 100) << "the curve itself is missing";
}

TEST(EmfPlayback, IntersectClipRectInLogicalUnits)
{
    EmfBuilder b;
    b.record(emf::IntersectClipRect, { 50, 0, 100, 100 });
    emfSolid(b, 0x00FF00).record(emf::Rectangle, { 0, 0, 100, 100 });

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 25, 50), kWhite);
    EXPECT_EQ(pixel(image, 75, 50), kGreen);
}

TEST(EmfPlayback, WorldTransformScalesTheDrawing)
{
    EmfBuilder b;
    QByteArray xform;
    for (float f : { 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f })
        putFloat(xform, f);
    b.raw(emf::SetWorldTransform, xform);
    emfSolid(b, 0xFF0000).record(emf::Rectangle, { 0, 0, 100, 100 });

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 25, 25), kRed);
    EXPECT_EQ(pixel(image, 75, 75), kWhite);
}

TEST(EmfPlayback, StretchDibitsDrawsRowsTheRightWayUp)
{
    const QByteArray dib = packedDib(2, { { kBlue, kYellow }, { kRed, kGreen } });
    QByteArray p;
    for (int v : { 0, 0, 100, 100, 0, 0, 0, 0, 2, 2 }) // bounds, dest x y, src x y, src w h
        put32(p, std::uint32_t(v));
    put32(p, 80); // offBmiSrc
    put32(p, 40); // cbBmiSrc
    put32(p, 120); // offBitsSrc
    put32(p, std::uint32_t(dib.size() - 40));
    put32(p, 0); // DIB_RGB_COLORS
    put32(p, kSrcCopy);
    put32(p, 100); // dest w, h
    put32(p, 100);
    EmfBuilder b;
    b.raw(emf::StretchDIBits, p + dib);

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 12, 12), kBlue);
    EXPECT_EQ(pixel(image, 88, 12), kYellow);
    EXPECT_EQ(pixel(image, 12, 88), kRed);
    EXPECT_EQ(pixel(image, 88, 88), kGreen);
}

// An EMF+ comment holding only an EMF+ header with the given flags.
QByteArray emfPlusHeader(std::uint16_t flags)
{
    return EmfPlusRecords().header(flags).comment();
}

// A dual file whose EMF+ part draws nothing is drawn from its GDI records.
TEST(EmfPlayback, DualEmfPlusFileIsDrawnFromItsGdiRecords)
{
    EmfBuilder b;
    b.raw(emf::Comment, emfPlusHeader(1));
    emfSolid(b, 0x0000FF).record(emf::Rectangle, { 0, 0, 100, 100 });

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(pixel(image, 50, 50), kBlue);
}

} // namespace
