// A picture that carries a colour profile is shown in true colours: its
// pixels are converted to the display's colours (sRGB unless the display
// publishes a profile of its own) as it is decoded. Pictures without a
// profile, or with a damaged one, keep their pixels exactly.

#include "../support/profile_pictures.h"
#include "lab_table_profile.h"
#include "named_case.h"

#include "imaging/colour_conversion.h"
#include "pictures/colour_profile.h"
#include "pictures/loading/file_picture_loader.h"
#include "pictures/loading/prefetching_loader.h"
#include "pictures/picture_decoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <lcms2.h>

namespace {

using test_support::PrintTo;
using namespace profile_pictures;

struct ProfileCase {
    const char *kind;
    QByteArray (*make)(const QByteArray &profile);
    int tolerance; // what the format's own coding may shift
};

void PrintTo(const ProfileCase &c, std::ostream *os)
{
    *os << c.kind;
}

QRgb centreOf(const forms::PicturePtr &picture)
{
    const QImage &image = picture->image();
    return image.pixel(image.width() / 2, image.height() / 2);
}

QRgb centrePixel(const QByteArray &file, const char *name)
{
    return centreOf(pictures::decodePicture(file, QString::fromLatin1(name)));
}

// The same, decoded into the colours of the display given.
QRgb centrePixelOn(const std::shared_ptr<const pictures::DisplayColours> &display,
    const QByteArray &file, const char *name)
{
    return centreOf(pictures::decodePicture(
        file, QString::fromLatin1(name), QSize(), pictures::Reread(), display));
}

::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance)
{
    const int d = std::max({ std::abs(qRed(actual) - qRed(expected)),
        std::abs(qGreen(actual) - qGreen(expected)), std::abs(qBlue(actual) - qBlue(expected)) });
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "(" << qRed(actual) << ", " << qGreen(actual) << ", " << qBlue(actual) << ") is " << d
        << " from (" << qRed(expected) << ", " << qGreen(expected) << ", " << qBlue(expected)
        << ")";
}

class EmbeddedProfile : public ::testing::TestWithParam<ProfileCase> { };

// The kinds whose profile is read from the file by hand (an icon's PNG image
// brings its own through Qt's PNG reader, which also drops a damaged one).
class ProfileInFile : public EmbeddedProfile { };

TEST_P(ProfileInFile, IsReadFromTheFile)
{
    const ProfileCase &c = GetParam();
    EXPECT_EQ(pictures::embeddedColourProfile(c.make(adobeProfile()), c.kind), adobeProfile());
    EXPECT_TRUE(pictures::embeddedColourProfile(c.make(QByteArray()), c.kind).isEmpty());
}

TEST_P(EmbeddedProfile, AnAdobeRgbPatchShowsItsTrueSrgbColour)
{
    const ProfileCase &c = GetParam();
    EXPECT_TRUE(near(centrePixel(c.make(adobeProfile()), c.kind), patchInSrgb, 4 + c.tolerance));
}

TEST_P(EmbeddedProfile, APictureWithoutAProfileKeepsItsPixels)
{
    const ProfileCase &c = GetParam();
    EXPECT_TRUE(near(centrePixel(c.make(QByteArray()), c.kind), adobePatch, c.tolerance));
}

// An sRGB profile on an sRGB display changes nothing.
TEST_P(EmbeddedProfile, AnSrgbProfileLeavesThePixelsAlone)
{
    const ProfileCase &c = GetParam();
    EXPECT_EQ(
        centrePixel(c.make(srgbProfile()), c.kind), centrePixel(c.make(QByteArray()), c.kind));
}

// On a display that publishes an Adobe RGB profile, an Adobe RGB picture is
// already in the display's colours, and an sRGB-tagged one is converted to
// them.
TEST_P(EmbeddedProfile, TheDisplaysOwnProfileIsTheTarget)
{
    const ProfileCase &c = GetParam();
    const auto display = std::make_shared<const pictures::DisplayColours>(adobeProfile());
    EXPECT_EQ(centrePixelOn(display, c.make(adobeProfile()), c.kind),
        centrePixelOn(display, c.make(QByteArray()), c.kind));
    const QRgb shown = centrePixelOn(display, c.make(srgbProfile()), c.kind);
    EXPECT_FALSE(near(shown, adobePatch, 8)) << "an sRGB-tagged picture is converted";
    // What Qt's own colour engine makes of sRGB (172, 62, 61) in Adobe RGB.
    const QRgb expected = QColorSpace(QColorSpace::SRgb)
                              .transformationToColorSpace(QColorSpace::AdobeRgb)
                              .map(adobePatch);
    EXPECT_TRUE(near(shown, expected, 2 + c.tolerance));
}

TEST_P(ProfileInFile, ADamagedProfileLeavesThePixelsAlone)
{
    const ProfileCase &c = GetParam();
    QByteArray damaged = adobeProfile();
    for (qsizetype i = 128; i < damaged.size(); i += 7)
        damaged[i] = char(damaged[i] ^ 0x5a);
    EXPECT_EQ(centrePixel(c.make(damaged), c.kind), centrePixel(c.make(QByteArray()), c.kind));
    EXPECT_EQ(centrePixel(c.make(QByteArray(40, 'x')), c.kind),
        centrePixel(c.make(QByteArray()), c.kind));
}

const ProfileCase jpegCase { "jpeg", [](const QByteArray &p) { return jpegWith(p); }, 3 };
const ProfileCase bmpCase { "bmp", [](const QByteArray &p) { return bmpWith(p); }, 0 };
const ProfileCase gifCase { "gif", gifWith, 0 };
const ProfileCase icoCase { "ico", icoWith, 0 };

INSTANTIATE_TEST_SUITE_P(
    Formats, EmbeddedProfile, ::testing::Values(jpegCase, bmpCase, gifCase, icoCase));
INSTANTIATE_TEST_SUITE_P(Formats, ProfileInFile, ::testing::Values(jpegCase, bmpCase, gifCase));

// A profile spread over several APP2 segments is joined in order; a set with
// a segment missing is no profile.
TEST(JpegProfile, SegmentsJoinInOrderAndAnIncompleteSetIsIgnored)
{
    const QByteArray profile = adobeProfile();
    EXPECT_EQ(pictures::embeddedColourProfile(jpegWith(profile, 100), "jpeg"), profile);
    EXPECT_TRUE(pictures::embeddedColourProfile(jpegWith(profile, 100, 2), "jpeg").isEmpty());
    EXPECT_TRUE(near(centrePixel(jpegWith(profile, 100, 2), "cut.jpg"), adobePatch, 3));
}

// Fit mode decodes a large JPEG reduced first and in full later: both are
// converted.
TEST(JpegProfile, TheReducedAndTheFullDecodeBothShowTrueColours)
{
    const QByteArray jpeg = jpegWith(adobeProfile(), 65519, 1 << 30, QSize(1600, 1200));
    const forms::PicturePtr picture
        = pictures::decodePicture(jpeg, QStringLiteral("big.jpg"), QSize(200, 150));
    ASSERT_TRUE(picture->reduced());
    EXPECT_TRUE(near(picture->image().pixel(10, 10), patchInSrgb, 7));
    EXPECT_TRUE(near(picture->inFull()->image().pixel(10, 10), patchInSrgb, 7));
}

// A loader converts into the display's colours it was given, whichever way
// it loads: the display's profile is given after the loader is made (it is
// read once the toolkit has reached the display), and a picture first
// decoded reduced decodes in full into the same colours.
struct LoadingWay {
    const char *name;
    // The pictures the loader gave for the file: each of them is checked.
    std::vector<forms::PicturePtr> (*load)(
        const std::shared_ptr<pictures::DisplayColours> &display, const QByteArray &file);
};

class LoaderColours : public ::testing::TestWithParam<LoadingWay> { };

TEST_P(LoaderColours, PicturesComeInTheColoursOfTheDisplayGiven)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray file = QFile::encodeName(folder.filePath(QStringLiteral("big.jpg")));
    QFile out(QFile::decodeName(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(jpegWith(srgbProfile(), 65519, 1 << 30, QSize(1600, 1200)));
    out.close();

    const auto display = std::make_shared<pictures::DisplayColours>();
    const QRgb inAdobeRgb = QColorSpace(QColorSpace::SRgb)
                                .transformationToColorSpace(QColorSpace::AdobeRgb)
                                .map(adobePatch);
    const std::vector<forms::PicturePtr> pictures = GetParam().load(display, file);
    ASSERT_FALSE(pictures.empty());
    for (const forms::PicturePtr &picture : pictures) {
        ASSERT_TRUE(picture);
        const QRgb shown = centreOf(picture);
        EXPECT_TRUE(near(shown, inAdobeRgb, 7)) << picture->image().width();
        EXPECT_FALSE(near(shown, adobePatch, 8)) << "an sRGB-tagged picture is converted";
    }
}

std::vector<forms::PicturePtr> loadWhole(
    const std::shared_ptr<pictures::DisplayColours> &display, const QByteArray &file)
{
    pictures::FilePictureLoader loader(display);
    display->setProfile(adobeProfile());
    return { loader.load(file) };
}

std::vector<forms::PicturePtr> loadReducedThenInFull(
    const std::shared_ptr<pictures::DisplayColours> &display, const QByteArray &file)
{
    pictures::FilePictureLoader loader(display);
    display->setProfile(adobeProfile());
    const forms::PicturePtr reduced = loader.loadToShowWithin(file, QSize(200, 150));
    if (!reduced->reduced())
        return {};
    return { reduced, loader.loadInFull(reduced) };
}

std::vector<forms::PicturePtr> loadReadAhead(
    const std::shared_ptr<pictures::DisplayColours> &display, const QByteArray &file)
{
    pictures::PrefetchingPictureLoader loader(
        pictures::PrefetchingPictureLoader::defaultBudgetBytes(), display);
    // As at start-up: read ahead before the display's profile is known,
    // decoded once it is.
    loader.holdDecoding();
    loader.prefetch(file, QSize());
    display->setProfile(adobeProfile());
    loader.releaseDecoding();
    loader.waitForPrefetch();
    forms::PicturePtr picture = loader.load(file);
    if (loader.lastLoad() != pictures::PrefetchingPictureLoader::LastLoad::Prefetched)
        return {};
    return { picture };
}

INSTANTIATE_TEST_SUITE_P(Loaders, LoaderColours,
    ::testing::Values(LoadingWay { "Whole", loadWhole },
        LoadingWay { "ReducedThenInFull", loadReducedThenInFull },
        LoadingWay { "ReadAhead", loadReadAhead }),
    [](const auto &info) { return std::string(info.param.name); });

// A profile whose stated place lies beyond the file's end is no profile.
TEST(BmpProfile, AProfileBeyondTheEndOfTheFileIsIgnored)
{
    QByteArray bmp = bmpWith(adobeProfile());
    bmp.chop(100);
    EXPECT_TRUE(pictures::embeddedColourProfile(bmp, "bmp").isEmpty());
}

// Over a grid of colours the conversion agrees with Qt's own colour engine
// for the wide-gamut spaces cameras and phones write.
class AgreesWithQt : public ::testing::TestWithParam<QColorSpace::NamedColorSpace> { };

TEST_P(AgreesWithQt, OnAGridOfColours)
{
    QImage grid(16 * 16, 16, QImage::Format_RGB32);
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b)
                grid.setPixel(r * 16 + g, b, qRgb(r * 17, g * 17, b * 17));
    const QColorSpace space(GetParam());
    QImage ours = grid;
    ASSERT_TRUE(pictures::convertToDisplayColours(ours, space.iccProfile()));
    const QColorTransform qt = space.transformationToColorSpace(QColorSpace::SRgb);
    int worst = 0;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = qt.map(grid.pixel(x, y));
            worst = std::max({ worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)) });
        }
    EXPECT_LE(worst, 1);
}

INSTANTIATE_TEST_SUITE_P(Spaces, AgreesWithQt,
    ::testing::Values(QColorSpace::AdobeRgb, QColorSpace::DisplayP3, QColorSpace::ProPhotoRgb));

// A profile made of a lookup table (as many camera profiles are) instead of
// a matrix: the Adobe RGB space sampled into a 17-point grid towards Lab.
QByteArray adobeRgbAsALookupTable()
{
    const QByteArray adobe = adobeProfile();
    cmsHPROFILE matrix = cmsOpenProfileFromMem(adobe.constData(), cmsUInt32Number(adobe.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(
        matrix, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    const QByteArray bytes = labTableProfile(
        cmsSigInputClass, cmsSigRgbData, 3, 17,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void *transform) -> cmsInt32Number {
            cmsDoTransform(transform, in, out, 1);
            return TRUE;
        },
        toLab);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(matrix);
    return bytes;
}

TEST(ColourConversion, AProfileMadeOfALookupTableConvertsToo)
{
    const QByteArray table = adobeRgbAsALookupTable();
    ASSERT_FALSE(table.isEmpty());
    QImage patch(4, 4, QImage::Format_RGB32);
    patch.fill(adobePatch);
    ASSERT_TRUE(pictures::convertToDisplayColours(patch, table));
    EXPECT_TRUE(near(patch.pixel(1, 1), patchInSrgb, 3));
}

// Transparent pixels keep their alpha and stay validly premultiplied.
TEST(ColourConversion, TransparentPixelsConvertUnpremultiplied)
{
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qPremultiply(qRgba(172, 62, 61, 128)));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(pictures::convertToDisplayColours(image, adobeProfile()));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb half = qUnpremultiply(image.pixel(0, 0));
    EXPECT_EQ(qAlpha(half), 128);
    EXPECT_TRUE(near(half, patchInSrgb, 3));
    EXPECT_EQ(image.pixel(1, 0), qRgba(0, 0, 0, 0));
}

} // namespace
