#pragma once

#include <QImage>

#include <cstddef>

namespace pictures {

// A new image for a decoded picture. Its pixels come from a small pool of
// the buffers of pictures let go before, so that stepping between pictures
// of about the same size reuses memory that is already there instead of
// having the kernel find and zero tens of megabytes of fresh pages for each
// one (a 24-megapixel picture is 96 MB). The pixels are not cleared: the
// caller writes every one. A null image when the memory cannot be had.
QImage newPictureImage(int width, int height, QImage::Format format);

// Gives the whole pages under `bytes` bytes of an image's pixels from byte
// `from` back to the system, for a caller about to write every one of them
// that needs the memory meanwhile: they read as zero, and come back one by
// one as they are written. The pixels around the range stay as they are.
void releasePixelPages(QImage &image, qsizetype from, qsizetype bytes);

// How many buffers and bytes the pool holds for reuse at the moment.
struct PoolHolding {
    int buffers = 0;
    std::size_t bytes = 0;
};
PoolHolding picturePoolHolding();

// Gives every pooled buffer back to the system.
void releasePicturePool();

} // namespace pictures
