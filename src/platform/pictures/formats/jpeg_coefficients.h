#pragma once

// The coefficient arrays of a JPEG of several scans (progressive, or one
// component a scan), in place of libjpeg's own. Such a file keeps every
// coefficient of the picture until its last scan is read: 128 bytes a block
// of each component, 3 bytes a pixel at 4:2:0, 4 at 4:2:2, 6 at 4:4:4, 2 in
// grey. libjpeg's own arrays stay whole until the decode ends, beside the
// whole picture. These are mapped straight from the system and
// - give back the rows the output pass has finished with, while the
//   picture's rows fill in, so that the two together stay near the larger;
// - where the arrays are larger than a bound (the picture's size, at 4:4:4),
//   keep the rows beyond it packed while no scan is at them: only their
//   nonzero coefficients, most of a block's in a real picture being zero;
//   and where the packed rows grow (a texture's coefficients pack poorly),
//   pack more rows, so that unpacked and packed together stay within a
//   second bound.
// The decode reads and writes each array's rows in order, scan after scan,
// the output pass at most two rows above and below the current one (block
// smoothing).

#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace pictures {

class JpegCoefficients {
public:
    JpegCoefficients() = default;
    ~JpegCoefficients() { release(); }
    JpegCoefficients(const JpegCoefficients &) = delete;
    JpegCoefficients &operator=(const JpegCoefficients &) = delete;

    // Takes the place of libjpeg's arrays in the decode of cinfo, whose
    // client_data then points here. Before jpeg_start_decompress.
    void install(j_decompress_ptr cinfo);
    // Where the arrays take more than `whenMore` bytes, the rows beyond
    // `unpacked` bytes of them are kept packed while no scan is at them, and
    // more of them as the packed rows grow, the unpacked and packed rows
    // together taking at most `whole` bytes where packing allows. Before
    // jpeg_start_decompress.
    void keepAtMost(std::size_t unpacked, std::size_t whole, std::size_t whenMore)
    {
        unpackedBound_ = unpacked;
        wholeBound_ = whole;
        packingFrom_ = whenMore;
    }
    // Gives every array back; after jpeg_destroy_decompress, also after a
    // jump out of libjpeg.
    void release();

private:
    struct Array {
        JDIMENSION blocksPerRow = 0;
        JDIMENSION rowCount = 0;
        std::size_t rowBytes = 0;
        std::size_t stride = 0; // bytes from one row to the next in the mapping
        JBLOCKROW *rows = nullptr; // from libjpeg's image pool
        unsigned char *base = nullptr;
        std::size_t length = 0;
        std::size_t released = 0; // bytes from the start already given back
        // Rows from packFrom on are packed while outside the rows last
        // asked for; a packed row's pages are given back.
        JDIMENSION packFrom = 0;
        unsigned char **packed = nullptr; // per row, or null
        std::size_t *packedBytes = nullptr;
        JDIMENSION windowFirst = 0, windowEnd = 0;
    };

    static jvirt_barray_ptr request(j_common_ptr cinfo, int pool, boolean preZero,
        JDIMENSION blocksPerRow, JDIMENSION rowCount, JDIMENSION maxAccess);
    static void realize(j_common_ptr cinfo);
    static JBLOCKARRAY access(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION firstRow,
        JDIMENSION rowCount, boolean writable);

    Array *ours(jvirt_barray_ptr ptr);
    void pack(Array &array, JDIMENSION row);
    void unpack(Array &array, JDIMENSION row);
    void packMoreRowsWhileAbove(std::size_t bound);

    Array arrays_[MAX_COMPONENTS];
    int count_ = 0;
    std::size_t unpackedBound_ = 0;
    std::size_t packingFrom_ = 0; // 0: never packed
    std::size_t wholeBound_ = 0;
    std::size_t packedTotal_ = 0;
    std::size_t unpackedRowBytes_ = 0; // of the rows before each array's packFrom
    unsigned char *scratch_ = nullptr; // one row packed, before it is kept
    std::size_t scratchBytes_ = 0;
    // libjpeg's own methods, for what is not ours.
    decltype(jpeg_memory_mgr::request_virt_barray) request_ = nullptr;
    decltype(jpeg_memory_mgr::realize_virt_arrays) realize_ = nullptr;
    decltype(jpeg_memory_mgr::access_virt_barray) access_ = nullptr;
};

} // namespace pictures
