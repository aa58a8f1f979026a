#pragma once

#include "imaging/picture_resize.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace qtui {

// The part `part` (in target pixels) of the image as it looks scaled to
// `target` pixels: only that part is scaled, so a picture zoomed past the
// window costs a window-sized copy, not a zoom-sized one. Source pixels
// around the part feed the filter, so the part's own pixels are those of the
// whole picture scaled. A null image for an empty part. The resampler keeps
// what it needs between the parts of one picture (a reduced copy for zooms
// far out).
QImage scaledPart(
    pictures::PartResampler &resampler, const QImage &image, QSize target, const QRect &part);

} // namespace qtui
