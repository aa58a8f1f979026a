#pragma once

#include <QString>

// What the work itself costs, measured beside the program's own path.

// Reads the JPEG and decodes it with TurboJPEG into a freshly allocated
// 32-bit buffer; returns the pixel count decoded.
long turboJpegDecode(const QString &path);

// Loads the picture with Imlib2, decoded at once (the decoder of the small
// X viewers).
long imlib2Load(const QString &path);

// Reads a folder, keeps the names with the listed extensions and sorts them
// without regard to case, in plain C++; returns the count kept.
long plainListing(const QString &folder);
