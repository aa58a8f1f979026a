/*
 * Allocates large images of four bytes a pixel with mmap, aligned for huge pages, and leaves the
 * rest to QImage's own allocation, also when mmap fails. Each mapped image carries its Mapping,
 * which unmap releases once the last QImage sharing the pixels is gone.
 */
#include "picture_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace pictures {

namespace {

constexpr size_t hugePage = size_t(2) << 20;
constexpr size_t worthHugePages = size_t(16) << 20;

struct Mapping {
    // The address mmap returned, not the aligned pixel start, since munmap must cover the whole
    // mapping.
    void *base;
    size_t length;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    ::munmap(mapping->base, mapping->length);
    delete mapping;
}

} // namespace

QImage newPictureImage(int width, int height, QImage::Format format)
{
    const int bytesPerPixel = QImage::toPixelFormat(format).bitsPerPixel() / 8;
    const qsizetype bytesPerLine = qsizetype(width) * bytesPerPixel;
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    if (width <= 0 || height <= 0 || bytesPerPixel != 4 || bytes < worthHugePages)
        return QImage(width, height, format);

    // Over-allocate by one huge page to start the pixels on a 2 MiB boundary.
    const size_t length = bytes + hugePage;
    void *base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return QImage(width, height, format);
    // Rounds up to a 2 MiB multiple: 0x201000 becomes 0x400000. At most hugePage - 1 bytes are
    // skipped, so the pixels still fit.
    const auto start = (reinterpret_cast<uintptr_t>(base) + hugePage - 1) & ~(hugePage - 1);
    auto *pixels = reinterpret_cast<uchar *>(start);
#ifdef MADV_HUGEPAGE
    ::madvise(pixels, bytes, MADV_HUGEPAGE);
#endif
    return QImage(pixels, width, height, bytesPerLine, format, unmap, new Mapping{base, length});
}

} // namespace pictures
