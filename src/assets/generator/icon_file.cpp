/*
 * Builds a Windows icon or cursor file in memory from a list of images. encodeIconFile has
 * encodeBitmap turn each image into a header, an optional palette, a colour bitmap and a one-bit
 * mask, then writes the file header, one directory entry per image and the bitmaps. The bitmaps
 * come first in time but last in the file, because the directory holds their sizes and offsets.
 */
#include "icon_file.h"

#include "palette.h"

#include <QtEndian>
#include <stdexcept>

namespace assetgen {

namespace {

// Stores the low 16 bits with the low byte first, whatever the byte order of the machine.
void put16(QByteArray &out, int value)
{
    const quint16 v = qToLittleEndian(static_cast<quint16>(value));
    out.append(reinterpret_cast<const char *>(&v), 2);
}

void put32(QByteArray &out, quint32 value)
{
    const quint32 v = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&v), 4);
}

// Rows are padded to whole groups of 4 bytes. A 17-pixel row at 4 bits has 68 bits, and (68 + 31)
// / 32 = 3 groups make 12 bytes.
int rowBytes(int width, int bits)
{
    return ((width * bits + 31) / 32) * 4;
}

QList<QRgb> paletteFor(const IconImage &entry)
{
    if (entry.bitsPerPixel == 4)
        return vgaPalette();
    // Index 0 stays black: masked pixels point at it, so the colour bitmap adds nothing
    // where the mask lets the background through.
    QList<QRgb> palette { qRgb(0, 0, 0) };
    palette += medianCutPalette(entry.image, 255);
    // The directory and bitmap headers announce a full table, so an image with fewer colours is
    // filled up with black to exactly 256 entries.
    while (palette.size() < 256)
        palette.push_back(qRgb(0, 0, 0));
    return palette;
}

QByteArray encodeBitmap(const IconImage &entry)
{
    // This format holds colours not multiplied by alpha, and its lines can be read directly as
    // QRgb.
    const QImage img = entry.image.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height(), bits = entry.bitsPerPixel;
    if (bits != 4 && bits != 8 && bits != 32)
        throw std::invalid_argument("icon entries are 4, 8 or 32 bits per pixel");
    const QList<QRgb> palette = bits == 32 ? QList<QRgb> {} : paletteFor(entry);
    const int colourRow = rowBytes(w, bits), maskRow = rowBytes(w, 1);

    QByteArray out;
    put32(out, 40);
    put32(out, static_cast<quint32>(w));
    // The height counts the colour bitmap and the mask stacked together, hence twice the image's.
    put32(out, static_cast<quint32>(h * 2));
    put16(out, 1);
    put16(out, bits);
    put32(out, 0); // no compression
    put32(out, static_cast<quint32>((colourRow + maskRow) * h));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0); // every palette entry is present
    put32(out, 0);
    for (QRgb c : palette) {
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
        out.append('\0');
    }

    // Rows run bottom-up in both bitmaps.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(colourRow, '\0');
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            if (bits == 32) {
                row[x * 4 + 0] = static_cast<char>(qBlue(p));
                row[x * 4 + 1] = static_cast<char>(qGreen(p));
                row[x * 4 + 2] = static_cast<char>(qRed(p));
                row[x * 4 + 3] = static_cast<char>(qAlpha(p));
                continue;
            }
            const int index = qAlpha(p) == 0 ? 0 : nearestIndex(palette, p);
            // At 4 bits two pixels share a byte, the left one in the high half: pixels 2 and 3
            // both go to byte 1.
            if (bits == 8)
                row[x] = static_cast<char>(index);
            else
                row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 ? index : index << 4));
        }
        out += row;
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskRow, '\0');
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Only fully transparent pixels are masked. The leftmost pixel is the top bit, so x =
            // 9 sets 0x40 in byte 1.
            if (qAlpha(line[x]) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out += row;
    }
    return out;
}

} // namespace

QByteArray encodeIconFile(const QList<IconImage> &images, IconFileKind kind)
{
    QList<QByteArray> bitmaps;
    for (const auto &entry : images)
        bitmaps.push_back(encodeBitmap(entry));

    QByteArray out;
    put16(out, 0);
    put16(out, static_cast<int>(kind));
    put16(out, static_cast<int>(images.size()));
    // The first bitmap follows the 6-byte header and the 16-byte entries: with two images it
    // starts at 38.
    quint32 offset = 6 + 16 * static_cast<quint32>(images.size());
    for (int i = 0; i < images.size(); ++i) {
        const IconImage &entry = images[i];
        // The field is one byte wide, and 0 stands for 256.
        out.append(static_cast<char>(entry.image.width() >= 256 ? 0 : entry.image.width()));
        out.append(static_cast<char>(entry.image.height() >= 256 ? 0 : entry.image.height()));
        out.append(static_cast<char>(entry.bitsPerPixel == 4 ? 16 : 0));
        out.append('\0');
        // Cursors keep the hotspot in the two fields where icons keep planes and bit depth.
        if (kind == IconFileKind::Cursor) {
            put16(out, entry.hotspot.x());
            put16(out, entry.hotspot.y());
        } else {
            put16(out, 1);
            put16(out, entry.bitsPerPixel);
        }
        put32(out, static_cast<quint32>(bitmaps[i].size()));
        put32(out, offset);
        offset += static_cast<quint32>(bitmaps[i].size());
    }
    // Must follow the order of the directory, since the offsets were added up that way.
    for (const auto &bitmap : bitmaps)
        out += bitmap;
    return out;
}

} // namespace assetgen
