/*
 * Converts the pixels of 32-bit pictures in place from the colours of their ICC profile to those
 * of the display, using Little CMS. An RGB picture goes through precomputed tables when both
 * profiles are a matrix with curves, and through the engine's own transform otherwise; a grey
 * picture goes through one table of 256 colours. CMYK pictures have their own entry point, which
 * falls back to plain arithmetic when no transform can be made. DisplayColours hands out a copy of
 * the display's profile under a lock, so a conversion under way keeps the profile it began with.
 */
#include "colour_conversion.h"

#include "parallel_rows.h"

#include <emmintrin.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pictures {

namespace {

// Little CMS hands out profiles and transforms alike as void pointers; the different deleters keep
// the two owning types from being mixed up.
struct ProfileCloser {
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void *transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

struct CurveFreer {
    void operator()(cmsToneCurve *curve) const { cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

} // namespace

// Builds an ICC profile from the XYZ endpoints and gammas of the three channels. White is the sum
// of the endpoints, as all three channels at full strength give it. An empty result means that the
// values describe no usable space or that the engine failed.
QByteArray profileOfCalibratedRgb(const CalibratedRgb &space)
{
    cmsCIExyY primaries[3];
    double white[3] = { 0, 0, 0 };
    for (int c = 0; c < 3; ++c) {
        const double *xyz = space.endpoints[c];
        for (int k = 0; k < 3; ++k)
            white[k] += xyz[k];
        const double sum = xyz[0] + xyz[1] + xyz[2];
        // Written as negations so that NaN is refused too. The sum is a divisor below, and a
        // chromaticity with y at zero cannot be turned back into XYZ.
        if (!(sum > 1e-6) || !(xyz[1] > 0))
            return {};
        // XYZ of 0.4124, 0.2126, 0.0193 sums to 0.6443 and gives x 0.640, y 0.330. The brightness
        // is dropped here, since the engine scales the primaries to add up to the white point.
        primaries[c] = { xyz[0] / sum, xyz[1] / sum, 1.0 };
    }
    const double whiteSum = white[0] + white[1] + white[2];
    const cmsCIExyY whitePoint { white[0] / whiteSum, white[1] / whiteSum, 1.0 };
    Curve curves[3];
    for (int c = 0; c < 3; ++c) {
        curves[c].reset(cmsBuildGamma(nullptr, space.gammas[c]));
        if (!curves[c])
            return {};
    }
    const cmsCIExyYTRIPLE triple { primaries[0], primaries[1], primaries[2] };
    cmsToneCurve *const transfer[3] = { curves[0].get(), curves[1].get(), curves[2].get() };
    const Profile profile(cmsCreateRGBProfile(&whitePoint, &triple, transfer));
    // The first save, without a buffer, only reports the size; the second fills the bytes.
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(qsizetype(size), '\0');
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return {};
    return bytes;
}

namespace {

// Empty bytes stand for sRGB here, so callers to whom an empty profile means none must test for
// that first. Bytes that are no profile give null.
Profile openProfile(const QByteArray &icc)
{
    if (icc.isEmpty())
        return Profile(cmsCreate_sRGBProfile());
    return Profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
}

// A display profile that cannot be read or is not RGB is replaced by sRGB, since the output is
// always written as blue, green and red.
Profile displayProfile(const DisplayColours &display)
{
    Profile profile = openProfile(display.profile());
    if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData)
        profile = openProfile(QByteArray());
    return profile;
}

// An RGB profile made of a matrix and three tone curves (most camera, phone
// and display profiles) converts exactly as the sum of three per-channel
// contributions: out = encode(M · (decodeR(r), decodeG(g), decodeB(b))).
// The contributions are tables of 256 entries, the encoding a table indexed
// by the linear value, so a pixel costs three lookups and two additions.
constexpr int linearSteps = 1 << 14; // linear 0..1 as 0..linearSteps-1
// Full strength is stored as 16383 × 16 = 262128. Each table entry is then off by at most 1/32 of
// a linear step, and the three are added before the extra bits are rounded away.
constexpr int fractionBits = 4; // the contributions' extra precision

// The tables take 60 KB, so the object belongs on the heap. Each column entry is four 32-bit
// numbers, 16 bytes in all, which with the alignment of the array lets every entry be read by an
// aligned load.
struct SeparableTransform {
    // [byte of the pixel: blue, green, red][value] → contribution to the
    // linear blue, green and red of the result, and a zero.
    alignas(16) std::array<std::array<std::array<int32_t, 4>, 256>, 3> columns;
    // [byte: blue, green, red][linear index] → the 8-bit result.
    std::array<std::array<uint8_t, linearSteps>, 3> encode;
    // Whether the three encodings are the same table (as the display's
    // three curves usually are): one table stays in the nearest cache.
    bool oneEncoding = false;

    // Converts a single pixel and leaves its fourth byte alone. It serves as the probe for
    // changesColours, so its arithmetic must stay the same as that of applyRow.
    void apply(uchar *pixel) const
    {
        __m128i sum
            = _mm_load_si128(reinterpret_cast<const __m128i *>(columns[0][pixel[0]].data()));
        sum = _mm_add_epi32(
            sum, _mm_load_si128(reinterpret_cast<const __m128i *>(columns[1][pixel[1]].data())));
        sum = _mm_add_epi32(
            sum, _mm_load_si128(reinterpret_cast<const __m128i *>(columns[2][pixel[2]].data())));
        // Adding half a step before the shift rounds to nearest: 100 becomes 108 >> 4 = 6. The
        // shift keeps the sign, so a negative sum stays negative until it is clipped to 0.
        sum = _mm_srai_epi32(
            _mm_add_epi32(sum, _mm_set1_epi32(1 << (fractionBits - 1))), fractionBits);
        // Saturate to 16 bits, then clip out-of-gamut values to 0..1.
        __m128i clipped = _mm_packs_epi32(sum, sum);
        clipped = _mm_max_epi16(clipped, _mm_setzero_si128());
        clipped = _mm_min_epi16(clipped, _mm_set1_epi16(linearSteps - 1));
        // The clipping above is what keeps these indices inside the tables; colours outside the
        // display's range would otherwise read past either end.
        pixel[0] = encode[0][size_t(_mm_extract_epi16(clipped, 0))];
        pixel[1] = encode[1][size_t(_mm_extract_epi16(clipped, 1))];
        pixel[2] = encode[2][size_t(_mm_extract_epi16(clipped, 2))];
    }

    // The same over a row of 4-byte pixels, each read and written whole.
    void applyRow(uchar *line, int width) const
    {
        const __m128i round = _mm_set1_epi32(1 << (fractionBits - 1));
        const __m128i top = _mm_set1_epi16(linearSteps - 1);
        for (int x = 0; x < width; ++x) {
            uint32_t pixel;
            // Copied as one number, whose low byte is blue on the little-endian processors that
            // have these instructions.
            std::memcpy(&pixel, line + x * 4, 4);
            __m128i sum = _mm_load_si128(
                reinterpret_cast<const __m128i *>(columns[0][pixel & 0xff].data()));
            sum = _mm_add_epi32(sum,
                _mm_load_si128(
                    reinterpret_cast<const __m128i *>(columns[1][(pixel >> 8) & 0xff].data())));
            sum = _mm_add_epi32(sum,
                _mm_load_si128(
                    reinterpret_cast<const __m128i *>(columns[2][(pixel >> 16) & 0xff].data())));
            sum = _mm_srai_epi32(_mm_add_epi32(sum, round), fractionBits);
            __m128i clipped = _mm_packs_epi32(sum, sum);
            clipped = _mm_max_epi16(clipped, _mm_setzero_si128());
            clipped = _mm_min_epi16(clipped, top);
            // The low 64 bits hold four 16-bit indices: blue, green, red and the unused zero.
            const uint64_t indices = uint64_t(_mm_cvtsi128_si64(clipped));
            const uint8_t *blue = encode[0].data();
            const uint8_t *green = oneEncoding ? blue : encode[1].data();
            const uint8_t *red = oneEncoding ? blue : encode[2].data();
            // The top byte, the alpha, is carried over from the source pixel.
            pixel = (pixel & 0xff000000u) | uint32_t(blue[indices & 0xffff])
                | uint32_t(green[(indices >> 16) & 0xffff]) << 8
                | uint32_t(red[(indices >> 32) & 0xffff]) << 16;
            std::memcpy(line + x * 4, &pixel, 4);
        }
    }
};

struct Matrix {
    double m[3][3];
};

// The colorants of a matrix profile as columns (in the profile connection
// space, so two profiles' matrices combine directly).
bool colorantMatrix(void *profile, Matrix &out)
{
    const cmsTagSignature tags[3]
        = { cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag };
    for (int c = 0; c < 3; ++c) {
        // The tag's data belongs to the profile and must not be freed here; null means that the
        // profile lacks the tag.
        const auto *xyz = static_cast<const cmsCIEXYZ *>(cmsReadTag(profile, tags[c]));
        if (!xyz)
            return false;
        out.m[0][c] = xyz->X;
        out.m[1][c] = xyz->Y;
        out.m[2][c] = xyz->Z;
    }
    return true;
}

// The adjugate divided by the determinant. A determinant near zero means that the three colorants
// lie in one plane and cannot be told apart, so there is no inverse; sRGB's is about 0.16. The
// result must be another matrix than the input, which is read to the end.
bool invert(const Matrix &a, Matrix &out)
{
    const auto &m = a.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
        + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::abs(det) < 1e-12)
        return false;
    out.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    out.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    out.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return true;
}

// Builds the tables for source to linear, linear to the display's linear, and that to display
// bytes. Null is no error: the caller then uses the engine's general transform.
std::unique_ptr<SeparableTransform> separableTransform(void *source, void *target)
{
    if (!cmsIsMatrixShaper(source) || !cmsIsMatrixShaper(target))
        return nullptr;
    Matrix from, to, toInverse;
    if (!colorantMatrix(source, from) || !colorantMatrix(target, to) || !invert(to, toInverse))
        return nullptr;
    const cmsTagSignature curves[3] = { cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag };
    auto t = std::make_unique<SeparableTransform>();
    // Pixel bytes are blue, green, red; the matrices' channels red, green, blue.
    for (int channel = 0; channel < 3; ++channel) {
        const auto *decode = static_cast<const cmsToneCurve *>(cmsReadTag(source, curves[channel]));
        const auto *targetCurve
            = static_cast<const cmsToneCurve *>(cmsReadTag(target, curves[channel]));
        if (!decode || !targetCurve)
            return nullptr;
        // The target's curve leads from stored value to linear light; encoding needs the opposite
        // direction. Unlike the two curves read from the profiles, this one is a new object and is
        // owned here.
        const Curve encode(cmsReverseToneCurve(targetCurve));
        if (!encode)
            return nullptr;
        // Red is channel 0 in the matrices but byte 2 in the pixel, and blue the reverse.
        const int byte = 2 - channel;
        for (int v = 0; v < 256; ++v) {
            const double linear = cmsEvalToneCurveFloat(decode, cmsFloat32Number(v / 255.0));
            for (int out = 0; out < 3; ++out) {
                double contribution = 0;
                // One element of the combined matrix, the inverse target times the source: how
                // much of this source channel goes into that output channel.
                for (int k = 0; k < 3; ++k)
                    contribution += toInverse.m[out][k] * from.m[k][channel];
                // With equal profiles the matrix is the identity: red 255 stores 262128 for red
                // and 0 for the others. In apply that rounds to index 16383, whose encoding is 255
                // again.
                t->columns[size_t(byte)][size_t(v)][size_t(2 - out)] = int32_t(
                    std::lround(linear * contribution * (linearSteps - 1) * (1 << fractionBits)));
            }
            t->columns[size_t(byte)][size_t(v)][3] = 0;
        }
        // Index i stands for the linear value i / 16383. A reversed curve can stray slightly
        // outside 0 to 1, hence the clamp before narrowing to a byte.
        for (int i = 0; i < linearSteps; ++i) {
            const double value = cmsEvalToneCurveFloat(
                encode.get(), cmsFloat32Number(double(i) / (linearSteps - 1)));
            t->encode[size_t(byte)][size_t(i)]
                = uint8_t(std::clamp(std::lround(value * 255.0), 0L, 255L));
        }
    }
    t->oneEncoding = t->encode[0] == t->encode[1] && t->encode[0] == t->encode[2];
    return t;
}

// Whether a transform leaves every colour within one level of itself (an
// sRGB profile shown on an sRGB screen): then the picture is left alone.
template <typename Apply> bool changesColours(const Apply &apply)
{
    // Steps of 15 include both 0 and 255, giving 18 levels per channel and 5832 probes at most;
    // the first colour that moves by more than one level ends the search.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                uchar pixel[4] = { uchar(b), uchar(g), uchar(r), 255 };
                apply(pixel);
                if (std::abs(pixel[0] - b) > 1 || std::abs(pixel[1] - g) > 1
                    || std::abs(pixel[2] - r) > 1)
                    return true;
            }
    return false;
}

// Unpremultiplies a transparent picture for the time its colours change.
template <typename Change> void changeUnpremultiplied(QImage &image, const Change &change)
{
    // The curves are not linear, so they need the true colour: full red at alpha 128 is stored
    // premultiplied as 128 and would convert as a dark red. The format change may move the pixels,
    // so the callback must fetch its pointer itself.
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    if (premultiplied)
        image.convertTo(QImage::Format_ARGB32);
    change();
    if (premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
}

// Whether every pixel's three colour bytes are alike: a grey picture.
bool isGreyPicture(const QImage &image)
{
    // Reads whole 32-bit pixels, so the picture must be in such a format. Alpha plays no part, and
    // the first coloured pixel ends the scan.
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            if (((p >> 16) & 0xff) != (p & 0xff) || ((p >> 8) & 0xff) != (p & 0xff))
                return false;
        }
    }
    return true;
}

// A grey profile describes the one channel of a grey picture (decoded with
// its three colour bytes alike): each of the 256 levels converts once, and
// every pixel takes its level's colour. A grey profile on a colour picture
// does not fit it and is ignored, as is one whose levels come out as they
// are (an sRGB-tone grey on an sRGB display).
bool convertGreyPicture(QImage &image, void *source, const DisplayColours &display)
{
    const Profile target = displayProfile(display);
    if (!target)
        return false;
    const Transform transform(cmsCreateTransform(
        source, TYPE_GRAY_8, target.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    if (!transform)
        return false;
    std::array<uchar, 256> levels;
    for (int v = 0; v < 256; ++v)
        levels[size_t(v)] = uchar(v);
    std::array<std::array<uchar, 4>, 256> colours {};
    // One call converts all 256 levels, treating them as a row of grey pixels.
    cmsDoTransform(transform.get(), levels.data(), colours.data(), 256);
    bool changes = false;
    std::array<QRgb, 256> table;
    for (int v = 0; v < 256; ++v) {
        const auto &c = colours[size_t(v)];
        for (int channel = 0; channel < 3; ++channel)
            changes = changes || std::abs(int(c[size_t(channel)]) - v) > 1;
        table[size_t(v)] = qRgb(c[2], c[1], c[0]);
    }
    // The levels are judged first, as that costs nothing more; the scan of the whole picture
    // follows only when a conversion would show.
    if (!changes || !isGreyPicture(image))
        return false;
    changeUnpremultiplied(image, [&] {
        // Fetched once, before the rows are handed out, because bits() may detach the picture from
        // its shared copies.
        uchar *bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        const int width = image.width();
        forRows(image.height(), double(width) * image.height() * 2, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
                // Any colour byte would do as the index, since all three are alike. Alpha stays:
                // 0x80404040 with a table entry of 0xff424140 becomes 0x80424140.
                for (int x = 0; x < width; ++x)
                    line[x] = (line[x] & 0xff000000u) | (table[line[x] & 0xff] & 0x00ffffffu);
            }
        });
    });
    return true;
}

} // namespace

DisplayColours::DisplayColours(QByteArray icc)
    : icc_(std::move(icc))
{
}

// Takes effect for conversions that start afterwards; pictures already converted are not touched.
void DisplayColours::setProfile(QByteArray icc)
{
    const std::lock_guard lock(mutex_);
    icc_ = std::move(icc);
}

// Returns a copy, since a reference would be read after the lock is released.
QByteArray DisplayColours::profile() const
{
    const std::lock_guard lock(mutex_);
    return icc_;
}

std::shared_ptr<const DisplayColours> srgbDisplay()
{
    // Made at the first call and shared by all callers; the language guarantees a single
    // initialisation even when several threads arrive at once.
    static const auto srgb = std::make_shared<const DisplayColours>();
    return srgb;
}

// True means that the pixels were changed. On false they are as they were, whether the profile did
// not fit, could not be used or would make no visible difference.
bool convertToDisplayColours(
    QImage &image, const QByteArray &profile, const DisplayColours &display)
{
    if (profile.isEmpty() || image.isNull())
        return false;
    const QImage::Format format = image.format();
    // These formats keep blue, green, red and alpha in that byte order, which both the tables and
    // the engine's pixel type rely on.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied
        && format != QImage::Format_ARGB32)
        return false;
    const Profile source = openProfile(profile);
    if (source && cmsGetColorSpace(source.get()) == cmsSigGrayData)
        return convertGreyPicture(image, source.get(), display);
    // A profile of another kind, such as CMYK, does not describe these pixels and is ignored.
    if (!source || cmsGetColorSpace(source.get()) != cmsSigRgbData)
        return false;
    const Profile target = displayProfile(display);
    if (!target)
        return false;

    std::function<void(uchar *)> apply;
    const std::unique_ptr<SeparableTransform> separable
        = separableTransform(source.get(), target.get());
    // Filled only when there are no tables. Without the engine's one-pixel cache, several rows may
    // go through it at the same time; copying alpha keeps the transparency.
    Transform general;
    if (separable) {
        apply = [&](uchar *pixel) { separable->apply(pixel); };
    } else {
        // Profiles made of lookup tables go through the colour engine itself.
        general.reset(cmsCreateTransform(source.get(), TYPE_BGRA_8, target.get(), TYPE_BGRA_8,
            INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE));
        if (!general)
            return false;
        apply = [&](uchar *pixel) { cmsDoTransform(general.get(), pixel, pixel, 1); };
    }
    // Decided on sample colours before any pixel is touched, which spares an unaffected picture
    // the whole pass.
    if (!changesColours(apply))
        return false;

    // Transparent pictures convert their colours unpremultiplied.
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
    if (premultiplied)
        image.convertTo(QImage::Format_ARGB32);
    // Must come after the format change, which may give the picture new memory.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    forRows(image.height(), double(width) * image.height() * 8, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            uchar *line = bits + y * stride;
            if (separable) {
                separable->applyRow(line, width);
            } else {
                cmsDoTransform(general.get(), line, line, cmsUInt32Number(width));
            }
        }
    });
    if (premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return true;
}

namespace {

// Null, for a missing or unsuitable profile, sends the caller to its plain arithmetic. The
// reversed pixel type reads 255 as no ink and 0 as full ink. Both profiles may close on return,
// since a finished transform no longer needs them.
Transform cmykTransform(const QByteArray &profile, const DisplayColours &display)
{
    if (profile.isEmpty())
        return nullptr;
    const Profile source = openProfile(profile);
    if (!source || cmsGetColorSpace(source.get()) != cmsSigCmykData)
        return nullptr;
    const Profile target = displayProfile(display);
    if (!target)
        return nullptr;
    return Transform(cmsCreateTransform(source.get(), TYPE_CMYK_8_REV, target.get(), TYPE_BGRA_8,
        INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
}

} // namespace

// Asks beforehand whether the bytes are a CMYK profile that can serve as input with the perceptual
// intent, the one cmykTransform uses.
bool isCmykColourProfile(const QByteArray &profile)
{
    if (profile.isEmpty())
        return false;
    const Profile source = openProfile(profile);
    return source && cmsGetColorSpace(source.get()) == cmsSigCmykData
        && cmsIsIntentSupported(source.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
}

// On entry the four bytes of a pixel are inverted cyan, magenta, yellow and black; on return they
// are an opaque colour. A second call on the same picture would take colours for inks.
void convertCmykToDisplayColours(
    QImage &image, const QByteArray &profile, const DisplayColours &display)
{
    if (image.isNull() || image.depth() != 32)
        return;
    const Transform transform = cmykTransform(profile, display);
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width();
    forRows(image.height(), double(width) * image.height() * 40, [&](int begin, int end) {
        // Converting in place would leave the black ink standing as alpha. This buffer starts out
        // opaque and is separate for each range of rows, so ranges do not overwrite one another.
        std::vector<uint32_t> converted(size_t(width), 0xff000000u);
        for (int y = begin; y < end; ++y) {
            uchar *line = bits + y * stride;
            if (transform) {
                // The colour engine leaves the fourth byte of its output alone.
                cmsDoTransform(transform.get(), line, converted.data(), cmsUInt32Number(width));
                std::memcpy(line, converted.data(), size_t(width) * 4);
                continue;
            }
            for (int x = 0; x < width; ++x) {
                uchar *p = line + x * 4;
                const int k = p[3];
                // Each inverted ink is dimmed by the inverted black: bytes 255, 128, 0 with black
                // at 200 give red 200, green 100 and blue 0. Four bytes of 255, no ink at all,
                // give white.
                const QRgb rgb = qRgb(k * p[0] / 255, k * p[1] / 255, k * p[2] / 255);
                std::memcpy(p, &rgb, 4);
            }
        }
    });
}

} // namespace pictures
