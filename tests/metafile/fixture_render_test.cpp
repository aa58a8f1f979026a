// Each fixture made by LibreOffice or Inkscape from the drawings in
// tests/fixtures/metafile/src renders at its natural size and close to
// LibreOffice's own picture of the same file (made by regenerate.sh).

#include "image_difference.h"

#include "pictures/metafile/metafile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using metafile_test::compareAllowingSlightShrink;
using metafile_test::darkSpeckleFraction;
using metafile_test::inkProfileCorrelation;

constexpr double kMaxMeanAbsolute = 4.5; // per channel, 0..255, after halving both pictures

struct FixtureCase {
    const char *file;
    int width;
    int height;
    double maxMean = kMaxMeanAbsolute;
};

constexpr double kMaxStrongPercent = 2.5; // pixels with a channel off by more than 64

void PrintTo(const FixtureCase &c, std::ostream *os)
{
    *os << c.file;
}

QByteArray readFixture(const QString &name)
{
    QFile file(QStringLiteral(LUMARVO_FIXTURES_DIR "/metafile/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QImage readReference(const char *file)
{
    return QImage(QStringLiteral(LUMARVO_FIXTURES_DIR "/metafile/") + QString::fromLatin1(file)
        + QStringLiteral(".png"));
}

class FixtureRender : public ::testing::TestWithParam<FixtureCase> { };

TEST_P(FixtureRender, RendersAtNaturalSizeCloseToTheReference)
{
    const FixtureCase &c = GetParam();
    const QByteArray data = readFixture(QString::fromLatin1(c.file));
    ASSERT_FALSE(data.isEmpty()) << c.file;
    const QImage reference(QStringLiteral(LUMARVO_FIXTURES_DIR "/metafile/")
        + QString::fromLatin1(c.file) + QStringLiteral(".png"));
    ASSERT_FALSE(reference.isNull()) << "no reference picture for " << c.file;

    const QImage picture = pictures::renderMetafile(data);

    EXPECT_EQ(picture.size(), QSize(c.width, c.height));
    ASSERT_EQ(picture.size(), reference.size());
    const auto difference = compareAllowingSlightShrink(picture, reference);
    EXPECT_LT(difference.meanAbsolute, c.maxMean);
    EXPECT_LT(difference.strongFraction * 100, kMaxStrongPercent);
    RecordProperty("meanAbsolute", std::to_string(difference.meanAbsolute));
    RecordProperty("strongPercent", std::to_string(difference.strongFraction * 100));
    RecordProperty("scale", std::to_string(difference.scale));
}

// Tolerance, the same for every file: a mean difference below 4.5 (of 255)
// and under 2.5 % strongly differing pixels, after halving both pictures.
// Inkscape's dashed strokes are drawn solid by the reference and dashed by the
// player; that and bitmap smoothing are most of what is left. The one
// exception is LibreOffice's gradient page: the steps and colours it writes
// into the metafile differ from its own smooth picture of the drawing (the
// reference) by about 6 on average, so it is allowed 7; the speckle check
// below is what watches its gradients.
INSTANTIATE_TEST_SUITE_P(LibreOfficeAndInkscapeFiles, FixtureRender,
    ::testing::Values(FixtureCase { "shapes-lo.wmf", 298, 218 },
        FixtureCase { "shapes-lo.emf", 298, 218 }, FixtureCase { "shapes-ink.wmf", 320, 240 },
        FixtureCase { "shapes-ink.emf", 321, 242 }, FixtureCase { "text-lo.wmf", 336, 216 },
        FixtureCase { "text-lo.emf", 336, 216 }, FixtureCase { "text-ink.wmf", 360, 240 },
        FixtureCase { "text-ink.emf", 363, 242 }, FixtureCase { "clip-lo.wmf", 282, 142 },
        FixtureCase { "clip-lo.emf", 282, 142 }, FixtureCase { "clip-ink.wmf", 300, 160 },
        FixtureCase { "clip-ink.emf", 302, 162 }, FixtureCase { "bitmap-lo.wmf", 263, 143 },
        FixtureCase { "bitmap-lo.emf", 263, 143 }, FixtureCase { "bitmap-ink.wmf", 280, 160 },
        FixtureCase { "bitmap-ink.emf", 283, 162 }, FixtureCase { "gradients-lo.wmf", 378, 265, 7 },
        FixtureCase { "gradients-lo.emf", 378, 265, 7 }, FixtureCase { "slide-lo.wmf", 378, 265 },
        FixtureCase { "slide-lo.emf", 378, 265 }, FixtureCase { "fills-lo.emf", 300, 180 },
        FixtureCase { "fills-ink.wmf", 320, 200 },
        FixtureCase { "fills-ink.emf", 321, 200 }, FixtureCase { "softpicture-lo.wmf", 302, 189 },
        FixtureCase { "softpicture-lo.emf", 302, 189 },
        FixtureCase { "languages-lo.emf", 340, 227 }, FixtureCase { "scripts-lo.emf", 301, 141 },
        FixtureCase { "scripts-ink.wmf", 320, 160 }, FixtureCase { "scripts-ink.emf", 321, 162 }),
    [](const auto &info) {
        std::string name = info.param.file;
        for (char &ch : name)
            if (ch == '-' || ch == '.')
                ch = '_';
        return name;
    });

// LibreOffice's gradients: strips drawn with XOR around the shape, or side by
// side. A strip edge XORed twice or a seam between strips is a pixel far
// darker than LibreOffice's picture of the drawing where that is smooth.
class GradientFixture : public ::testing::TestWithParam<const char *> { };

TEST_P(GradientFixture, HasNoDarkSpecklesInsideTheGradients)
{
    const QByteArray data = readFixture(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(data.isEmpty());
    const QImage reference = readReference(GetParam());
    ASSERT_FALSE(reference.isNull());

    const double dark = darkSpeckleFraction(pictures::renderMetafile(data), reference);

    EXPECT_LT(dark * 100, 0.2) << "per cent of smooth pixels far darker than the reference";
    RecordProperty("darkPercent", std::to_string(dark * 100));
}

INSTANTIATE_TEST_SUITE_P(LibreOfficeGradients, GradientFixture,
    ::testing::Values("gradients-lo.wmf", "gradients-lo.emf", "slide-lo.wmf", "slide-lo.emf"),
    [](const auto &info) {
        std::string name = info.param;
        for (char &ch : name)
            if (ch == '-' || ch == '.')
                ch = '_';
        return name;
    });

// Right-to-left lines come out in the reference's order: the columns of ink
// in the line's band of rows follow the reference's. (Inkscape writes its
// text as outlines, so only LibreOffice's files are here.)
struct TextLineCase {
    const char *file;
    const char *line;
    int top;
    int bottom;
};

void PrintTo(const TextLineCase &c, std::ostream *os)
{
    *os << c.file << " " << c.line;
}

class RightToLeftLine : public ::testing::TestWithParam<TextLineCase> { };

TEST_P(RightToLeftLine, HasItsGlyphsInTheReferenceOrder)
{
    const TextLineCase &c = GetParam();
    const QByteArray data = readFixture(QString::fromLatin1(c.file));
    ASSERT_FALSE(data.isEmpty());
    const QImage reference = readReference(c.file);
    ASSERT_FALSE(reference.isNull());

    const double correlation
        = inkProfileCorrelation(pictures::renderMetafile(data), reference, c.top, c.bottom);

    // Drawn right: 0.96 and over; in storage order: 0.84 at most.
    EXPECT_GT(correlation, 0.9);
    RecordProperty("correlation", std::to_string(correlation));
}

INSTANTIATE_TEST_SUITE_P(HebrewAndArabic, RightToLeftLine,
    ::testing::Values(TextLineCase { "languages-lo.emf", "hebrew", 70, 102 },
        TextLineCase { "languages-lo.emf", "arabic", 122, 158 },
        TextLineCase { "languages-lo.wmf", "hebrew", 70, 102 },
        TextLineCase { "languages-lo.wmf", "arabic", 122, 158 },
        TextLineCase { "scripts-lo.emf", "hebrew", 50, 82 },
        TextLineCase { "scripts-lo.emf", "arabic", 92, 128 }),
    [](const auto &info) {
        std::string name = std::string(info.param.file) + "_" + info.param.line;
        for (char &ch : name)
            if (ch == '-' || ch == '.')
                ch = '_';
        return name;
    });

} // namespace
