#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace pictures {

// An uncompressed 24- or 32-bit bitmap with the common 40-byte header, turned
// row by row from the file's bytes straight into the paint format (RGB32):
// every pixel as Qt's own reader gives it, without the reader's detour
// through a device and a row buffer. `size` is the picture's size as Qt's
// reader found it in the header; the header must say the same. Where the bytes are given over,
// the pages of the rows done go back to the system as it goes (the bytes read
// as zero afterwards), so that the file never sits beside the whole picture.
// A null image where the file is not such a bitmap, or not all of its rows
// are there: the caller reads it the general way.
QImage decodePlainBitmap(const QByteArray &data, QSize size, bool givenOver);

} // namespace pictures
