// Each fixture made by LibreOffice or Inkscape from the drawings in
// tests/fixtures/metafile/src renders at its natural size and close to
// LibreOffice's own picture of the same file (made by regenerate.sh).

#include "image_difference.h"

#include "pictures/metafile/metafile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using metafile_test::compareAllowingSlightShrink;

struct FixtureCase {
    const char *file;
    int width;
    int height;
};

constexpr double kMaxMeanAbsolute = 4.5; // per channel, 0..255, after halving both pictures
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
    EXPECT_LT(difference.meanAbsolute, kMaxMeanAbsolute);
    EXPECT_LT(difference.strongFraction * 100, kMaxStrongPercent);
    RecordProperty("meanAbsolute", std::to_string(difference.meanAbsolute));
    RecordProperty("strongPercent", std::to_string(difference.strongFraction * 100));
    RecordProperty("scale", std::to_string(difference.scale));
}

// Tolerance, the same for every file: a mean difference below 4.5 (of 255)
// and under 2.5 % strongly differing pixels, after halving both pictures.
// Inkscape's dashed strokes are drawn solid by the reference and dashed by the
// player; that and bitmap smoothing are most of what is left.
INSTANTIATE_TEST_SUITE_P(LibreOfficeAndInkscapeFiles, FixtureRender,
    ::testing::Values(FixtureCase { "shapes-lo.wmf", 298, 218 },
        FixtureCase { "shapes-lo.emf", 298, 218 }, FixtureCase { "shapes-ink.wmf", 320, 240 },
        FixtureCase { "shapes-ink.emf", 321, 242 }, FixtureCase { "text-lo.wmf", 336, 216 },
        FixtureCase { "text-lo.emf", 336, 216 }, FixtureCase { "text-ink.wmf", 360, 240 },
        FixtureCase { "text-ink.emf", 363, 242 }, FixtureCase { "clip-lo.wmf", 282, 142 },
        FixtureCase { "clip-lo.emf", 282, 142 }, FixtureCase { "clip-ink.wmf", 300, 160 },
        FixtureCase { "clip-ink.emf", 302, 162 }, FixtureCase { "bitmap-lo.wmf", 263, 143 },
        FixtureCase { "bitmap-lo.emf", 263, 143 }, FixtureCase { "bitmap-ink.wmf", 280, 160 },
        FixtureCase { "bitmap-ink.emf", 283, 162 }),
    [](const auto &info) {
        std::string name = info.param.file;
        for (char &ch : name)
            if (ch == '-' || ch == '.')
                ch = '_';
        return name;
    });

} // namespace
