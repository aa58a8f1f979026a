#include "read_once_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pictures {

namespace {

// The reader peeks at the bytes just behind where it is (a header read
// twice, a row read again after a short one): those stay.
constexpr qint64 keptBehind = qint64(256) << 10;

} // namespace

ReadOnceBuffer::ReadOnceBuffer(const QByteArray &data, bool givenOver)
    : data_(data)
    , givenOver_(givenOver)
{
    // Unbuffered: the reader's position is where readData reads next.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool ReadOnceBuffer::seek(qint64 pos)
{
    if (pos < released_ || pos > data_.size() || !QIODevice::seek(pos))
        return false;
    at_ = pos;
    return true;
}

qint64 ReadOnceBuffer::readData(char *into, qint64 maxSize)
{
    const qint64 count = std::clamp<qint64>(data_.size() - at_, 0, maxSize);
    std::memcpy(into, data_.constData() + at_, size_t(count));
    at_ += count;
    if (givenOver_ && at_ - keptBehind > released_) {
        // Whole pages only; the shared bytes are written nowhere else, so
        // giving back their pages leaves the array itself alone (they read
        // as zero afterwards).
        const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
        const auto base = reinterpret_cast<uintptr_t>(data_.constData());
        const uintptr_t start = (base + uintptr_t(released_) + page - 1) & ~(page - 1);
        const uintptr_t end = (base + uintptr_t(at_ - keptBehind)) & ~(page - 1);
        if (end > start) {
            ::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
            released_ = qint64(end - base);
        }
    }
    return count;
}

} // namespace pictures
