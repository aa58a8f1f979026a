#pragma once

#include <QString>

// What the work itself costs, measured beside the program's own path.

// Reads the JPEG and decodes it with TurboJPEG into a 32-bit buffer from the
// same memory the viewer decodes into (its pool of reused buffers), so that
// the two differ only in the work; returns the pixel count.
long turboJpegDecode(const QString &path);

// The same into one buffer kept from call to call (grown to the largest
// picture decoded so far, its pages written before): what a decode costs
// when memory for the picture is there already, whatever its size.
long turboJpegDecodeKept(const QString &path);

// The same at TurboJPEG's 1/8 scale: the least a view of a large JPEG
// shrunk to a window can cost.
long turboJpegDecodeEighth(const QString &path);

// Loads the picture with Imlib2, decoded at once (the decoder of the small
// X viewers).
long imlib2Load(const QString &path);

// Reads a folder, keeps the names with the listed extensions and sorts them
// without regard to case, in plain C++; returns the count kept.
long plainListing(const QString &folder);
