#include "icon_directory.h"

#include "pictures/byte_reader.h"

#include <climits>

namespace pictures {

namespace {

constexpr qint64 directoryHeaderSize = 6;
constexpr qint64 directoryEntrySize = 16;
// The BITMAPINFOHEADER, the only header an icon image has when it is no PNG.
constexpr quint32 bitmapInfoHeaderSize = 40;

bool isBitmapBitCount(quint16 bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

int pngBitsPerPixel(quint8 bitDepth, quint8 colourType)
{
    switch (colourType) {
    case 2: // RGB
        return bitDepth * 3;
    case 4: // grey with alpha
        return bitDepth * 2;
    case 6: // RGBA
        return bitDepth * 4;
    default: // grey, palette
        return bitDepth;
    }
}

// Describes one directory entry, or leaves index at -1 when its data is not in the file.
IconImageInfo describeEntry(const ByteReader &in, int index)
{
    IconImageInfo info;
    const qint64 entry = directoryHeaderSize + index * directoryEntrySize;
    const auto entryWidth = in.u8(entry);
    const auto entryHeight = in.u8(entry + 1);
    const auto entryBitCount = in.u16le(entry + 6);
    const auto offset = in.u32le(entry + 12);
    const auto type = in.u16le(2);
    if (!entryWidth || !entryHeight || !offset || !type)
        return info;

    static const char pngMagic[] = "\x89PNG\r\n\x1a\n";
    if (in.bytes(*offset, 8) == QByteArrayView(pngMagic, 8)) {
        const auto w = in.u32be(*offset + 16);
        const auto h = in.u32be(*offset + 20);
        const auto depth = in.u8(*offset + 24);
        const auto colourType = in.u8(*offset + 25);
        if (!w || !h || !depth || !colourType)
            return info;
        info.size = QSize(int(qMin<quint32>(*w, INT_MAX)), int(qMin<quint32>(*h, INT_MAX)));
        info.bitsPerPixel = pngBitsPerPixel(*depth, *colourType);
    } else {
        // A BMP info header without its file header; the height counts the
        // colour rows and the mask rows together.
        const auto headerWidth = in.s32le(*offset + 4);
        const auto headerHeight = in.s32le(*offset + 8);
        const auto headerSize = in.u32le(*offset);
        const auto headerBitCount = in.u16le(*offset + 14);
        if (!headerSize || !headerWidth || !headerHeight || !headerBitCount)
            return info;
        // Icon images carry a BITMAPINFOHEADER and one of the bitmap bit
        // counts; anything else is a damaged image the decoder would misread.
        if (*headerSize != bitmapInfoHeaderSize || !isBitmapBitCount(*headerBitCount))
            return info;
        // The decoder takes the directory's size and falls back on the header's
        // for a 0 (256 or more) there; do the same so the size is the one decoded.
        const int w = *entryWidth ? *entryWidth : qMax(0, *headerWidth);
        const int h = *entryHeight ? *entryHeight : qMax(0, *headerHeight / 2);
        info.size = QSize(w, h);
        const bool isIcon = *type == 1; // a cursor's entry holds its hotspot there
        info.bitsPerPixel = *headerBitCount ? *headerBitCount : (isIcon ? *entryBitCount : 0);
    }
    info.index = index;
    return info;
}

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

} // namespace

IconImageInfo bestIconImage(const QByteArray &data)
{
    const ByteReader in(data);
    IconImageInfo best;
    const auto count = in.u16le(4);
    if (!count)
        return best;
    for (int i = 0; i < *count; ++i) {
        const IconImageInfo candidate = describeEntry(in, i);
        if (candidate.index < 0)
            continue;
        const bool larger = area(candidate.size) > area(best.size);
        const bool sameSizeMoreColours
            = area(candidate.size) == area(best.size) && candidate.bitsPerPixel > best.bitsPerPixel;
        if (best.index < 0 || larger || sameSizeMoreColours)
            best = candidate;
    }
    return best;
}

} // namespace pictures
