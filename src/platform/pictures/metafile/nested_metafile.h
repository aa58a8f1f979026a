#pragma once

// A metafile inside another (an EMF+ image that holds a WMF or an EMF): drawn
// by the same player onto a transparent picture, within the enclosing file's
// budget (its clock, points and image pixels), at most kMaxNestedMetafiles
// deep, so a file that holds itself or a huge drawing cannot hang or exhaust
// memory.

#include "playback_limits.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <cstddef>
#include <optional>

namespace pictures::metafile {

struct NestedMetafile {
    QByteArray data; // the metafile, then kReadPadding zero bytes
    std::size_t size = 0; // of the metafile alone
    // What source rectangles count in: for an EMF its frame in its reference
    // device's pixels, for a WMF its frame in pixels at 96 an inch.
    QRectF frame;
};

// The metafile in `data`, or none when it is not a WMF or EMF whose header
// the player reads.
std::optional<NestedMetafile> readNestedMetafile(const char *data, std::size_t size);

// Draws the part `source` (in the frame's units) of the metafile onto a
// transparent picture of `canvas` pixels. A metafile nested deeper than the
// limit, or one that cannot be drawn, gives a null picture; what it spent of
// the budget stays spent, so the enclosing file stops at its next check.
QImage renderNestedMetafile(
    const NestedMetafile &metafile, const QRectF &source, QSize canvas, WorkBudget &budget);

} // namespace pictures::metafile
