// Each fixture made by LibreOffice or Inkscape from the drawings in
// tests/fixtures/metafile/src renders at its natural size and close to
// LibreOffice's own picture of the same file (made by regenerate.sh); for the
// gradient page and the slide, of the document it was made from, as
// LibreOffice's pictures of its own gradient metafiles carry speckles and
// seams; for two EMF+ files of the project's own, Inkscape's picture of the
// same drawing (see the table). (LibreOffice writes a shadow's and a
// transparency gradient's translucency into neither format: transparency-lo
// shows them opaque in its own picture of the file too.)

#include "image_difference.h"

#include "pictures/metafile/metafile.h"

#include <QFile>
#include <QtEndian>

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

// A WMF without its comment escapes: LibreOffice keeps an EMF of the same
// picture in them, which the player draws instead of the WMF records; without
// them the WMF records themselves are drawn.
QByteArray withoutEscapes(const QByteArray &wmf)
{
    const bool placeable
        = wmf.size() >= 22 && qFromLittleEndian<quint32>(wmf.constData()) == 0x9AC6CDD7u;
    const int headerAt = placeable ? 22 : 0;
    QByteArray out = wmf.left(headerAt + 18);
    int at = headerAt + 18;
    while (at + 6 <= wmf.size()) {
        const qint64 bytes = 2 * qint64(qFromLittleEndian<quint32>(wmf.constData() + at));
        if (bytes < 6 || at + bytes > wmf.size())
            break;
        if (qFromLittleEndian<quint16>(wmf.constData() + at + 4) != 0x0626)
            out.append(wmf.constData() + at, int(bytes));
        at += int(bytes);
    }
    const quint32 words = quint32((out.size() - headerAt) / 2);
    qToLittleEndian<quint32>(words, out.data() + headerAt + 6);
    return out;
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

std::string fixtureName(const ::testing::TestParamInfo<FixtureCase> &info)
{
    std::string name = info.param.file;
    for (char &ch : name)
        if (ch == '-' || ch == '.' || ch == '/')
            ch = '_';
    return name;
}

// Tolerance, the same for every file: a mean difference below 4.5 (of 255)
// and under 2.5 % strongly differing pixels, after halving both pictures.
// Inkscape's dashed strokes are drawn solid by the reference and dashed by the
// player; that and bitmap smoothing are most of what is left. The one
// exception is LibreOffice's gradient page: the steps and colours it writes
// into the metafile differ from its own smooth picture of the drawing (the
// reference) by about 6 on average, so it is allowed 7; the speckle check
// below is what watches its gradients. Of the EMF+ files the project makes
// itself (emfplus/make-emfplus.py), objects.emf and state.emf are not here:
// LibreOffice's picture of them lacks hatches, textures, curves and images
// drawn by their corners, and its transforms differ. The references of
// pathgradients.emf and brushes.emf are Inkscape's pictures of the same
// drawings in SVG (mesh gradients, patterns), as LibreOffice draws path
// gradients as circles of one colour and leaves hatches and textures out;
// they come within 1.6 and 0.25 (0.03 % and 0 % strong), where LibreOffice's
// own picture of them is 36 and 51 off. images.emf and pens.emf have
// LibreOffice's: 0.47 and 0.43 (0.19 % and 0.06 % strong); pens.emf puts
// pixel centres on whole coordinates, as LibreOffice draws EMF+ in any mode.
// The charts of gditext/make-gditext.py are one picture in five mappings (y
// up, x left, both turned over, y up in the advanced graphics mode, and
// MM_LOMETRIC), each with turned axis labels; LibreOffice turns text the
// wrong way under MM_LOMETRIC alone, so that file's reference is its picture
// of the y-up one. turned-ink is Inkscape's text at escapements 900 and -900,
// written as text rather than outlines. symbols.emf is text in Wingdings,
// Wingdings 2 and 3, Webdings and Symbol (codes as they are, at
// 0xF020-0xF0FF and as bytes); its reference is Inkscape's picture of the
// Unicode symbols the codes stand for: 2.2 off (0.8 % strong), where the
// Latin letters and empty boxes the codes made before are 15.6 (9.9 %).
INSTANTIATE_TEST_SUITE_P(LibreOfficeAndInkscapeFiles, FixtureRender,
    ::testing::Values(FixtureCase { "shapes-lo.wmf", 298, 218 },
        FixtureCase { "shapes-lo.emf", 298, 218 }, FixtureCase { "shapes-ink.wmf", 320, 240 },
        FixtureCase { "shapes-ink.emf", 321, 242 }, FixtureCase { "text-lo.wmf", 336, 216 },
        FixtureCase { "text-lo.emf", 336, 216 }, FixtureCase { "text-ink.wmf", 360, 240 },
        FixtureCase { "text-ink.emf", 363, 242 }, FixtureCase { "clip-lo.wmf", 282, 142 },
        FixtureCase { "clip-lo.emf", 282, 142 }, FixtureCase { "clip-ink.wmf", 300, 160 },
        FixtureCase { "clip-ink.emf", 302, 163 }, FixtureCase { "bitmap-lo.wmf", 263, 143 },
        FixtureCase { "bitmap-lo.emf", 263, 143 }, FixtureCase { "bitmap-ink.wmf", 280, 160 },
        FixtureCase { "bitmap-ink.emf", 283, 163 }, FixtureCase { "gradients-lo.wmf", 378, 265, 7 },
        FixtureCase { "gradients-lo.emf", 378, 265, 7 }, FixtureCase { "slide-lo.wmf", 378, 265 },
        FixtureCase { "slide-lo.emf", 378, 265 }, FixtureCase { "fills-lo.wmf", 300, 180 },
        FixtureCase { "fills-lo.emf", 300, 180 }, FixtureCase { "fills-ink.wmf", 320, 200 },
        FixtureCase { "fills-ink.emf", 321, 200 }, FixtureCase { "softpicture-lo.wmf", 302, 189 },
        FixtureCase { "softpicture-lo.emf", 302, 189 },
        FixtureCase { "transparency-lo.wmf", 340, 227 },
        FixtureCase { "transparency-lo.emf", 340, 227 },
        FixtureCase { "languages-lo.wmf", 340, 227 }, FixtureCase { "languages-lo.emf", 340, 227 },
        FixtureCase { "scripts-lo.wmf", 301, 141 }, FixtureCase { "scripts-lo.emf", 301, 141 },
        FixtureCase { "scripts-ink.wmf", 320, 160 }, FixtureCase { "scripts-ink.emf", 321, 163 },
        FixtureCase { "emfplus/text.emf", 260, 180 }, FixtureCase { "emfplus/dual.emf", 120, 90 },
        FixtureCase { "emfplus/pathgradients.emf", 330, 260 },
        FixtureCase { "emfplus/brushes.emf", 240, 180 },
        FixtureCase { "emfplus/images.emf", 240, 190 },
        FixtureCase { "emfplus/pens.emf", 240, 210 },
        FixtureCase { "gditext/chart-yup.emf", 320, 240 },
        FixtureCase { "gditext/chart-xleft.emf", 320, 240 },
        FixtureCase { "gditext/chart-xleft-yup.emf", 320, 240 },
        FixtureCase { "gditext/chart-advanced.emf", 320, 240 },
        FixtureCase { "gditext/chart-lometric.emf", 320, 240 },
        FixtureCase { "gditext/turned-ink.emf", 302, 223 },
        FixtureCase { "gditext/turned-ink.wmf", 300, 220 },
        FixtureCase { "gditext/symbols.emf", 560, 272 }),
    fixtureName);

// Files of records real programs write that the player once drew wrong or
// refused (records/make-records.py, emfplus/make-emfplus.py): a header whose
// description starts at 88 on a page whose size counts both frame ends (701
// x 451, not 700 x 450), a bitmap with a short colour table among shapes,
// stars under the alternate and the winding rule, a plain WMF of text alone,
// EMF+ images of a PNG and a JPEG with no size in their objects, and a
// placeable WMF image as GDI+ writes it with its GDI stand-ins. LibreOffice
// fills every star by the alternate rule, so the stars' references are
// Inkscape's pictures of the same files; it leaves a bitmap with a short
// table out, so that file's reference is its picture of the bitmap with its
// table filled up with black; and it sizes no plain WMF without a window by
// its drawing, so the text's reference is its picture of the same records
// with the frame the player makes for them placeable (regenerate.sh). That
// picture is nearly all text: the glyphs' anti-aliasing, alike to the eye,
// comes to 4.7 on average, so it is allowed 6.
INSTANTIATE_TEST_SUITE_P(RecordsThatOnceWentWrong, FixtureRender,
    ::testing::Values(FixtureCase { "records/header88.emf", 701, 451 },
        FixtureCase { "records/shorttable.emf", 280, 240 },
        FixtureCase { "records/stars.emf", 280, 290 },
        FixtureCase { "records/stars.wmf", 280, 150 },
        FixtureCase { "records/textonly.wmf", 328, 69, 6 },
        FixtureCase { "emfplus/unsized.emf", 240, 180 },
        FixtureCase { "emfplus/wmfimage.emf", 216, 120 }),
    fixtureName);

// LibreOffice's gradients: strips drawn with XOR around the shape, or side by
// side. A strip edge XORed twice or a seam between strips is a pixel far
// darker than LibreOffice's picture of the drawing where that is smooth.
struct GradientCase {
    const char *file;
    bool wmfRecords; // the WMF records, without the EMF LibreOffice keeps beside them
};

void PrintTo(const GradientCase &c, std::ostream *os)
{
    *os << c.file << (c.wmfRecords ? " records" : "");
}

class GradientFixture : public ::testing::TestWithParam<GradientCase> { };

TEST_P(GradientFixture, HasNoDarkSpecklesInsideTheGradients)
{
    QByteArray data = readFixture(QString::fromLatin1(GetParam().file));
    ASSERT_FALSE(data.isEmpty());
    if (GetParam().wmfRecords)
        data = withoutEscapes(data);
    const QImage reference = readReference(GetParam().file);
    ASSERT_FALSE(reference.isNull());

    const double dark = darkSpeckleFraction(pictures::renderMetafile(data), reference);

    EXPECT_LT(dark * 100, 0.2) << "per cent of smooth pixels far darker than the reference";
    RecordProperty("darkPercent", std::to_string(dark * 100));
}

INSTANTIATE_TEST_SUITE_P(LibreOfficeGradients, GradientFixture,
    ::testing::Values(GradientCase { "gradients-lo.wmf", false },
        GradientCase { "gradients-lo.wmf", true }, GradientCase { "gradients-lo.emf", false },
        GradientCase { "slide-lo.wmf", false }, GradientCase { "slide-lo.wmf", true },
        GradientCase { "slide-lo.emf", false }),
    [](const auto &info) {
        std::string name = std::string(info.param.file) + (info.param.wmfRecords ? "_records" : "");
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
    bool wmfRecords = false;
};

void PrintTo(const TextLineCase &c, std::ostream *os)
{
    *os << c.file << " " << c.line;
}

class RightToLeftLine : public ::testing::TestWithParam<TextLineCase> { };

TEST_P(RightToLeftLine, HasItsGlyphsInTheReferenceOrder)
{
    const TextLineCase &c = GetParam();
    QByteArray data = readFixture(QString::fromLatin1(c.file));
    ASSERT_FALSE(data.isEmpty());
    if (c.wmfRecords)
        data = withoutEscapes(data);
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
        TextLineCase { "languages-lo.wmf", "hebrew_records", 70, 102, true },
        TextLineCase { "languages-lo.wmf", "arabic_records", 122, 158, true },
        TextLineCase { "scripts-lo.emf", "hebrew", 50, 82 },
        TextLineCase { "scripts-lo.emf", "arabic", 92, 128 }),
    [](const auto &info) {
        std::string name = std::string(info.param.file) + "_" + info.param.line;
        for (char &ch : name)
            if (ch == '-' || ch == '.')
                ch = '_';
        return name;
    });

// Lines of decorated and spaced text (gditext/decorations.emf, one line in
// each band of rows) against LibreOffice's picture: the ink spans the same
// columns (the font's explicit width, the file's letter spacing), the longest
// unbroken row of ink is as long (underline and strike-out run the whole
// line), and the columns of ink follow the reference's.
struct DecoratedLineCase {
    const char *line;
    int top;
    int bottom;
    // LibreOffice widens its fonts by steps, so the glyphs of an explicit
    // width land a little apart from ours while the line ends alike.
    double minCorrelation = 0.85;
};

void PrintTo(const DecoratedLineCase &c, std::ostream *os)
{
    *os << c.line;
}

struct InkBand {
    int left = -1;
    int right = -1;
    int longestRun = 0; // the longest run of ink along one row
};

InkBand inkBand(const QImage &image, int top, int bottom)
{
    InkBand band;
    for (int y = top; y < bottom && y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 128) {
                run = 0;
                continue;
            }
            band.left = band.left < 0 ? x : std::min(band.left, x);
            band.right = std::max(band.right, x);
            band.longestRun = std::max(band.longestRun, ++run);
        }
    }
    return band;
}

class DecoratedLine : public ::testing::TestWithParam<DecoratedLineCase> { };

TEST_P(DecoratedLine, SpansAndRunsAsTheReference)
{
    const DecoratedLineCase &c = GetParam();
    const QByteArray data = readFixture(QStringLiteral("gditext/decorations.emf"));
    ASSERT_FALSE(data.isEmpty());
    const QImage reference = readReference("gditext/decorations.emf");
    ASSERT_FALSE(reference.isNull());

    const QImage picture = pictures::renderMetafile(data);
    const InkBand ours = inkBand(picture, c.top, c.bottom);
    const InkBand theirs = inkBand(reference, c.top, c.bottom);

    ASSERT_GE(theirs.left, 0) << "no ink in the reference's band";
    ASSERT_GE(ours.left, 0) << "no text drawn";
    const int width = theirs.right - theirs.left + 1;
    // Measured against the font's own average width (OS/2) the lines of an
    // explicit width come out 5 to 11 % short; LibreOffice measures it as the
    // mean advance of the ASCII characters, and its steps of width keep within
    // about 2 % of that here.
    EXPECT_LE(std::abs(ours.left - theirs.left), 2);
    EXPECT_LE(std::abs((ours.right - ours.left + 1) - width), std::max(3, width * 35 / 1000))
        << "ours " << ours.right - ours.left + 1 << " px wide, the reference " << width;
    EXPECT_GE(ours.longestRun, theirs.longestRun * 9 / 10);
    EXPECT_GT(inkProfileCorrelation(picture, reference, c.top, c.bottom), c.minCorrelation);
}

INSTANTIATE_TEST_SUITE_P(UnderlineSpacingAndWidth, DecoratedLine,
    ::testing::Values(DecoratedLineCase { "underline", 12, 38 },
        DecoratedLineCase { "strike_out", 44, 70 }, DecoratedLineCase { "both_spaced", 76, 102 },
        DecoratedLineCase { "spaced_russian", 108, 134 },
        DecoratedLineCase { "spaced_unevenly", 140, 166 },
        DecoratedLineCase { "narrow", 172, 198, 0.7 }, DecoratedLineCase { "wide", 204, 230, 0.7 },
        DecoratedLineCase { "serif_bold", 236, 262, 0.7 }),
    [](const auto &info) { return std::string(info.param.line); });

} // namespace
