#include "pictures/picture_memory.h"

#include <gtest/gtest.h>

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

// A buffer that does not fit is given back to the system before a new one is
// mapped, so the pool never adds a picture's worth to the peak.
TEST_F(PicturePool, ABufferThatDoesNotFitGoesBeforeANewOneIsMade)
{
    newPictureImage(1000, 1000, QImage::Format_RGB32);
    EXPECT_EQ(picturePoolHolding().buffers, 1);
    QImage big = newPictureImage(3000, 2000, QImage::Format_RGB32);
    EXPECT_EQ(picturePoolHolding().buffers, 0);
    big = QImage();
    // A much smaller picture would waste most of this one's buffer.
    QImage small = newPictureImage(1000, 1000, QImage::Format_RGB32);
    EXPECT_EQ(picturePoolHolding().buffers, 0);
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
