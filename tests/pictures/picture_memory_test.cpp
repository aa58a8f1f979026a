#include "pictures/loading/picture_memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Size {
    int width, height;
};

class NewPictureImage : public ::testing::TestWithParam<Size> { };

// Small pictures take Qt's own allocation, large ones the huge-page mapping:
// both must behave as any QImage does, writes and copies included.
TEST_P(NewPictureImage, IsAnOrdinaryWritableImage)
{
    const auto [w, h] = GetParam();
    QImage image = pictures::newPictureImage(w, h, QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(w, h));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_GE(image.bytesPerLine(), qsizetype(w) * 4);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(w - 1, h - 1, qRgb(200, 100, 50));
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30));

    QImage copy = image;
    copy.setPixel(0, 0, qRgb(1, 2, 3)); // detaches: the original is untouched
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(copy.pixel(w - 1, h - 1), qRgb(200, 100, 50));
}

INSTANTIATE_TEST_SUITE_P(Sizes, NewPictureImage,
    ::testing::Values(Size { 2, 2 }, Size { 640, 480 }, Size { 3000, 2000 }, Size { 6000, 4000 },
        Size { 4097, 1025 }));

TEST(NewPictureImageRefuses, ImpossibleSizes)
{
    EXPECT_TRUE(pictures::newPictureImage(0, 10, QImage::Format_RGB32).isNull());
    EXPECT_TRUE(pictures::newPictureImage(10, -1, QImage::Format_RGB32).isNull());
}

} // namespace

namespace {

using pictures::newPictureImage;
using pictures::picturePoolHolding;

class PicturePool : public ::testing::Test {
protected:
    void SetUp() override { pictures::releasePicturePool(); }
    void TearDown() override { pictures::releasePicturePool(); }
};

// Stepping between pictures of one size: the next picture's pixels land in
// the buffer the previous one let go, so no fresh pages are faulted in.
TEST_F(PicturePool, ThePreviousPicturesBufferIsReusedForOneOfTheSameSize)
{
    const uchar *first = nullptr;
    {
        QImage a = newPictureImage(3000, 2000, QImage::Format_RGB32);
        first = a.constBits();
        EXPECT_EQ(picturePoolHolding().buffers, 0);
    }
    EXPECT_EQ(picturePoolHolding().buffers, 1);
    QImage b = newPictureImage(3000, 2000, QImage::Format_RGB32);
    EXPECT_EQ(b.constBits(), first);
    EXPECT_EQ(picturePoolHolding().buffers, 0);
    // A slightly smaller picture fits the same buffer too.
    const uchar *second = b.constBits();
    b = QImage();
    QImage c = newPictureImage(2990, 1990, QImage::Format_RGB32);
    EXPECT_EQ(c.constBits(), second);
}

// The share of an image's pages that are in memory already, before its
// pixels are written: 1 for a buffer that was there, 0 for fresh pages.
double residentShare(const QImage &image)
{
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<quintptr>(image.constBits()) & ~(page - 1);
    const auto end = reinterpret_cast<quintptr>(image.constBits() + image.sizeInBytes());
    std::vector<unsigned char> pages((end - first + page - 1) / page);
    if (::mincore(reinterpret_cast<void *>(first), end - first, pages.data()) != 0)
        return -1;
    const auto in
        = std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; });
    return double(in) / double(pages.size());
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Stepping through pictures of mixed sizes, one shown while the next is
// decoded: once the pool holds buffers as large as the largest, every next
// picture lands in memory that is there already, grown or not.
TEST_F(PicturePool, PicturesOfMixedSizesLandInMemoryThatIsThere)
{
    const Size sizes[] = { { 1732, 1155 }, { 3000, 2000 }, { 2121, 1414 }, { 2739, 1826 },
        { 1900, 1266 }, { 3000, 2000 }, { 1732, 1155 }, { 2450, 1633 } };
    QImage shown;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        QImage next = newPictureImage(sizes[i].width, sizes[i].height, QImage::Format_RGB32);
        ASSERT_FALSE(next.isNull());
        if (i >= 3) {
            EXPECT_EQ(residentShare(next), 1.0)
                << "picture " << i << " of " << sizes[i].width << " x " << sizes[i].height;
        }
        next.fill(qRgb(int(i), 0, 0)); // decoded
        shown = std::move(next); // the one before goes back to the pool
        EXPECT_LE(picturePoolHolding().buffers, 2);
    }
}

// A buffer reused for a much smaller picture keeps only the room the pool
// allows beyond it; the rest of its pages go back to the system.
TEST_F(PicturePool, ALargeBufferReusedForASmallPictureGivesBackItsRest)
{
    {
        QImage big = newPictureImage(6000, 4000, QImage::Format_RGB32); // 96 MB
        ASSERT_FALSE(big.isNull());
        big.fill(qRgb(1, 2, 3));
    }
    ASSERT_EQ(picturePoolHolding().buffers, 1);
    const long before = residentKiB();
    QImage small = newPictureImage(1000, 1000, QImage::Format_RGB32); // 4 MB
    ASSERT_FALSE(small.isNull());
    EXPECT_EQ(residentShare(small), 1.0) << "the large picture's buffer";
    EXPECT_GT(before - residentKiB(), 40 * 1024) << "about 60 of its 96 MB went back";
    small.fill(qRgb(4, 5, 6));
    small = QImage();
    EXPECT_EQ(picturePoolHolding().buffers, 1);
    EXPECT_LE(picturePoolHolding().bytes, size_t(4 + 32 + 2) << 20);
}

TEST_F(PicturePool, KeepsAtMostTwoBuffers)
{
    {
        std::vector<QImage> held;
        for (int i = 0; i < 5; ++i)
            held.push_back(newPictureImage(1500, 1000, QImage::Format_RGB32));
    }
    EXPECT_EQ(picturePoolHolding().buffers, 2);
}

// A reused buffer holds the old pixels until the decoder writes the new ones;
// a copy of the image still detaches from it as from any other.
TEST_F(PicturePool, AReusedBufferBehavesAsAFreshImage)
{
    {
        QImage a = newPictureImage(2000, 1000, QImage::Format_RGB32);
        a.fill(qRgb(1, 2, 3));
    }
    QImage b = newPictureImage(2000, 1000, QImage::Format_RGB32);
    b.fill(qRgb(40, 50, 60));
    QImage copy = b;
    copy.setPixel(0, 0, qRgb(7, 8, 9));
    EXPECT_EQ(b.pixel(0, 0), qRgb(40, 50, 60));
    EXPECT_EQ(b.pixel(1999, 999), qRgb(40, 50, 60));
}

// Pictures are decoded on worker threads and let go on the UI thread (and
// the other way round); the sanitizer build checks the pool's locking.
TEST_F(PicturePool, TakesAndGivesFromSeveralThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                QImage image = newPictureImage(1024 + (i % 3), 512, QImage::Format_RGB32);
                image.setPixel(0, 0, qRgb(i, i, i));
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_LE(picturePoolHolding().buffers, 2);
}

} // namespace

namespace {

// Pixels whose pages went back read as zero; those around the range, in the
// partly covered pages at its ends included, keep their values.
TEST(ReleasePixelPages, ZeroesOnlyWholePagesInsideTheRange)
{
    QImage image = pictures::newPictureImage(1500, 1000, QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    image.fill(qRgb(10, 20, 30));
    const qsizetype from = 1000 * 4 + 12; // inside a page
    const qsizetype bytes = qsizetype(3) << 20;
    pictures::releasePixelPages(image, from, bytes);

    const uchar *bits = image.constBits();
    const qsizetype page = 4096;
    const auto base = reinterpret_cast<quintptr>(bits);
    const qsizetype firstWhole = qsizetype(((base + from + page - 1) & ~quintptr(page - 1)) - base);
    const qsizetype endWhole = qsizetype(((base + from + bytes) & ~quintptr(page - 1)) - base);
    ASSERT_LT(firstWhole, endWhole);
    const auto pixelAt
        = [&](qsizetype offset) { return *reinterpret_cast<const QRgb *>(bits + offset / 4 * 4); };
    EXPECT_EQ(pixelAt(firstWhole - 4), qRgb(10, 20, 30));
    EXPECT_EQ(pixelAt(firstWhole), 0u);
    EXPECT_EQ(pixelAt(endWhole - 4), 0u);
    EXPECT_EQ(pixelAt(endWhole), qRgb(10, 20, 30));
    EXPECT_EQ(pixelAt(0), qRgb(10, 20, 30));
    EXPECT_EQ(pixelAt(image.sizeInBytes() - 4), qRgb(10, 20, 30));

    // A range past the end is cut to the picture.
    pictures::releasePixelPages(image, image.sizeInBytes() - page * 2, page * 8);
    EXPECT_EQ(pixelAt(image.sizeInBytes() - 4), qRgb(10, 20, 30)); // a partial last page
    EXPECT_EQ(pixelAt(0), qRgb(10, 20, 30));
}

} // namespace
