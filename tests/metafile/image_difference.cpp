#include "image_difference.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace metafile_test {

ImageDifference compareSoftened(const QImage &ours, const QImage &reference)
{
    const QSize half((ours.width() + 1) / 2, (ours.height() + 1) / 2);
    const QImage x = ours.convertToFormat(QImage::Format_RGB32)
                         .scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = reference.convertToFormat(QImage::Format_RGB32)
                         .scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double total = 0;
    long strong = 0;
    for (int row = 0; row < half.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < half.width(); ++col) {
            const int dr = std::abs(qRed(p[col]) - qRed(q[col]));
            const int dg = std::abs(qGreen(p[col]) - qGreen(q[col]));
            const int db = std::abs(qBlue(p[col]) - qBlue(q[col]));
            total += dr + dg + db;
            if (std::max({ dr, dg, db }) > 64)
                ++strong;
        }
    }
    const double pixels = double(half.width()) * half.height();
    return { total / (3 * pixels), strong / pixels, 1 };
}

ImageDifference compareAllowingSlightShrink(const QImage &ours, const QImage &reference)
{
    ImageDifference best;
    best.meanAbsolute = 1e9;
    for (double scale : { 1.0, 0.996, 0.992, 0.988, 0.984 }) {
        QImage shrunk(ours.size(), QImage::Format_RGB32);
        shrunk.fill(Qt::white);
        QPainter painter(&shrunk);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        painter.drawImage(0, 0, ours);
        painter.end();
        ImageDifference d = compareSoftened(shrunk, reference);
        d.scale = scale;
        if (d.meanAbsolute < best.meanAbsolute)
            best = d;
    }
    return best;
}

} // namespace metafile_test
