// Crafted files made here, each a few bytes to a few KB (sparse giants by
// truncate), with what the loader must make of them: refused, or shown at
// their size, in bounded time and within the decoded picture's own memory.
// CTest runs every case in a process of its own, so the peak resident size
// the kernel counts belongs to that case alone.

#include "crafted_files.h"
#include "named_case.h"
#include "robustness_support.h"

#include "forms/runtime_error.h"
#include "pictures/loading/file_picture_loader.h"
#include "pictures/loading/prefetching_loader.h"
#include "pictures/picture_decoder.h"

#include "pictures/loading/decode_deadline.h"

#include <QImageReader>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using test_support::PrintTo;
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
    // A file refused once its decode has begun: meanwhile it may hold the
    // picture its header declares. (Shown at that size where the decode
    // finishes within its bound after all.)
    QSize declared = {};
    // A few bytes that claim a giant, or headers the toolkit's reader took
    // far too long over: answered within quickAnswer of processor time.
    bool answeredSoon = false;
    // The file made this long by a hole at its end (a sparse file).
    qint64 sparseTo = 0;
    // In place of the file, a symbolic link to this.
    const char *linkTo = nullptr;
    // Another process appends to the file while it is read.
    bool growsWhileRead = false;
};

const QSize refused;

Bytes sample(const char *name)
{
    return robustness::readWholeFile(
        QStringLiteral(LUMARVO_SOURCE_DIR "/samples/") + QLatin1String(name));
}

// A 100 × 100 EMF of one StretchDIBits record holding a 5600-pixel PNG
// of rows of one colour, in the given format.
Bytes emfWithPng(QImage::Format format)
{
    QImage flat(5600, 5600, QImage::Format_RGB32);
    for (int y = 0; y < flat.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb *>(flat.scanLine(y)), flat.width(),
            qRgb(y * 255 / 5600, 128, 64));
    const Bytes picture = png(flat.convertToFormat(format));
    return emf(100, 100,
        stretchDibits(dibHeader(5600, -5600, 0, 5, picture.size(), 0), picture, QSize(5600, 5600),
            QSize(100, 100)));
}

// JPEGs of every storage and scan layout, up to 81 megapixels, and giants
// whose headers claim more than their scans hold.
const Case jpegSizesAndScans[] = {
    { "progressive_jpeg", [] { return qtJpeg(gradient(300, 200), true); }, { 300, 200 } },
    { "arithmetic_jpeg", [] { return libjpegJpeg(300, 200, true, Scans::One); }, { 300, 200 } },
    { "arithmetic_progressive_jpeg", [] { return libjpegJpeg(320, 240, true, Scans::Progressive); },
        { 320, 240 } },
    { "progressive_jpeg_with_3000_scans",
        [] { return withManyScans(qtJpeg(gradient(64, 64), true), 3000); }, refused },
    { "progressive_giant_with_3000_scans",
        [] {
            return withManyScans(withFrameSize(qtJpeg(gradient(64, 64), true), 9000, 9000), 3000);
        },
        refused },
    { "baseline_giant_without_scan_data",
        [] {
            return withoutScanData(withFrameSize(qtJpeg(gradient(64, 64), false), 10000, 10000));
        },
        refused },
    { "baseline_giant_without_scan_data_turned",
        [] {
            return withOrientation(
                withoutScanData(withFrameSize(qtJpeg(gradient(64, 64), false), 10000, 10000)), 6);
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
    { "cmyk_jpeg_24_megapixels",
        [] { return libjpegJpeg(6000, 4000, false, Scans::One, Chroma::Cmyk); }, { 6000, 4000 } },
    { "ycck_progressive_jpeg_36_megapixels",
        [] { return libjpegJpeg(6000, 6000, false, Scans::Progressive, Chroma::Ycck); },
        { 6000, 6000 } },
    { "cmyk_progressive_jpeg_36_megapixels",
        [] { return libjpegJpeg(6000, 6000, false, Scans::Progressive, Chroma::Cmyk); },
        { 6000, 6000 } },
};

// Headers that make a reader work: floods of empty segments, and files of a
// kilobyte that claim a giant.
const Case jpegHeadersThatClaimMuch[] = {
    // Qt's JPEG reader keeps every comment, APP1 and APP2 segment, at a
    // cost that grows with the square of their number: the headers are
    // read by our own walk.
    { .name = "jpeg_of_four_million_empty_comments",
        .make = [] { return withEmptySegments(qtJpeg(gradient(64, 64), false), 0xFE, 4'000'000); },
        .shownAt = { 64, 64 },
        .answeredSoon = true },
    { .name = "jpeg_of_four_million_empty_app1_segments",
        .make = [] { return withEmptySegments(qtJpeg(gradient(64, 64), false), 0xE1, 4'000'000); },
        .shownAt = { 64, 64 },
        .answeredSoon = true },
    { .name = "jpeg_of_four_million_empty_app2_segments",
        .make = [] { return withEmptySegments(qtJpeg(gradient(64, 64), false), 0xE2, 4'000'000); },
        .shownAt = { 64, 64 },
        .answeredSoon = true },
    // Beyond more segments than a real file has, the file is read no
    // further and refused.
    { .name = "jpeg_of_sixteen_million_empty_comments",
        .make = [] { return withEmptySegments(qtJpeg(gradient(64, 64), false), 0xFE, 16'000'000); },
        .shownAt = refused,
        .answeredSoon = true },
    // Arithmetic coding lets a file of a kilobyte claim a giant.
    // (At 4:4:4, so that its decode takes well over the bound: at 4:2:0 a
    // quick machine finishes it within.)
    { .name = "arithmetic_progressive_giant_of_a_kilobyte",
        .make =
            [] {
                return withFrameSize(
                    libjpegJpeg(64, 64, true, Scans::Progressive, Chroma::Full), 10000, 10000);
            },
        .shownAt = refused,
        .declared = { 10000, 10000 },
        .answeredSoon = true },
    { .name = "cmyk_arithmetic_progressive_giant_of_a_kilobyte",
        .make =
            [] {
                return withFrameSize(
                    libjpegJpeg(64, 64, true, Scans::Progressive, Chroma::Cmyk), 10000, 10000);
            },
        .shownAt = refused,
        .declared = { 10000, 10000 },
        .answeredSoon = true },
    { .name = "ycck_arithmetic_progressive_giant_of_a_kilobyte",
        .make =
            [] {
                return withFrameSize(
                    libjpegJpeg(64, 64, true, Scans::Progressive, Chroma::Ycck), 10000, 10000);
            },
        .shownAt = refused,
        .declared = { 10000, 10000 },
        .answeredSoon = true },
    { .name = "arithmetic_progressive_giant_of_ninety_scans",
        .make =
            [] {
                const Bytes small = libjpegJpeg(64, 64, true, Scans::Progressive, Chroma::Full);
                return withManyScans(withFrameSize(small, 10000, 10000), 89);
            },
        .shownAt = refused,
        .declared = { 10000, 10000 },
        .answeredSoon = true },
    // Scans enough for the whole bound: the picture read ahead while
    // F4 is pressed.
    { .name = "arithmetic_progressive_giant_of_ninety_textured_scans",
        .make =
            [] {
                const Bytes small
                    = libjpegJpeg(512, 512, true, Scans::Progressive, Chroma::Full, true);
                return withManyScans(withFrameSize(small, 10000, 10000), 89);
            },
        .shownAt = refused,
        .declared = { 10000, 10000 } },
};

// Files read no further than their kind can use.
const Case filesReadNoFurther[] = {
    { .name = "proc_pagemap_behind_a_picture_name",
        .make = [] { return Bytes("unused"); },
        .shownAt = refused,
        .linkTo = "/proc/self/pagemap" },
    { .name = "gigabyte_of_zeros",
        .make = [] { return Bytes(1, '\0'); },
        .shownAt = refused,
        .sparseTo = qint64(1) << 30 },
    { .name = "jpeg_growing_while_it_is_read",
        .make = [] { return qtJpeg(gradient(64, 64), false); },
        .shownAt = { 64, 64 },
        .growsWhileRead = true },
    // Nothing past a JPEG's end marker is read (a sparse tail here).
    { .name = "jpeg_24_megapixels_with_150_megabytes_after_its_end",
        .make = [] { return libjpegJpeg(6000, 4000, false, Scans::One); },
        .shownAt = { 6000, 4000 },
        .sparseTail = qint64(150) << 20 },
    // Its records end long before the gigabyte its header states.
    { .name = "emf_stating_a_sparse_gigabyte",
        .make =
            [] {
                Bytes emf = sample("Sunny Hills.emf");
                return emf.replace(48, 4, le32(qint64(1) << 30));
            },
        .shownAt = { 447, 288 },
        .sparseTo = qint64(1) << 30 },
    // Without its end record, the zeros after its records are one that
    // cannot be: the player refuses it, as it did when it read them all.
    { .name = "emf_without_its_end_stating_a_sparse_gigabyte",
        .make =
            [] {
                Bytes emf = sample("Sunny Hills.emf");
                emf.chop(20); // the end-of-file record
                return emf.replace(48, 4, le32(qint64(1) << 30));
            },
        .shownAt = refused,
        .sparseTo = qint64(1) << 30 },
    // Rows of holes, read as the picture fills in and let go behind it;
    // the half of the file past them is not read.
    { .name = "bmp_of_800_megabytes_sparse",
        .make = [] { return plainBmpHeader(10000, 10000, 32); },
        .shownAt = { 10000, 10000 },
        .sparseTo = 800'000'000 },
    { .name = "bmp_24_bits_of_300_megabytes_sparse",
        .make = [] { return plainBmpHeader(10000, 10000, 24); },
        .shownAt = { 10000, 10000 },
        .sparseTo = qint64(300'000'054) },
    { "jpeg_with_a_sparse_half_gigabyte", [] { return qtJpeg(gradient(64, 64), false); }, refused,
        qint64(512) << 20 },
    { "wmf_with_a_sparse_half_gigabyte", [] { return sample("Sunny Hills.wmf"); }, refused,
        qint64(512) << 20 },
    { "emf_with_a_sparse_half_gigabyte", [] { return sample("Sunny Hills.emf"); }, refused,
        qint64(512) << 20 },
    { "bmp_with_a_sparse_half_gigabyte", [] { return rleBmp(300, 200, fullRleStream(300, 200)); },
        refused, qint64(512) << 20 },
};

// The other kinds: metafiles, GIFs, run-length bitmaps, icons, and pictures
// inside metafiles.
const Case otherKinds[] = {
    { "wmf", [] { return sample("Sunny Hills.wmf"); }, { 447, 288 } },
    { "emf", [] { return sample("Sunny Hills.emf"); }, { 447, 288 } },
    { "gif_one_pixel", [] { return gif(1, 1, 1, 1, Bytes(1, '\x03') + onePixelLzw()); }, { 1, 1 } },
    { "gif_big_screen_one_pixel_image",
        [] { return gif(10000, 10000, 1, 1, Bytes(1, '\x03') + onePixelLzw()); },
        { 10000, 10000 } },
    { "gif_giant_image_of_a_few_bytes",
        [] { return gif(10000, 10000, 10000, 10000, Bytes(1, '\x03') + onePixelLzw()); }, refused },
    { "gif_with_a_sparse_half_gigabyte",
        [] { return gif(1, 1, 1, 1, Bytes(1, '\x03') + onePixelLzw()); }, refused,
        qint64(512) << 20 },
    { "rle_bitmap", [] { return rleBmp(300, 200, fullRleStream(300, 200)); }, { 300, 200 } },
    { "rle_giant_without_pixels", [] { return rleBmp(10000, 10000, Bytes("\0\x01", 2)); },
        refused },
    { "rle_giant_of_end_of_lines",
        [] { return rleBmp(10000, 10000, Bytes(2, '\0').repeated(10000) + Bytes("\0\x01", 2)); },
        refused },
    { "rle_bitmap_10000_square", [] { return rleBmp(10000, 10000, fullRleStream(10000, 10000)); },
        { 10000, 10000 } },
    { "ico_with_a_giant_one_bit_png", [] { return icoWithPng(png(monoPicture(10000, 10000))); },
        { 10000, 10000 } },
    { "ico_with_a_png", [] { return icoWithPng(png(gradient(48, 48))); }, { 48, 48 } },
    // Pictures inside metafiles are decoded within the size they are
    // shown at: four 5600-pixel JPEGs drawn over a 10 × 10 picture, and
    // bitmap records of 8192 and 5600 pixels a side over 100 × 100.
    { "emfplus_10_square_with_four_5600_square_jpegs",
        [] {
            const Bytes jpeg = libjpegJpeg(5600, 5600, false, Scans::One);
            Bytes records;
            for (int id = 0; id < 4; ++id)
                records += emfPlusPicture(id, jpeg, 5600, 5600, QRectF(0, 0, 10, 10));
            return emf(10, 10, emfPlusComment(records));
        },
        { 10, 10 } },
    { "emf_with_an_8192_square_rle_bitmap",
        [] {
            const Bytes stream = fullRleStream(8192, 8192);
            return emf(100, 100,
                stretchDibits(dibHeader(8192, 8192, 8, 1, stream.size(), 256), stream,
                    QSize(8192, 8192), QSize(100, 100)));
        },
        { 100, 100 } },
    { "emf_with_a_5600_square_png_bitmap", [] { return emfWithPng(QImage::Format_RGB32); },
        { 100, 100 } },
    // PNGs Qt's reader makes whole before it shrinks them.
    { "emf_with_a_5600_square_palette_png_bitmap",
        [] { return emfWithPng(QImage::Format_Indexed8); }, { 100, 100 } },
    { "emf_with_a_5600_square_16_bit_png_bitmap", [] { return emfWithPng(QImage::Format_RGBA64); },
        { 100, 100 } },
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const std::span<const Case> table :
        { std::span<const Case>(jpegSizesAndScans), std::span<const Case>(jpegHeadersThatClaimMuch),
            std::span<const Case>(filesReadNoFurther), std::span<const Case>(otherKinds) })
        all.insert(all.end(), table.begin(), table.end());
    return all;
}

class CraftedFile : public robustness::ViewerOnRealFiles,
                    public testing::WithParamInterface<Case> { };

// Guards against a hang or a burst of memory only; the speed is measured in bench/.
// (A sanitizer build on a loaded machine takes several times as long.)
constexpr auto answerLimit = std::chrono::seconds(30);
constexpr qint64 memorySlack = qint64(64) << 20;
// Processor time, which a busy machine does not stretch; the sanitizer
// build's decoders are slower by the factor their bounds allow for.
constexpr auto quickAnswer = std::chrono::seconds(3) * pictures::decoderSlowdown;
// After the answer no thread works on: over this time, the process uses at
// most a tenth of it.
constexpr auto idleWatch = std::chrono::milliseconds(300);

std::chrono::nanoseconds processorTime()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

qint64 pictureBytes(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
}

TEST_P(CraftedFile, IsAnsweredInBoundedTimeAndMemory)
{
    const Case &c = GetParam();
    const Bytes bytes = c.make();
    ASSERT_FALSE(bytes.isEmpty());
    const QByteArray name = QByteArray::fromStdString(c.name) + ".pic";
    if (c.linkTo) {
        ASSERT_EQ(::symlink(c.linkTo, nativePath(name).constData()), 0);
    } else {
        writeFile(name, bytes);
    }
    if (c.sparseTail > 0 || c.sparseTo > 0) {
        const qint64 length = c.sparseTo > 0 ? c.sparseTo : bytes.size() + c.sparseTail;
        ASSERT_EQ(::truncate(nativePath(name).constData(), length), 0);
    }
    // A megabyte appended before the load, and more, as fast as it goes,
    // from the moment the loader opens the file.
    std::atomic<bool> stopGrowing { false };
    std::thread grower;
    if (c.growsWhileRead) {
        const int fd = ::open(nativePath(name).constData(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        const Bytes megabyte(1 << 20, '\0');
        ASSERT_EQ(::write(fd, megabyte.constData(), size_t(megabyte.size())), megabyte.size());
        const int opens = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(opens, 0);
        ASSERT_GE(::inotify_add_watch(opens, nativePath(name).constData(), IN_OPEN), 0);
        grower = std::thread([fd, opens, megabyte, &stopGrowing] {
            // Our own open above came before the watch: the next is the loader's.
            pollfd opened { opens, POLLIN, 0 };
            while (!stopGrowing && ::poll(&opened, 1, 20) == 0) { }
            for (int i = 0; i < 1024 && !stopGrowing; ++i) {
                if (::write(fd, megabyte.constData(), size_t(megabyte.size())) != megabyte.size())
                    break;
            }
            ::close(fd);
            ::close(opens);
        });
    }
    struct StopGrowing {
        std::atomic<bool> &stop;
        std::thread &grower;
        void now()
        {
            stop = true;
            if (grower.joinable())
                grower.join();
        }
        ~StopGrowing() { now(); }
    } stopAtTheEnd { stopGrowing, grower };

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
    const auto startCpu = processorTime();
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
    stopAtTheEnd.now();
    const auto answerCpu = processorTime() - startCpu;
    if (c.answeredSoon) {
        EXPECT_LT(answerCpu, quickAnswer)
            << std::chrono::duration<double>(answerCpu).count() << " s of processor time";
    }
    RecordProperty("answerMs",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start)
                           .count()));
    const auto idleFrom = processorTime();
    std::this_thread::sleep_for(idleWatch);
    EXPECT_LT(processorTime() - idleFrom, idleWatch / 10) << "a thread works on after the answer";
    if (c.growsWhileRead && !picture) {
        // On a loaded machine the file may have grown by many megabytes
        // between the loader's open and its look at the size: it is then
        // refused for the size it has by then, and still never read on.
        EXPECT_TRUE(failure.contains(QString::fromUtf8("намного больше, чем может занимать")))
            << failure.toStdString();
    } else if (c.shownAt.isValid()) {
        ASSERT_TRUE(picture) << failure.toStdString();
        EXPECT_EQ(picture->naturalSize(), c.shownAt);
        EXPECT_FALSE(picture->image().isNull());
    } else if (picture && c.declared.isValid()) {
        // Decoded whole within its bound (a quick machine, a build whose
        // bound is longer): shown at the size it declares.
        EXPECT_EQ(picture->naturalSize(), c.declared);
    } else {
        EXPECT_FALSE(picture) << "shown at " << picture->naturalSize().width() << " × "
                              << picture->naturalSize().height();
        EXPECT_TRUE(failure.contains(QString::fromLatin1(name))) << failure.toStdString();
    }
    if (canMeasurePeak) {
        // A reused buffer is in the memory before the load already.
        const qint64 decoded = c.afterOneOfItsSize ? 0
            : c.shownAt.isValid()                  ? pictureBytes(c.shownAt)
                                                   : pictureBytes(c.declared);
        RecordProperty("peakMiB", std::to_string((robustness::peakResidentBytes() - before) >> 20));
        EXPECT_LE(robustness::peakResidentBytes() - before, decoded + memorySlack)
            << "decoded picture " << (decoded >> 20) << " MiB";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CraftedFile, testing::ValuesIn(cases()),
    [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

// A CMYK or YCCK JPEG without a profile is decoded by our own bounded
// decoder, and shows exactly what Qt's reader made of it: the samples taken
// as inverted, each channel K × C / 255 and so on. Textured, so that every
// pixel of the upsampled and turned picture is compared.
struct InkCase {
    const char *name;
    Chroma storage;
    Scans scans;
    int orientation;
};

class CmykWithoutAProfile : public testing::TestWithParam<InkCase> { };

TEST_P(CmykWithoutAProfile, ShowsWhatQtsReaderShowed)
{
    const InkCase &c = GetParam();
    Bytes file = libjpegJpeg(203, 117, false, c.scans, c.storage, true);
    if (c.orientation != 1)
        file = withOrientation(file, c.orientation);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage qt = reader.read().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(qt.isNull());

    const forms::PicturePtr picture = pictures::decodePicture(file, QStringLiteral("inks.jpg"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->image().format(), QImage::Format_RGB32);
    EXPECT_EQ(picture->image(), qt);
}

INSTANTIATE_TEST_SUITE_P(Storage, CmykWithoutAProfile,
    testing::Values(InkCase { "Cmyk", Chroma::Cmyk, Scans::One, 1 },
        InkCase { "Ycck", Chroma::Ycck, Scans::One, 1 },
        InkCase { "CmykProgressive", Chroma::Cmyk, Scans::Progressive, 1 },
        InkCase { "YcckProgressiveTurned", Chroma::Ycck, Scans::Progressive, 6 },
        InkCase { "CmykMirrored", Chroma::Cmyk, Scans::One, 2 }),
    [](const testing::TestParamInfo<InkCase> &info) { return info.param.name; });

// A JPEG whose bytes are given over gives them back as the decoder reads
// past them: the picture is the same to the last pixel.
struct GivenOverCase {
    const char *name;
    Scans scans;
    Chroma chroma;
    int orientation;
};

class JpegBytesGivenOver : public testing::TestWithParam<GivenOverCase> { };

TEST_P(JpegBytesGivenOver, DecodeToTheSamePicture)
{
    const GivenOverCase &c = GetParam();
    Bytes file = libjpegJpeg(1600, 1200, false, c.scans, c.chroma, true);
    if (c.orientation != 1)
        file = withOrientation(file, c.orientation);
    ASSERT_GT(file.size(), 256 << 10) << "too small for pages to go back";
    const forms::PicturePtr kept = pictures::decodePicture(file, QStringLiteral("kept.jpg"));
    // A copy of its own, which nobody else holds.
    const forms::PicturePtr givenOver = pictures::decodePicture(
        Bytes(file.constData(), file.size()), QStringLiteral("given.jpg"));
    ASSERT_TRUE(kept && givenOver);
    EXPECT_EQ(givenOver->image(), kept->image());
}

INSTANTIATE_TEST_SUITE_P(Layouts, JpegBytesGivenOver,
    testing::Values(GivenOverCase { "Baseline", Scans::One, Chroma::Quarter, 1 },
        GivenOverCase { "BaselineTurned", Scans::One, Chroma::Full, 6 },
        GivenOverCase { "Progressive", Scans::Progressive, Chroma::Full, 1 },
        GivenOverCase { "OneScanAComponent", Scans::OneAComponent, Chroma::Half, 3 },
        GivenOverCase { "ProgressiveCmyk", Scans::Progressive, Chroma::Cmyk, 1 }),
    [](const testing::TestParamInfo<GivenOverCase> &info) { return info.param.name; });

// The giants whose decode takes its whole bound, read ahead as the
// neighbour of the picture shown.
std::vector<Case> slowNeighbours()
{
    std::vector<Case> slow;
    for (const Case &c : cases()) {
        if (c.declared.isValid())
            slow.push_back(c);
    }
    return slow;
}

// The loader never waits for a decode ahead that is no longer wanted: the
// user steps elsewhere, or the program ends (F4), while the worker is at it.
class CraftedNeighbour : public CraftedFile { };

// Joining such a worker would take the rest of its decode, a second or more
// of processor time; leaving it takes nothing.
constexpr auto leftAtOnce = std::chrono::milliseconds(500);

TEST_P(CraftedNeighbour, AnotherLoadDoesNotWaitForItAndItsWorkerStops)
{
    const Case &c = GetParam();
    writeFile("neighbour.pic", c.make());
    writeFile("shown.jpg", qtJpeg(gradient(64, 48), false));
    const robustness::HangGuard guard(60, c.name);

    pictures::PrefetchingPictureLoader loader;
    loader.prefetch(nativePath("neighbour.pic"), QSize());
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the worker is at it
    const auto start = std::chrono::steady_clock::now();
    const forms::PicturePtr shown = loader.load(nativePath("shown.jpg"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, leftAtOnce);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->naturalSize(), QSize(64, 48));
    // Told to stop, it does so at its next look at the time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loader.workerRunning() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(loader.workerRunning());
    const auto idleFrom = processorTime();
    std::this_thread::sleep_for(idleWatch);
    EXPECT_LT(processorTime() - idleFrom, idleWatch / 10);
}

TEST_P(CraftedNeighbour, TheLoadersEndDoesNotWaitForIt)
{
    const Case &c = GetParam();
    writeFile("neighbour.pic", c.make());
    const robustness::HangGuard guard(60, c.name);

    auto loader = std::make_unique<pictures::PrefetchingPictureLoader>();
    loader->prefetch(nativePath("neighbour.pic"), QSize());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const bool wasRunning = loader->workerRunning();
    const auto start = std::chrono::steady_clock::now();
    loader.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, leftAtOnce);
    EXPECT_TRUE(wasRunning) << "decoded ahead within 0.1 s: nothing was tried";
    // The worker left behind stops too.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto idleFrom = processorTime();
    std::this_thread::sleep_for(idleWatch);
    EXPECT_LT(processorTime() - idleFrom, idleWatch / 10);
}

INSTANTIATE_TEST_SUITE_P(Table, CraftedNeighbour, testing::ValuesIn(slowNeighbours()),
    [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

} // namespace
