#include "truncation.h"

#include "byte_reader.h"
#include "pictures/formats/gif_blocks.h"

#include <cstdlib>

namespace pictures {

namespace {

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

} // namespace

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

bool gifIsComplete(const QByteArray &data)
{
    const ByteReader in(data);
    const auto screenFields = in.u8(10);
    if (!screenFields)
        return false;
    qint64 pos = 13 + gifColourTableBytes(*screenFields);
    bool sawImage = false;
    for (;;) {
        const auto introducer = in.u8(pos);
        if (!introducer || *introducer == 0x3B) // the end, or the trailer
            return sawImage;
        if (*introducer == 0x21) { // extension: label, then sub-blocks
            pos += 2;
            if (gifSubBlocks(in, pos) < 0)
                return false;
        } else if (*introducer == 0x2C) { // image: descriptor, table, code size, data
            const auto imageFields = in.u8(pos + 9);
            if (!imageFields)
                return false;
            pos += 10 + gifColourTableBytes(*imageFields) + 1;
            // LZW data always holds at least its end code, so an image whose
            // first block is the terminator has lost its pixels.
            const auto firstBlock = in.u8(pos);
            if (!firstBlock || *firstBlock == 0)
                return false;
            if (gifSubBlocks(in, pos) < 0)
                return false;
            sawImage = true;
        } else { // garbage: before any image the file is no GIF, after one Qt stops there
            return sawImage;
        }
    }
}

bool iconIsComplete(const QByteArray &data)
{
    constexpr qint64 directoryHeaderSize = 6;
    constexpr qint64 directoryEntrySize = 16;
    const ByteReader in(data);
    const auto count = in.u16le(4);
    if (!count || !in.has(directoryHeaderSize, *count * directoryEntrySize))
        return false;
    for (int i = 0; i < *count; ++i) {
        const qint64 entry = directoryHeaderSize + i * directoryEntrySize;
        const quint32 bytes = *in.u32le(entry + 8);
        const quint32 offset = *in.u32le(entry + 12);
        if (!in.has(offset, bytes))
            return false;
    }
    return true;
}

} // namespace pictures
