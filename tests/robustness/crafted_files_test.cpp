// Crafted files made here, each a few bytes to a few KB (sparse giants by
// truncate), with what the loader must make of them: refused, or shown at
// their size, in bounded time and within the decoded picture's own memory.
// CTest runs every case in a process of its own, so the peak resident size
// the kernel counts belongs to that case alone.

#include "crafted_files.h"
#include "robustness_support.h"

#include "forms/runtime_error.h"
#include "pictures/file_picture_loader.h"

#include <chrono>
#include <functional>

namespace {

using namespace crafted;
using Bytes = QByteArray;

struct Case {
    std::string name;
    std::function<Bytes()> make;
    QSize shownAt; // invalid: refused
    qint64 sparseTail = 0; // bytes of hole appended by truncate
    // Loaded after a baseline picture of the same size was shown and let go,
    // so that its picture buffer is one the pool kept, resident already.
    bool afterOneOfItsSize = false;
};

std::ostream &operator<<(std::ostream &out, const Case &c)
{
    return out << c.name;
}

const QSize refused;

Bytes sample(const char *name)
{
    return robustness::readWholeFile(
        QStringLiteral(LUMARVO_SOURCE_DIR "/samples/") + QLatin1String(name));
}

std::vector<Case> cases()
{
    return {
        { "progressive_jpeg", [] { return qtJpeg(gradient(300, 200), true); }, { 300, 200 } },
        { "arithmetic_jpeg", [] { return libjpegJpeg(300, 200, true, Scans::One); }, { 300, 200 } },
        { "arithmetic_progressive_jpeg",
            [] { return libjpegJpeg(320, 240, true, Scans::Progressive); }, { 320, 240 } },
        { "progressive_jpeg_with_3000_scans",
            [] { return withManyScans(qtJpeg(gradient(64, 64), true), 3000); }, refused },
        { "progressive_giant_with_3000_scans",
            [] {
                return withManyScans(
                    withFrameSize(qtJpeg(gradient(64, 64), true), 9000, 9000), 3000);
            },
            refused },
        { "baseline_giant_without_scan_data",
            [] {
                return withoutScanData(
                    withFrameSize(qtJpeg(gradient(64, 64), false), 10000, 10000));
            },
            refused },
        { "baseline_giant_without_scan_data_turned",
            [] {
                return withOrientation(
                    withoutScanData(withFrameSize(qtJpeg(gradient(64, 64), false), 10000, 10000)),
                    6);
            },
            refused },
        { "baseline_giant_with_a_little_scan_data",
            [] {
                const Bytes small = qtJpeg(gradient(64, 64), false);
                return withFrameSize(small, 10000, 10000);
            },
            refused },
        { "arithmetic_giant_without_scan_data",
            [] {
                return withoutScanData(
                    withFrameSize(libjpegJpeg(64, 64, true, Scans::One), 10000, 10000));
            },
            refused },
        { "turned_jpeg_24_megapixels",
            [] { return withOrientation(libjpegJpeg(6000, 4000, false, Scans::One), 6); },
            { 4000, 6000 } },
        // Files of several scans whose coefficients alone take more than the
        // slack beside the picture (3 bytes a pixel at 4:2:0, 6 at 4:4:4, 2
        // grey: 2 × 64 bytes a block of each component).
        { "progressive_jpeg_36_megapixels",
            [] { return libjpegJpeg(6000, 6000, false, Scans::Progressive); }, { 6000, 6000 } },
        { "progressive_jpeg_25_megapixels_4_4_4",
            [] { return libjpegJpeg(5000, 5000, false, Scans::Progressive, Chroma::Full); },
            { 5000, 5000 } },
        // Beyond the picture's size, a 4:4:4 file's rows are kept packed.
        { "progressive_jpeg_49_megapixels_4_4_4",
            [] { return libjpegJpeg(7000, 7000, false, Scans::Progressive, Chroma::Full); },
            { 7000, 7000 } },
        // A texture's coefficients pack poorly: more rows are packed as
        // the packed ones grow.
        { "progressive_jpeg_81_megapixels_4_4_4_textured",
            [] { return libjpegJpeg(9000, 9000, false, Scans::Progressive, Chroma::Full, true); },
            { 9000, 9000 } },
        // A quarter turn writes a column of every row at a time, whose pages
        // are resident early.
        { "progressive_jpeg_56_megapixels_4_4_4_turned",
            [] {
                return withOrientation(
                    libjpegJpeg(16000, 3500, false, Scans::Progressive, Chroma::Full), 8);
            },
            { 3500, 16000 } },
        { "progressive_grey_jpeg_64_megapixels",
            [] { return libjpegJpeg(8000, 8000, false, Scans::Progressive, Chroma::Grey); },
            { 8000, 8000 } },
        { "progressive_jpeg_48_megapixels_turned",
            [] { return withOrientation(libjpegJpeg(8000, 6000, false, Scans::Progressive), 6); },
            { 6000, 8000 } },
        { "jpeg_of_one_scan_a_component_36_megapixels",
            [] { return libjpegJpeg(6000, 6000, false, Scans::OneAComponent); }, { 6000, 6000 } },
        { "progressive_jpeg_36_megapixels_into_a_reused_buffer",
            [] { return libjpegJpeg(6000, 6000, false, Scans::Progressive); }, { 6000, 6000 }, 0,
            true },
        { "progressive_jpeg_48_megapixels_turned_into_a_reused_buffer",
            [] { return withOrientation(libjpegJpeg(8000, 6000, false, Scans::Progressive), 6); },
            { 6000, 8000 }, 0, true },
        { "jpeg_with_a_sparse_half_gigabyte", [] { return qtJpeg(gradient(64, 64), false); },
            refused, qint64(512) << 20 },
        { "wmf_with_a_sparse_half_gigabyte", [] { return sample("Sunny Hills.wmf"); }, refused,
            qint64(512) << 20 },
        { "emf_with_a_sparse_half_gigabyte", [] { return sample("Sunny Hills.emf"); }, refused,
            qint64(512) << 20 },
        { "bmp_with_a_sparse_half_gigabyte",
            [] { return rleBmp(300, 200, fullRleStream(300, 200)); }, refused, qint64(512) << 20 },
        { "wmf", [] { return sample("Sunny Hills.wmf"); }, { 447, 288 } },
        { "emf", [] { return sample("Sunny Hills.emf"); }, { 447, 288 } },
        { "gif_one_pixel", [] { return gif(1, 1, 1, 1, Bytes(1, '\x03') + onePixelLzw()); },
            { 1, 1 } },
        { "gif_big_screen_one_pixel_image",
            [] { return gif(10000, 10000, 1, 1, Bytes(1, '\x03') + onePixelLzw()); },
            { 10000, 10000 } },
        { "gif_giant_image_of_a_few_bytes",
            [] { return gif(10000, 10000, 10000, 10000, Bytes(1, '\x03') + onePixelLzw()); },
            refused },
        { "gif_with_a_sparse_half_gigabyte",
            [] { return gif(1, 1, 1, 1, Bytes(1, '\x03') + onePixelLzw()); }, refused,
            qint64(512) << 20 },
        { "rle_bitmap", [] { return rleBmp(300, 200, fullRleStream(300, 200)); }, { 300, 200 } },
        { "rle_giant_without_pixels", [] { return rleBmp(10000, 10000, Bytes("\0\x01", 2)); },
            refused },
        { "rle_giant_of_end_of_lines",
            [] {
                return rleBmp(10000, 10000, Bytes(2, '\0').repeated(10000) + Bytes("\0\x01", 2));
            },
            refused },
        { "rle_bitmap_10000_square",
            [] { return rleBmp(10000, 10000, fullRleStream(10000, 10000)); }, { 10000, 10000 } },
        { "ico_with_a_giant_one_bit_png", [] { return icoWithPng(png(monoPicture(10000, 10000))); },
            { 10000, 10000 } },
        { "ico_with_a_png", [] { return icoWithPng(png(gradient(48, 48))); }, { 48, 48 } },
    };
}

class CraftedFile : public robustness::ViewerOnRealFiles,
                    public testing::WithParamInterface<Case> { };

// Guards against a hang or a burst of memory only; the speed is measured in bench/.
// (A sanitizer build on a loaded machine takes several times as long.)
constexpr auto answerLimit = std::chrono::seconds(30);
constexpr qint64 memorySlack = qint64(64) << 20;

TEST_P(CraftedFile, IsAnsweredInBoundedTimeAndMemory)
{
    const Case &c = GetParam();
    const Bytes bytes = c.make();
    ASSERT_FALSE(bytes.isEmpty());
    const QByteArray name = QByteArray::fromStdString(c.name) + ".pic";
    writeFile(name, bytes);
    if (c.sparseTail > 0) {
        ASSERT_EQ(::truncate(nativePath(name).constData(), bytes.size() + c.sparseTail), 0);
    }

    if (c.afterOneOfItsSize) {
        writeFile(
            "before.jpg", libjpegJpeg(c.shownAt.width(), c.shownAt.height(), false, Scans::One));
        pictures::FilePictureLoader before;
        ASSERT_TRUE(before.load(nativePath("before.jpg")));
    }

    const bool canMeasurePeak
        = robustness::residentSizeIsMeaningful && robustness::resetPeakResident();
    const qint64 before = canMeasurePeak ? robustness::peakResidentBytes() : 0;
    const auto start = std::chrono::steady_clock::now();
    const robustness::HangGuard guard(60, c.name);

    pictures::FilePictureLoader loader;
    forms::PicturePtr picture;
    QString failure;
    try {
        picture = loader.load(nativePath(name));
    } catch (const forms::RuntimeError &error) {
        failure = error.message();
    }

    EXPECT_LT(std::chrono::steady_clock::now() - start, answerLimit);
    if (c.shownAt.isValid()) {
        ASSERT_TRUE(picture) << failure.toStdString();
        EXPECT_EQ(picture->naturalSize(), c.shownAt);
        EXPECT_FALSE(picture->image().isNull());
    } else {
        EXPECT_FALSE(picture) << "shown at " << picture->naturalSize().width() << " × "
                              << picture->naturalSize().height();
        EXPECT_TRUE(failure.contains(QString::fromLatin1(name))) << failure.toStdString();
    }
    if (canMeasurePeak) {
        // A reused buffer is in the memory before the load already.
        const qint64 decoded = c.shownAt.isValid() && !c.afterOneOfItsSize
            ? qint64(c.shownAt.width()) * c.shownAt.height() * 4
            : 0;
        EXPECT_LE(robustness::peakResidentBytes() - before, decoded + memorySlack)
            << "decoded picture " << (decoded >> 20) << " MiB";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CraftedFile, testing::ValuesIn(cases()),
    [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

} // namespace
