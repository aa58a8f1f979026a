#include "jpeg_coefficients.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <jerror.h>

namespace pictures {

namespace {

// Only gives back stretches of at least this much during the output pass:
// fewer calls.
constexpr std::size_t releaseStep = std::size_t(1) << 20;

std::size_t pageSize()
{
    static const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t roundUp(std::size_t bytes, std::size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// A packed row: for each block, a 64-bit mask of its nonzero coefficients
// and then those coefficients in order. At most 8 + 128 bytes a block.
std::size_t packRow(const JBLOCK *blocks, JDIMENSION count, unsigned char *out)
{
    unsigned char *at = out;
    for (JDIMENSION b = 0; b < count; ++b) {
        const JCOEF *coefficients = blocks[b];
        std::uint64_t mask = 0;
        unsigned char *values = at + sizeof mask;
        // Four coefficients at a time: most groups of a real block are zero.
        for (int k = 0; k < DCTSIZE2; k += 4) {
            std::uint64_t four = 0;
            std::memcpy(&four, &coefficients[k], sizeof four);
            if (!four)
                continue;
            for (int j = k; j < k + 4; ++j) {
                if (coefficients[j]) {
                    mask |= std::uint64_t(1) << j;
                    std::memcpy(values, &coefficients[j], sizeof(JCOEF));
                    values += sizeof(JCOEF);
                }
            }
        }
        std::memcpy(at, &mask, sizeof mask);
        at = values;
    }
    return std::size_t(at - out);
}

// Into blocks that read as zero.
void unpackRow(const unsigned char *in, JBLOCK *blocks, JDIMENSION count)
{
    for (JDIMENSION b = 0; b < count; ++b) {
        std::uint64_t mask = 0;
        std::memcpy(&mask, in, sizeof mask);
        in += sizeof mask;
        JCOEF *coefficients = blocks[b];
        while (mask) {
            const int k = __builtin_ctzll(mask);
            std::memcpy(&coefficients[k], in, sizeof(JCOEF));
            in += sizeof(JCOEF);
            mask &= mask - 1;
        }
    }
}

} // namespace

void JpegCoefficients::install(j_decompress_ptr cinfo)
{
    cinfo->client_data = this;
    jpeg_memory_mgr *mem = cinfo->mem;
    request_ = mem->request_virt_barray;
    realize_ = mem->realize_virt_arrays;
    access_ = mem->access_virt_barray;
    mem->request_virt_barray = request;
    mem->realize_virt_arrays = realize;
    mem->access_virt_barray = access;
}

void JpegCoefficients::release()
{
    for (int i = 0; i < count_; ++i) {
        Array &array = arrays_[i];
        if (array.packed) {
            for (JDIMENSION r = 0; r < array.rowCount; ++r) {
                if (array.packed[r])
                    ::munmap(array.packed[r], array.packedBytes[r]);
            }
        }
        std::free(array.packed);
        std::free(array.packedBytes);
        if (array.base)
            ::munmap(array.base, array.length);
        array = Array();
    }
    count_ = 0;
    packedTotal_ = 0;
    unpackedRowBytes_ = 0;
    std::free(scratch_);
    scratch_ = nullptr;
    scratchBytes_ = 0;
}

JpegCoefficients::Array *JpegCoefficients::ours(jvirt_barray_ptr ptr)
{
    for (int i = 0; i < count_; ++i) {
        if (ptr == reinterpret_cast<jvirt_barray_ptr>(&arrays_[i]))
            return &arrays_[i];
    }
    return nullptr;
}

jvirt_barray_ptr JpegCoefficients::request(j_common_ptr cinfo, int pool, boolean preZero,
    JDIMENSION blocksPerRow, JDIMENSION rowCount, JDIMENSION maxAccess)
{
    auto &self = *static_cast<JpegCoefficients *>(cinfo->client_data);
    if (pool != JPOOL_IMAGE || self.count_ == MAX_COMPONENTS || blocksPerRow == 0)
        return self.request_(cinfo, pool, preZero, blocksPerRow, rowCount, maxAccess);
    Array &array = self.arrays_[self.count_++];
    array.blocksPerRow = blocksPerRow;
    array.rowCount = rowCount;
    array.rowBytes = std::size_t(blocksPerRow) * sizeof(JBLOCK);
    return reinterpret_cast<jvirt_barray_ptr>(&array);
}

void JpegCoefficients::realize(j_common_ptr cinfo)
{
    auto &self = *static_cast<JpegCoefficients *>(cinfo->client_data);
    self.realize_(cinfo);
    std::size_t total = 0;
    for (int i = 0; i < self.count_; ++i)
        total += self.arrays_[i].rowBytes * self.arrays_[i].rowCount;
    const bool packing
        = self.packingFrom_ > 0 && total > self.packingFrom_ && total > self.unpackedBound_;
    for (int i = 0; i < self.count_; ++i) {
        Array &array = self.arrays_[i];
        if (array.base || array.rowCount == 0)
            continue;
        // The same share of every array's rows, its last ones, is packed.
        JDIMENSION packedRows = 0;
        if (packing) {
            const double share = double(total - self.unpackedBound_) / double(total);
            packedRows = std::min(array.rowCount, JDIMENSION(array.rowCount * share) + 1);
        }
        array.packFrom = array.rowCount - packedRows;
        // A packed row gives back whole pages of its own.
        array.stride = packing ? roundUp(array.rowBytes, pageSize()) : array.rowBytes;
        if (packing)
            self.unpackedRowBytes_ += array.stride * array.packFrom;
        array.length = roundUp(array.stride * array.rowCount, pageSize());
        // A fresh mapping reads as zero, as the entropy decoder needs.
        void *base = ::mmap(
            nullptr, array.length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            array.length = 0;
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
        }
        array.base = static_cast<unsigned char *>(base);
        array.rows = static_cast<JBLOCKROW *>(
            cinfo->mem->alloc_large(cinfo, JPOOL_IMAGE, sizeof(JBLOCKROW) * array.rowCount));
        for (JDIMENSION r = 0; r < array.rowCount; ++r)
            array.rows[r] = reinterpret_cast<JBLOCKROW>(array.base + r * array.stride);
        if (packedRows > 0) {
            array.packed = static_cast<unsigned char **>(
                std::calloc(array.rowCount, sizeof(unsigned char *)));
            array.packedBytes
                = static_cast<std::size_t *>(std::calloc(array.rowCount, sizeof(std::size_t)));
            const std::size_t scratch = std::size_t(array.blocksPerRow) * (8 + sizeof(JBLOCK));
            if (scratch > self.scratchBytes_) {
                std::free(self.scratch_);
                self.scratch_ = static_cast<unsigned char *>(std::malloc(scratch));
                self.scratchBytes_ = self.scratch_ ? scratch : 0;
            }
            if (!array.packed || !array.packedBytes || !self.scratch_)
                ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
        }
    }
}

void JpegCoefficients::pack(Array &array, JDIMENSION row)
{
    if (array.packed[row])
        return;
    const std::size_t bytes = packRow(array.rows[row], array.blocksPerRow, scratch_);
    if (bytes >= array.rowBytes)
        return; // nothing to gain: it stays as it is
    // Mapped of its own, so that unpacking it gives its pages back (freed
    // heap blocks would stay resident while the picture fills in).
    const std::size_t length = roundUp(bytes, pageSize());
    if (length >= array.stride)
        return;
    void *kept
        = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (kept == MAP_FAILED)
        return;
    std::memcpy(kept, scratch_, bytes);
    array.packed[row] = static_cast<unsigned char *>(kept);
    array.packedBytes[row] = length;
    packedTotal_ += length;
    ::madvise(array.rows[row], array.stride, MADV_DONTNEED);
}

void JpegCoefficients::unpack(Array &array, JDIMENSION row)
{
    unsigned char *kept = array.packed[row];
    if (!kept)
        return;
    unpackRow(kept, array.rows[row], array.blocksPerRow); // its pages read as zero
    ::munmap(kept, array.packedBytes[row]);
    array.packed[row] = nullptr;
    packedTotal_ -= array.packedBytes[row];
    array.packedBytes[row] = 0;
}

// Moves the packing start of the array with the most unpacked rows back a
// row at a time, packing the row unless a scan is at it, until the unpacked
// and packed rows together are within the bound (or nothing is left to pack).
void JpegCoefficients::packMoreRowsWhileAbove(std::size_t bound)
{
    while (unpackedRowBytes_ + packedTotal_ > bound) {
        Array *most = nullptr;
        for (int i = 0; i < count_; ++i) {
            Array &array = arrays_[i];
            if (array.packed && array.packFrom > 0
                && (!most || array.stride * array.packFrom > most->stride * most->packFrom))
                most = &array;
        }
        if (!most)
            return;
        const JDIMENSION row = --most->packFrom;
        unpackedRowBytes_ -= most->stride;
        if (row < most->windowFirst || row >= most->windowEnd)
            pack(*most, row);
    }
}

JBLOCKARRAY JpegCoefficients::access(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION firstRow,
    JDIMENSION rowCount, boolean writable)
{
    auto &self = *static_cast<JpegCoefficients *>(cinfo->client_data);
    Array *array = self.ours(ptr);
    if (!array)
        return self.access_(cinfo, ptr, firstRow, rowCount, writable);
    if (!array->base || firstRow > array->rowCount || rowCount > array->rowCount - firstRow)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    const std::size_t start = std::size_t(firstRow) * array->stride;
    if (start < array->released) // rows given back are never read again
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    const JDIMENSION end = firstRow + rowCount;
    if (array->packed) {
        // The rows last asked for and not now are packed, but for those the
        // output pass has finished with; the rows asked for now unpacked.
        for (JDIMENSION r = std::max(array->windowFirst, array->packFrom); r < array->windowEnd;
             ++r) {
            if ((r >= firstRow && r < end) || (!writable && r < firstRow))
                continue;
            self.pack(*array, r);
        }
        for (JDIMENSION r = std::max(firstRow, array->packFrom); r < end; ++r)
            self.unpack(*array, r);
        array->windowFirst = firstRow;
        array->windowEnd = end;
        // During the scans; the output pass only gives rows back.
        if (writable)
            self.packMoreRowsWhileAbove(self.wholeBound_);
    }
    if (!writable) {
        // The output pass: the rows above firstRow are done with.
        const std::size_t done = start / pageSize() * pageSize();
        if (done >= array->released + releaseStep) {
            ::madvise(array->base + array->released, done - array->released, MADV_DONTNEED);
            array->released = done;
        }
    }
    return array->rows + firstRow;
}

} // namespace pictures
