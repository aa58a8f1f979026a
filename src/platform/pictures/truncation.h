#pragma once

#include <QByteArray>

namespace pictures {

// Qt decodes a cut-off JPEG, BMP or GIF without an error and fills the missing
// part grey or transparent; these tell a complete file from a cut-off one before it is shown.

// True when the JPEG's first scan is followed by an end-of-image marker.
bool jpegIsComplete(const QByteArray &data);

// True when the BMP holds all the pixel rows its header declares (for RLE
// compression: when its pixel stream reaches the end-of-bitmap code).
bool bmpIsComplete(const QByteArray &data);

// True when the GIF's first image, the one shown, has all its data blocks.
bool gifFirstFrameIsComplete(const QByteArray &data);

} // namespace pictures
