/*
 * Measures how a rendered picture departs from a reference: in colour, in dark specks on smooth
 * areas, and in where the ink lies across a band of rows. compareAllowingSlightShrink tries five
 * scales, each drawn by shrunkBy and scored by compareSoftened. The speckle and ink measures first
 * take the scale it picks, redraw ours at that scale and then read the pixels at full size, not
 * halved. Nothing is kept between calls.
 */
#include "image_difference.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace metafile_test {

// Both pictures are brought to half the size of ours, so a reference of another size is stretched
// to fit and callers must compare the sizes themselves.
ImageDifference compareSoftened(const QImage &ours, const QImage &reference)
{
    // Rounded up: 321 x 242 becomes 161 x 121, and a side of one pixel does not vanish.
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
            // Counted once per pixel: differences of 70, 10 and 0 add 80 to the total and one
            // strong pixel.
            if (std::max({ dr, dg, db }) > 64)
                ++strong;
        }
    }
    const double pixels = double(half.width()) * half.height();
    return { total / (3 * pixels), strong / pixels, 1 };
}

QImage shrunkBy(const QImage &ours, double scale)
{
    // The canvas keeps the full size, so at 0.984 a picture 300 px wide covers about 295 and the
    // rest stays white.
    QImage shrunk(ours.size(), QImage::Format_RGB32);
    shrunk.fill(Qt::white);
    QPainter painter(&shrunk);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    painter.drawImage(0, 0, ours);
    painter.end();
    return shrunk;
}

double darkSpeckleFraction(const QImage &oursUnscaled, const QImage &referenceAny)
{
    const double scale = compareAllowingSlightShrink(oursUnscaled, referenceAny).scale;
    const QImage ours = shrunkBy(oursUnscaled, scale);
    const QImage reference = referenceAny.convertToFormat(QImage::Format_RGB32);
    long checked = 0;
    long dark = 0;
    // Starts and ends two pixels in, so the 5 x 5 neighbourhood stays inside the reference.
    for (int y = 2; y + 2 < reference.height(); ++y) {
        for (int x = 2; x + 2 < reference.width(); ++x) {
            const QRgb centre = reference.pixel(x, y);
            bool smooth = true;
            for (int dy = -2; dy <= 2 && smooth; ++dy)
                for (int dx = -2; dx <= 2 && smooth; ++dx) {
                    const QRgb c = reference.pixel(x + dx, y + dy);
                    smooth = std::abs(qRed(c) - qRed(centre)) < 48
                        && std::abs(qGreen(c) - qGreen(centre)) < 48
                        && std::abs(qBlue(c) - qBlue(centre)) < 48;
                }
            if (!smooth)
                continue;
            ++checked;
            // With a centre of grey 200, 119 counts as dark and 120 does not.
            if (qGray(ours.pixel(x, y)) < qGray(centre) - 80)
                ++dark;
        }
    }
    // Without a smooth pixel nothing was tested, and 1.0 makes an upper limit fail instead of
    // pass.
    return checked == 0 ? 1.0 : double(dark) / double(checked);
}

double inkProfileCorrelation(
    const QImage &oursUnscaled, const QImage &referenceAny, int top, int bottom)
{
    const double scale = compareAllowingSlightShrink(oursUnscaled, referenceAny).scale;
    const QImage ours = shrunkBy(oursUnscaled, scale);
    const QImage reference = referenceAny.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(ours.width(), reference.width());
    std::vector<double> a(std::size_t(width), 0);
    std::vector<double> b(std::size_t(width), 0);
    for (int y = std::max(0, top); y < std::min(bottom, reference.height()); ++y)
        for (int x = 0; x < width; ++x) {
            a[std::size_t(x)] += 255 - qGray(ours.pixel(x, y));
            b[std::size_t(x)] += 255 - qGray(reference.pixel(x, y));
        }
    // Softened over a few columns and let slide a few pixels: the glyphs'
    // own placement differs that much from the reference's.
    auto soften = [width](const std::vector<double> &v) {
        std::vector<double> out(v.size(), 0);
        // Past an edge the edge column is repeated: column 0 becomes (2 * v[0] + v[1]) / 3.
        for (int x = 0; x < width; ++x)
            for (int k = -1; k <= 1; ++k)
                out[std::size_t(x)] += v[std::size_t(std::clamp(x + k, 0, width - 1))] / 3;
        return out;
    };
    a = soften(a);
    b = soften(b);
    double best = -1;
    for (int shift = -10; shift <= 10; ++shift) {
        double meanA = 0;
        double meanB = 0;
        int n = 0;
        // Ten columns are left off each side to keep x + shift in range: with a width of 340, x
        // runs from 10 to 329. A width of 20 or less leaves no column, and the result stays -1.
        for (int x = 10; x + 10 < width; ++x, ++n) {
            meanA += a[std::size_t(x + shift)];
            meanB += b[std::size_t(x)];
        }
        if (n == 0)
            break;
        meanA /= n;
        meanB /= n;
        double ab = 0;
        double aa = 0;
        double bb = 0;
        for (int x = 10; x + 10 < width; ++x) {
            const double da = a[std::size_t(x + shift)] - meanA;
            const double db = b[std::size_t(x)] - meanB;
            ab += da * db;
            aa += da * da;
            bb += db * db;
        }
        // A blank or evenly dark band has no variance and would divide by zero.
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

ImageDifference compareAllowingSlightShrink(const QImage &ours, const QImage &reference)
{
    ImageDifference best;
    best.meanAbsolute = 1e9;
    for (double scale : { 1.0, 0.996, 0.992, 0.988, 0.984 }) {
        ImageDifference d = compareSoftened(shrunkBy(ours, scale), reference);
        d.scale = scale;
        // The mean alone decides, and strongFraction comes along with it. On a tie the larger
        // scale, tried first, stays.
        if (d.meanAbsolute < best.meanAbsolute)
            best = d;
    }
    return best;
}

} // namespace metafile_test
