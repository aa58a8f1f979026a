#include "dib.h"

#include "embedded_picture.h"
#include "playback_limits.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace pictures::metafile {

namespace {

// Values of the compression field at offset 16 of a long header. A 12-byte header has no such
// field and stays at BiRgb.
enum Compression : std::uint32_t {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiJpeg = 4,
    BiPng = 5,
    BiAlphaBitfields = 6,
};

// Works at any alignment. The caller must already know that four bytes are there.
std::uint32_t read32(const char *p)
{
    return qFromLittleEndian<std::uint32_t>(p);
}

std::uint16_t read16(const char *p)
{
    return qFromLittleEndian<std::uint16_t>(p);
}

struct DibHeader {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // positive: rows stored bottom-up
    int bitCount = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t imageBytes = 0; // biSizeImage: 0 for uncompressed pixels
    // These stay zero for headers shorter than 52 bytes.
    std::uint32_t masks[4] = { 0, 0, 0, 0 }; // red, green, blue, alpha
};

DibHeader readHeader(const DibSpan &span)
{
    if (!span.header || span.headerBytes < 12)
        refuseRecord(QStringLiteral("заголовок рисунка короче 12 байт"));
    DibHeader h;
    h.size = read32(span.header);
    if (h.size == 12) {
        h.width = read16(span.header + 4);
        h.height = read16(span.header + 6);
        h.bitCount = read16(span.header + 10);
        return h;
    }
    if (h.size < 40 || h.size > 1024 || h.size > span.headerBytes)
        refuseRecord(QStringLiteral("неверный размер заголовка рисунка (%1 байт)").arg(h.size));
    h.width = qFromLittleEndian<std::int32_t>(span.header + 4);
    h.height = qFromLittleEndian<std::int32_t>(span.header + 8);
    h.bitCount = read16(span.header + 14);
    h.compression = read32(span.header + 16);
    h.imageBytes = read32(span.header + 20);
    h.colorsUsed = read32(span.header + 32);
    if (h.size >= 52) {
        for (int i = 0; i < (h.size >= 56 ? 4 : 3); ++i)
            h.masks[i] = read32(span.header + 40 + 4 * i);
    }
    return h;
}

// Bytes are stored blue, green, red, so 00 80 FF gives red 255, green 128, blue 0. A fourth byte
// is not read, which lets three-byte and four-byte entries share this.
QColor colorFromQuad(const char *p, int entrySize)
{
    Q_UNUSED(entrySize);
    return QColor(uchar(p[2]), uchar(p[1]), uchar(p[0]));
}

// Expands a channel mask's value to 0..255.
int maskedChannel(std::uint32_t pixel, std::uint32_t mask)
{
    // An empty mask would shift by 32 and then divide by zero.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t maximum = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    // Adding half the maximum rounds to nearest: mask 0x7C00 has maximum 31, so a value of 16
    // gives (4080 + 15) / 31 = 132.
    return int((std::uint64_t(value) * 255 + maximum / 2) / maximum);
}

// RLE8 and RLE4 pixels as one palette index per pixel, each row of them
// that `wants` asks for (by its number counted from the first stored) given
// to `giveRow` once it is done; rows the data leaves out are index 0. The
// pixels of the other rows are stepped over, not written.
template <typename WantsRow, typename GiveRow>
void expandRle(const char *data, std::size_t bytes, int width, int height, bool fourBit,
    WantsRow wants, GiveRow giveRow)
{
    std::vector<std::uint8_t> line(std::size_t(width), 0);
    std::size_t pos = 0;
    int x = 0;
    int y = 0;
    bool keep = height > 0 && wants(0);
    auto put = [&](std::uint8_t index) {
        if (x < width)
            line[std::size_t(x)] = index;
        ++x;
    };
    auto skip = [&](int pixels) { x += std::min(pixels, std::max(0, width - x)); };
    auto nextRow = [&] {
        if (keep) {
            giveRow(y, line.data());
            std::fill(line.begin(), line.end(), std::uint8_t(0));
        }
        ++y;
        keep = y < height && wants(y);
    };
    while (pos + 1 < bytes && y < height) {
        const std::uint8_t count = std::uint8_t(data[pos]);
        const std::uint8_t value = std::uint8_t(data[pos + 1]);
        pos += 2;
        if (count > 0) {
            if (!keep) {
                skip(count);
                continue;
            }
            for (int i = 0; i < count && x < width; ++i)
                put(fourBit ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            nextRow();
            x = 0;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (pos + 1 >= bytes)
                break;
            x += std::uint8_t(data[pos]);
            for (int down = std::uint8_t(data[pos + 1]); down > 0 && y < height; --down)
                nextRow();
            pos += 2;
        } else { // a run of literal pixels, padded to a 16-bit boundary
            const int literal = value;
            const std::size_t literalBytes = fourBit ? std::size_t(literal + 1) / 2 : literal;
            if (pos + literalBytes > bytes)
                break;
            if (!keep)
                skip(literal);
            for (int i = 0; keep && i < literal && x < width; ++i) {
                const std::uint8_t b = std::uint8_t(data[pos + (fourBit ? i / 2 : i)]);
                put(fourBit ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            pos += (literalBytes + 1) & ~std::size_t(1);
        }
    }
    while (y < height)
        nextRow();
}

// Takes the rows of a bitmap as they are decoded and keeps them within a
// smaller size where it is given one: each pixel of the result the average
// of up to 4 × 4 pixels spread evenly over the box of the bitmap it covers
// (premultiplied, where the rows have alpha), so that the work follows the
// result's size; the rows it does not sample need not be decoded at all.
// Rows come in one direction, up or down.
class RowShrinker {
public:
    RowShrinker(QSize full, QSize within, QImage::Format format)
        : full_(full)
        , out_(within.isValid() ? within.boundedTo(full).expandedTo(QSize(1, 1)) : full)
        , image_(out_, format)
    {
        if (image_.isNull())
            refuseTooComplex(QStringLiteral("нет памяти для рисунка %1 × %2")
                                 .arg(out_.width())
                                 .arg(out_.height()));
        image_.fill(Qt::black);
        if (out_ == full_)
            return;
        rowOf_.assign(std::size_t(full.height()), -1);
        for (int y = 0; y < out_.height(); ++y)
            for (int at : samples(y, out_.height(), full.height()))
                rowOf_[std::size_t(at)] = y;
        perColumn_.assign(std::size_t(out_.width()), 0);
        for (int x = 0; x < out_.width(); ++x) {
            for (int at : samples(x, out_.width(), full.width())) {
                columns_.push_back({ at, x });
                ++perColumn_[std::size_t(x)];
            }
        }
        sums_.assign(std::size_t(out_.width()) * 4, 0);
    }

    // Whether row y (counted from the top) is wanted.
    bool wants(int y) const { return out_ == full_ || rowOf_[std::size_t(y)] >= 0; }

    void put(int y, const QRgb *row)
    {
        if (out_ == full_) {
            std::memcpy(image_.scanLine(y), row, std::size_t(full_.width()) * 4);
            return;
        }
        const int target = rowOf_[std::size_t(y)];
        if (target < 0)
            return;
        if (target != row_)
            flush();
        row_ = target;
        ++rows_;
        for (const Column &c : columns_) {
            std::uint64_t *sum = sums_.data() + 4 * c.out;
            const QRgb colour = row[c.at];
            sum[0] += qAlpha(colour);
            sum[1] += qRed(colour);
            sum[2] += qGreen(colour);
            sum[3] += qBlue(colour);
        }
    }

    QImage take()
    {
        flush();
        return std::move(image_);
    }

private:
    struct Column {
        int at; // in the bitmap
        int out; // in the result
    };

    // The pixels of the bitmap that stand for pixel i of n of the result, of `size` in all.
    static std::vector<int> samples(int i, int n, int size)
    {
        const std::int64_t from = std::int64_t(i) * size / n;
        const std::int64_t to = std::max(from + 1, std::int64_t(i + 1) * size / n);
        const std::int64_t count = std::min<std::int64_t>(to - from, 4);
        std::vector<int> out;
        for (std::int64_t k = 0; k < count; ++k)
            out.push_back(int(from + ((2 * k + 1) * (to - from)) / (2 * count)));
        return out;
    }

    void flush()
    {
        if (row_ < 0 || rows_ == 0)
            return;
        auto *out = reinterpret_cast<QRgb *>(image_.scanLine(row_));
        for (int x = 0; x < out_.width(); ++x) {
            const std::uint64_t n = std::uint64_t(perColumn_[std::size_t(x)]) * rows_;
            const std::uint64_t *sum = sums_.data() + 4 * x;
            out[x] = qRgba(int(sum[1] / n), int(sum[2] / n), int(sum[3] / n), int(sum[0] / n));
        }
        std::fill(sums_.begin(), sums_.end(), 0);
        rows_ = 0;
    }

    QSize full_;
    QSize out_;
    QImage image_;
    std::vector<int> rowOf_; // the result's row each of the bitmap's stands for; -1: none
    std::vector<Column> columns_;
    std::vector<int> perColumn_; // samples in each of the result's columns
    std::vector<std::uint64_t> sums_;
    int row_ = -1;
    std::uint64_t rows_ = 0;
};

QImage decodeCompressedPicture(const char *data, std::size_t bytes, QSize within)
{
    return decodeEmbeddedPicture(QByteArray::fromRawData(data, qsizetype(bytes)), within).image;
}

// A DIB's size in pixels, and which way its rows are stored.
struct DibExtent {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
};

// The header's size, refused where it asks for an absurd bitmap.
DibExtent checkedExtent(const DibHeader &h)
{
    DibExtent e;
    e.topDown = h.height < 0;
    e.width = h.width;
    e.height = e.topDown ? -h.height : h.height;
    if (e.width <= 0 || e.height <= 0 || e.width > kMaxBitmapSide || e.height > kMaxBitmapSide
        || e.width * e.height > kMaxBitmapPixels)
        refuseRecord(QStringLiteral("рисунок размером %1 × %2").arg(e.width).arg(e.height));
    return e;
}

// A JPEG or PNG carried as a DIB's pixels: the picture's own size is what
// counts; the header's may differ.
QImage decodeCarriedPicture(const DibSpan &span, const DibHeader &h, DibFacts *facts, QSize within)
{
    const QImage picture = span.bits
        ? decodeCompressedPicture(span.bits, span.bitsBytes, within)
        : decodeCompressedPicture(span.header + h.size, span.headerBytes - h.size, within);
    if (facts && !picture.isNull())
        facts->size = picture.size();
    return picture;
}

// Whether the depth and compression are ones the rows are decoded from.
bool knownPixelFormat(const DibHeader &h)
{
    const int bpp = h.bitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    if (h.compression != BiRgb && h.compression != BiBitfields && h.compression != BiAlphaBitfields
        && h.compression != BiRle8 && h.compression != BiRle4)
        return false;
    if ((h.compression == BiRle8 && bpp != 8) || (h.compression == BiRle4 && bpp != 4))
        return false;
    return true;
}

// The red, green, blue and alpha masks of 16- and 32-bit pixels: the
// header's, those that follow a short header, or the default ones. Returns
// where the colour table starts.
std::size_t readMasks(const DibHeader &h, const DibSpan &span, std::uint32_t (&masks)[4])
{
    std::copy(std::begin(h.masks), std::end(h.masks), std::begin(masks));
    std::size_t tableOffset = h.size;
    const bool bitfields = h.compression == BiBitfields || h.compression == BiAlphaBitfields;
    if (bitfields && h.size == 40) { // the masks follow a short header
        const int maskCount = h.compression == BiAlphaBitfields ? 4 : 3;
        if (span.headerBytes < 40 + std::size_t(maskCount) * 4)
            refuseRecord(QStringLiteral("маски цветов рисунка за концом записи"));
        for (int i = 0; i < maskCount; ++i)
            masks[i] = read32(span.header + 40 + 4 * i);
        tableOffset += std::size_t(maskCount) * 4;
    }
    if (!bitfields) {
        if (h.bitCount == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000;
            masks[1] = 0x00FF00;
            masks[2] = 0x0000FF;
        }
        masks[3] = 0;
    }
    return tableOffset;
}

// Where the colour table and the pixels lie.
struct PixelRun {
    std::uint64_t storedColors = 0; // entries the table really holds
    const char *bits = nullptr;
    std::size_t bitsBytes = 0;
};

PixelRun locatePixels(const DibHeader &h, const DibSpan &span, std::size_t tableOffset,
    std::size_t entrySize, std::uint64_t stride, std::int64_t height)
{
    const int bpp = h.bitCount;
    const std::uint64_t declaredColors
        = h.colorsUsed != 0 ? h.colorsUsed : (bpp <= 8 ? (1u << bpp) : 0u);
    if (declaredColors > 65536)
        refuseRecord(QStringLiteral("таблица из %1 цветов").arg(declaredColors));
    // A table shorter than the header says (biClrUsed 0 before fewer than
    // 2^bpp colours, as some writers leave it) gives the colours it has and
    // the rest are black. Where the pixels follow the table in the same run
    // of bytes, they are the run's last bytes then.
    PixelRun run;
    run.storedColors = declaredColors;
    run.bits = span.bits;
    run.bitsBytes = span.bitsBytes;
    const std::uint64_t room = span.headerBytes - tableOffset;
    if (run.storedColors * entrySize > room) {
        std::uint64_t pixelBytes = 0;
        if (!run.bits) {
            const bool rle = h.compression == BiRle8 || h.compression == BiRle4;
            pixelBytes = rle ? h.imageBytes : stride * std::uint64_t(height);
            if (pixelBytes == 0 || pixelBytes > room)
                refuseRecord(QStringLiteral("таблица цветов рисунка за концом записи"));
            run.bits = span.header + span.headerBytes - pixelBytes;
            run.bitsBytes = std::size_t(pixelBytes);
        }
        run.storedColors = (room - pixelBytes) / entrySize;
    }
    if (!run.bits) {
        const std::uint64_t tableBytes = run.storedColors * entrySize;
        run.bits = span.header + tableOffset + tableBytes;
        run.bitsBytes = span.headerBytes - std::size_t(tableOffset + tableBytes);
    }
    return run;
}

// The colours of the palette indices of a DIB of up to 8 bits a pixel (empty
// for deeper ones): its own table's, or with PaletteIndices the entries of
// the device context's palette it names; missing ones are black.
QVector<QRgb> colourTable(const DibSpan &span, int bpp, std::size_t tableOffset,
    std::uint64_t storedColors, std::size_t entrySize, DibColors colors, const GdiPalette &palette)
{
    QVector<QRgb> table;
    if (bpp > 8)
        return table;
    table.resize(1 << bpp);
    table.fill(qRgb(0, 0, 0));
    const std::uint64_t usable = std::min<std::uint64_t>(storedColors, std::uint64_t(1) << bpp);
    for (std::uint64_t i = 0; i < usable; ++i) {
        const char *entry = span.header + tableOffset + i * entrySize;
        if (colors == DibColors::PaletteIndices) {
            const int index = read16(entry);
            if (index < palette.entries.size())
                table[int(i)] = palette.entries[index].rgb();
        } else {
            table[int(i)] = colorFromQuad(entry, int(entrySize)).rgb();
        }
    }
    return table;
}

// One stored row of uncompressed pixels as RGB.
void decodeRow(const uchar *in, std::int64_t width, int bpp, const QVector<QRgb> &table,
    const std::uint32_t (&masks)[4], QRgb *out)
{
    for (int x = 0; x < width; ++x) {
        switch (bpp) {
        case 1:
            out[x] = table[(in[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            out[x] = table[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
            break;
        case 8:
            out[x] = table[in[x]];
            break;
        case 16: {
            const std::uint32_t px = std::uint32_t(in[2 * x]) | (std::uint32_t(in[2 * x + 1]) << 8);
            out[x] = qRgb(maskedChannel(px, masks[0]), maskedChannel(px, masks[1]),
                maskedChannel(px, masks[2]));
            break;
        }
        case 24:
            out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            break;
        case 32: {
            std::uint32_t px;
            std::memcpy(&px, in + 4 * x, 4);
            px = qFromLittleEndian(px);
            out[x] = qRgb(maskedChannel(px, masks[0]), maskedChannel(px, masks[1]),
                maskedChannel(px, masks[2]));
            break;
        }
        }
    }
}

} // namespace

QImage decodeDib(const DibSpan &span, DibColors colors, const GdiPalette &palette, DibFacts *facts,
    QSize within, bool alpha)
{
    const DibHeader h = readHeader(span);
    const DibExtent extent = checkedExtent(h);
    const std::int64_t width = extent.width;
    const std::int64_t height = extent.height;
    const bool topDown = extent.topDown;
    if (facts) {
        facts->bottomUp = !topDown;
        facts->size = QSize(int(width), int(height));
    }
    if (h.compression == BiJpeg || h.compression == BiPng)
        return decodeCarriedPicture(span, h, facts, within);
    if (!knownPixelFormat(h))
        return QImage();

    const int bpp = h.bitCount;
    std::uint32_t masks[4];
    const std::size_t tableOffset = readMasks(h, span, masks);
    const std::size_t entrySize = h.size == 12 ? 3 : (colors == DibColors::PaletteIndices ? 2 : 4);
    const std::uint64_t stride = ((std::uint64_t(width) * bpp + 31) / 32) * 4;
    const PixelRun run = locatePixels(h, span, tableOffset, entrySize, stride, height);
    const QVector<QRgb> table
        = colourTable(span, bpp, tableOffset, run.storedColors, entrySize, colors, palette);

    const std::uint64_t rowsPresent = std::min<std::uint64_t>(height, run.bitsBytes / stride);
    // 32-bit rows of premultiplied BGRA keep their alpha where asked (the
    // pixels of AlphaBlend), when they are all there.
    const bool keepAlpha = alpha && bpp == 32 && h.compression != BiRle8 && h.compression != BiRle4
        && rowsPresent == std::uint64_t(height);
    RowShrinker shrinker(QSize(int(width), int(height)), within,
        keepAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    std::vector<QRgb> decoded(static_cast<std::size_t>(width));
    QRgb *out = decoded.data();
    auto imageRow
        = [&](std::int64_t stored) { return int(topDown ? stored : height - 1 - stored); };

    if (h.compression == BiRle8 || h.compression == BiRle4) {
        expandRle(
            run.bits, run.bitsBytes, int(width), int(height), h.compression == BiRle4,
            [&](int row) { return shrinker.wants(imageRow(row)); },
            [&](int row, const std::uint8_t *in) {
                for (int x = 0; x < width; ++x)
                    out[x] = table[in[x] & ((1 << bpp) - 1)];
                shrinker.put(imageRow(row), out);
            });
        return shrinker.take();
    }

    for (std::uint64_t row = 0; row < rowsPresent; ++row) {
        if (!shrinker.wants(imageRow(std::int64_t(row))))
            continue;
        const auto *in = reinterpret_cast<const uchar *>(run.bits + row * stride);
        if (keepAlpha) {
            for (int x = 0; x < width; ++x)
                out[x] = qFromLittleEndian<std::uint32_t>(in + 4 * x);
        } else {
            decodeRow(in, width, bpp, table, masks, out);
        }
        shrinker.put(imageRow(std::int64_t(row)), out);
    }
    return shrinker.take();
}

QImage decodePackedDib(const char *data, std::size_t bytes, DibColors colors,
    const GdiPalette &palette, DibFacts *facts, QSize within)
{
    DibSpan span;
    span.header = data;
    span.headerBytes = bytes;
    return decodeDib(span, colors, palette, facts, within);
}

QSize dibSize(const DibSpan &span)
{
    const DibHeader h = readHeader(span);
    return QSize(int(std::clamp<std::int64_t>(h.width, 0, kMaxBitmapSide)),
        int(std::clamp<std::int64_t>(h.height < 0 ? -h.height : h.height, 0, kMaxBitmapSide)));
}

QRectF sourceInDecoded(const QRectF &source, QSize full, QSize decoded)
{
    if (full == decoded || full.isEmpty())
        return source;
    const double kx = double(decoded.width()) / full.width();
    const double ky = double(decoded.height()) / full.height();
    return QRectF(source.x() * kx, source.y() * ky, source.width() * kx, source.height() * ky);
}

QSize decodeSizeFor(QSize full, const QRectF &source, const QSizeF &shown, QSize picture)
{
    if (full.isEmpty())
        return full;
    const QRectF part = source.normalized();
    // Pixels of the picture a pixel of the bitmap covers, each way.
    const double across = part.width() > 0 ? std::abs(shown.width()) / part.width() : 1;
    const double down = part.height() > 0 ? std::abs(shown.height()) / part.height() : 1;
    double w = std::min(double(full.width()), std::ceil(full.width() * across));
    double h = std::min(double(full.height()), std::ceil(full.height() * down));
    const double most
        = std::max(double(picture.width()) * picture.height(), double(kMaxShownBitmapPixels));
    if (w * h > most) {
        const double k = std::sqrt(most / (w * h));
        w = std::floor(w * k);
        h = std::floor(h * k);
    }
    if (!std::isfinite(w) || !std::isfinite(h))
        return QSize(1, 1);
    return QSize(std::max(1, int(w)), std::max(1, int(h)));
}

} // namespace pictures::metafile
