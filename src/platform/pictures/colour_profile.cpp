#include "colour_profile.h"

#include "byte_reader.h"
#include "imaging/colour_conversion.h"
#include "pictures/formats/jpeg_markers.h"

namespace pictures {

namespace {

// Profiles larger than this are not real colour profiles of a picture.
constexpr qsizetype maxProfileBytes = 16 * 1024 * 1024;

// The profile of a BITMAPV4HEADER's or BITMAPV5HEADER's calibrated RGB
// space (bV4CSType LCS_CALIBRATED_RGB): its endpoints are the XYZ colours of
// full red, green and blue (2.30 fixed point), whose sum is the white, and
// each channel has a gamma (16.16 fixed point). Empty where a value is
// damaged (an endpoint without colour or negative, a gamma outside 0.2 to
// 5, primaries that span no space) — many writers leave them all zero.
QByteArray calibratedRgbProfile(const ByteReader &in, qsizetype header)
{
    constexpr double endpointUnit = 1 << 30;
    constexpr double gammaUnit = 1 << 16;
    CalibratedRgb space;
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 3; ++k) {
            const auto value = in.s32le(header + 60 + (c * 3 + k) * 4);
            if (!value || *value < 0)
                return {};
            space.endpoints[c][k] = *value / endpointUnit;
        }
    }
    for (int c = 0; c < 3; ++c) {
        const auto value = in.u32le(header + 96 + c * 4);
        const double gamma = value ? *value / gammaUnit : 0;
        if (!(gamma >= 0.2 && gamma <= 5))
            return {};
        space.gammas[c] = gamma;
    }
    return profileOfCalibratedRgb(space);
}

// A BITMAPV5HEADER with bV5CSType PROFILE_EMBEDDED: bV5ProfileData is the
// profile's offset from the start of that header, bV5ProfileSize its size.
// PROFILE_LINKED names a file; a picture never makes the viewer open one.
// A V4 or V5 header of a calibrated RGB space gives a profile made from it.
QByteArray bmpProfile(const QByteArray &data)
{
    constexpr qsizetype header = 14;
    constexpr quint32 v4HeaderSize = 108;
    constexpr quint32 v5HeaderSize = 124;
    constexpr quint32 profileEmbedded = 0x4D424544; // 'MBED'
    constexpr quint32 calibratedRgb = 0; // LCS_CALIBRATED_RGB
    const ByteReader in(data);
    const auto size = in.u32le(header);
    if (!size || *size < v4HeaderSize)
        return {};
    const auto type = in.u32le(header + 56);
    if (type && *type == calibratedRgb)
        return calibratedRgbProfile(in, header);
    if (*size < v5HeaderSize)
        return {};
    const auto offset = in.u32le(header + 112);
    const auto length = in.u32le(header + 116);
    if (!type || *type != profileEmbedded || !offset || !length || *length == 0
        || *length > quint32(maxProfileBytes))
        return {};
    const QByteArrayView bytes = in.bytes(header + qint64(*offset), qint64(*length));
    return bytes.isEmpty() ? QByteArray() : bytes.toByteArray();
}

// Skips a chain of GIF data sub-blocks; returns the offset after its
// terminator, or -1 when the data ends first. `collect`, where given, gets
// the blocks' bytes.
qsizetype skipSubBlocks(const ByteReader &in, qsizetype at, QByteArray *collect)
{
    for (;;) {
        const auto length = in.u8(at);
        if (!length)
            return -1;
        ++at;
        if (*length == 0)
            return at;
        if (!in.has(at, *length))
            return -1;
        if (collect) {
            if (collect->size() + *length > maxProfileBytes)
                return -1;
            collect->append(in.bytes(at, *length));
        }
        at += *length;
    }
}

// The application extension "ICCRGBG1" + "012", whose sub-blocks hold the
// profile; it may stand anywhere among the blocks, usually before the first
// image.
QByteArray gifProfile(const QByteArray &data)
{
    const ByteReader in(data);
    const auto flags = in.u8(10);
    if (!flags)
        return {};
    qsizetype at = 13;
    if (*flags & 0x80)
        at += 3 * (qsizetype(1) << ((*flags & 7) + 1));
    while (in.has(at, 1)) {
        const quint8 block = *in.u8(at);
        if (block == 0x3B) // trailer
            break;
        if (block == 0x21) {
            const auto label = in.u8(at + 1);
            if (!label)
                break;
            if (*label == 0xFF && in.u8(at + 2) == quint8(11)
                && in.bytes(at + 3, 11) == QByteArrayView("ICCRGBG1012")) {
                QByteArray profile;
                if (skipSubBlocks(in, at + 14, &profile) < 0)
                    return {};
                return profile;
            }
            at = skipSubBlocks(in, at + 2, nullptr);
        } else if (block == 0x2C) {
            const auto imageFlags = in.u8(at + 9);
            if (!imageFlags)
                break;
            at += 10;
            if (*imageFlags & 0x80)
                at += 3 * (qsizetype(1) << ((*imageFlags & 7) + 1));
            at = skipSubBlocks(in, at + 1, nullptr); // after the LZW code size
        } else {
            break;
        }
        if (at < 0)
            break;
    }
    return {};
}

} // namespace

QByteArray embeddedColourProfile(const QByteArray &data, const QByteArray &kind)
{
    if (kind == "jpeg")
        return jpegIccProfile(data, walkJpegMarkers(data));
    if (kind == "bmp")
        return bmpProfile(data);
    if (kind == "gif")
        return gifProfile(data);
    return {};
}

} // namespace pictures
