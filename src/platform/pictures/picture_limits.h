#pragma once

#include <QtGlobal>

namespace pictures {

// The largest picture the viewer decodes: a 100-megapixel camera picture fits,
// a decompression bomb whose header claims more is refused before decoding.
inline constexpr qint64 maxPicturePixels = 100'000'000;
// QImage and QPainter address a side with a 16-bit signed coordinate in places.
inline constexpr int maxPictureSide = 32767;
// Qt's own per-reader ceiling, in MiB: 100 megapixels at 4 bytes a pixel, with room.
inline constexpr int readerAllocationLimitMiB = 512;
// No picture file the viewer shows is anywhere near this; a bigger one is refused
// before it is read into memory.
inline constexpr qint64 maxPictureFileBytes = qint64(1) << 30;

} // namespace pictures
