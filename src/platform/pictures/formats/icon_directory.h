#pragma once

#include <QByteArray>
#include <QSize>

namespace pictures {

// One image of an ICO or CUR file as its directory and its own header describe it.
struct IconImageInfo {
    int index = -1; // position in the directory; -1 when the file has no usable image
    QSize size; // the size the image decodes to
    int bitsPerPixel = 0;
};

// The image to show from an icon or cursor file: the largest, and among those of
// that size the one with the most colours. The bit count is read from each
// image's own header, because a cursor's directory entry keeps its hotspot where
// an icon's keeps the bit count.
IconImageInfo bestIconImage(const QByteArray &data);

} // namespace pictures
