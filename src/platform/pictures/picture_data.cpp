/*
 * Estimates from the compressed stream alone, decoding no pixels, whether it is long enough for
 * the size in its header. The two checks share no state, and each walks its data with a 64-bit
 * position. They differ on input they cannot follow: the GIF walk mostly answers false, while the
 * bitmap check passes whatever is not RLE. decodeRaster calls them after its completeness check
 * and before it reads pixels.
 */
#include "picture_data.h"

#include "byte_reader.h"
#include "gif_blocks.h"

#include <cstdlib>

namespace pictures {

bool gifFirstImageHasItsData(const QByteArray &data)
{
    const ByteReader in(data);
    const auto screenFields = in.u8(10);
    if (!screenFields)
        return false;
    qint64 pos = 13 + gifColourTableBytes(*screenFields);
    for (;;) {
        const auto introducer = in.u8(pos);
        if (!introducer)
            return false;
        if (*introducer == 0x21) { // an extension: label, then sub-blocks
            pos += 2;
            if (gifSubBlocks(in, pos) < 0)
                return false;
            continue;
        }
        if (*introducer != 0x2C)
            return false;
        const auto width = in.u16le(pos + 5);
        const auto height = in.u16le(pos + 7);
        const auto fields = in.u8(pos + 9);
        if (!width || !height || !fields)
            return false;
        pos += 10 + gifColourTableBytes(*fields);
        const auto codeSize = in.u8(pos);
        if (!codeSize)
            return false;
        ++pos;
        const qint64 bytes = gifSubBlocks(in, pos);
        if (bytes < 0)
            return true; // cut off: the completeness check says so
        // The starting code width is used throughout, though codes may grow to 12 bits, so the
        // count errs towards accepting. With code size 8, 100 bytes give 800 / 9 = 88 codes,
        // enough for 360448 pixels: 600 × 600 passes, 1000 × 1000 does not.
        const qint64 bitsPerCode = qBound(qint64(2), qint64(*codeSize) + 1, qint64(12));
        const qint64 codes = bytes * 8 / bitsPerCode;
        return qint64(*width) * *height <= codes * 4096;
    }
}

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
    // Height may be negative for a top-down bitmap; widening first keeps the lowest 32-bit value
    // from overflowing.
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
        // Five 4-bit pixels take 3 bytes, padded to 4.
        const qint64 bytes = fourBit ? (value + 1) / 2 : value;
        pos += (bytes + 1) & ~qint64(1);
    }
    // Below 256 pixels the quotient is 0, so an empty stream needs its own test.
    return coded > 0 && coded >= pixels / 256;
}

} // namespace pictures
