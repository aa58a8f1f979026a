#include "scaled_part.h"

namespace qtui {

QImage scaledPart(
    pictures::PartResampler &resampler, const QImage &image, QSize target, const QRect &wanted)
{
    const QRect part = wanted & QRect(QPoint(0, 0), target);
    if (image.isNull() || part.isEmpty())
        return {};
    // The filter reads the source pixels around the part itself, so the
    // part's pixels are exactly those of the whole picture scaled.
    const double sx = double(image.width()) / target.width();
    const double sy = double(image.height()) / target.height();
    return resampler.resampled(image,
        QRectF(part.x() * sx, part.y() * sy, part.width() * sx, part.height() * sy), part.size());
}

} // namespace qtui
