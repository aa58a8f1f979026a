// The windows' pictures are compiled in as resources; picture boxes that do not stretch
// take their picture's size, so every picture must load with its exact pixel size.
#include "asset_paths.h"
#include "named_case.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using test_support::PrintTo;

// Decides which pixel check a picture gets. Opaque allows no pixel with alpha 0; Transparent wants
// the top-left pixel at alpha 0 and at least one pixel elsewhere above it. Partly transparent
// pixels count as drawn in both.
enum class Background { Transparent, Opaque };

struct PictureCase {
    const char *name;
    // The name QImageReader gives the content, not the file extension: polosa.jpg is expected as
    // "jpeg".
    const char *format;
    QSize size;
    Background background;
};

class PictureResourceTest : public ::testing::TestWithParam<PictureCase> { };

// A failed read is recorded with EXPECT, so the test runs on and gets a null image back. Callers
// that go on to loop over pixels therefore assert on the image themselves.
QImage readResource(const QString &path, QByteArray *format = nullptr)
{
    QImageReader reader(path);
    // Makes the reader ignore the file extension, so a picture saved in another format under a
    // .gif name fails the format comparison instead of agreeing with its name.
    reader.setDecideFormatFromContent(true);
    // The format is read from the content before decoding moves the device on.
    if (format)
        *format = reader.format();
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": "
                                 << reader.errorString().toStdString();
    return image;
}

TEST_P(PictureResourceTest, LoadsWithItsFormatAndPixelSize)
{
    const PictureCase &c = GetParam();
    QByteArray format;
    const QImage image = readResource(assets::resourcePath(QString::fromLatin1(c.name)), &format);
    // Turning one side into a std::string makes this compare text; two char pointers would be
    // compared by address.
    EXPECT_EQ(format.toStdString(), c.format);
    EXPECT_EQ(image.size(), c.size);
}

TEST_P(PictureResourceTest, BackgroundIsClearOrSolidAsDesigned)
{
    const PictureCase &c = GetParam();
    const QImage image = readResource(assets::resourcePath(QString::fromLatin1(c.name)))
                             .convertToFormat(QImage::Format_ARGB32);
    // A null image has no rows, so the count would stay 0 and an Opaque case would pass without a
    // pixel looked at.
    ASSERT_FALSE(image.isNull());
    int clear = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            clear += qAlpha(image.pixel(x, y)) == 0;
    }
    if (c.background == Background::Opaque) {
        EXPECT_EQ(clear, 0) << "the backdrop would show through";
    } else {
        // The corner lies outside every glyph; the glyph itself must still be drawn.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_LT(clear, image.width() * image.height());
    }
}

// A plain read of an icon gives its first image, so the icon sizes here, 16 and 32, are those of
// the first entries in the IconFileTest table.
INSTANTIATE_TEST_SUITE_P(AllPictures, PictureResourceTest,
    ::testing::Values(PictureCase { "window.ico", "ico", { 16, 16 }, Background::Transparent },
        PictureCase { "command6.ico", "ico", { 32, 32 }, Background::Transparent },
        PictureCase { "fit.gif", "gif", { 20, 20 }, Background::Transparent },
        PictureCase { "proc.gif", "gif", { 20, 20 }, Background::Transparent },
        PictureCase { "spravka.gif", "gif", { 20, 20 }, Background::Transparent },
        PictureCase { "x11.gif", "gif", { 48, 14 }, Background::Transparent },
        PictureCase { "x12.gif", "gif", { 48, 14 }, Background::Transparent },
        PictureCase { "polosa.jpg", "jpeg", { 1, 26 }, Background::Opaque },
        PictureCase { "image2.gif", "gif", { 21, 35 }, Background::Transparent },
        PictureCase { "x13.gif", "gif", { 291, 95 }, Background::Opaque },
        PictureCase { "help.gif", "gif", { 400, 184 }, Background::Opaque },
        // Drawn at twice the size for screens scaled more than 1x.
        PictureCase { "fit@2x.gif", "gif", { 40, 40 }, Background::Transparent },
        PictureCase { "proc@2x.gif", "gif", { 40, 40 }, Background::Transparent },
        PictureCase { "spravka@2x.gif", "gif", { 40, 40 }, Background::Transparent },
        PictureCase { "x11@2x.gif", "gif", { 96, 28 }, Background::Transparent },
        PictureCase { "x12@2x.gif", "gif", { 96, 28 }, Background::Transparent },
        PictureCase { "polosa@2x.jpg", "jpeg", { 2, 52 }, Background::Opaque },
        PictureCase { "image2@2x.gif", "gif", { 42, 70 }, Background::Transparent },
        PictureCase { "x13@2x.gif", "gif", { 582, 190 }, Background::Opaque },
        PictureCase { "help@2x.gif", "gif", { 800, 368 }, Background::Opaque }),
    [](const auto &info) {
        std::string name = info.param.name;
        for (char &ch : name) {
            if (ch == '.' || ch == '@')
                ch = '_';
        }
        return name;
    });

struct IconEntry {
    // Width and height alike; the images are expected to be square.
    int size;
    int bitsPerPixel;
};

struct IconFileCase {
    const char *name;
    // In the order the file stores them, since the test compares by index and also requires the
    // same number of images.
    std::vector<IconEntry> entries;
};

class IconFileTest : public ::testing::TestWithParam<IconFileCase> { };

// The colour depth of entry `index` as both the directory and the entry's own bitmap
// header state it; QImageReader reports 4- and 8-bit entries alike as indexed.
std::pair<int, int> storedDepths(const QByteArray &file, int index)
{
    const auto *bytes = reinterpret_cast<const uchar *>(file.constData());
    // An icon file starts with a 6-byte header followed by 16-byte directory entries, so entry 2
    // begins at byte 38. Within an entry the bit depth is at offset 6 and the position of the
    // image data at offset 12.
    const uchar *entry = bytes + 6 + 16 * index;
    const int directoryBits = qFromLittleEndian<quint16>(entry + 6);
    const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
    // The bitmap header keeps its depth in the two bytes at offset 14, so 16 bytes of it are
    // needed. The -1 returned otherwise equals no depth in the table and fails the comparison.
    if (offset + 16 > static_cast<quint32>(file.size()))
        return { directoryBits, -1 };
    return { directoryBits, qFromLittleEndian<quint16>(bytes + offset + 14) };
}

TEST_P(IconFileTest, HoldsEveryImageAtItsSizeAndDepth)
{
    const IconFileCase &c = GetParam();
    const QString path = assets::resourcePath(QString::fromLatin1(c.name));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // storedDepths reads directory entries without checking the length, so the whole directory
    // must be present first: 86 bytes for the five images of window.ico.
    ASSERT_GE(bytes.size(), 6 + 16 * static_cast<qsizetype>(c.entries.size()));

    QImageReader reader(path);
    ASSERT_EQ(reader.imageCount(), static_cast<int>(c.entries.size()));
    for (int i = 0; i < static_cast<int>(c.entries.size()); ++i) {
        SCOPED_TRACE(testing::Message() << "image " << i);
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(c.entries[i].size, c.entries[i].size));
        const auto [directoryBits, bitmapBits] = storedDepths(bytes, i);
        EXPECT_EQ(directoryBits, c.entries[i].bitsPerPixel);
        EXPECT_EQ(bitmapBits, c.entries[i].bitsPerPixel);
    }
}

// Cases are named by the first six characters, "window" and "comman", which leaves out the dot; a
// further icon needs a different beginning.
INSTANTIATE_TEST_SUITE_P(BothIcons, IconFileTest,
    ::testing::Values(
        IconFileCase { "window.ico", { { 16, 4 }, { 16, 8 }, { 32, 4 }, { 32, 8 }, { 48, 8 } } },
        IconFileCase { "command6.ico", { { 32, 4 }, { 48, 8 }, { 32, 8 }, { 24, 8 }, { 16, 8 } } }),
    [](const auto &info) { return std::string(info.param.name).substr(0, 6); });

// Keys are 16 pixels wide and counted from 0 at the left, so key 1 of a 48-pixel strip covers
// columns 16 to 31.
QImage keyOf(const QImage &strip, int key)
{
    return strip.copy(key * 16, 0, 16, strip.height());
}

// The two caption strips are swapped in when the window is maximized or restored: only
// the middle key may differ between them.
TEST(CaptionKeyStrips, DifferOnlyInTheMaximizeRestoreKey)
{
    // Both strips are brought to one format because comparing QImages takes the format into
    // account as well as the pixels.
    const QImage normal
        = readResource(assets::resourcePath(u"x11.gif")).convertToFormat(QImage::Format_ARGB32);
    const QImage maximized
        = readResource(assets::resourcePath(u"x12.gif")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(normal.size(), maximized.size());
    EXPECT_EQ(keyOf(normal, 0), keyOf(maximized, 0));
    EXPECT_NE(keyOf(normal, 1), keyOf(maximized, 1));
    EXPECT_EQ(keyOf(normal, 2), keyOf(maximized, 2));
}

// The toolbar's purple and black texts stand on the stretched stripe.
TEST(ToolbarStripe, IsLightEnoughForDarkText)
{
    const QImage stripe = readResource(assets::resourcePath(u"polosa.jpg"));
    // Without this a null image, with height 0, would skip the loop and pass.
    ASSERT_FALSE(stripe.isNull());
    for (int y = 0; y < stripe.height(); ++y) {
        // Column 0 is the whole row, as the picture table holds polosa.jpg to a width of 1.
        // Lightness runs from 0 to 255, so every row must reach about two thirds of the scale.
        const QColor colour = stripe.pixelColor(0, y);
        EXPECT_GE(colour.lightness(), 170) << "row " << y;
    }
}

} // namespace
