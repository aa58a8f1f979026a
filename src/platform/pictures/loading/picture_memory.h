#pragma once

#include <QImage>

#include <cstddef>

namespace pictures {

// A new image for a decoded picture. Its pixels come from a small pool of
// the buffers of pictures let go before, so that stepping between pictures
// reuses memory that is already there instead of having the kernel find and
// zero tens of megabytes of fresh pages for each one (a 24-megapixel picture
// is 96 MB). Pictures of any size share the pool: a buffer too small grows
// (only the part added is fresh), one too large keeps at most 32 MB beyond
// what the picture uses. The pixels are not cleared: the caller writes every
// one. A null image when the memory cannot be had.
QImage newPictureImage(int width, int height, QImage::Format format);

// Gives the whole pages under `bytes` bytes of an image's pixels from byte
// `from` back to the system, for a caller about to write every one of them
// that needs the memory meanwhile: they read as zero, and come back one by
// one as they are written. The pixels around the range stay as they are.
void releasePixelPages(QImage &image, qsizetype from, qsizetype bytes);

// How many buffers the pool holds for reuse at the moment, and how many bytes
// of them may be in memory.
struct PoolHolding {
    int buffers = 0;
    std::size_t bytes = 0;
};
PoolHolding picturePoolHolding();

// Gives every pooled buffer back to the system.
void releasePicturePool();

} // namespace pictures
