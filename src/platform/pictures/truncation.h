#pragma once

#include <QByteArray>

namespace pictures {

// Qt decodes a cut-off JPEG, BMP, GIF or icon without an error and fills the
// missing part grey or transparent, or shows another image of the file; these
// tell a complete file from a cut-off one before it is shown (a JPEG's, from
// the walk of its markers: jpegIsComplete, jpeg_markers.h).

// True when the BMP holds all the pixel rows its header declares (for RLE
// compression: when its pixel stream reaches the end-of-bitmap code).
bool bmpIsComplete(const QByteArray &data);

// True when every image of the GIF has pixel data and all its data blocks, up
// to the trailer or to the end of the last whole block (some encoders leave
// the trailer out). Only the first image is shown, but a later one cut off
// means the file is.
bool gifIsComplete(const QByteArray &data);

// True when the data of every image an ICO or CUR directory lists lies inside
// the file.
bool iconIsComplete(const QByteArray &data);

} // namespace pictures
