// The fast JPEG path turns a picture upright exactly as Qt's own reader does,
// for every EXIF orientation.

#include "pictures/formats/jpeg_decoder.h"
#include "pictures/picture_decoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// 24 × 16 with a distinct colour in each quadrant, so that every mirror and
// turn shows.
QByteArray quadrantJpeg()
{
    // Wider than tall on purpose: orientations 5 to 8 swap the sides, so the upright picture
    // becomes 16 × 24 and the size check alone catches a missed turn.
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            const bool right = x >= 12, bottom = y >= 8;
            image.setPixel(x, y,
                right ? (bottom ? qRgb(0, 0, 255) : qRgb(0, 255, 0))
                      : (bottom ? qRgb(255, 255, 0) : qRgb(255, 0, 0)));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.write(image);
    return bytes;
}

// An APP1 Exif segment (big-endian TIFF) holding only the orientation.
QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    // Byte order mark, the number 42, then the offset 8 of the first directory, which follows at
    // once. The explicit lengths keep the zero bytes, at which a plain literal would end.
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2); // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, SHORT, count 1
    // The value field takes four bytes. A big-endian SHORT sits in its first two, so orientation 6
    // is stored as 00 06 00 00.
    tiff += char(0);
    tiff += char(orientation);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next IFD
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The length counts its own two bytes but not the marker: 6 + 26 bytes of content give 34,
    // stored as 00 22.
    segment += char((app1.size() + 2) >> 8);
    segment += char((app1.size() + 2) & 0xFF);
    segment += app1;
    // The segment goes straight after the two-byte start marker, ahead of the other segments.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QImage readByQt(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Off by default in QImageReader; without it the stored, unturned picture would come back.
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Leaves room for JPEG loss, yet two quadrant colours can't pass for each other: any pair differs
// by 255 in at least one channel.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40
        && std::abs(qBlue(a) - qBlue(b)) < 40;
}

class JpegOrientation : public ::testing::TestWithParam<int> { };

TEST_P(JpegOrientation, MatchesQtsUprightPicture)
{
    const QByteArray file = withOrientation(quadrantJpeg(), GetParam());
    EXPECT_EQ(pictures::jpegExifOrientation(file), GetParam());
    const QImage fast = pictures::decodeJpegUpright(file);
    const QImage qt = readByQt(file);
    ASSERT_FALSE(fast.isNull());
    ASSERT_EQ(fast.size(), qt.size());
    // Last column and row, so the probes lie one pixel inside each corner: 22 and 14 are the far
    // ones at 24 × 16.
    const int w = fast.width() - 1, h = fast.height() - 1;
    for (QPoint p : { QPoint(1, 1), QPoint(w - 1, 1), QPoint(1, h - 1), QPoint(w - 1, h - 1) })
        EXPECT_TRUE(near(fast.pixel(p), qt.pixel(p))) << "corner " << p.x() << "," << p.y();

    const auto picture = pictures::decodePicture(file, QStringLiteral("q.jpg"));
    EXPECT_EQ(picture->naturalSize(), qt.size());
}

// The end of Range is exclusive: this runs 1 to 8.
INSTANTIATE_TEST_SUITE_P(AllEight, JpegOrientation, ::testing::Range(1, 9));

TEST(JpegFastPath, DecodesIntoThePaintFormatWithOpaquePixels)
{
    const QImage image = pictures::decodeJpegUpright(quadrantJpeg());
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 255);
    EXPECT_TRUE(near(image.pixel(2, 2), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(image.pixel(21, 13), qRgb(0, 0, 255)));
}

TEST(JpegFastPath, LeavesWhatItCannotDecodeToTheGeneralWay)
{
    EXPECT_TRUE(pictures::decodeJpegUpright(QByteArray("not a jpeg")).isNull());
    EXPECT_TRUE(pictures::decodeJpegUpright(quadrantJpeg().left(300)).isNull());
}

} // namespace
