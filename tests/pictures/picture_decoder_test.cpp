#include "picture_fixtures.h"

#include "forms/runtime_error.h"
#include "pictures/metafile/metafile.h"
#include "pictures/picture_decoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QtEndian>

using pictures::decodePicture;

namespace {

struct LoadCase {
    const char *file;
    QSize naturalSize;
    QPoint probe; // a pixel of the shown picture
    QColor colour; // its colour
};

void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.file;
}

class DecodesPicture : public testing::TestWithParam<LoadCase> { };

TEST_P(DecodesPicture, AtItsNaturalSizeInAPaintFormat)
{
    const LoadCase &c = GetParam();
    const forms::PicturePtr picture
        = decodePicture(readFixture(c.file), QString::fromLatin1(c.file));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->naturalSize(), c.naturalSize);
    EXPECT_EQ(picture->image().size(), c.naturalSize);
    const QImage::Format format = picture->image().format();
    EXPECT_TRUE(format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
        << "format " << format;
    EXPECT_TRUE(isNearColour(picture->image().pixel(c.probe), c.colour))
        << std::hex << picture->image().pixel(c.probe);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, DecodesPicture,
    testing::Values(
        // The quadrant pictures are blue with a red top-left quadrant.
        LoadCase { "picture.jpg", { 48, 32 }, { 2, 2 }, Qt::red },
        LoadCase { "picture.bmp", { 40, 30 }, { 2, 2 }, Qt::red },
        LoadCase { "picture.dib", { 33, 21 }, { 30, 18 }, Qt::blue },
        // The first of two frames is red; the second, green, is not shown.
        LoadCase { "picture.gif", { 37, 23 }, { 5, 5 }, Qt::red },
        LoadCase { "gif-content.jpg", { 37, 23 }, { 5, 5 }, Qt::red },
        // Stored 48 × 32, turned a quarter clockwise: the red corner goes top right.
        LoadCase { "exif-orientation-6.jpg", { 32, 48 }, { 29, 2 }, Qt::red },
        LoadCase { "exif-orientation-6.jpg", { 32, 48 }, { 2, 2 }, Qt::blue },
        // The green image: 32 × 32 at 32 bits, among a 16 × 16 one and 4- and 8-bit ones.
        LoadCase { "several-images.ico", { 32, 32 }, { 16, 16 }, Qt::green },
        // The true-colour cursor image, not the 16-colour one whose hotspot reads as 32.
        LoadCase { "pointer.cur", { 32, 32 }, { 16, 16 }, Qt::magenta }),
    [](const testing::TestParamInfo<LoadCase> &info) {
        QString name = QString::fromLatin1(info.param.file) + QString::number(info.index);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
        return name.toStdString();
    });

struct RefusalCase {
    const char *file;
    const char *cause; // a part of the message that says why
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.file;
}

class RefusesPicture : public testing::TestWithParam<RefusalCase> { };

TEST_P(RefusesPicture, WithAMessageNamingTheFileAndTheCause)
{
    const RefusalCase &c = GetParam();
    try {
        decodePicture(readFixture(c.file), QString::fromLatin1(c.file));
        FAIL() << "decoded " << c.file;
    } catch (const forms::RuntimeError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("«%1»").arg(QLatin1String(c.file))))
            << error.what();
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.cause))) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(BadFiles, RefusesPicture,
    testing::Values(
        // Qt reads PNG, but the viewer opens only the kinds its file list offers.
        RefusalCase { "png-content.jpg", "формат PNG не читается" },
        RefusalCase { "text.gif", "не рисунок" }, RefusalCase { "empty.bmp", "файл пуст" },
        // Headers that claim more than a picture may hold, refused before any
        // decoding. Qt's BMP reader rejects 65535 × 65535 in the header
        // already; the GIF's 1 × 1 frame hides its 65535 × 65535 canvas from
        // Qt; a JPEG's header is read by our own walk of its markers.
        RefusalCase { "huge-header.bmp", "заголовок рисунка повреждён" },
        RefusalCase { "huge-header.jpg", "65535 × 65535 пикселей слишком велик" },
        RefusalCase { "huge-header.gif", "65535 × 65535 пикселей слишком велик" },
        RefusalCase { "over-pixel-limit-header.jpg", "20000 × 20000 пикселей слишком велик" },
        RefusalCase { "too-wide-header.bmp", "40000 × 1 пикселей слишком велик" },
        RefusalCase { "over-pixel-limit-header.bmp", "10000 × 10001 пикселей слишком велик" },
        // Exactly 100 megapixels is allowed; this header has no pixels after it.
        RefusalCase { "at-pixel-limit-header.bmp", "обрезан" }),
    [](const testing::TestParamInfo<RefusalCase> &info) {
        QString name = QString::fromLatin1(info.param.file);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QString());
        return name.toStdString();
    });

struct TruncationCase {
    const char *file;
    int keptPercent; // of the file, before keptBytesLess
    int keptBytesLess; // bytes dropped from the end after that
};

void PrintTo(const TruncationCase &c, std::ostream *os)
{
    *os << c.file << " " << c.keptPercent << "% - " << c.keptBytesLess;
}

class RefusesTruncatedPicture : public testing::TestWithParam<TruncationCase> { };

// Qt shows a cut-off JPEG or BMP without an error, the missing part grey.
TEST_P(RefusesTruncatedPicture, InsteadOfShowingAPartOfIt)
{
    const TruncationCase &c = GetParam();
    const QByteArray whole = readFixture(c.file);
    const QByteArray cut = whole.left(whole.size() * c.keptPercent / 100 - c.keptBytesLess);
    ASSERT_LT(cut.size(), whole.size());
    EXPECT_THROW(decodePicture(cut, QStringLiteral("cut")), forms::RuntimeError);
}

INSTANTIATE_TEST_SUITE_P(CutFiles, RefusesTruncatedPicture,
    testing::Values(TruncationCase { "picture.jpg", 100, 2 }, // only the end marker gone
        TruncationCase { "picture.jpg", 90, 0 }, TruncationCase { "picture.jpg", 10, 0 },
        TruncationCase { "exif-orientation-6.jpg", 100, 2 },
        TruncationCase { "picture.bmp", 100, 1 }, TruncationCase { "picture.bmp", 60, 0 },
        TruncationCase { "picture.dib", 80, 0 }, TruncationCase { "picture.gif", 30, 0 },
        TruncationCase { "picture.gif", 45, 0 }, TruncationCase { "several-images.ico", 70, 0 },
        TruncationCase { "pointer.cur", 90, 0 }));

// An APP1 segment that carries a thumbnail of its own, with the thumbnail's
// end marker, in front of the picture's scan.
QByteArray withThumbnailSegment(const QByteArray &jpeg)
{
    const QByteArray thumbnail = QByteArray::fromHex("ffd8ffd9");
    QByteArray segment = QByteArray::fromHex("ffe1");
    const int length = 2 + 6 + int(thumbnail.size());
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append("Exif\0\0", 6).append(thumbnail);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The end marker is sought from the end of the file: one that belongs to a
// thumbnail in the headers must not make a cut-off picture look whole.
TEST(DecodePicture, TellsAThumbnailsEndMarkerFromThePicturesOwn)
{
    const QByteArray whole = withThumbnailSegment(readFixture("picture.jpg"));
    EXPECT_EQ(decodePicture(whole, QStringLiteral("thumb.jpg"))->naturalSize(), QSize(48, 32));
    EXPECT_THROW(decodePicture(whole.left(whole.size() - 2), QStringLiteral("thumb.jpg")),
        forms::RuntimeError);
    EXPECT_THROW(decodePicture(whole.left(whole.size() * 8 / 10), QStringLiteral("thumb.jpg")),
        forms::RuntimeError);
}

TEST(DecodePicture, KeepsACompleteJpegWithBytesAfterItsEndMarker)
{
    const QByteArray padded = readFixture("picture.jpg") + QByteArray(16, '\0');
    EXPECT_EQ(decodePicture(padded, QStringLiteral("padded.jpg"))->naturalSize(), QSize(48, 32));
}

TEST(DecodePicture, TurnsATransparentIconPixelIntoPremultipliedAlpha)
{
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0, 128));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(icon.save(&buffer, "ICO"));

    const forms::PicturePtr picture = decodePicture(bytes, QStringLiteral("half.ico"));
    ASSERT_EQ(picture->image().format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb stored = picture->image().pixel(3, 3); // as stored: premultiplied
    EXPECT_NEAR(qAlpha(stored), 128, 2);
    EXPECT_NEAR(qRed(stored), 128, 2);
    EXPECT_NEAR(picture->image().pixelColor(3, 3).red(), 255, 3);
}

// Qt refuses anything above 128 MiB by default; a 35-megapixel camera
// picture takes 140 MB as 32-bit pixels.
TEST(DecodePicture, LoadsACameraSizedPictureAboveQtsDefaultAllocationLimit)
{
    QByteArray jpeg;
    {
        QImage photo(7000, 5000, QImage::Format_RGB888);
        photo.fill(QColor(10, 120, 200));
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo.save(&buffer, "JPEG", 50));
    }
    const forms::PicturePtr picture = decodePicture(jpeg, QStringLiteral("camera.jpg"));
    EXPECT_EQ(picture->naturalSize(), QSize(7000, 5000));
    EXPECT_TRUE(isNearColour(picture->image().pixel(6999, 4999), QColor(10, 120, 200), 8));
}

} // namespace

namespace {

void putU16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

// A placeable WMF of 96 × 48 units at 96 units an inch, with no drawing records.
QByteArray emptyPlaceableWmf()
{
    QByteArray out;
    const quint16 header[] = { 0xCDD7, 0x9AC6, 0, 0, 0, 96, 48, 96, 0, 0 };
    quint16 checksum = 0;
    for (quint16 word : header) {
        putU16(out, word);
        checksum ^= word;
    }
    putU16(out, checksum);
    const quint16 metaHeader[] = { 1, 9, 0x0300, 12, 0, 0, 3, 0, 0 }; // 9 + 3 words in all
    for (quint16 word : metaHeader)
        putU16(out, word);
    const quint16 endRecord[] = { 3, 0, 0 };
    for (quint16 word : endRecord)
        putU16(out, word);
    return out;
}

// The metafile player decides what it can draw; the decoder only has to hand it
// the content, take its image at its own size and name the file in its failures.
TEST(DecodePicture, HandsAWindowsMetafileToTheMetafilePlayer)
{
    const QByteArray wmf = emptyPlaceableWmf();
    ASSERT_TRUE(pictures::looksLikeWmf(wmf));
    try {
        const forms::PicturePtr picture = decodePicture(wmf, QStringLiteral("drawing.wmf"));
        EXPECT_FALSE(picture->image().isNull());
        EXPECT_EQ(picture->naturalSize(), picture->image().size());
    } catch (const forms::RuntimeError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("«drawing.wmf»"))) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("не рисунок"))) << error.what();
    }
}

} // namespace

// Indexed bitmaps are turned into the paint format in place; every pixel
// comes out as Qt's own conversion gives it.
namespace {

QByteArray bmpOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "bmp").write(image);
    return bytes;
}

// An 8-bit RLE bitmap of w × h: rows of runs of 5 pixels of changing colour,
// with a delta that skips a few pixels on the first row.
QByteArray rle8Of(int w, int h)
{
    QByteArray stream;
    for (int y = 0; y < h; ++y) {
        int x = 0;
        if (y == 0) {
            stream += QByteArray("\0\x02\x03\0", 4); // delta: 3 right
            x = 3;
        }
        for (; x < w; x += 5)
            stream += char(std::min(5, w - x)), stream += char((x + 3 * y) % 200);
        stream += QByteArray(2, '\0');
    }
    stream += QByteArray("\0\x01", 2);
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const quint32 offset = 14 + 40 + 256 * 4;
    QByteArray out("BM");
    out += le32(offset + stream.size()) + le32(0) + le32(offset);
    out += le32(40) + le32(w) + le32(h) + le16(1) + le16(8) + le32(1) + le32(stream.size());
    out += le32(2835) + le32(2835) + le32(256) + le32(0);
    for (int i = 0; i < 256; ++i)
        out += char(255 - i), out += char(i), out += char((i * 7) & 0xFF), out += '\0';
    return out + stream;
}

QImage readByQt(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "bmp").read().convertToFormat(QImage::Format_RGB32);
}

class IndexedBitmap : public ::testing::TestWithParam<int> { };

TEST_P(IndexedBitmap, ComesOutAsQtConvertsIt)
{
    const int kind = GetParam();
    QByteArray file;
    if (kind == 0) { // plain 8-bit, a width that pads its rows
        QImage image(37, 23, QImage::Format_Indexed8);
        image.setColorCount(256);
        for (int i = 0; i < 256; ++i)
            image.setColor(i, qRgb(i, 255 - i, (i * 5) & 0xFF));
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                image.setPixel(x, y, uint((x * 7 + y * 3) % 256));
        file = bmpOf(image);
    } else {
        file = rle8Of(41, 29);
    }
    const auto picture = pictures::decodePicture(file, QStringLiteral("i.bmp"));
    const QImage expected = readByQt(file);
    ASSERT_EQ(picture->image().format(), QImage::Format_RGB32);
    ASSERT_EQ(picture->image().size(), expected.size());
    // The pixels the RLE stream skips (three on its first row, the bottom
    // one) are palette index 0; Qt's own reader leaves whatever its memory
    // held there.
    const int bottom = expected.height() - 1;
    auto skipped = [&](int x, int y) { return kind == 1 && y == bottom && x < 3; };
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (skipped(x, y))
                ASSERT_EQ(picture->image().pixel(x, y), qRgb(0, 0, 255)) << x << "," << y;
            else
                ASSERT_EQ(picture->image().pixel(x, y), expected.pixel(x, y)) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, IndexedBitmap, ::testing::Values(0, 1),
    [](const auto &info) { return info.param == 0 ? "Plain8Bit" : "Rle8"; });

} // namespace
