#pragma once

#include <QImage>

namespace pictures {

// A new image for a decoded picture. A large one lives in memory the kernel
// may back with huge pages, so that filling it costs a few hundred page
// faults instead of tens of thousands (a 24-megapixel picture is 96 MB).
// A null image when the memory cannot be had.
QImage newPictureImage(int width, int height, QImage::Format format);

} // namespace pictures
