// A metafile drawn again at another size, only a part of it: the part's
// pixels are those of the whole file drawn at that size, so a view that
// stretches a metafile shows it as sharp as the file drawn that large; and a
// page too large to hold whole is shown by its parts.

#include "pictures/metafile/metafile.h"
#include "pictures/picture_decoder.h"

#include "forms/runtime_error.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

QByteArray readFixture(const char *name)
{
    QFile file(QStringLiteral(LUMARVO_FIXTURES_DIR "/metafile/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

struct Difference {
    double mean = 0; // per channel, 0..255
    int worst = 0;
};

Difference difference(const QImage &a, const QImage &b)
{
    Difference d;
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int c : { std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q)) }) {
                total += c;
                d.worst = std::max(d.worst, c);
            }
        }
    }
    d.mean = total / (3.0 * a.width() * a.height());
    return d;
}

// Pixels that are not the white behind the drawing.
int inkedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
    return count;
}

struct PartCase {
    const char *file;
    double scaleX;
    double scaleY;
    // Where the part lies in the stretched picture, as shares of its size.
    double atX;
    double atY;
};

void PrintTo(const PartCase &c, std::ostream *os)
{
    *os << c.file << " x" << c.scaleX << "/" << c.scaleY;
}

class StretchedPart : public ::testing::TestWithParam<PartCase> { };

// The part drawn on its own matches the same part of the whole file drawn
// at the stretched size: the shapes, text, bitmaps, gradients, masks and
// metafiles inside it are placed and cut where the whole picture has them.
TEST_P(StretchedPart, IsTheSamePartOfTheWholeFileDrawnAtThatSize)
{
    const PartCase &c = GetParam();
    const QByteArray data = readFixture(c.file);
    ASSERT_FALSE(data.isEmpty()) << c.file;
    const pictures::MetafileDrawing drawing(data);
    const QSize natural = drawing.naturalSize();
    const QSize size(int(natural.width() * c.scaleX), int(natural.height() * c.scaleY));
    const QImage whole = drawing.render(size, QRect(QPoint(0, 0), size));
    ASSERT_EQ(whole.size(), size);

    const QRect part(int(size.width() * c.atX), int(size.height() * c.atY),
        std::min(400, size.width() / 2), std::min(300, size.height() / 2));
    const QImage drawn = drawing.render(size, part);
    ASSERT_EQ(drawn.size(), part.size());
    const Difference d = difference(drawn, whole.copy(part));
    EXPECT_LT(d.mean, 0.5);
    EXPECT_LE(d.worst, 96) << "one pixel's worst channel";
    // The part is not blank: it shows some of the drawing.
    EXPECT_GT(inkedPixels(drawn), drawn.width() * drawn.height() / 100);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StretchedPart,
    ::testing::Values(PartCase { "text-lo.emf", 4, 4, 0.1, 0.2 },
        PartCase { "text-ink.wmf", 4, 4, 0.05, 0.1 }, PartCase { "shapes-ink.emf", 4, 4, 0.3, 0.3 },
        PartCase { "shapes-lo.wmf", 3, 2, 0.4, 0.2 },
        PartCase { "gradients-lo.emf", 4, 4, 0.25, 0.25 },
        PartCase { "softpicture-lo.emf", 4, 4, 0.3, 0.3 },
        PartCase { "bitmap-lo.wmf", 4, 4, 0.3, 0.3 },
        PartCase { "emfplus/objects.emf", 4, 4, 0.3, 0.3 },
        PartCase { "emfplus/pathgradients.emf", 4, 4, 0.2, 0.2 },
        PartCase { "emfplus/images.emf", 4, 4, 0.3, 0.2 },
        PartCase { "emfplus/pens.emf", 4, 4, 0.2, 0.4 }));

// At the natural size the whole file is drawn as it always was.
TEST(StretchedDrawing, AtItsNaturalSizeIsTheFileAsRendered)
{
    const QByteArray data = readFixture("text-lo.emf");
    ASSERT_FALSE(data.isEmpty());
    const pictures::MetafileDrawing drawing(data);
    const QImage rendered = pictures::renderMetafile(data);
    EXPECT_EQ(drawing.naturalSize(), rendered.size());
    EXPECT_EQ(drawing.drawn(rendered.size(), QRect(QPoint(0, 0), rendered.size())), rendered);
}

// A part larger than a picture held whole is refused, not drawn.
TEST(StretchedDrawing, APartTooLargeToHoldIsRefused)
{
    const QByteArray data = readFixture("text-lo.emf");
    ASSERT_FALSE(data.isEmpty());
    const pictures::MetafileDrawing drawing(data);
    const QSize huge(30000, 30000);
    EXPECT_TRUE(drawing.drawn(huge, QRect(QPoint(0, 0), huge)).isNull());
    EXPECT_THROW(drawing.render(huge, QRect(QPoint(0, 0), huge)), forms::RuntimeError);
    EXPECT_FALSE(drawing.drawn(huge, QRect(20000, 20000, 640, 480)).isNull());
}

// The page of tests/fixtures/metafile/large (12047 x 15591 pixels at 96 an
// inch) is too large to hold whole: it opens with its natural size, a
// reduced picture of it stands in, and any part of it is drawn at its size.
TEST(LargePage, OpensAtItsNaturalSizeAndIsDrawnByItsParts)
{
    const QByteArray data = readFixture("large/page.emf");
    ASSERT_FALSE(data.isEmpty());
    const forms::PicturePtr picture = pictures::decodePicture(data, QStringLiteral("page.emf"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->naturalSize(), QSize(12047, 15591));
    ASSERT_TRUE(picture->drawing());
    EXPECT_LE(std::max(picture->image().width(), picture->image().height()), 2048);
    EXPECT_GE(std::max(picture->image().width(), picture->image().height()), 1024);
    EXPECT_THROW(pictures::renderMetafile(data), forms::RuntimeError) << "whole, it is too large";

    // The red mark at the top-left corner and the dark one at the bottom
    // right, at the natural size.
    const QSize natural = picture->naturalSize();
    const QImage topLeft = picture->drawing()->drawn(natural, QRect(0, 0, 640, 480));
    ASSERT_EQ(topLeft.size(), QSize(640, 480));
    EXPECT_EQ(QColor(topLeft.pixel(200, 150)), QColor(0xD7, 0x26, 0x3D));
    const QImage bottomRight = picture->drawing()->drawn(
        natural, QRect(natural.width() - 640, natural.height() - 480, 640, 480));
    ASSERT_EQ(bottomRight.size(), QSize(640, 480));
    EXPECT_EQ(QColor(bottomRight.pixel(640 - 210, 480 - 150)), QColor(0x2E, 0x29, 0x4E));
    EXPECT_EQ(QColor(bottomRight.pixel(10, 10)), QColor(Qt::white));
    // Its stand-in shows the same page, reduced: the border, the lines
    // across, the marks.
    const QImage &standIn = picture->image();
    EXPECT_GT(inkedPixels(standIn), standIn.width() * standIn.height() / 200);
}

} // namespace
