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

// The EXIF orientation (1 to 8; 1 when the file says nothing).
int jpegExifOrientation(const QByteArray &data);

} // namespace pictures
