#pragma once

#include <QByteArray>

namespace pictures {

// Whether a file's compressed pixel data could hold the picture its header
// describes. Qt decodes a GIF or an RLE bitmap whose data is missing without
// an error and shows a picture of the background colour at the full size;
// these refuse such a file before anything of that size is allocated.

// The first image of a GIF: an LZW code (at least code size + 1 bits) gives
// at most 4096 pixels, so its data sub-blocks must hold at least
// width × height / 4096 codes.
bool gifFirstImageHasItsData(const QByteArray &data);

// An RLE bitmap: its stream must code at least one pixel in 256 of the
// picture; the rest may be skipped by deltas and line ends, but a stream that
// codes next to nothing is a file whose pixels are gone.
bool rleBitmapHasItsData(const QByteArray &data);

} // namespace pictures
