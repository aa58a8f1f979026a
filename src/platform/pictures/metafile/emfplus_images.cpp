// EMF+ images: bitmaps, picture files decoded at the size they are shown
// and metafiles drawn by a player of their own, read from their objects and
// drawn into a rectangle or a parallelogram.

#include "emfplus_player.h"

#include "dib.h"
#include "embedded_picture.h"
#include "emfplus_reader.h"
#include "emfplus_records.h"
#include "path_helpers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictures::metafile::emfplus {

void EmfPlusPlayer::spendImagePixels(std::int64_t pixels) const
{
    dc_.budget().spendImagePixels(pixels);
}

std::optional<PlusImage> EmfPlusPlayer::parseImage(
    const char *data, std::size_t size, bool decodeNow) const
{
    Reader r(data, size);
    r.u32(); // version
    const std::uint32_t type = r.u32();
    if (type == 2) { // a metafile: WMF, placeable WMF, EMF, EMF+ alone or dual
        const std::uint32_t kind = r.u32();
        r.u32(); // MetafileDataSize
        // The metafile is the rest of the object: writers get its size wrong,
        // GDI+ among them for a placeable WMF (it leaves the placeable header
        // out of the size), and the metafile's own header bounds it anyway.
        if (!r.ok() || kind < 1 || kind > 5)
            return std::nullopt;
        auto metafile = readNestedMetafile(r.here(), r.left());
        if (!metafile)
            return std::nullopt;
        PlusImage out;
        out.metafile = std::make_shared<const NestedMetafile>(std::move(*metafile));
        return out;
    }
    if (type != 1)
        return std::nullopt;
    const std::int64_t width = r.i32();
    const std::int64_t height = r.i32();
    const std::int64_t stride = r.i32();
    const std::uint32_t format = r.u32();
    const std::uint32_t kind = r.u32();
    if (!r.ok())
        return std::nullopt;
    PlusImage out;
    if (kind == 1) { // compressed: PNG, JPEG, GIF and the like, whatever size the object gives
        // The picture's own header is read first: one far larger than the
        // file lets on is not decoded.
        auto picture = std::make_shared<const QByteArray>(r.here(), qsizetype(r.left()));
        const QSize size = embeddedPictureSize(*picture);
        if (!size.isValid())
            return std::nullopt;
        if (!decodeNow) {
            out.picture = std::move(picture);
            out.pictureSize = size;
            return out;
        }
        spendImagePixels(std::int64_t(size.width()) * size.height());
        const QImage image = decodeEmbeddedPicture(*picture, QSize()).image;
        if (image.isNull())
            return std::nullopt;
        out.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return out;
    }
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide
        || width * height > kMaxBitmapPixels)
        return std::nullopt;
    QImage::Format qformat;
    int bytesPerPixel = 4;
    switch (format) {
    case 0x0026200A: // 32 bpp ARGB
        qformat = QImage::Format_ARGB32;
        break;
    case 0x000E200B: // 32 bpp premultiplied ARGB
        qformat = QImage::Format_ARGB32_Premultiplied;
        break;
    case 0x00022009: // 32 bpp RGB
        qformat = QImage::Format_RGB32;
        break;
    case 0x00021808: // 24 bpp RGB, stored BGR
        qformat = QImage::Format_BGR888; // blue, green, red in memory, as stored
        bytesPerPixel = 3;
        break;
    default:
        return std::nullopt;
    }
    if (stride < width * bytesPerPixel || !r.has(std::uint64_t(stride) * std::uint64_t(height)))
        return std::nullopt;
    spendImagePixels(width * height);
    QImage image(int(width), int(height), qformat);
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), r.here() + std::size_t(stride) * std::size_t(y),
            std::size_t(width * bytesPerPixel));
    out.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return out;
}

void EmfPlusPlayer::drawImage(const Record &record)
{
    const std::uint16_t flags = record.flags;
    const bool points = record.type == DrawImagePoints;
    Reader r(record.data, record.size);
    r.u32(); // image attributes
    const int sourceUnit = r.i32();
    QRectF source = r.rectF();
    if (sourceUnit != 2 && sourceUnit != 0) {
        // Source rectangles in other units: in pixels at the header's resolution.
        const double k = unitToPixels(sourceUnit);
        source = QRectF(source.topLeft() * k, source.size() * k);
    }
    QTransform place; // source units to world units
    QRectF dest;
    if (points) {
        const std::uint64_t count = r.u32();
        QPolygonF corners;
        if (count != 3 || !r.points(3, flags & kCompressed, &corners))
            return;
        // Upper-left, upper-right and lower-left corners of the destination.
        if (source.width() == 0 || source.height() == 0)
            return;
        const QPointF x = (corners[1] - corners[0]) / source.width();
        const QPointF y = (corners[2] - corners[0]) / source.height();
        place = QTransform(x.x(), x.y(), y.x(), y.y(), corners[0].x(), corners[0].y());
        place = QTransform::fromTranslate(-source.left(), -source.top()) * place;
    } else {
        dest = r.rect(flags & kCompressed);
    }
    const PlusImage *image = objectOf<PlusImage>(flags & kObjectId);
    if (!r.ok())
        return;
    if (!image || (image->image.isNull() && !image->metafile && !image->picture)) {
        standIns_ = true;
        return;
    }
    if (image->metafile) {
        if (!points) {
            if (source.width() == 0 || source.height() == 0)
                return;
            place = QTransform::fromTranslate(-source.left(), -source.top())
                * QTransform::fromScale(
                    dest.width() / source.width(), dest.height() / source.height())
                * QTransform::fromTranslate(dest.left(), dest.top());
        }
        if (finite(place) && place.isInvertible())
            drawMetafile(*image->metafile, source, place * toImage());
        return;
    }
    const QImage *bitmap = &image->image;
    QRectF part = source; // in the bitmap's pixels
    if (image->picture) {
        // Decoded at the size its part is shown at on the picture.
        const QRectF shown = points ? (place * toImage()).mapRect(source.normalized())
                                    : toImage().mapRect(dest.normalized());
        const QSize within
            = decodeSizeFor(image->pictureSize, source, shown.size(), dc_.imageSize());
        bitmap = &decodedPicture(*image, within);
        if (bitmap->isNull()) {
            standIns_ = true;
            return;
        }
        part = sourceInDecoded(source, image->pictureSize, bitmap->size());
    }
    QPainter &painter = beginDrawing();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing, state_.antialias);
    if (points) {
        painter.setTransform(place * toImage(), false);
        QPainterPath area;
        area.addRect(source);
        clearUnder(painter, area);
        painter.drawImage(source, *bitmap, part);
    } else {
        painter.setTransform(toImage(), false);
        QPainterPath area;
        area.addRect(dest.normalized());
        clearUnder(painter, area);
        painter.drawImage(dest, *bitmap, part);
    }
    painter.restore();
}

const QImage &EmfPlusPlayer::decodedPicture(const PlusImage &image, QSize within)
{
    if (lastPicture_.picture != image.picture || lastPicture_.within != within) {
        lastPicture_ = DecodedPicture(); // the last one goes before the next is decoded
        spendImagePixels(std::int64_t(within.width()) * within.height());
        QImage decoded = decodeEmbeddedPicture(*image.picture, within).image;
        if (!decoded.isNull() && decoded.format() != QImage::Format_RGB32)
            decoded = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        lastPicture_ = DecodedPicture { image.picture, within, std::move(decoded) };
    }
    return lastPicture_.image;
}

void EmfPlusPlayer::drawMetafile(
    const NestedMetafile &metafile, QRectF source, const QTransform &sourceToImage)
{
    // Source rectangles count in the frame's units; one that misses the
    // frame altogether is in some other units: the whole frame is drawn.
    QRectF part = source.normalized() & metafile.frame;
    if (part.isEmpty())
        part = metafile.frame;
    // Only what can be seen of it is drawn, at the size it is seen at.
    const QRectF picture(dc_.drawnArea());
    part &= sourceToImage.inverted().mapRect(picture);
    if (part.isEmpty())
        return;
    const QPointF origin = sourceToImage.map(part.topLeft());
    const QPointF across = sourceToImage.map(part.topRight()) - origin;
    const QPointF down = sourceToImage.map(part.bottomLeft()) - origin;
    double width = std::max(1.0, std::ceil(std::hypot(across.x(), across.y())));
    double height = std::max(1.0, std::ceil(std::hypot(down.x(), down.y())));
    const double largest = double(kMaxImageSide);
    const double pixels = width * height;
    // At most twice the picture it lands on, and 16 megapixels.
    const double limit = std::min(
        double(dc_.drawnArea().width()) * dc_.drawnArea().height() * 2 + 65536, double(1 << 24));
    if (pixels > limit || width > largest || height > largest) {
        const double k = std::min({ std::sqrt(limit / pixels), largest / width, largest / height });
        width = std::max(1.0, std::floor(width * k));
        height = std::max(1.0, std::floor(height * k));
    }
    const QImage drawn
        = renderNestedMetafile(metafile, part, QSize(int(width), int(height)), dc_.budget());
    if (drawn.isNull()) {
        standIns_ = true;
        return;
    }
    QPainter &painter = beginDrawing();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(sourceToImage, false);
    clearUnder(painter, rectPath(part));
    painter.drawImage(part, drawn);
    painter.restore();
}

} // namespace pictures::metafile::emfplus
