#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace pictures {

// Most scans a JPEG may have. A progressive file has about ten; a file with
// thousands (most of them empty) makes the decoder pass over every block once
// per scan and would hold the window for a minute.
inline constexpr int maxJpegScans = 100;

// Most header segments (comments, APPn, tables …) a JPEG may have. A real
// one has tens, a few hundred with large profiles and metadata; a crafted
// file of millions of empty ones keeps every walk over them busy.
inline constexpr int maxJpegSegments = 1 << 23;

// What the file's markers say about its entropy-coded data, read before
// anything is decoded or allocated (by walkJpegMarkers, jpeg_markers.h).
struct JpegScans {
    int width = 0; // from the frame header
    int height = 0;
    bool arithmetic = false; // arithmetic-coded (SOF9 to SOF15)
    int scans = 0; // start-of-scan markers
    qint64 entropyBytes = 0; // bytes of entropy-coded data in all scans
    bool tooManySegments = false; // more than maxJpegSegments: not walked further
};

// The offset of the next marker in entropy-coded data from pos: an FF that is
// followed by neither a stuffed 00, a restart marker nor a fill FF; the
// data's size where there is none in it.
qint64 endOfEntropyData(const QByteArray &data, qint64 pos);

// Whether the data is a JPEG, by its start-of-image marker (as Qt's reader
// tells one too).
inline bool looksLikeJpeg(const QByteArray &data)
{
    return data.startsWith("\xFF\xD8");
}

// Why the file cannot hold the picture its header describes, or an empty
// text: too many header segments or scans, or far too little data. Every Huffman-coded block
// costs at least one bit in the scan that carries its DC coefficient, so a
// file with fewer bytes of scan data than an eighth of its luminance blocks
// has lost its data (an arithmetic-coded file can be smaller, and is judged
// by its decode).
QString jpegScanProblem(const JpegScans &scans);

// The processor time a decode of the file may take, following its data: a
// second for any file, and up to the general bound (decode_deadline.h) for
// as many pixels as its scan data can carry, the more for more scans (each
// passes over the blocks of its components again). A Huffman-coded block
// takes at least a bit, so such a file carries every pixel it declares (or
// is refused before it is decoded); an arithmetic-coded one can code a flat
// picture in far less, but a file of a kilobyte that claims a hundred
// megapixels justifies no more than its second.
std::chrono::nanoseconds jpegDecodeTimeLimit(const JpegScans &scans);

} // namespace pictures
