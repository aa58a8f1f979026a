#pragma once

#include <QImage>

namespace metafile_test {

// How far apart two renderings of one picture are, once anti-aliasing is
// allowed for: both are halved with a smooth filter before they are compared.
struct ImageDifference {
    double meanAbsolute = 0; // mean |difference| per channel, 0..255
    double strongFraction = 0; // share of pixels with a channel off by more than 64
    double scale = 1; // the scale of `ours` that fitted best
};

ImageDifference compareSoftened(const QImage &ours, const QImage &reference);

// As compareSoftened, but first shrinks `ours` about the top-left corner by
// the scale in [0.984, 1] that fits best: LibreOffice draws the shapes of the
// metafiles it writes itself about 1.2 % smaller than the frame in their
// headers (its picture of the source drawing is the size the player draws).
ImageDifference compareAllowingSlightShrink(const QImage &ours, const QImage &reference);

// `ours` shrunk about the top-left corner by `scale`, on white, as the
// comparisons above fit it.
QImage shrunkBy(const QImage &ours, double scale);

// The share of pixels where the reference is smooth (all its pixels within two
// of them differ by under 48 per channel) but ours is far darker (by more than
// 80 in grey): speckles and seams inside a gradient.
double darkSpeckleFraction(const QImage &ours, const QImage &reference);

// How alike the columns of ink are in a band of rows of both pictures: the
// best correlation, -1..1, of how dark each column is, softened over three
// columns, with ours slid up to ten pixels either way. Text drawn in the
// wrong order has its ink in other columns.
double inkProfileCorrelation(const QImage &ours, const QImage &reference, int top, int bottom);

} // namespace metafile_test
