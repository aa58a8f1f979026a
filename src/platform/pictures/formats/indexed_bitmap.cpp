#include "indexed_bitmap.h"

#include "pictures/byte_reader.h"
#include "pictures/loading/picture_memory.h"

#include <QImageReader>

#include <cstring>

namespace pictures {

namespace {

// The bit count of a bitmap's info header, or 0.
int bitCountOf(const QByteArray &data)
{
    const ByteReader in(data);
    const auto infoSize = in.u32le(14);
    if (!infoSize)
        return 0;
    const auto bits = *infoSize == 12 ? in.u16le(24) : in.u16le(28);
    return bits ? int(*bits) : 0;
}

} // namespace

QImage readIndexedBitmapInPlace(QImageReader &reader, const QByteArray &data, bool *failed)
{
    *failed = false;
    const int bits = bitCountOf(data);
    const QSize size = reader.size();
    if ((bits != 4 && bits != 8) || size.isEmpty())
        return {};
    const int w = size.width(), h = size.height();
    QImage target = newPictureImage(w, h, QImage::Format_RGB32);
    if (target.isNull())
        return {};
    uchar *base = target.bits();
    const qsizetype indexedLine = (qsizetype(w) + 3) & ~qsizetype(3);
    const qsizetype targetLine = target.bytesPerLine();
    {
        // Qt's reader fills an image of the right size and format that it is
        // given: this one lies in the target's memory.
        // Pixels an RLE stream skips stay index 0, whatever the memory held.
        std::memset(base, 0, size_t(indexedLine) * size_t(h));
        QImage indexed(base, w, h, indexedLine, QImage::Format_Indexed8);
        if (!reader.read(&indexed) || indexed.isNull()) {
            *failed = true;
            return {};
        }
        if (indexed.constBits() != base || indexed.format() != QImage::Format_Indexed8)
            return indexed; // read into memory of its own: converted the general way
        QVector<QRgb> table = indexed.colorTable();
        table.resize(256, qRgb(0, 0, 0)); // an index past the table is black
        for (QRgb &colour : table)
            colour |= 0xFF000000u;
        // Bottom row first: a row's converted pixels land on index rows below
        // it, which are done, never on one not yet read. Each row goes
        // through Qt's own converter into a row of its own, then into place.
        QImage row(w, 1, QImage::Format_Indexed8);
        row.setColorTable(table);
        for (int y = h - 1; y >= 0; --y) {
            std::memcpy(row.bits(), base + y * indexedLine, size_t(w));
            const QImage converted = row.convertToFormat(QImage::Format_RGB32);
            std::memcpy(base + y * targetLine, converted.constBits(), size_t(w) * 4);
        }
    }
    return target;
}

} // namespace pictures
