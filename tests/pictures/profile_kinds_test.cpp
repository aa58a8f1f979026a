// Colour spaces beyond RGB profiles: a grey picture's grey profile, a CMYK
// JPEG's CMYK profile and a bitmap header's calibrated RGB space each
// convert the picture to the display's colours; damaged descriptions leave
// it as it is without them.

#include "../support/profile_pictures.h"
#include "lab_table_profile.h"
#include "named_case.h"

#include "imaging/colour_conversion.h"
#include "pictures/colour_profile.h"
#include "pictures/formats/jpeg_decoder.h"
#include "pictures/picture_decoder.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <lcms2.h>

#include <cmath>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

using test_support::PrintTo;
using namespace profile_pictures;

QImage decoded(const QByteArray &file, const char *name)
{
    const forms::PicturePtr picture = pictures::decodePicture(file, QString::fromLatin1(name));
    return picture->image();
}

// Linear light 0..1 to an sRGB level, by the sRGB formula.
double srgbLevel(double linear)
{
    const double encoded
        = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return encoded * 255;
}

// --- grey ---------------------------------------------------------------------

// The sRGB tone curve as a parametric curve (IEC 61966-2-1).
cmsToneCurve *srgbCurve()
{
    const cmsFloat64Number p[5] = { 2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045 };
    return cmsBuildParametricToneCurve(nullptr, 4, p);
}

// A grey profile whose tone curve is a pure gamma, or sRGB's where gamma is 0.
QByteArray greyProfile(double gamma)
{
    cmsToneCurve *curve = gamma > 0 ? cmsBuildGamma(nullptr, gamma) : srgbCurve();
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return savedProfile(profile);
}

// Grey levels in bands of 8 × 8 pixels (one JPEG block each, so the levels
// come back within a level).
constexpr int greyLevels[] = { 0, 8, 16, 32, 64, 128, 192, 255 };

QImage greyBands()
{
    QImage bands(8 * int(std::size(greyLevels)), 8, QImage::Format_Grayscale8);
    for (int y = 0; y < bands.height(); ++y)
        for (int x = 0; x < bands.width(); ++x)
            bands.scanLine(y)[x] = uchar(greyLevels[x / 8]);
    return bands;
}

struct GreyCase {
    const char *name;
    double gamma; // 0: the sRGB tone curve
};

class GreyProfile : public ::testing::TestWithParam<GreyCase> { };

// Each band shows the sRGB level of its grey decoded by the profile's
// gamma, computed here by the formulas.
TEST_P(GreyProfile, AGreyJpegShowsItsTonesInSrgb)
{
    const double gamma = GetParam().gamma;
    const QByteArray plain = jpegOf(greyBands());
    const QImage without = decoded(plain, "plain.jpg");
    const QImage shown = decoded(withJpegProfile(plain, greyProfile(gamma)), "grey.jpg");
    ASSERT_EQ(shown.size(), without.size());
    for (size_t band = 0; band < std::size(greyLevels); ++band) {
        const int x = int(band) * 8 + 4;
        const QRgb raw = without.pixel(x, 4);
        const QRgb pixel = shown.pixel(x, 4);
        EXPECT_EQ(qRed(pixel), qGreen(pixel));
        EXPECT_EQ(qBlue(pixel), qGreen(pixel));
        if (gamma == 0) {
            EXPECT_EQ(pixel, raw) << "an sRGB-tone grey is left alone";
            continue;
        }
        const double expected = srgbLevel(std::pow(qGreen(raw) / 255.0, gamma));
        EXPECT_NEAR(qGreen(pixel), expected, 4) << "level " << greyLevels[band];
    }
}

INSTANTIATE_TEST_SUITE_P(Tones, GreyProfile,
    ::testing::Values(GreyCase { "linear", 1.0 }, GreyCase { "gamma22", 2.2 },
        GreyCase { "gamma18", 1.8 }, GreyCase { "srgbTone", 0 }));

// The CRC of a PNG chunk (over its type and data).
quint32 pngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (crc & 1 ? 0xedb88320u : 0);
    }
    return ~crc;
}

// An icon whose one image is a PNG of the grey bands with the profile in an
// "iCCP" chunk right after the header chunk (Qt's writer cannot write a grey
// profile).
QByteArray greyIconWith(const QByteArray &profile)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    greyBands().save(&buffer, "PNG");
    const QByteArray body = QByteArray("iCCP") + QByteArray("grey\0\0", 6)
        + qCompress(profile).mid(4); // without Qt's length in front: the zlib stream
    QByteArray chunk;
    const quint32 length = quint32(body.size() - 4);
    chunk.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8));
    chunk.append(char(length)).append(body);
    const quint32 crc = pngCrc(body);
    chunk.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    png.insert(8 + 25, chunk); // after the signature and IHDR
    QByteArray ico;
    appendLe16(ico, 0);
    appendLe16(ico, 1);
    appendLe16(ico, 1);
    ico.append(char(greyBands().width())).append(char(greyBands().height()));
    ico.append('\0').append('\0');
    appendLe16(ico, 1);
    appendLe16(ico, 8);
    appendLe32(ico, quint32(png.size()));
    appendLe32(ico, 22);
    return ico + png;
}

// An icon's grey PNG with a grey profile (which Qt's PNG reader brings)
// shows its tones in sRGB too.
TEST_P(GreyProfile, AGreyIconImageShowsItsTonesInSrgb)
{
    const double gamma = GetParam().gamma;
    const QImage without = decoded(greyIconWith(QByteArray()), "plain.ico");
    const QByteArray icon = greyIconWith(greyProfile(gamma));
    const QImage shown = decoded(icon, "grey.ico");
    ASSERT_EQ(shown.size(), without.size());
    for (size_t band = 0; band < std::size(greyLevels); ++band) {
        const int x = int(band) * 8 + 4;
        const QRgb raw = without.pixel(x, 4);
        ASSERT_EQ(qGreen(raw), greyLevels[band]);
        const QRgb pixel = shown.pixel(x, 4);
        if (gamma == 0) {
            EXPECT_EQ(pixel, raw) << "an sRGB-tone grey is left alone";
            continue;
        }
        const double expected = srgbLevel(std::pow(greyLevels[band] / 255.0, gamma));
        EXPECT_EQ(qRed(pixel), qGreen(pixel));
        EXPECT_NEAR(qGreen(pixel), expected, 4) << "level " << greyLevels[band];
    }
}

// A grey profile in a colour JPEG does not describe it: its colours stay.
TEST(GreyProfileMisplaced, AColourPictureKeepsItsColours)
{
    EXPECT_EQ(decoded(jpegWith(greyProfile(1.0)), "colour.jpg"),
        decoded(jpegWith(QByteArray()), "colour.jpg"));
}

// --- calibrated RGB bitmaps -----------------------------------------------------

// The XYZ of Adobe RGB's full red, green and blue (white D65).
constexpr double adobeEndpoints[9] = { 0.5767309, 0.2973769, 0.0270343, 0.1855540, 0.6273491,
    0.0706872, 0.1881852, 0.0752741, 0.9911085 };

// Endpoints in 2.30 fixed point, then three gammas in 16.16.
QByteArray endpointsAndGammas(const double (&endpoints)[9], const quint32 (&gammas)[3])
{
    QByteArray out;
    for (double e : endpoints)
        appendLe32(out, quint32(qint32(std::lround(e * (1 << 30)))));
    for (quint32 g : gammas)
        appendLe32(out, g);
    return out;
}

constexpr quint32 gamma22 = 144179; // 2.2 in 16.16
constexpr quint32 calibratedRgb = 0;
constexpr quint32 srgbSpace = 0x73524742; // 'sRGB'

class CalibratedBitmap : public ::testing::TestWithParam<quint32> { };

// An Adobe RGB space with gamma 2.2 in a V4 or V5 header shows the patch in
// its true sRGB colour; the same header typed sRGB or 'Win ' leaves it.
TEST_P(CalibratedBitmap, AnAdobeRgbSpaceShowsTheTrueSrgbColour)
{
    const QByteArray space = endpointsAndGammas(adobeEndpoints, { gamma22, gamma22, gamma22 });
    const QImage shown = decoded(bmpWithSpace(GetParam(), calibratedRgb, space, {}), "cal.bmp");
    const QRgb centre = shown.pixel(1, 1);
    EXPECT_NEAR(qRed(centre), qRed(patchInSrgb), 4);
    EXPECT_NEAR(qGreen(centre), qGreen(patchInSrgb), 4);
    EXPECT_NEAR(qBlue(centre), qBlue(patchInSrgb), 4);
    for (const quint32 type : { srgbSpace, quint32(0x57696E20) }) // 'sRGB', 'Win '
        EXPECT_EQ(
            decoded(bmpWithSpace(GetParam(), type, space, {}), "srgb.bmp").pixel(1, 1), adobePatch);
}

INSTANTIATE_TEST_SUITE_P(Headers, CalibratedBitmap, ::testing::Values(108u, 124u));

// Over a grid of colours the header's space converts as Qt's colour engine
// converts the same primaries and gammas (a wide green, a gamma per channel).
TEST(CalibratedBitmapGrid, AgreesWithQtOnAGridOfColours)
{
    const double endpoints[9] = { 0.4124, 0.2126, 0.0193, 0.2, 0.75, 0.05, 0.1805, 0.0722, 0.9505 };
    const quint32 gammas[3] = { 1 << 16, gamma22, 117965 }; // 1.0, 2.2, 1.8
    QByteArray bmp = bmpWithSpace(
        124, calibratedRgb, endpointsAndGammas(endpoints, gammas), {}, QSize(16 * 16, 16));
    // The pixels: a grid of colours instead of the patch.
    const qsizetype pixelsAt = 14 + 124;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) {
            const qsizetype at = pixelsAt + qsizetype(15 - y) * 256 * 3 + x * 3;
            bmp[at] = char(y * 17);
            bmp[at + 1] = char((x % 16) * 17);
            bmp[at + 2] = char((x / 16) * 17);
        }
    const QImage shown = decoded(bmp, "grid.bmp");
    const auto xy = [&](int c) {
        const double sum = endpoints[c * 3] + endpoints[c * 3 + 1] + endpoints[c * 3 + 2];
        return QPointF(endpoints[c * 3] / sum, endpoints[c * 3 + 1] / sum);
    };
    double white[3] = { 0, 0, 0 };
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k)
            white[k] += endpoints[c * 3 + k];
    const double whiteSum = white[0] + white[1] + white[2];
    int worst = 0;
    for (int channel = 0; channel < 3; ++channel) {
        // Qt's engine takes one gamma for all channels: one channel at a time.
        const double gamma = gammas[channel] / 65536.0;
        const QColorSpace space(QPointF(white[0] / whiteSum, white[1] / whiteSum), xy(0), xy(1),
            xy(2), QColorSpace::TransferFunction::Gamma, float(gamma));
        ASSERT_TRUE(space.isValid());
        const QColorTransform toSrgb = space.transformationToColorSpace(QColorSpace::SRgb);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 256; ++x) {
                const int r = (x / 16) * 17, g = (x % 16) * 17, b = y * 17;
                const int levels[3] = { r, g, b };
                if (levels[channel] == 0 || r + g + b != levels[channel])
                    continue; // pixels of this channel alone
                int only[3] = { 0, 0, 0 };
                only[channel] = levels[channel];
                const QRgb expected = toSrgb.map(qRgb(only[0], only[1], only[2]));
                const QRgb actual = shown.pixel(x, y);
                worst = std::max({ worst, std::abs(qRed(actual) - qRed(expected)),
                    std::abs(qGreen(actual) - qGreen(expected)),
                    std::abs(qBlue(actual) - qBlue(expected)) });
            }
    }
    EXPECT_LE(worst, 4);
}

struct DamagedSpace {
    const char *name;
    double endpoints[9];
    quint32 gammas[3];
};

class DamagedCalibratedBitmap : public ::testing::TestWithParam<DamagedSpace> { };

// A header whose space cannot be real shows the picture as a plain one.
TEST_P(DamagedCalibratedBitmap, ShowsThePictureAsItIs)
{
    const DamagedSpace &c = GetParam();
    for (const quint32 headerSize : { 108u, 124u }) {
        const QByteArray bmp = bmpWithSpace(
            headerSize, calibratedRgb, endpointsAndGammas(c.endpoints, c.gammas), {});
        EXPECT_TRUE(pictures::embeddedColourProfile(bmp, "bmp").isEmpty()) << headerSize;
        EXPECT_EQ(decoded(bmp, "bad.bmp").pixel(1, 1), adobePatch) << headerSize;
    }
}

INSTANTIATE_TEST_SUITE_P(Spaces, DamagedCalibratedBitmap,
    ::testing::Values(DamagedSpace { "allZero", {}, {} },
        DamagedSpace { "zeroGreen",
            { 0.5767309, 0.2973769, 0.0270343, 0, 0, 0, 0.1881852, 0.0752741, 0.9911085 },
            { gamma22, gamma22, gamma22 } },
        DamagedSpace { "negative", { -0.5, 0.3, 0.03, 0.19, 0.63, 0.07, 0.19, 0.08, 0.99 },
            { gamma22, gamma22, gamma22 } },
        DamagedSpace { "sameThreePrimaries", { 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3 },
            { gamma22, gamma22, gamma22 } },
        DamagedSpace { "zeroGamma",
            { 0.5767309, 0.2973769, 0.0270343, 0.1855540, 0.6273491, 0.0706872, 0.1881852,
                0.0752741, 0.9911085 },
            { gamma22, 0, gamma22 } },
        DamagedSpace { "absurdGamma",
            { 0.5767309, 0.2973769, 0.0270343, 0.1855540, 0.6273491, 0.0706872, 0.1881852,
                0.0752741, 0.9911085 },
            { gamma22, gamma22, 1000u << 16 } }));

// --- CMYK JPEGs -------------------------------------------------------------------

// A made-up press: each ink takes away part of the light of each sRGB
// channel (linear), the inks multiply, and black takes all of it. Far from
// the plain "255 − ink" of a picture without a profile.
constexpr double absorbed[4][3] = {
    { 0.85, 0.25, 0.05 }, // cyan
    { 0.1, 0.8, 0.25 }, // magenta
    { 0.02, 0.08, 0.9 }, // yellow
    { 1, 1, 1 }, // black
};

// The linear sRGB reflectance of inks (0..1 each) on that press.
std::array<double, 3> pressReflectance(const double (&ink)[4])
{
    std::array<double, 3> light { 1, 1, 1 };
    for (int i = 0; i < 4; ++i)
        for (int channel = 0; channel < 3; ++channel)
            light[size_t(channel)] *= 1 - ink[i] * absorbed[i][channel];
    return light;
}

// The press as a CMYK input profile: a grid of 16 points an ink (so every
// multiple of 17 is a grid point) towards Lab.
QByteArray makePressProfile()
{
    const cmsCIExyY d65 { 0.3127, 0.3290, 1 };
    const cmsCIExyYTRIPLE srgbPrimaries { { 0.64, 0.33, 1 }, { 0.30, 0.60, 1 }, { 0.15, 0.06, 1 } };
    cmsToneCurve *linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve *curves[3] = { linear, linear, linear };
    cmsHPROFILE linearSrgb = cmsCreateRGBProfile(&d65, &srgbPrimaries, curves);
    cmsFreeToneCurve(linear);
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(linearSrgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    const QByteArray press = labTableProfile(
        cmsSigOutputClass, cmsSigCmykData, 4, 16,
        [](const cmsUInt16Number in[], cmsUInt16Number out[], void *transform) -> cmsInt32Number {
            double ink[4];
            for (int i = 0; i < 4; ++i)
                ink[i] = in[i] / 65535.0;
            const std::array<double, 3> light = pressReflectance(ink);
            cmsCIELab colour;
            cmsDoTransform(transform, light.data(), &colour, 1);
            cmsFloat2LabEncoded(out, &colour);
            return TRUE;
        },
        toLab);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(linearSrgb);
    return press;
}

const QByteArray &pressProfile()
{
    static const QByteArray profile = makePressProfile();
    return profile;
}

// How the four inks are stored: as CMYK or YCCK, with Adobe's APP14 marker
// or without it, in one scan or progressive (the decoder then keeps the
// coefficients of all four); the samples inverted (255 is no ink) as
// Adobe's are.
struct CmykStorage {
    const char *name;
    bool ycck;
    bool adobeMarker;
    bool progressive = false;
};

// A CMYK JPEG (libjpeg's encoder; Qt's writes none) of one patch of inks
// (0..255 each).
QByteArray cmykJpeg(const int (&ink)[4], const CmykStorage &storage, QSize size = QSize(16, 16))
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long bytes = 0;
    jpeg_mem_dest(&cinfo, &out, &bytes);
    cinfo.image_width = JDIMENSION(size.width());
    cinfo.image_height = JDIMENSION(size.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, storage.ycck ? JCS_YCCK : JCS_CMYK);
    jpeg_set_quality(&cinfo, 100, TRUE);
    cinfo.write_Adobe_marker = storage.adobeMarker ? TRUE : FALSE;
    if (storage.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(size.width()) * 4);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = JSAMPLE(255 - ink[i % 4]);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray file(reinterpret_cast<const char *>(out), qsizetype(bytes));
    std::free(out);
    return file;
}

// Whether two RGB32 pictures have the same pixels (whatever colour space
// either is tagged with).
bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

// What Qt's own reader shows of a file.
QImage qtDecoded(QByteArray file)
{
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

struct InkPatch {
    int ink[4];
};

const InkPatch inkPatches[] = {
    { { 0, 0, 0, 0 } }, // paper
    { { 255, 0, 0, 0 } }, // cyan
    { { 0, 255, 255, 0 } }, // red
    { { 102, 51, 204, 34 } }, // a brown
    { { 0, 0, 0, 255 } }, // black
};

class CmykProfile : public ::testing::TestWithParam<CmykStorage> { };

// Each patch shows the sRGB colour of its inks on the press, computed here
// from the press's own formula.
TEST_P(CmykProfile, APatchShowsThePressColourOfItsInks)
{
    const QByteArray profile = pressProfile();
    for (const InkPatch &patch : inkPatches) {
        const QImage shown
            = decoded(withJpegProfile(cmykJpeg(patch.ink, GetParam()), profile), "cmyk.jpg");
        ASSERT_EQ(shown.format(), QImage::Format_RGB32);
        const QRgb pixel = shown.pixel(8, 8);
        EXPECT_EQ(qAlpha(reinterpret_cast<const QRgb *>(shown.constScanLine(8))[8]), 255);
        double ink[4];
        for (int i = 0; i < 4; ++i)
            ink[i] = patch.ink[i] / 255.0;
        const std::array<double, 3> light = pressReflectance(ink);
        const int at[4] = { patch.ink[0], patch.ink[1], patch.ink[2], patch.ink[3] };
        EXPECT_NEAR(qRed(pixel), srgbLevel(light[0]), 4)
            << at[0] << " " << at[1] << " " << at[2] << " " << at[3];
        EXPECT_NEAR(qGreen(pixel), srgbLevel(light[1]), 4) << at[0] << " " << at[1];
        EXPECT_NEAR(qBlue(pixel), srgbLevel(light[2]), 4) << at[0] << " " << at[1];
    }
}

// Without a profile a CMYK JPEG shows exactly as Qt's reader shows it.
TEST_P(CmykProfile, WithoutAProfileThePictureShowsAsBefore)
{
    for (const InkPatch &patch : inkPatches) {
        const QByteArray file = cmykJpeg(patch.ink, GetParam());
        EXPECT_TRUE(samePixels(decoded(file, "cmyk.jpg"), qtDecoded(file)));
        // Nor does a profile of another kind describe CMYK samples.
        for (const QByteArray &other : { greyProfile(1.0), adobeProfile() })
            EXPECT_TRUE(
                samePixels(decoded(withJpegProfile(file, other), "cmyk.jpg"), qtDecoded(file)));
    }
}

// Where the profile cannot convert the samples, they become RGB as Qt's
// reader makes them.
TEST_P(CmykProfile, SamplesWithoutAUsableProfileBecomeWhatQtMakesOfThem)
{
    for (const InkPatch &patch : inkPatches) {
        const QByteArray file = cmykJpeg(patch.ink, GetParam());
        pictures::JpegCmykSamples cmyk;
        QImage samples = pictures::decodeJpegUpright(file, nullptr, &cmyk);
        ASSERT_TRUE(cmyk.given);
        pictures::convertCmykToDisplayColours(samples, greyProfile(1.0));
        EXPECT_TRUE(samePixels(samples, qtDecoded(file)));
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, CmykProfile,
    ::testing::Values(CmykStorage { "cmykAdobe", false, true },
        CmykStorage { "ycckAdobe", true, true }, CmykStorage { "cmykPlain", false, false },
        CmykStorage { "ycckProgressive", true, true, true }));

// A CMYK profile in an ordinary colour JPEG does not describe it.
TEST(CmykProfileMisplaced, AColourPictureKeepsItsColours)
{
    EXPECT_EQ(decoded(jpegWith(pressProfile()), "colour.jpg"),
        decoded(jpegWith(QByteArray()), "colour.jpg"));
}

// Fit mode decodes a large CMYK JPEG (progressive) reduced first and in
// full later: both go through the profile.
TEST(CmykProfileReduced, TheReducedAndTheFullDecodeBothConvert)
{
    const int brown[4] = { 102, 51, 204, 34 };
    const QByteArray jpeg = withJpegProfile(
        cmykJpeg(brown, { "ycckProgressive", true, true, true }, QSize(1600, 1200)),
        pressProfile());
    const forms::PicturePtr picture
        = pictures::decodePicture(jpeg, QStringLiteral("big.jpg"), QSize(200, 150));
    ASSERT_TRUE(picture->reduced());
    const double ink[4] = { 0.4, 0.2, 0.8, 34 / 255.0 };
    const std::array<double, 3> light = pressReflectance(ink);
    for (const QImage &image : { picture->image(), picture->inFull()->image() }) {
        const QRgb pixel = image.pixel(10, 10);
        EXPECT_NEAR(qRed(pixel), srgbLevel(light[0]), 4);
        EXPECT_NEAR(qGreen(pixel), srgbLevel(light[1]), 4);
        EXPECT_NEAR(qBlue(pixel), srgbLevel(light[2]), 4);
    }
}

} // namespace
