// BMP and DIB: Windows bitmaps, plain or RLE: uncompressed 24- and 32-bit
// ones by our own row copier, the others by Qt's reader (4- and 8-bit ones
// straight into the paint format).

#include "decoding_steps.h"
#include "format_rows.h"
#include "imaging/colour_conversion.h"
#include "indexed_bitmap.h"
#include "pictures/byte_reader.h"
#include "pictures/colour_profile.h"
#include "plain_bitmap.h"

#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace pictures {

namespace {

constexpr qint64 trailingRoom = qint64(16) << 20; // appended data, thumbnails, metadata

struct BmpHeader {
    qint64 offset = 0, width = 0, height = 0, bits = 0;
    quint32 compression = 0;
    qint64 profileEnd = 0; // where an embedded profile ends, or 0
};

std::optional<BmpHeader> bmpHeader(const ByteReader &in)
{
    const auto offset = in.u32le(10);
    const auto infoSize = in.u32le(14);
    if (!offset || !infoSize)
        return std::nullopt;
    BmpHeader header;
    header.offset = *offset;
    if (*infoSize == 12) {
        const auto ow = in.u16le(18), oh = in.u16le(20), ob = in.u16le(24);
        if (!ow || !oh || !ob)
            return std::nullopt;
        header.width = *ow, header.height = *oh, header.bits = *ob;
    } else {
        const auto iw = in.s32le(18), ih = in.s32le(22);
        const auto ib = in.u16le(28);
        if (!iw || !ih || !ib)
            return std::nullopt;
        header.width = std::llabs(*iw), header.height = std::llabs(*ih), header.bits = *ib;
        header.compression = in.u32le(30).value_or(0);
        // A V5 header's embedded profile ('MBED'), at an offset from the header.
        constexpr quint32 embedded = 0x4D424544;
        if (*infoSize >= 124 && in.u32le(14 + 56) == embedded) {
            const auto at = in.u32le(14 + 112), size = in.u32le(14 + 116);
            if (at && size)
                header.profileEnd = 14 + qint64(*at) + *size;
        }
    }
    return header;
}

// The bytes an uncompressed BMP's decoder reads, or -1 for a compressed one
// (RLE, JPEG, PNG in a BMP) or a header that does not tell.
qint64 uncompressedBmpBytes(const std::optional<BmpHeader> &header)
{
    constexpr quint32 rgb = 0, bitFields = 3, alphaBitFields = 6;
    if (!header
        || (header->compression != rgb && header->compression != bitFields
            && header->compression != alphaBitFields))
        return -1;
    const qint64 rowBytes = (header->width * header->bits + 31) / 32 * 4;
    return std::max(header->offset + rowBytes * header->height, header->profileEnd);
}

qint64 bmpBound(const std::optional<BmpHeader> &header)
{
    if (!header)
        return -1;
    const qint64 rowBytes = (header->width * qMax<qint64>(header->bits, 8) + 31) / 32 * 4;
    // RLE can take a little more than the plain rows: twice them covers it.
    return header->offset + 2 * rowBytes * header->height + trailingRoom;
}

HeaderFacts readBmpHeader(const QByteArray &head)
{
    const ByteReader in(head);
    const std::optional<BmpHeader> header = bmpHeader(in);
    HeaderFacts facts;
    if (header && header->width <= INT_MAX && header->height <= INT_MAX)
        facts.size = QSize(int(header->width), int(header->height));
    facts.mostFileBytes = bmpBound(header);
    facts.readBytes = uncompressedBmpBytes(header);
    return facts;
}

constexpr quint32 compressionRle8 = 1;
constexpr quint32 compressionRle4 = 2;

// Follows an RLE pixel stream to its end-of-bitmap code.
bool rleStreamIsComplete(const ByteReader &in, qint64 pos, bool fourBit)
{
    while (in.has(pos, 2)) {
        const quint8 count = *in.u8(pos);
        const quint8 value = *in.u8(pos + 1);
        pos += 2;
        if (count > 0)
            continue; // an encoded run
        switch (value) {
        case 0: // end of line
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta: two more bytes
            pos += 2;
            break;
        default: { // an absolute run of `value` pixels, padded to a 16-bit boundary
            const qint64 bytes = fourBit ? (value + 1) / 2 : value;
            pos += (bytes + 1) & ~qint64(1);
            break;
        }
        }
    }
    return false;
}

// True when the BMP holds all the pixel rows its header declares (for RLE
// compression: when its pixel stream reaches the end-of-bitmap code). Qt
// decodes a cut-off bitmap without an error and fills the missing rows.
bool bmpIsComplete(const QByteArray &data)
{
    const ByteReader in(data);
    constexpr qint64 fileHeaderSize = 14;
    const auto pixelOffset = in.u32le(10);
    const auto infoSize = in.u32le(fileHeaderSize);
    if (!pixelOffset || !infoSize)
        return false;

    qint64 width = 0;
    qint64 height = 0;
    quint16 bitCount = 0;
    quint32 compression = 0;
    if (*infoSize == 12) { // the old OS/2 header
        const auto w = in.u16le(fileHeaderSize + 4);
        const auto h = in.u16le(fileHeaderSize + 6);
        const auto bits = in.u16le(fileHeaderSize + 10);
        if (!w || !h || !bits)
            return false;
        width = *w;
        height = *h;
        bitCount = *bits;
    } else {
        const auto w = in.s32le(fileHeaderSize + 4);
        const auto h = in.s32le(fileHeaderSize + 8);
        const auto bits = in.u16le(fileHeaderSize + 14);
        const auto comp = in.u32le(fileHeaderSize + 16);
        if (!w || !h || !bits || !comp)
            return false;
        width = std::llabs(*w);
        height = std::llabs(*h); // negative: rows stored top-down
        bitCount = *bits;
        compression = *comp;
    }

    if (compression == compressionRle8 || compression == compressionRle4)
        return rleStreamIsComplete(in, *pixelOffset, compression == compressionRle4);
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    // Compared by division: a damaged header's width, height and bit count
    // multiply past 64 bits.
    const qint64 available = in.size() - qint64(*pixelOffset);
    return available >= 0 && (height == 0 || rowBytes <= available / height);
}

// Whether an RLE bitmap's compressed pixel data could hold the picture its
// header describes. Qt decodes an RLE bitmap whose data is missing without
// an error and shows a picture of the background colour at the full size;
// this refuses such a file before anything of that size is allocated. Its
// stream must code at least one pixel in 256 of the picture; the rest may be
// skipped by deltas and line ends, but a stream that codes next to nothing
// is a file whose pixels are gone.
bool rleBitmapHasItsData(const QByteArray &data)
{
    constexpr qint64 fileHeaderSize = 14;
    const ByteReader in(data);
    const auto pixelOffset = in.u32le(10);
    const auto infoSize = in.u32le(fileHeaderSize);
    if (!pixelOffset || !infoSize || *infoSize < 40)
        return true; // not an RLE bitmap
    const auto w = in.s32le(fileHeaderSize + 4);
    const auto h = in.s32le(fileHeaderSize + 8);
    const auto compression = in.u32le(fileHeaderSize + 16);
    if (!w || !h || !compression || (*compression != 1 && *compression != 2))
        return true;
    const bool fourBit = *compression == 2;
    const qint64 pixels = std::llabs(qint64(*w)) * std::llabs(qint64(*h));

    qint64 coded = 0;
    qint64 pos = *pixelOffset;
    while (in.has(pos, 2)) {
        const quint8 count = *in.u8(pos);
        const quint8 value = *in.u8(pos + 1);
        pos += 2;
        if (count > 0) {
            coded += count;
            continue;
        }
        if (value == 1)
            break; // end of bitmap
        if (value == 0)
            continue; // end of line
        if (value == 2) { // delta
            pos += 2;
            continue;
        }
        coded += value; // an absolute run, padded to a 16-bit boundary
        const qint64 bytes = fourBit ? (value + 1) / 2 : value;
        pos += (bytes + 1) & ~qint64(1);
    }
    return coded > 0 && coded >= pixels / 256;
}

QString bmpIncompleteness(const QByteArray &data)
{
    if (!bmpIsComplete(data))
        return QStringLiteral("файл обрезан, рисунок не полон");
    if (!rleBitmapHasItsData(data))
        return QStringLiteral("в файле нет данных рисунка (их слишком мало для его размера)");
    return {};
}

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

// With the file's bytes given over, they go back to the system as the rows
// are read past them.
forms::PicturePtr decodeBmp(PictureContent &content, const DecodeRequest &request)
{
    QImageReader &reader = content.reader();
    const QByteArray &data = content.data();
    // Qt's reader gives a bitmap stored top down a negative height.
    QSize size = reader.size();
    size.setHeight(std::abs(size.height()));
    checkSize(size, request.displayName);
    refuseIncomplete(bmpFormat, data, request.displayName);
    // The profile is read before the pixels, which may take the file's
    // bytes away as they come.
    const QByteArray profile = bmpProfile(data);
    bool failed = false;
    QImage image = decodePlainBitmap(data, size, content.givenOver());
    if (image.isNull())
        image = readIndexedBitmapInPlace(reader, data, &failed);
    if (failed)
        refuseDamagedPixels(request.displayName);
    if (image.isNull())
        image = readOrRefuse(reader, request.displayName);
    return shownRasterPicture(std::move(image), profile, *request.display);
}

constexpr const char *names[] = { "BMP", "DIB" };
constexpr const char *extensions[] = { "bmp", "dib" };
constexpr const char *mimeTypes[] = { "image/bmp", "image/x-bmp", "image/x-ms-bmp" };
constexpr const char *readerKinds[] = { "bmp" };

} // namespace

const PictureFormat bmpFormat = {
    .names = names,
    .extensions = extensions,
    .mimeTypes = mimeTypes,
    .readerKinds = readerKinds,
    .startsLikeIt = [](const QByteArray &head) { return head.startsWith("BM"); },
    .readerTakesItByHeader = true,
    .readerReadsInOrder = true,
    .followRecords = nullptr,
    .recognises = [](PictureContent &content) { return readerDecides(content, readerKinds); },
    .readHeader = readBmpHeader,
    .mostDrawingBytes = 0,
    .colourProfile = bmpProfile,
    .incompleteness = bmpIncompleteness,
    .decode = decodeBmp,
};

} // namespace pictures
