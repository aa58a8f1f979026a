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

} // namespace metafile_test
