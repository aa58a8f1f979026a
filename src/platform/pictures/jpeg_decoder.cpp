#include "jpeg_decoder.h"

#include "byte_reader.h"
#include "picture_memory.h"

#include <QTransform>

#include <algorithm>
#include <memory>
#include <turbojpeg.h>

namespace pictures {

namespace {

struct HandleCloser {
    void operator()(void *handle) const { tjDestroy(handle); }
};

// The orientation tag (0x0112) of the first IFD of an APP1 "Exif" segment.
int orientationInExif(const QByteArray &data, qsizetype start, qsizetype length)
{
    const ByteReader in(data);
    if (length < 14 || data.mid(start, 6) != QByteArray("Exif\0\0", 6))
        return 1;
    const qsizetype tiff = start + 6;
    const bool little = data.mid(tiff, 2) == "II";
    if (!little && data.mid(tiff, 2) != "MM")
        return 1;
    auto u16 = [&](qsizetype at) { return little ? in.u16le(at) : in.u16be(at); };
    auto u32 = [&](qsizetype at) { return little ? in.u32le(at) : in.u32be(at); };
    const auto ifd = u32(tiff + 4);
    if (!ifd || *ifd >= quint32(length))
        return 1;
    const qsizetype entries = tiff + qsizetype(*ifd);
    const auto count = u16(entries);
    if (!count)
        return 1;
    for (quint16 i = 0; i < *count && i < 256; ++i) {
        const qsizetype entry = entries + 2 + qsizetype(i) * 12;
        if (entry + 12 > start + length)
            break;
        if (u16(entry) == quint16(0x0112)) {
            const auto value = u16(entry + 8);
            return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
        }
    }
    return 1;
}

// Mirror or flip first, then a quarter turn clockwise: the order in which
// the orientations 1 to 8 are defined.
QImage upright(QImage image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.mirrored(false, true).transformed(QTransform().rotate(90));
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

} // namespace

int jpegExifOrientation(const QByteArray &data)
{
    const ByteReader in(data);
    qsizetype at = 2; // after SOI
    while (at + 4 <= data.size()) {
        const auto marker = in.u16be(at);
        const auto length = in.u16be(at + 2);
        if (!marker || !length || (*marker & 0xFF00) != 0xFF00)
            return 1;
        if (*marker == 0xFFDA) // start of scan: no more headers
            return 1;
        if (*marker == 0xFFE1)
            return orientationInExif(data, at + 4, qsizetype(*length) - 2);
        at += 2 + qsizetype(*length);
    }
    return 1;
}

namespace {

bool turnsAQuarter(int orientation) { return orientation >= 5; }

// Decodes at the scale that gives width × height (one of TurboJPEG's own
// scaled sizes), straight into the paint format.
QImage decodeAt(void *handle, const QByteArray &data, int width, int height)
{
    QImage image = newPictureImage(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    // A little-endian RGB32 pixel is B, G, R, 0xFF in memory.
    if (tjDecompress2(handle, bytes, static_cast<unsigned long>(data.size()), image.bits(), width,
            int(image.bytesPerLine()), height, TJPF_BGRX, 0)
        != 0)
        return {}; // also for a warning about corrupt data: the general way judges it
    return image;
}

// The width and height of the stored (not yet upright) picture, or an empty
// size where TurboJPEG will not decode it.
QSize storedSize(void *handle, const QByteArray &data)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, bytes, static_cast<unsigned long>(data.size()), &width, &height,
            &subsampling, &colorspace)
            != 0
        || colorspace == TJCS_CMYK || colorspace == TJCS_YCCK || width <= 0 || height <= 0)
        return {};
    return {width, height};
}

} // namespace

ReducedJpeg decodeJpegReduced(const QByteArray &data, QSize view)
{
    std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    if (!handle || view.isEmpty())
        return {};
    const QSize stored = storedSize(handle.get(), data);
    if (stored.isEmpty())
        return {};
    const int orientation = jpegExifOrientation(data);
    const QSize full = turnsAQuarter(orientation) ? stored.transposed() : stored;
    // The view shows the picture at s = min(view / full) of its size.
    const double shown
        = std::min(double(view.width()) / full.width(), double(view.height()) / full.height());
    if (shown >= 1)
        return {};

    int count = 0;
    const tjscalingfactor *factors = tjGetScalingFactors(&count);
    const tjscalingfactor *best = nullptr;
    for (int i = 0; i < count; ++i) {
        const double f = double(factors[i].num) / factors[i].denom;
        if (f >= shown && f < 1 && (!best || f < double(best->num) / best->denom))
            best = &factors[i];
    }
    if (!best)
        return {};
    const tjscalingfactor factor = *best;
    const int width = TJSCALED(stored.width(), factor);
    const int height = TJSCALED(stored.height(), factor);
    QImage image = decodeAt(handle.get(), data, width, height);
    if (image.isNull())
        return {};
    return {upright(std::move(image), orientation), full};
}

QImage decodeJpegUpright(const QByteArray &data)
{
    std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    if (!handle)
        return {};
    const QSize stored = storedSize(handle.get(), data);
    if (stored.isEmpty())
        return {};
    QImage image = decodeAt(handle.get(), data, stored.width(), stored.height());
    if (image.isNull())
        return {};
    return upright(std::move(image), jpegExifOrientation(data));
}

} // namespace pictures
