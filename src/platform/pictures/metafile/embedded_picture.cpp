#include "embedded_picture.h"

#include "playback_limits.h"

#include "pictures/formats/jpeg_decoder.h"
#include "pictures/formats/jpeg_markers.h"

#include <QBuffer>
#include <QImageReader>

namespace pictures::metafile {

namespace {

bool isJpeg(const QByteArray &data)
{
    return data.size() >= 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8
        && uchar(data[2]) == 0xFF;
}

bool withinBitmapLimits(QSize size)
{
    return size.isValid() && !size.isEmpty() && size.width() <= kMaxBitmapSide
        && size.height() <= kMaxBitmapSide
        && std::int64_t(size.width()) * size.height() <= kMaxBitmapPixels;
}

// Whether Qt's reader decodes the picture a row at a time when asked for a
// smaller size: a PNG of 8-bit RGB or RGBA, not interlaced. For the rest it
// makes the whole picture first.
bool decodedByRows(const QByteArray &data)
{
    static const char png[] = "\x89PNG\r\n\x1a\n";
    if (data.size() < 33 || !data.startsWith(QByteArray::fromRawData(png, 8)))
        return false;
    const int depth = uchar(data[24]);
    const int colour = uchar(data[25]);
    const int interlace = uchar(data[28]);
    return depth == 8 && (colour == 2 || colour == 6) && interlace == 0;
}

// The most a picture that is made whole before it is made smaller may take.
constexpr std::int64_t kMaxWholeDecodeBytes = 64LL << 20;

// The size a picture of `full` pixels is decoded at.
QSize decodedSize(QSize full, QSize within)
{
    return within.isValid() ? full.boundedTo(within).expandedTo(QSize(1, 1)) : full;
}

} // namespace

QSize embeddedPictureSize(const QByteArray &data)
{
    if (isJpeg(data)) {
        // From its frame header, by the walk of its markers (never through
        // Qt's reader, whose marker saving is slow on files of many segments).
        const JpegScans scans = walkJpegMarkers(data).scans;
        const QSize size(scans.width, scans.height);
        return withinBitmapLimits(size) ? size : QSize();
    }
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return withinBitmapLimits(size) ? size : QSize();
}

EmbeddedPicture decodeEmbeddedPicture(const QByteArray &data, QSize within)
{
    EmbeddedPicture out;
    if (isJpeg(data)) {
        ReducedJpeg reduced = decodeJpegReduced(data, within.isValid() ? within : QSize());
        out.fullSize = reduced.fullSize;
        if (!withinBitmapLimits(out.fullSize))
            return EmbeddedPicture();
        QImage image = reduced.image.isNull() ? decodeJpegUpright(data) : std::move(reduced.image);
        const QSize size = decodedSize(out.fullSize, within);
        if (!image.isNull() && image.size() != size)
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        out.image = std::move(image);
        return out;
    }
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    out.fullSize = reader.size();
    if (!withinBitmapLimits(out.fullSize))
        return EmbeddedPicture();
    const QSize size = decodedSize(out.fullSize, within);
    // A picture made whole first, 16-bit ones at 8 bytes a pixel, is not
    // decoded where that is more than a picture drawn in a metafile may take.
    if (size != out.fullSize && !decodedByRows(data)
        && std::int64_t(out.fullSize.width()) * out.fullSize.height() * 8 > kMaxWholeDecodeBytes)
        return EmbeddedPicture { QImage(), out.fullSize };
    if (size != out.fullSize)
        reader.setScaledSize(size);
    out.image = reader.read();
    if (!out.image.isNull() && out.image.size() != size)
        out.image = out.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return out;
}

} // namespace pictures::metafile
