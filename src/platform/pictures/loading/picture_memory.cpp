#include "picture_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pictures {

namespace {

constexpr size_t hugePage = size_t(2) << 20;
constexpr size_t worthHugePages = size_t(16) << 20;
// Below this Qt's own allocation is as cheap as a pooled one.
constexpr size_t worthPooling = size_t(1) << 20;
// One buffer for the picture about to be decoded while another is shown,
// one more for a prefetched neighbour.
constexpr size_t keptBuffers = 2;

// A picture of another size reuses a pooled buffer: one too small grows in
// place (the kernel moves its pages, nothing is copied, only the part added
// is faulted in), one too large serves as it is, but keeps at most this much
// beyond what its picture uses; the pages past that go back to the system.
constexpr size_t keptBeyondUse = size_t(32) << 20;

struct Mapping {
    void *base;
    size_t length;
    size_t resident; // the bytes from its start that may hold pages: written, not given back
};

// The length a picture of `bytes` maps: whole huge pages for a large one,
// with one page more to start the pixels on a 2 MiB boundary.
size_t mappingLength(size_t bytes)
{
    const size_t page = bytes >= worthHugePages ? hugePage : size_t(4096);
    const size_t rounded = (bytes + page - 1) / page * page;
    return bytes >= worthHugePages ? rounded + hugePage : rounded;
}

uchar *pixelsOf(const Mapping &m, size_t bytes)
{
    auto start = reinterpret_cast<uintptr_t>(m.base);
    if (bytes >= worthHugePages)
        start = (start + hugePage - 1) & ~(hugePage - 1);
    return reinterpret_cast<uchar *>(start);
}

// Whether mapping a serves a picture of `length` bytes better than b: one
// that holds it before one that does not; of two that hold it the smaller,
// of two that do not the larger (it grows least).
bool serves(const Mapping &a, const Mapping &b, size_t length)
{
    const bool aHolds = a.length >= length, bHolds = b.length >= length;
    if (aHolds != bHolds)
        return aHolds;
    return aHolds ? a.length < b.length : a.length > b.length;
}

class Pool {
public:
    // A pooled mapping for `length` bytes: the smallest that holds them, or
    // else the largest, grown to hold them. Null when the pool is empty (or
    // the kernel refuses the growth); the caller then maps a new one.
    Mapping *take(size_t length)
    {
        Mapping *found = nullptr;
        {
            const std::lock_guard lock(mutex_);
            auto best = free_.end();
            for (auto it = free_.begin(); it != free_.end(); ++it) {
                if (best == free_.end() || serves(**it, **best, length))
                    best = it;
            }
            if (best != free_.end()) {
                found = *best;
                free_.erase(best);
            }
        }
        if (found && found->length < length && !grow(*found, length)) {
            unmap(found);
            return nullptr;
        }
        return found;
    }

    // The picture about to be written uses the mapping's first `used` bytes:
    // past them and the room kept for a larger picture, its pages go back to
    // the system.
    static void use(Mapping &m, size_t used)
    {
        m.resident = std::max(m.resident, used);
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        const size_t keep = (used + keptBeyondUse + page - 1) / page * page;
        if (keep >= m.resident)
            return;
        ::madvise(static_cast<uchar *>(m.base) + keep, m.resident - keep, MADV_DONTNEED);
        m.resident = keep;
    }

    void give(Mapping *m)
    {
        Mapping *dropped = nullptr;
        {
            const std::lock_guard lock(mutex_);
            if (free_.size() >= keptBuffers) {
                dropped = free_.front();
                free_.erase(free_.begin());
            }
            free_.push_back(m);
        }
        if (dropped)
            unmap(dropped);
    }

    PoolHolding holding()
    {
        const std::lock_guard lock(mutex_);
        PoolHolding h;
        for (const Mapping *m : free_) {
            ++h.buffers;
            h.bytes += m->resident;
        }
        return h;
    }

    void release()
    {
        std::vector<Mapping *> all;
        {
            const std::lock_guard lock(mutex_);
            all.swap(free_);
        }
        for (Mapping *m : all)
            unmap(m);
    }

    static void unmap(Mapping *m)
    {
        ::munmap(m->base, m->length);
        delete m;
    }

private:
    static bool grow(Mapping &m, size_t length)
    {
        void *moved = ::mremap(m.base, m.length, length, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            return false;
        m.base = moved;
        m.length = length;
        return true;
    }

    std::mutex mutex_;
    std::vector<Mapping *> free_;
};

// Never destroyed: an image may be let go during the program's exit.
Pool &pool()
{
    static Pool *const p = new Pool;
    return *p;
}

void backToPool(void *info)
{
    pool().give(static_cast<Mapping *>(info));
}

Mapping *newMapping(size_t length)
{
    void *base
        = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    // No MADV_HUGEPAGE: with Debian's default defrag setting the first
    // fault of such a mapping waits for the kernel to compact memory, which
    // took 240-300 ms for 96 MB on a busy machine against 45-80 ms for
    // ordinary pages. The pool spares the faults from the second picture on.
    // The start stays 2 MiB aligned for a system that gives huge pages to
    // every mapping.
    return new Mapping { base, length, 0 };
}

} // namespace

QImage newPictureImage(int width, int height, QImage::Format format)
{
    const int bytesPerPixel = QImage::toPixelFormat(format).bitsPerPixel() / 8;
    const qsizetype bytesPerLine = qsizetype(width) * bytesPerPixel;
    const size_t bytes = size_t(bytesPerLine) * size_t(height);
    if (width <= 0 || height <= 0 || bytesPerPixel != 4 || bytes < worthPooling)
        return QImage(width, height, format);

    const size_t length = mappingLength(bytes);
    Mapping *m = pool().take(length);
    if (!m)
        m = newMapping(length);
    if (!m)
        return QImage(width, height, format);
    // Reused pixels are laid out anew from the start of the mapping, which
    // is at least as long as this picture needs.
    const size_t usable = m->length - size_t(pixelsOf(*m, bytes) - static_cast<uchar *>(m->base));
    if (usable < bytes) {
        Pool::unmap(m);
        return QImage(width, height, format);
    }
    Pool::use(*m, size_t(pixelsOf(*m, bytes) - static_cast<uchar *>(m->base)) + bytes);
    return QImage(pixelsOf(*m, bytes), width, height, bytesPerLine, format, backToPool, m);
}

void releasePixelPages(QImage &image, qsizetype from, qsizetype bytes)
{
    if (image.isNull())
        return;
    from = std::clamp<qsizetype>(from, 0, image.sizeInBytes());
    bytes = std::clamp<qsizetype>(bytes, 0, image.sizeInBytes() - from);
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(image.bits() + from);
    // Whole pages inside the range only: the pixels around it stay.
    const uintptr_t start = (first + page - 1) & ~(page - 1);
    const uintptr_t end = (first + size_t(bytes)) & ~(page - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
}

PoolHolding picturePoolHolding()
{
    return pool().holding();
}

void releasePicturePool()
{
    pool().release();
}

} // namespace pictures
