#include "plain_bitmap.h"

#include "pictures/byte_reader.h"
#include "pictures/loading/picture_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace pictures {

namespace {

constexpr qint64 fileHeaderBytes = 14;
constexpr quint32 infoHeaderBytes = 40;
constexpr quint32 uncompressed = 0; // BI_RGB

struct PlainHeader {
    qint64 pixelsAt = 0;
    int width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
};

bool readPlainHeader(const QByteArray &data, PlainHeader *header)
{
    const ByteReader in(data);
    if (!data.startsWith("BM") || in.u32le(fileHeaderBytes) != infoHeaderBytes)
        return false;
    const auto pixelsAt = in.u32le(10);
    const auto width = in.s32le(fileHeaderBytes + 4), height = in.s32le(fileHeaderBytes + 8);
    const auto planes = in.u16le(fileHeaderBytes + 12), bits = in.u16le(fileHeaderBytes + 14);
    const auto compression = in.u32le(fileHeaderBytes + 16);
    if (!pixelsAt || !width || !height || !planes || !bits || !compression)
        return false;
    // Rows that start inside the headers are left to Qt's reader, as is
    // anything but plain rows of 24 or 32 bits.
    if (*pixelsAt < fileHeaderBytes + infoHeaderBytes || *width <= 0 || *height == 0
        || *height == INT_MIN || *planes != 1 || (*bits != 24 && *bits != 32)
        || *compression != uncompressed)
        return false;
    header->pixelsAt = *pixelsAt;
    header->width = *width;
    header->topDown = *height < 0;
    header->height = header->topDown ? -*height : *height;
    header->bits = *bits;
    return true;
}

// Blue, green, red in the file; 0xFFRRGGBB in the picture. Four bytes are
// read at a time where the row has them (its padding, or the next pixel).
void rowFrom24Bits(const uchar *from, quint32 *to, int width, qsizetype rowBytes)
{
    int x = 0;
    for (; x < width && qsizetype(x) * 3 + 4 <= rowBytes; ++x) {
        quint32 pixel;
        std::memcpy(&pixel, from + qsizetype(x) * 3, 4);
        to[x] = qFromLittleEndian(pixel) | 0xFF000000u;
    }
    for (; x < width; ++x) {
        const uchar *p = from + qsizetype(x) * 3;
        to[x] = 0xFF000000u | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
    }
}

// The fourth byte of each pixel is no alpha in this header: it is left out.
void rowFrom32Bits(const uchar *from, quint32 *to, int width)
{
    for (int x = 0; x < width; ++x) {
        quint32 pixel;
        std::memcpy(&pixel, from + qsizetype(x) * 4, 4);
        to[x] = qFromLittleEndian(pixel) | 0xFF000000u;
    }
}

// Gives the whole pages of data[from, to) back to the system; returns where
// the pages given back end (from, where none was whole).
qsizetype releaseRead(const QByteArray &data, qsizetype from, qsizetype to)
{
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<uintptr_t>(data.constData());
    const uintptr_t start = (base + uintptr_t(from) + page - 1) & ~(page - 1);
    const uintptr_t end = (base + uintptr_t(to)) & ~(page - 1);
    if (end <= start)
        return from;
    ::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
    return qsizetype(end - base);
}

// Rows read between two returns of their pages.
constexpr qsizetype releaseEveryBytes = qsizetype(1) << 20;

} // namespace

QImage decodePlainBitmap(const QByteArray &data, QSize size, bool givenOver)
{
    PlainHeader header;
    if (!readPlainHeader(data, &header) || size != QSize(header.width, header.height))
        return {};
    const qsizetype rowBytes = (qsizetype(header.width) * header.bits + 31) / 32 * 4;
    if (header.pixelsAt > data.size() || rowBytes > (data.size() - header.pixelsAt) / header.height)
        return {};
    QImage image = newPictureImage(header.width, header.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto *rows = reinterpret_cast<const uchar *>(data.constData()) + header.pixelsAt;
    qsizetype released = 0;
    // In the file's order, so that the bytes behind can go.
    for (int row = 0; row < header.height; ++row) {
        const int y = header.topDown ? row : header.height - 1 - row;
        auto *to = reinterpret_cast<quint32 *>(image.scanLine(y));
        const uchar *from = rows + qsizetype(row) * rowBytes;
        if (header.bits == 24)
            rowFrom24Bits(from, to, header.width, rowBytes);
        else
            rowFrom32Bits(from, to, header.width);
        const qsizetype done = header.pixelsAt + qsizetype(row + 1) * rowBytes;
        if (givenOver && done - released >= releaseEveryBytes)
            released = releaseRead(data, released, done);
    }
    return image;
}

} // namespace pictures
