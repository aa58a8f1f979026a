#include "scaled_part.h"

#include <algorithm>
#include <cmath>

namespace qtui {

QImage scaledPart(const QImage &image, QSize target, const QRect &wanted)
{
    const QRect whole(QPoint(0, 0), target);
    const QRect part = wanted & whole;
    if (image.isNull() || part.isEmpty())
        return {};
    if (image.depth() < 8) // a picture of the program's own with a palette
        return scaledPart(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), target, part);
    if (part == whole)
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // The source pixels under the part, with a margin for the filter's reach.
    const double sx = double(image.width()) / target.width();
    const double sy = double(image.height()) / target.height();
    const int mx = 2 + int(std::ceil(sx));
    const int my = 2 + int(std::ceil(sy));
    const int x0 = std::max(0, int(std::floor(part.left() * sx)) - mx);
    const int y0 = std::max(0, int(std::floor(part.top() * sy)) - my);
    const int x1 = std::min(image.width(), int(std::ceil((part.right() + 1) * sx)) + mx);
    const int y1 = std::min(image.height(), int(std::ceil((part.bottom() + 1) * sy)) + my);

    // A view onto the source's own pixels: nothing is copied before scaling.
    const int bytesPerPixel = image.depth() / 8;
    const QImage source(image.constBits() + qsizetype(y0) * image.bytesPerLine()
            + qsizetype(x0) * bytesPerPixel,
        x1 - x0, y1 - y0, image.bytesPerLine(), image.format());

    // The source span scaled at the picture's own factors; the part is cut
    // out of it where the source span starts in target pixels.
    const int left = int(std::lround(x0 / sx));
    const int top = int(std::lround(y0 / sy));
    const int right = x1 == image.width() ? target.width() : int(std::lround(x1 / sx));
    const int bottom = y1 == image.height() ? target.height() : int(std::lround(y1 / sy));
    const QImage span = source.scaled(
        QSize(right - left, bottom - top), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return span.copy(part.translated(-left, -top));
}

} // namespace qtui
