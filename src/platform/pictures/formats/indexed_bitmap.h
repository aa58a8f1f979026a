#pragma once

#include <QByteArray>
#include <QImage>

class QImageReader;

namespace pictures {

// A 4- or 8-bit bitmap (plain or RLE) read by Qt's reader straight into a
// buffer the size of the picture in the paint format, and turned into that
// format (RGB32) in place: the indexed picture never lives beside a full
// copy. A null image where the file is not such a bitmap: the caller then
// reads it the general way; `failed` is set when the reader refused the
// data. Where Qt's reader would not read into the buffer, its own image.
QImage readIndexedBitmapInPlace(QImageReader &reader, const QByteArray &data, bool *failed);

} // namespace pictures
