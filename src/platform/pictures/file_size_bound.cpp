/*
 * Estimates a picture file's greatest plausible length and its declared size from header fields
 * alone. Both entry points choose a format by the leading bytes, then share the BMP and GIF header
 * readers and the JPEG scan summary, so for those formats the bound and the size rest on the same
 * fields. Reads go through ByteReader, whose empty results become -1 for a bound or an invalid
 * size. Metafiles get a bound but no declared size.
 */
#include "file_size_bound.h"

#include "byte_reader.h"
#include "icon_directory.h"
#include "jpeg_scans.h"

#include <climits>
#include <cstdlib>
#include <optional>

namespace pictures {

namespace {

constexpr qint64 trailingRoom = qint64(16) << 20; // appended data, thumbnails, metadata

struct BmpHeader {
    qint64 offset = 0, width = 0, height = 0, bits = 0;
};

std::optional<BmpHeader> bmpHeader(const ByteReader &in)
{
    const auto offset = in.u32le(10);
    const auto infoSize = in.u32le(14);
    if (!offset || !infoSize)
        return std::nullopt;
    BmpHeader header;
    header.offset = *offset;
    // An info header of 12 bytes stores unsigned 16-bit dimensions, so the later fields sit at
    // other offsets than in the longer headers.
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
        // A negative height marks rows stored top down. Widening before the sign is dropped lets
        // -2147483648 become 2147483648, which declaredPictureSize then turns away as above
        // INT_MAX.
        header.width = std::llabs(*iw), header.height = std::llabs(*ih), header.bits = *ib;
    }
    return header;
}

qint64 bmpBound(const ByteReader &in)
{
    const std::optional<BmpHeader> header = bmpHeader(in);
    if (!header)
        return -1;
    // Rows are padded to four bytes. At least 8 bits a pixel are counted because an RLE run of one
    // pixel takes two bytes: 10 pixels at 4 bits count as 12 bytes, doubled to 24 below.
    const qint64 rowBytes = (header->width * qMax<qint64>(header->bits, 8) + 31) / 32 * 4;
    // RLE can take a little more than the plain rows: twice them covers it.
    return header->offset + 2 * rowBytes * header->height + trailingRoom;
}

qint64 jpegBound(const QByteArray &head)
{
    const JpegScans scans = summarizeJpegScans(head);
    if (scans.width <= 0 || scans.height <= 0)
        return -1;
    // Even quality 100 without subsampling stays well under 8 bytes a pixel.
    return 8 * qint64(scans.width) * scans.height + trailingRoom;
}

QSize gifScreen(const ByteReader &in)
{
    const auto w = in.u16le(6), h = in.u16le(8);
    return w && h ? QSize(*w, *h) : QSize();
}

qint64 gifBound(const ByteReader &in)
{
    const QSize screen = gifScreen(in);
    if (!screen.isValid())
        return -1;
    // Only the first frame is shown, but an animation keeps many more.
    return 64 * qint64(screen.width()) * screen.height() + trailingRoom;
}

qint64 iconBound(const ByteReader &in)
{
    const auto count = in.u16le(4);
    if (!count)
        return -1;
    // The bound is the furthest end of the directory or any image, as images may lie in any order.
    // One entry of 1000 bytes at offset 22 gives 1022, plus 1 MiB of room.
    qint64 end = 6 + 16 * qint64(*count);
    for (int i = 0; i < *count; ++i) {
        const auto bytes = in.u32le(6 + 16 * i + 8), offset = in.u32le(6 + 16 * i + 12);
        if (!bytes || !offset)
            return -1;
        end = qMax(end, qint64(*bytes) + *offset);
    }
    return end + (qint64(1) << 20);
}

} // namespace

qint64 plausibleFileBytes(const QByteArray &head)
{
    const ByteReader in(head);
    const QByteArrayView start = in.bytes(0, 4);
    if (start.isEmpty())
        return -1;
    if (start.startsWith("BM"))
        return bmpBound(in);
    if (start.startsWith("\xFF\xD8"))
        return jpegBound(head);
    if (start.startsWith("GIF8"))
        return gifBound(in);
    // The explicit length matters: without it the literal would end at its first zero byte, and an
    // empty prefix matches every file.
    if (head.startsWith(QByteArray("\0\0\1\0", 4)) || head.startsWith(QByteArray("\0\0\2\0", 4)))
        return iconBound(in);
    // An EMF says its size in its header; a WMF in 16-bit words.
    if (in.u32le(0) == 1u && in.u32le(40) == 0x464D4520u) {
        const auto bytes = in.u32le(48);
        return bytes ? qint64(*bytes) + (qint64(1) << 20) : -1;
    }
    // A placeable WMF has 22 bytes before its standard header, which shifts the offsets below; a
    // plain one starts at 0.
    const qint64 placeable = in.u32le(0) == 0x9AC6CDD7u ? 22 : 0;
    const auto type = in.u16le(placeable), headerWords = in.u16le(placeable + 2);
    if (type && headerWords && (*type == 1 || *type == 2) && *headerWords == 9) {
        const auto words = in.u32le(placeable + 6);
        // The word count leaves out the placeable part: 1000 words after it give 22 + 2000 bytes,
        // plus 1 MiB.
        return words ? placeable + 2 * qint64(*words) + (qint64(1) << 20) : -1;
    }
    return -1;
}

QSize declaredPictureSize(const QByteArray &data)
{
    const ByteReader in(data);
    if (data.startsWith("BM")) {
        const std::optional<BmpHeader> header = bmpHeader(in);
        return header && header->width <= INT_MAX && header->height <= INT_MAX
            ? QSize(int(header->width), int(header->height))
            : QSize();
    }
    if (data.startsWith("\xFF\xD8")) {
        const JpegScans scans = summarizeJpegScans(data);
        return QSize(scans.width, scans.height);
    }
    if (data.startsWith("GIF8"))
        return gifScreen(in);
    if (data.startsWith(QByteArray("\0\0\1\0", 4)) || data.startsWith(QByteArray("\0\0\2\0", 4)))
        return bestIconImage(data).size;
    return {};
}

} // namespace pictures
