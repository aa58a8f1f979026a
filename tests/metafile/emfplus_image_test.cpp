// EMF+ images: metafiles of their own, drawn into their place within the
// enclosing file's limits, compressed pictures, and the GDI records standing
// in for an image the player cannot draw.

#include "emfplus_test_support.h"
#include "named_case.h"

#include "forms/runtime_error.h"

#include <QBuffer>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using test_support::PrintTo;
using namespace metafile_test;

// Images holding metafiles: each drawn by the player into its place on the
// picture, within the enclosing file's limits.
constexpr std::uint16_t kImageObject = 0x0500;
constexpr std::uint16_t kDrawImage = 0x401A;
constexpr std::uint16_t kDrawImagePoints = 0x401B;
constexpr std::uint32_t kEmfKind = 3;
constexpr std::uint32_t kPlaceableWmfKind = 2;
constexpr std::uint32_t kEmfPlusOnlyKind = 4;

QByteArray metafileImage(std::uint32_t kind, const QByteArray &file)
{
    return PlusData().u32(kVersion).u32(2).u32(kind).u32(std::uint32_t(file.size())).bytes(file);
}

// Draws image `id`'s source rectangle into a destination rectangle.
QByteArray drawImage(QRectF source, QRectF dest)
{
    return PlusData()
        .u32(0)
        .u32(2) // pixels
        .rect(float(source.x()), float(source.y()), float(source.width()), float(source.height()))
        .rect(float(dest.x()), float(dest.y()), float(dest.width()), float(dest.height()));
}

EmfBuilder &gdiRect(EmfBuilder &b, std::uint32_t rgb, int left, int top, int right, int bottom)
{
    b.record(emf::SelectObject, { kNullPen });
    b.record(emf::CreateBrushIndirect, { 9, 0, colorRef(rgb), 0 });
    b.record(emf::SelectObject, { 9 });
    return b.record(emf::Rectangle, { left, top, right, bottom });
}

// An EMF of 100 x 100 pixels, red on the left half and blue on the right.
QByteArray redAndBlueEmf()
{
    EmfBuilder b;
    gdiRect(b, 0xFF0000, 0, 0, 51, 101);
    gdiRect(b, 0x0000FF, 50, 0, 101, 101);
    return b.bytes();
}

// A placeable WMF of 96 x 96 pixels, all green.
QByteArray greenWmf()
{
    WmfBuilder b;
    b.record(wmf::CreatePenIndirect, { 5, 0, 0, 0, 0 }).record(wmf::SelectObject, { 0 });
    b.record(wmf::CreateBrushIndirect, { 0, colorLow(0x00FF00), colorHigh(0x00FF00), 0 });
    b.record(wmf::SelectObject, { 1 }).record(wmf::Rectangle, { 1001, 1001, 0, 0 });
    return b.bytes();
}

// greenWmf as GDI+ puts it into an image: its mtSize counts the placeable
// header, and the image's MetafileDataSize leaves that header out.
QByteArray greenWmfAsGdiPlusWritesIt()
{
    QByteArray wmf = greenWmf();
    qToLittleEndian<std::uint32_t>(std::uint32_t(wmf.size() / 2), wmf.data() + 22 + 6);
    return PlusData()
        .u32(kVersion)
        .u32(2)
        .u32(kPlaceableWmfKind)
        .u32(std::uint32_t(wmf.size() - 22))
        .bytes(wmf);
}

// An EMF of EMF+ alone: a half-transparent blue over its whole 100 x 100.
QByteArray translucentEmfPlus()
{
    EmfPlusRecords plus;
    plus.header(0).record(
        kFillRects, kSolid, PlusData().u32(0x800000FFu).u32(1).rect(0, 0, 100, 100));
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());
    return b.bytes();
}

struct NestedCase {
    const char *name;
    std::function<void(EmfPlusRecords &)> records;
    std::vector<Probe> probes;
};

class MetafileImage : public ::testing::TestWithParam<NestedCase> { };

TEST_P(MetafileImage, IsDrawnIntoItsPlace)
{
    EmfPlusRecords plus;
    plus.header(0);
    GetParam().records(plus);

    const QImage image = renderPlus(plus);

    for (const Probe &p : GetParam().probes) {
        const QColor got = image.pixelColor(p.at);
        EXPECT_NEAR(got.red(), p.colour.red(), 6) << "at " << p.at.x() << "," << p.at.y();
        EXPECT_NEAR(got.green(), p.colour.green(), 6) << "at " << p.at.x() << "," << p.at.y();
        EXPECT_NEAR(got.blue(), p.colour.blue(), 6) << "at " << p.at.x() << "," << p.at.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MetafileImage,
    ::testing::Values(
        NestedCase { "emf_into_a_rectangle",
            [](EmfPlusRecords &p) {
                p.record(kObject, kImageObject | 2, metafileImage(kEmfKind, redAndBlueEmf()));
                p.record(kDrawImage, 2, drawImage({ 0, 0, 100, 100 }, { 20, 20, 40, 40 }));
            },
            { { { 25, 40 }, Qt::red }, { { 52, 40 }, Qt::blue }, { { 10, 40 }, Qt::white },
                { { 40, 70 }, Qt::white } } },
        NestedCase { "part_of_an_emf",
            [](EmfPlusRecords &p) {
                p.record(kObject, kImageObject | 2, metafileImage(kEmfKind, redAndBlueEmf()));
                p.record(kDrawImage, 2, drawImage({ 50, 0, 50, 100 }, { 0, 0, 100, 100 }));
            },
            { { { 5, 50 }, Qt::blue }, { { 95, 50 }, Qt::blue } } },
        NestedCase { "placeable_wmf",
            [](EmfPlusRecords &p) {
                p.record(kObject, kImageObject | 2, metafileImage(kPlaceableWmfKind, greenWmf()));
                p.record(kDrawImage, 2, drawImage({ 0, 0, 96, 96 }, { 50, 50, 50, 50 }));
            },
            { { { 75, 75 }, Qt::green }, { { 25, 25 }, Qt::white } } },
        NestedCase { "placeable_wmf_as_gdi_plus_writes_it",
            [](EmfPlusRecords &p) {
                p.record(kObject, kImageObject | 2, greenWmfAsGdiPlusWritesIt());
                p.record(kDrawImage, 2, drawImage({ 0, 0, 96, 96 }, { 50, 50, 50, 50 }));
            },
            { { { 75, 75 }, Qt::green }, { { 25, 25 }, Qt::white } } },
        // The metafile is the rest of the object, whatever size it says.
        NestedCase { "emf_whose_size_says_more_than_the_object_holds",
            [](EmfPlusRecords &p) {
                p.record(kObject, kImageObject | 2,
                    PlusData()
                        .u32(kVersion)
                        .u32(2)
                        .u32(kEmfKind)
                        .u32(0x10000000u)
                        .bytes(redAndBlueEmf()));
                p.record(kDrawImage, 2, drawImage({ 0, 0, 100, 100 }, { 0, 0, 100, 100 }));
            },
            { { { 25, 50 }, Qt::red }, { { 75, 50 }, Qt::blue } } },
        // Its translucent fill lets the red under it show through.
        NestedCase { "emf_plus_only_over_red",
            [](EmfPlusRecords &p) {
                p.record(
                    kFillRects, kSolid, PlusData().u32(0xFFFF0000u).u32(1).rect(0, 0, 100, 100));
                p.record(kObject, kImageObject | 2,
                    metafileImage(kEmfPlusOnlyKind, translucentEmfPlus()));
                p.record(kDrawImage, 2, drawImage({ 0, 0, 100, 100 }, { 0, 0, 100, 100 }));
            },
            { { { 50, 50 }, QColor(127, 0, 128) } } },
        // Its corners: upper-left (100,0), upper-right (100,100), lower-left
        // (0,0): the picture turned a quarter, red half now on top.
        NestedCase { "emf_by_its_corners",
            [](EmfPlusRecords &p) {
                p.record(kObject, kImageObject | 2, metafileImage(kEmfKind, redAndBlueEmf()));
                p.record(kDrawImagePoints, 2,
                    PlusData()
                        .u32(0)
                        .u32(2)
                        .rect(0, 0, 100, 100)
                        .u32(3)
                        .f32(100)
                        .f32(0)
                        .f32(100)
                        .f32(100)
                        .f32(0)
                        .f32(0));
            },
            { { { 50, 25 }, Qt::red }, { { 50, 75 }, Qt::blue } } },
        // A drawing a thousand times the picture's size shown through a
        // small window: drawn at the size seen, not its own.
        NestedCase { "emf_far_larger_than_the_picture",
            [](EmfPlusRecords &p) {
                p.record(kObject, kImageObject | 2, metafileImage(kEmfKind, redAndBlueEmf()));
                p.record(
                    kDrawImage, 2, drawImage({ 0, 0, 100, 100 }, { -49950, 0, 100000, 100000 }));
            },
            { { { 10, 50 }, Qt::red }, { { 90, 50 }, Qt::blue } } }),
    [](const auto &info) { return std::string(info.param.name); });

// Each level of a chain of metafiles marks its own place and holds the next:
// the levels past the deepest allowed are not drawn, the rest are.
QByteArray chain(int levels, int level = 0)
{
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(
        kFillRects, kSolid, PlusData().u32(0xFF000000u).u32(1).rect(10.f * level, 0, 8, 100));
    if (level + 1 < levels) {
        plus.record(
            kObject, kImageObject | 1, metafileImage(kEmfPlusOnlyKind, chain(levels, level + 1)));
        plus.record(kDrawImage, 1, drawImage({ 0, 0, 100, 100 }, { 0, 0, 100, 100 }));
    }
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());
    return b.bytes();
}

TEST(MetafileImages, NestingStopsAtItsDepth)
{
    const QImage image = pictures::renderMetafile(chain(8));

    for (int level = 0; level < 8; ++level) {
        const bool drawn = level <= 4; // the file itself and four inside
        EXPECT_EQ(image.pixelColor(10 * level + 4, 50) == QColor(Qt::black), drawn)
            << "level " << level;
    }
}

// Each level draws the next forty times: 40^4 drawings if nothing stopped
// them. The file's one clock and image-pixel share stop it.
QByteArray fanOut(int levels)
{
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kFillRects, kSolid, PlusData().u32(0xFF000000u).u32(1).rect(0, 0, 10, 10));
    if (levels > 1) {
        plus.record(kObject, kImageObject | 1, metafileImage(kEmfPlusOnlyKind, fanOut(levels - 1)));
        for (int i = 0; i < 40; ++i)
            plus.record(
                kDrawImage, 1, drawImage({ 0, 0, 100, 100 }, { float(i), float(i), 90, 90 }));
    }
    EmfBuilder b;
    b.raw(emf::Comment, plus.comment());
    return b.bytes();
}

TEST(MetafileImages, FanningOutStaysWithinTheFilesLimits)
{
    const QByteArray file = fanOut(6);
    QElapsedTimer clock;
    clock.start();
    try {
        pictures::renderMetafile(file);
    } catch (const forms::RuntimeError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("слишком сложный")))
            << e.message().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 30000) << "guard against a hang";
}

struct LyingImageCase {
    const char *name;
    QByteArray image;
};

class LyingMetafileImage : public ::testing::TestWithParam<LyingImageCase> { };

TEST_P(LyingMetafileImage, IsNotDrawn)
{
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(kObject, kImageObject | 2, GetParam().image);
    plus.record(kDrawImage, 2, drawImage({ 0, 0, 100, 100 }, { 0, 0, 50, 50 }));
    plus.record(kFillRects, kSolid, PlusData().u32(0xFF00FF00u).u32(1).rect(60, 60, 30, 30));

    const QImage image = renderPlus(plus);

    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(75, 75), QColor(Qt::green));
}

INSTANTIATE_TEST_SUITE_P(Broken, LyingMetafileImage,
    ::testing::Values(LyingImageCase { "unknown_kind", metafileImage(9, redAndBlueEmf()) },
        LyingImageCase { "not_a_metafile", metafileImage(kEmfKind, QByteArray(200, 'x')) },
        LyingImageCase { "truncated_emf", metafileImage(kEmfKind, redAndBlueEmf().left(60)) }),
    [](const auto &info) { return std::string(info.param.name); });

// A compressed bitmap image (PNG, JPEG) whose object gives no width or
// height: its size is the picture data's own.
QByteArray compressedImage(const char *format, QColor colour, int width, int height)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return PlusData()
        .u32(kVersion)
        .u32(1) // a bitmap
        .u32(std::uint32_t(width))
        .u32(std::uint32_t(height))
        .u32(0) // stride
        .u32(0) // pixel format
        .u32(1) // compressed
        .bytes(encoded);
}

struct CompressedCase {
    const char *name;
    const char *format;
    int width;
    int height;
};

class CompressedImage : public ::testing::TestWithParam<CompressedCase> { };

TEST_P(CompressedImage, IsDrawnAtTheSizeOfItsData)
{
    const CompressedCase &c = GetParam();
    EmfPlusRecords plus;
    plus.header(0);
    plus.record(
        kObject, kImageObject | 3, compressedImage(c.format, QColor(200, 0, 0), c.width, c.height));
    plus.record(kDrawImage, 3, drawImage({ 0, 0, 8, 8 }, { 0, 0, 50, 50 }));

    const QImage image = renderPlus(plus);

    for (const QPoint at : { QPoint(5, 5), QPoint(45, 45) }) {
        const QColor got = image.pixelColor(at);
        EXPECT_NEAR(got.red(), 200, 8) << at.x() << "," << at.y();
        EXPECT_LT(got.green() + got.blue(), 16) << at.x() << "," << at.y();
    }
    EXPECT_EQ(image.pixelColor(75, 75), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedImage,
    ::testing::Values(CompressedCase { "png_without_a_size", "PNG", 0, 0 },
        CompressedCase { "jpeg_without_a_size", "JPG", 0, 0 },
        CompressedCase { "png_of_another_size", "PNG", 1000, 3 }),
    [](const auto &info) { return std::string(info.param.name); });

// In a file of EMF+ and GDI records both, an image the player cannot draw is
// drawn by the GDI records standing in for it, after its comment; the stand-ins
// of what it does draw are passed over.
struct StandInCase {
    const char *name;
    QByteArray image;
    QColor atTheImage;
};

class ImageStandIns : public ::testing::TestWithParam<StandInCase> { };

TEST_P(ImageStandIns, DrawWhatTheImageCouldNot)
{
    EmfPlusRecords first;
    first.header(1);
    first.record(kObject, kImageObject | 2, GetParam().image);
    first.record(kDrawImage, 2, drawImage({ 0, 0, 100, 100 }, { 0, 0, 50, 50 }));
    EmfPlusRecords second;
    second.record(kFillRects, kSolid, PlusData().u32(0xFF0000FFu).u32(1).rect(60, 60, 30, 30));
    EmfBuilder b;
    b.raw(emf::Comment, first.comment());
    gdiRect(b, 0xFFFF00, 0, 0, 51, 51); // stands in for the image
    b.raw(emf::Comment, second.comment());
    gdiRect(b, 0xFF00FF, 60, 60, 91, 91); // stands in for the blue square
    gdiRect(b, 0xFF00FF, 0, 60, 31, 91); // and something EMF+ did not draw

    const QImage image = pictures::renderMetafile(b.bytes());

    EXPECT_EQ(image.pixelColor(10, 25), GetParam().atTheImage);
    EXPECT_EQ(image.pixelColor(75, 75), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(15, 75), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(DualFiles, ImageStandIns,
    ::testing::Values(
        StandInCase { "image_drawn", metafileImage(kEmfKind, redAndBlueEmf()), QColor(Qt::red) },
        StandInCase { "image_not_a_metafile", metafileImage(kEmfKind, QByteArray(200, 'x')),
            QColor(Qt::yellow) },
        StandInCase { "no_image", QByteArray(), QColor(Qt::yellow) }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
