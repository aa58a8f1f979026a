#include "embedded_picture.h"

#include "playback_limits.h"

#include "pictures/jpeg_decoder.h"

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

namespace {

// A JPEG's size from its frame header, the segments before it stepped over
// (never through Qt's reader, whose marker saving is slow on files of many
// segments).
QSize jpegFrameSize(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    qsizetype at = 2;
    while (at + 4 <= n) {
        if (p[at] != 0xFF)
            return QSize();
        const uchar marker = p[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        const int length = (p[at + 2] << 8) | p[at + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC;
        if (frame) {
            if (at + 9 > n)
                return QSize();
            return QSize((p[at + 7] << 8) | p[at + 8], (p[at + 5] << 8) | p[at + 6]);
        }
        if (length < 2 || marker == 0xD9 || marker == 0xDA)
            return QSize();
        at += 2 + length;
    }
    return QSize();
}

} // namespace

QSize embeddedPictureSize(const QByteArray &data)
{
    if (isJpeg(data)) {
        const QSize size = jpegFrameSize(data);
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
