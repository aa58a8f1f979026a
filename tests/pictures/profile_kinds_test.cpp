// Colour spaces beyond RGB profiles: a grey picture's grey profile, a CMYK
// JPEG's CMYK profile and a bitmap header's calibrated RGB space each
// convert the picture to the display's colours; damaged descriptions leave
// it as it is without them.

#include "../support/profile_pictures.h"

#include "pictures/colour_profile.h"
#include "pictures/picture_decoder.h"

#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>

namespace {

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

QByteArray savedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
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

void PrintTo(const GreyCase &c, std::ostream *os)
{
    *os << c.name;
}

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

void PrintTo(const DamagedSpace &c, std::ostream *os)
{
    *os << c.name;
}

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

} // namespace
