// Files that are broken or ask for absurd work are refused with a
// RuntimeError that says why, never drawn for long, crashed on or read past.

#include "dib_builder.h"
#include "metafile_builders.h"
#include "named_case.h"
#include "record_codes.h"

#include "forms/runtime_error.h"
#include "pictures/metafile/metafile.h"

#include <QFile>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>

namespace {

using test_support::PrintTo;
using namespace metafile_test;

// Feeds damaged and oversized WMF and EMF data to the renderer and expects one of two outcomes: a
// RuntimeError with a given phrase in its message, or a picture that lacks just the bad record.
// The helpers cut fixtures short or assemble records with wrong sizes, counts or bitmap headers.
// Tables of named cases hold a function for each file, and the parameterised tests call it and
// pass the bytes to renderMetafile. A fixture that cannot be opened gives an empty array, which
// the refusal test rejects before rendering, so a missing file cannot pass as a refused one.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(LUMARVO_FIXTURES_DIR "/metafile/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps about two thirds of the fixture, so the file begins properly and stops early: 3000 bytes
// become 2001. An unreadable fixture stays empty here too.
QByteArray truncatedMidRecord(const char *name)
{
    const QByteArray whole = fixture(name);
    return whole.left(whole.size() * 2 / 3 + 1);
}

// WMF sizes count 16-bit words and include the three-word record header, so the honest size of
// this Rectangle is 3 + 4 = 7. The value 0x80000007 doubles to 14 bytes in 32-bit arithmetic,
// exactly the honest length, so a size check that wraps would accept it.
QByteArray wmfWithRecordSize(std::uint32_t words)
{
    WmfBuilder b;
    b.record(wmf::SaveDC, {});
    b.sized(words, wmf::Rectangle, QByteArray(8, '\0'));
    return b.bytes();
}

// A poly-polygon of 16 polygons of 65 535 points each: over a million points.
QByteArray wmfMillionPoints()
{
    // 16 x 65,535 is 1,048,560 points, and all are present at 4 bytes each. The counts are
    // truthful, so the refusal has to come from the amount of work and not from a short record.
    constexpr int polygons = 16;
    constexpr int each = 65535;
    QByteArray params;
    put16(params, polygons);
    for (int i = 0; i < polygons; ++i)
        put16(params, each);
    QByteArray points(qsizetype(polygons) * each * 4, '\0');
    // A step of 4 touches just the low byte of each x: x runs 0, 4, up to 196 and starts again,
    // while y stays 0.
    for (qsizetype i = 0; i < points.size(); i += 4)
        points[i] = char(i % 200);
    WmfBuilder b;
    b.raw(wmf::PolyPolygon, params + points);
    return b.bytes();
}

// StretchDIB's parameters before its DIB: the source of `source` pixels
// stretched over 0,0 100 x 100.
QByteArray stretchDibParams(QSize source = QSize(2, 2))
{
    QByteArray params;
    put32(params, kSrcCopy);
    for (int w : { 0, source.height(), source.width(), 0, 0, 100, 100, 0, 0 })
        put16(params, std::uint16_t(w));
    return params;
}

QByteArray wmfStretchDib(const QByteArray &dib)
{
    WmfBuilder b;
    b.raw(wmf::StretchDib, stretchDibParams() + dib);
    return b.bytes();
}

// EMF sizes are in bytes and include the 8 bytes of type and size, so the honest value is 8 + 16 =
// 24. A size of 26 still ends inside the file, because the end record follows, and so it tests
// alignment alone.
QByteArray emfWithRecordSize(std::uint32_t size)
{
    EmfBuilder b;
    b.record(emf::SaveDC, {});
    b.sized(emf::Rectangle, size, QByteArray(16, '\0'));
    return b.bytes();
}

QByteArray emfMillionPoints()
{
    constexpr int count = 1'000'000;
    QByteArray p;
    for (int v : { 0, 0, 100, 100 })
        put32(p, std::uint32_t(v));
    put32(p, count);
    // Every byte is 5, so each coordinate is 0x0505, or 1285. The points coincide, but the record
    // really holds all of them.
    p.append(QByteArray(qsizetype(count) * 4, '\x05'));
    EmfBuilder b;
    b.raw(emf::Polygon16, p);
    return b.bytes();
}

// A black polygon zigzagging from the top of a 1000-pixel picture to its
// bottom: every edge crosses every row.
QByteArray emfZigzag(int points)
{
    QByteArray p;
    for (int v : { 0, 0, 1000, 1000 })
        put32(p, std::uint32_t(v));
    put32(p, std::uint32_t(points));
    // Even points lie on row 999 and odd ones on row 0. With 30,000 points that makes about 30
    // million crossings of edges and rows, although the point count is far below a million.
    for (int i = 0; i < points; ++i) {
        put16(p, std::uint16_t((i * 37) % 997)); // 997 is odd: no edge is drawn twice
        put16(p, std::uint16_t(i % 2 ? 0 : 999));
    }
    EmfBuilder b(QSize(1000, 1000));
    b.record(emf::SelectObject, { kNullPen })
        .record(emf::SelectObject, { 0x80000004u }); // BLACK_BRUSH
    b.raw(emf::Polygon16, p);
    return b.bytes();
}

// A StretchDIBits record's payload: the packed DIB's first `headerBytes`
// as its header and table, the rest as its pixels, `source` pixels of it
// stretched over 0,0 100 x 100.
QByteArray stretchDibitsParams(
    const QByteArray &dib, std::uint32_t headerBytes, QSize source = QSize(2, 2))
{
    QByteArray p;
    for (int v : { 0, 0, 100, 100, 0, 0, 0, 0, source.width(), source.height() })
        put32(p, std::uint32_t(v));
    put32(p, 80);
    put32(p, headerBytes);
    put32(p, 80 + headerBytes);
    put32(p, std::uint32_t(std::max<qsizetype>(0, dib.size() - headerBytes)));
    put32(p, 0);
    put32(p, kSrcCopy);
    put32(p, 100);
    put32(p, 100);
    return p + dib;
}

QByteArray emfStretchDibits(const QByteArray &dib)
{
    EmfBuilder b;
    b.raw(emf::StretchDIBits, stretchDibitsParams(dib, 40));
    return b.bytes();
}

// No save is matched by a restore, so the saved states pile up, one for each record.
QByteArray emfNestedSaves(int count)
{
    EmfBuilder b;
    for (int i = 0; i < count; ++i)
        b.record(emf::SaveDC, {});
    return b.bytes();
}

const QVector<QVector<QRgb>> kTwoByTwo = { { 0xFF0000FF, 0xFFFFFF00 }, { 0xFFFF0000, 0xFF00FF00 } };

struct RefusalCase {
    const char *name;
    // A function, so that fixtures are read and the files of several megabytes are built when the
    // case runs, not when gtest registers it.
    std::function<QByteArray()> file;
    const char *reason; // a part of the message
};

class Refusal : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(Refusal, IsARuntimeErrorThatSaysWhy)
{
    const RefusalCase &c = GetParam();
    const QByteArray data = c.file();
    ASSERT_FALSE(data.isEmpty());
    try {
        pictures::renderMetafile(data);
        FAIL() << c.name << " was drawn";
    } catch (const forms::RuntimeError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BrokenAndAbsurdFiles, Refusal,
    ::testing::Values(RefusalCase { "not_a_metafile", [] { return QByteArray(200, 'x'); },
                          "не является метафайлом" },
        RefusalCase {
            "wmf_truncated", [] { return truncatedMidRecord("shapes-lo.wmf"); }, "короче" },
        RefusalCase { "wmf_header_only_half", [] { return fixture("shapes-lo.wmf").left(30); },
            "за конец файла" },
        RefusalCase { "wmf_record_size_0", [] { return wmfWithRecordSize(0); }, "нулевой длины" },
        RefusalCase { "wmf_record_size_max", [] { return wmfWithRecordSize(0xFFFFFFFFu); },
            "за конец файла" },
        RefusalCase { "wmf_record_size_wraps", [] { return wmfWithRecordSize(0x80000007u); },
            "за конец файла" },
        RefusalCase { "wmf_million_points", wmfMillionPoints, "слишком сложный" },
        RefusalCase { "wmf_bitmap_header_size_huge",
            [] { return wmfStretchDib(packedDib(2, kTwoByTwo, 0xFFFFFFF0u)); },
            "размер заголовка рисунка" },
        RefusalCase { "wmf_bitmap_width_huge",
            [] { return wmfStretchDib(packedDib(2, kTwoByTwo, 40, 0x7FFFFFF0)); }, "рисунок" },
        RefusalCase { "wmf_zero_size", [] { return WmfBuilder(QRect(0, 0, 0, 500), 1000).bytes(); },
            "нулевой размер" },
        RefusalCase { "wmf_zero_units_per_inch",
            [] { return WmfBuilder(QRect(0, 0, 500, 500), 0).bytes(); }, "ноль единиц" },
        RefusalCase { "wmf_oversize",
            [] { return WmfBuilder(QRect(0, 0, 30000, 100), 96).bytes(); }, "слишком большой" },
        RefusalCase { "wmf_over_64_megapixels",
            [] { return WmfBuilder(QRect(0, 0, 16000, 16000), 96).bytes(); }, "слишком большой" },
        RefusalCase {
            "emf_truncated", [] { return truncatedMidRecord("shapes-lo.emf"); }, "короче" },
        RefusalCase {
            "emf_header_only", [] { return fixture("shapes-lo.emf").left(108); }, "короче" },
        RefusalCase { "emf_record_size_0", [] { return emfWithRecordSize(0); }, "нулевой длины" },
        RefusalCase { "emf_record_size_max", [] { return emfWithRecordSize(0xFFFFFFFFu); },
            "за конец файла" },
        RefusalCase { "emf_record_size_unaligned", [] { return emfWithRecordSize(26); },
            "не кратна четырём" },
        RefusalCase { "emf_million_points", emfMillionPoints, "слишком сложный" },
        RefusalCase {
            "emf_edges_across_every_row", [] { return emfZigzag(30000); }, "пересекают строки" },
        RefusalCase { "emf_bitmap_header_size_huge",
            [] { return emfStretchDibits(packedDib(2, kTwoByTwo, 0xFFFFFFF0u)); },
            "размер заголовка рисунка" },
        RefusalCase { "emf_bitmap_width_huge",
            [] { return emfStretchDibits(packedDib(2, kTwoByTwo, 40, 0x7FFFFFF0)); }, "рисунок" },
        RefusalCase { "emf_zero_frame",
            [] { return EmfBuilder().frame(QRect(0, 0, 0, 2540)).bytes(); }, "нулевой размер" },
        RefusalCase { "emf_oversize",
            [] { return EmfBuilder().frame(QRect(0, 0, 1'000'000, 2540)).bytes(); },
            "слишком большой" },
        RefusalCase {
            "emf_endless_save_dc", [] { return emfNestedSaves(5000); }, "сохранённых состояний" }),
    [](const auto &info) { return std::string(info.param.name); });

// Counts that claim more than their record holds are not believed: the record
// is left out and the rest of the picture is drawn.
struct LyingCountCase {
    const char *name;
    std::function<QByteArray()> file;
};

class LyingCount : public ::testing::TestWithParam<LyingCountCase> { };

TEST_P(LyingCount, RecordIsSkippedAndTheRestDrawn)
{
    // Nothing is caught here, so a refusal of the whole file fails the test.
    const QImage image = pictures::renderMetafile(GetParam().file());
    ASSERT_FALSE(image.isNull());
    // The lying record came first; the red square after it must still be there.
    EXPECT_EQ(image.pixel(image.width() - 3, image.height() - 3) | 0xFF000000, 0xFFFF0000);
}

// Appends to whatever the builder already holds, so the lying record stays first. WMF objects take
// the lowest free slot: the pen gets 0 and the brush 1, which holds only if no earlier record
// created an object.
QByteArray withRedCorner(WmfBuilder b)
{
    b.record(wmf::CreatePenIndirect, { 5, 0, 0, 0, 0 }).record(wmf::SelectObject, { 0 });
    b.record(wmf::CreateBrushIndirect, { 0, colorLow(0xFF0000), colorHigh(0xFF0000), 0 });
    // WMF gives the rectangle as bottom, right, top, left.
    b.record(wmf::SelectObject, { 1 }).record(wmf::Rectangle, { 1000, 1000, 900, 900 });
    return b.bytes();
}

// Here the brush record names its own handle, 1, and the rectangle runs left, top, right, bottom.
QByteArray withRedCorner(EmfBuilder b)
{
    b.record(emf::SelectObject, { kNullPen });
    b.record(emf::CreateBrushIndirect, { 1, 0, colorRef(0xFF0000), 0 })
        .record(emf::SelectObject, { 1 });
    b.record(emf::Rectangle, { 90, 90, 101, 101 });
    return b.bytes();
}

INSTANTIATE_TEST_SUITE_P(CountsBeyondTheRecord, LyingCount,
    ::testing::Values(LyingCountCase { "wmf_polygon",
                          [] {
                              WmfBuilder b;
                              b.record(wmf::Polygon, { 0xFFFF, 1, 2, 3, 4 });
                              return withRedCorner(b);
                          } },
        LyingCountCase { "wmf_polypolygon",
            [] {
                WmfBuilder b;
                b.record(wmf::PolyPolygon, { 2, 0xFFFF, 0xFFFF, 1, 2 });
                return withRedCorner(b);
            } },
        LyingCountCase { "wmf_text_length",
            [] {
                WmfBuilder b;
                b.record(wmf::ExtTextOut, { 10, 10, 0x7FFF, 0, 'a', 'b' });
                b.record(0x0521, { 0x7FFF, 'a' }); // TEXTOUT
                return withRedCorner(b);
            } },
        LyingCountCase { "emf_polygon_0xfffffff0_points",
            [] {
                EmfBuilder b;
                b.record(emf::Polygon, { 0, 0, 10, 10, 0xFFFFFFF0, 1, 2, 3, 4 });
                return withRedCorner(b);
            } },
        LyingCountCase { "emf_polygon_count_wraps_32_bits",
            [] {
                EmfBuilder b;
                // 0x20000001 points of 8 bytes are 0x100000008 bytes, which wraps to 8 in 32 bits
                // and would seem to fit the 16 bytes present.
                b.record(emf::Polygon, { 0, 0, 10, 10, 0x20000001, 1, 2, 3, 4 });
                return withRedCorner(b);
            } },
        LyingCountCase { "emf_text_offsets",
            [] {
                EmfBuilder b;
                // The text claims 0x7FFFFFFF characters at offset 0x7FFFFFF0, in a record of 60
                // bytes.
                b.record(84,
                    { 0, 0, 10, 10, 1, 0, 0, 5, 5, 0x7FFFFFFF, 0x7FFFFFF0, 0x100,
                        0x7FFFFFF0 }); // EXTTEXTOUTW
                return withRedCorner(b);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// Header fields past the ones every file has are read only where they are
// there; one that makes no sense is ignored. The picture is the same red
// square at its place: 100 × 100 pixels at 96 dpi, the square from 20 to 60.
struct OddHeaderCase {
    const char *name;
    std::function<void(QByteArray &)> edit;
};

class OddHeader : public ::testing::TestWithParam<OddHeaderCase> { };

void set32(QByteArray &b, int at, std::uint32_t v)
{
    qToLittleEndian<std::uint32_t>(v, b.data() + at);
}

TEST_P(OddHeader, IsReadForTheFieldsThatAreThere)
{
    EmfBuilder b;
    b.record(emf::SelectObject, { kNullPen });
    b.record(emf::CreateBrushIndirect, { 1, 0, colorRef(0xFF0000), 0 })
        .record(emf::SelectObject, { 1 });
    b.record(emf::Rectangle, { 20, 20, 60, 60 });
    QByteArray data = b.bytes();
    GetParam().edit(data);

    const QImage image = pictures::renderMetafile(data);

    ASSERT_EQ(image.size(), QSize(100, 100));
    for (const QPoint inside : { QPoint(22, 22), QPoint(57, 57) })
        EXPECT_EQ(image.pixel(inside) | 0xFF000000, 0xFFFF0000) << inside.x() << "," << inside.y();
    for (const QPoint outside : { QPoint(17, 40), QPoint(63, 40), QPoint(40, 63) })
        EXPECT_EQ(image.pixel(outside) | 0xFF000000, 0xFFFFFFFF)
            << outside.x() << "," << outside.y();
}

INSTANTIATE_TEST_SUITE_P(Headers, OddHeader,
    ::testing::Values(
        // Ten characters of description from 88: over the pixel format and
        // szlMicrometers, which then read as 0x00610062 and the like.
        OddHeaderCase { "description_at_88",
            [](QByteArray &b) {
                set32(b, 60, 10);
                set32(b, 64, 88);
                const QByteArray text = QByteArray("Lumarvo ab").append('\0');
                for (int i = 0; i < 10; ++i) {
                    b[88 + 2 * i] = text[i];
                    b[89 + 2 * i] = 0;
                }
            } },
        OddHeaderCase { "description_past_the_end",
            [](QByteArray &b) {
                set32(b, 60, 200);
                set32(b, 64, 100);
            } },
        OddHeaderCase { "pixel_format_past_the_end",
            [](QByteArray &b) {
                set32(b, 88, 40);
                set32(b, 92, 0x7FFFFFF0);
            } },
        OddHeaderCase { "micrometres_far_from_the_millimetres",
            [](QByteArray &b) {
                set32(b, 100, 254);
                set32(b, 104, 254);
            } },
        OddHeaderCase { "micrometres_negative",
            [](QByteArray &b) {
                set32(b, 100, 0xFFFFFF00u);
                set32(b, 104, 0xFFFFFF00u);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// The picture's size counts both ends of rclFrame, as GDI's rectangles do.
struct FrameSizeCase {
    int right; // hundredths of a millimetre, from 0
    int pixels;
};

class FrameSize : public ::testing::TestWithParam<FrameSizeCase> { };

TEST_P(FrameSize, CountsBothEndsOfTheFrame)
{
    const FrameSizeCase &c = GetParam();
    const QImage image = pictures::renderMetafile(
        EmfBuilder().frame(QRect(0, 0, c.right, c.right)).bytes()); // right = c.right
    EXPECT_EQ(image.size(), QSize(c.pixels, c.pixels));
}

// 29699: an A4 page's 297 mm written as most programs write it.
INSTANTIATE_TEST_SUITE_P(Frames, FrameSize,
    ::testing::Values(FrameSizeCase { 29699, 1123 }, FrameSizeCase { 20999, 794 },
        FrameSizeCase { 2645, 100 }, FrameSizeCase { 4299, 163 }),
    [](const auto &info) { return std::to_string(info.param.right); });

// A bitmap record that cannot be drawn is left out and the rest of the file
// drawn; one alone is refused (the Refusal table above).
INSTANTIATE_TEST_SUITE_P(DamagedBitmaps, LyingCount,
    ::testing::Values(LyingCountCase { "wmf_bitmap_header_size_huge",
                          [] {
                              WmfBuilder b;
                              b.raw(wmf::StretchDib,
                                  stretchDibParams() + packedDib(2, kTwoByTwo, 0xFFFFFFF0u));
                              return withRedCorner(b);
                          } },
        LyingCountCase { "wmf_bitmap_width_huge",
            [] {
                WmfBuilder b;
                b.raw(
                    wmf::StretchDib, stretchDibParams() + packedDib(2, kTwoByTwo, 40, 0x7FFFFFF0));
                return withRedCorner(b);
            } },
        LyingCountCase { "emf_bitmap_header_size_huge",
            [] {
                EmfBuilder b;
                b.raw(emf::StretchDIBits,
                    stretchDibitsParams(packedDib(2, kTwoByTwo, 0xFFFFFFF0u), 40));
                return withRedCorner(b);
            } },
        LyingCountCase { "emf_bitmap_past_its_record",
            [] {
                EmfBuilder b;
                b.raw(
                    emf::StretchDIBits, stretchDibitsParams(packedDib(2, kTwoByTwo), 40).left(100));
                return withRedCorner(b);
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// An 8-bit bitmap whose table has 100 colours while biClrUsed 0 says 256 is
// drawn with the colours it has, the rest black: its row is index 5 (blue),
// then index 200 (past the table).
QVector<QRgb> hundredColours()
{
    QVector<QRgb> table(100, qRgb(0, 255, 0));
    table[5] = qRgb(0, 0, 255);
    return table;
}

struct ShortTableCase {
    const char *name;
    std::function<QByteArray(const QByteArray &dib)> file; // drawn over 0,0 100 x 100
};

class ShortColourTable : public ::testing::TestWithParam<ShortTableCase> { };

TEST_P(ShortColourTable, GivesTheColoursItHasAndBlackForTheRest)
{
    const QImage image
        = pictures::renderMetafile(GetParam().file(indexedDib(hundredColours(), { 5, 200 })));

    ASSERT_FALSE(image.isNull());
    const QRgb left = image.pixel(20, 50);
    const QRgb right = image.pixel(80, 50);
    EXPECT_TRUE(qRed(left) < 8 && qGreen(left) < 8 && qBlue(left) > 245) << std::hex << left;
    EXPECT_LT(qRed(right) + qGreen(right) + qBlue(right), 24) << std::hex << right;
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, ShortColourTable,
    ::testing::Values(ShortTableCase { "emf_stretchdibits",
                          [](const QByteArray &dib) {
                              EmfBuilder b;
                              b.raw(emf::StretchDIBits,
                                  stretchDibitsParams(dib, 40 + 400, QSize(2, 1)));
                              return b.bytes();
                          } },
        // In a WMF the pixels follow the table in one run of bytes: they are its end.
        ShortTableCase { "wmf_stretchdib",
            [](const QByteArray &dib) {
                WmfBuilder b(QRect(0, 0, 100, 100), 96);
                b.raw(wmf::StretchDib, stretchDibParams(QSize(2, 1)) + dib);
                return b.bytes();
            } }),
    [](const auto &info) { return std::string(info.param.name); });

// A damaged pattern brush in a WMF still takes its slot in the object table:
// the red brush after it is object 1.
TEST(DamagedPatternBrush, KeepsTheNumbersOfTheObjectsAfterIt)
{
    QByteArray params;
    put16(params, 0); // BS_SOLID: a DIB pattern follows
    put16(params, 0); // DIB_RGB_COLORS
    WmfBuilder b(QRect(0, 0, 100, 100), 96);
    b.raw(0x0142, params + packedDib(2, kTwoByTwo, 0xFFFFFFF0u)); // DIBCREATEPATTERNBRUSH
    b.record(wmf::CreateBrushIndirect, { 0, colorLow(0xFF0000), colorHigh(0xFF0000), 0 });
    b.record(wmf::CreatePenIndirect, { 5, 0, 0, 0, 0 });
    b.record(wmf::SelectObject, { 1 }).record(wmf::SelectObject, { 2 });
    b.record(wmf::Rectangle, { 100, 100, 0, 0 });

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(image.pixel(50, 50) | 0xFF000000, 0xFFFF0000u);
}

// A shape too costly for the anti-aliasing rasteriser is still drawn, only
// without anti-aliasing: every pixel is the fill colour or the background.
TEST(CostlyShape, IsFilledWithoutAntiAliasing)
{
    // 2000 points make about 2 million crossings, against 30 million in the refused case.
    const QImage image = pictures::renderMetafile(emfZigzag(2000));
    int black = 0;
    int blended = 0;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb c = image.pixel(x, y) | 0xFF000000;
            if (c == 0xFF000000)
                ++black;
            else if (c != 0xFFFFFFFF)
                ++blended;
        }
    }
    // Without this check a blank picture would pass, since it has no blended pixels either.
    EXPECT_GT(black, 1000);
    EXPECT_EQ(blended, 0);
}

} // namespace
