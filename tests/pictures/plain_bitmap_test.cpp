// Uncompressed 24- and 32-bit bitmaps are turned into the paint format by
// our own row copier; every pixel must come out as Qt's reader gives it, and
// every other kind of bitmap is left to Qt's reader.

#include "named_case.h"

#include "pictures/formats/plain_bitmap.h"
#include "pictures/picture_decoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using test_support::PrintTo;

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

struct BitmapCase {
    const char *name;
    int width, height; // a negative height: rows stored top-down
    int bits = 24;
    quint32 compression = 0;
    quint32 infoBytes = 40; // the info header's size
    int gapBytes = 0; // between the headers and the rows (a colour table, say)
    int trailingBytes = 0; // after the rows
};

// A bitmap whose pixels differ in every channel and row; a 32-bit one has a
// fourth byte that changes too. Written by hand, so that headers Qt's writer
// never makes are there as well.
QByteArray bitmapOf(const BitmapCase &c)
{
    const int rows = std::abs(c.height);
    const qsizetype rowBytes = (qsizetype(c.width) * c.bits + 31) / 32 * 4;
    const quint32 pixelsAt = 14 + c.infoBytes + c.gapBytes;
    const quint32 size = pixelsAt + quint32(rowBytes * rows) + c.trailingBytes;
    QByteArray out("BM");
    out += le32(size) + le32(0) + le32(pixelsAt);
    QByteArray info = le32(c.infoBytes) + le32(quint32(c.width)) + le32(quint32(c.height)) + le16(1)
        + le16(quint16(c.bits)) + le32(c.compression) + le32(quint32(rowBytes * rows)) + le32(2835)
        + le32(2835) + le32(0) + le32(0);
    if (c.compression == 3) // bit fields: red, green, blue masks
        info += le32(0x00FF0000) + le32(0x0000FF00) + le32(0x000000FF);
    info.resize(c.infoBytes, '\0');
    out += info + QByteArray(c.gapBytes, char(0x5A));
    for (int r = 0; r < rows; ++r) {
        QByteArray row(rowBytes, char(0x77)); // the padding is not zero either
        for (int x = 0; x < c.width; ++x) {
            const int at = x * c.bits / 8;
            row[at] = char(x * 7 + r);
            if (c.bits >= 16)
                row[at + 1] = char(x * 3 + r * 5);
            if (c.bits >= 24)
                row[at + 2] = char(255 - x - r * 2);
            if (c.bits == 32)
                row[at + 3] = char(x * 11 + r);
        }
        out += row;
    }
    return out + QByteArray(c.trailingBytes, char(0x33));
}

QImage readByQt(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "bmp").read();
}

// The picture's size as Qt's reader finds it in the header (it gives a
// bitmap stored top down a negative height).
QSize sizeByQt(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer, "bmp").size();
    return QSize(size.width(), std::abs(size.height()));
}

void expectSamePixels(const QImage &got, const QImage &expected)
{
    ASSERT_EQ(got.format(), expected.format());
    ASSERT_EQ(got.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x)
            ASSERT_EQ(got.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
}

class PlainBitmap : public testing::TestWithParam<BitmapCase> { };

TEST_P(PlainBitmap, ComesOutAsQtReadsIt)
{
    const QByteArray file = bitmapOf(GetParam());
    const QImage expected = readByQt(file);
    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(expected.format(), QImage::Format_RGB32);

    const QImage direct = pictures::decodePlainBitmap(file, sizeByQt(file), false);
    ASSERT_FALSE(direct.isNull()) << "left to Qt's reader";
    expectSamePixels(direct, expected);
    // The bytes were not given over: they are all still there.
    EXPECT_EQ(file, bitmapOf(GetParam()));

    // And through the whole load, the bytes given over.
    const auto picture = pictures::decodePicture(bitmapOf(GetParam()), QStringLiteral("p.bmp"));
    expectSamePixels(picture->image(), expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlainBitmap,
    testing::Values(BitmapCase { "OneByOne24", 1, 1 },
        // Widths whose rows are padded by 3, 2 and 1 bytes, and none.
        BitmapCase { "Padded24", 37, 23 }, BitmapCase { "PaddedBy2", 2, 5 },
        BitmapCase { "PaddedBy1", 3, 4 }, BitmapCase { "Unpadded24", 40, 6 },
        BitmapCase { "TopDown24", 13, -9 }, BitmapCase { "Plain32", 19, 7, 32 },
        BitmapCase { "TopDown32", 5, -11, 32 },
        // A colour table (unused by these kinds) between the header and the rows,
        // and bytes after the rows.
        BitmapCase { "GapBeforeRows", 9, 8, 24, 0, 40, 1024, 0 },
        BitmapCase { "BytesAfterRows", 9, 8, 32, 0, 40, 0, 300 }),
    [](const auto &info) { return std::string(info.param.name); });

// Every other kind goes to Qt's reader as before.
class NotAPlainBitmap : public testing::TestWithParam<BitmapCase> { };

TEST_P(NotAPlainBitmap, IsLeftToQtsReader)
{
    const QByteArray file = bitmapOf(GetParam());
    EXPECT_TRUE(pictures::decodePlainBitmap(file, sizeByQt(file), false).isNull());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAPlainBitmap,
    testing::Values(BitmapCase { "Bits16", 8, 8, 16 }, BitmapCase { "Bits8", 8, 8, 8 },
        BitmapCase { "BitFields32", 8, 8, 32, 3 },
        // A V5 header may carry alpha masks and a colour profile.
        BitmapCase { "V5Header", 8, 8, 32, 0, 124 }, BitmapCase { "V4Header24", 8, 8, 24, 0, 108 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PlainBitmap, LeavesAFileWithRowsMissingToTheChecks)
{
    QByteArray file = bitmapOf({ "Cut", 16, 16 });
    file.chop(10);
    EXPECT_TRUE(pictures::decodePlainBitmap(file, QSize(16, 16), false).isNull());
}

TEST(PlainBitmap, LeavesAHeaderQtReadsOtherwiseToQt)
{
    const QByteArray file = bitmapOf({ "Plain", 16, 16 });
    EXPECT_TRUE(pictures::decodePlainBitmap(file, QSize(16, 15), false).isNull());
}

TEST(PlainBitmap, LeavesRowsThatStartInsideTheHeadersToQt)
{
    QByteArray file = bitmapOf({ "Plain", 4, 4 });
    file.replace(10, 4, le32(40));
    EXPECT_TRUE(pictures::decodePlainBitmap(file, QSize(4, 4), false).isNull());
}

// Bytes given over go back to the system as their rows are done: afterwards
// they read as zero, and the picture is whole.
TEST(PlainBitmap, GivesTheRowsReadBackWhenGivenOver)
{
    const BitmapCase large { "Large", 1000, 900 };
    QByteArray file = bitmapOf(large);
    const QImage expected = readByQt(file);
    const qsizetype middle = file.size() / 2;
    ASSERT_NE(file.mid(middle, 4096), QByteArray(4096, '\0'));

    const QImage image = pictures::decodePlainBitmap(file, QSize(1000, 900), true);

    expectSamePixels(image, expected);
    EXPECT_EQ(file.mid(middle, 4096), QByteArray(4096, '\0'));
}

} // namespace
