#include "pictures/picture_memory.h"

#include <gtest/gtest.h>

namespace {

struct Size {
    int width, height;
};

class NewPictureImage : public ::testing::TestWithParam<Size> {};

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
    ::testing::Values(Size{2, 2}, Size{640, 480}, Size{3000, 2000}, Size{6000, 4000},
        Size{4097, 1025}));

TEST(NewPictureImageRefuses, ImpossibleSizes)
{
    EXPECT_TRUE(pictures::newPictureImage(0, 10, QImage::Format_RGB32).isNull());
    EXPECT_TRUE(pictures::newPictureImage(10, -1, QImage::Format_RGB32).isNull());
}

} // namespace
