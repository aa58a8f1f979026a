#pragma once

#include <QByteArray>
#include <QImage>

namespace pictures {

// Decodes a JPEG with TurboJPEG straight into the paint format (RGB32) and
// turns it upright by its EXIF orientation: one decode, no conversion after
// it. A null image where TurboJPEG cannot or will not decode the file (a
// CMYK picture, data it warns about): the caller then decodes it the
// general way.
QImage decodeJpegUpright(const QByteArray &data);

// A JPEG decoded at a reduced DCT scale (1/2, 1/4 or 1/8 …), upright.
struct ReducedJpeg {
    QImage image;   // null where no reduced scale covers the view
    QSize fullSize; // the upright size at full scale
};

// Decodes at the smallest scale whose upright picture still covers what a
// view shrinking it to fit within `view` pixels shows; a null image when the
// full scale is needed, or where decodeJpegUpright would give none.
ReducedJpeg decodeJpegReduced(const QByteArray &data, QSize view);

// The EXIF orientation (1 to 8; 1 when the file says nothing).
int jpegExifOrientation(const QByteArray &data);

} // namespace pictures
