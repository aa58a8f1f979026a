#pragma once

#include <QByteArray>
#include <QString>

namespace pictures {

// Most scans a JPEG may have. A progressive file has about ten; a file with
// thousands (most of them empty) makes the decoder pass over every block once
// per scan and would hold the window for a minute.
inline constexpr int maxJpegScans = 100;

// What the file's markers say about its entropy-coded data, read before
// anything is decoded or allocated.
struct JpegScans {
    int width = 0; // from the frame header
    int height = 0;
    bool arithmetic = false; // arithmetic-coded (SOF9 to SOF15)
    int scans = 0; // start-of-scan markers
    qint64 entropyBytes = 0; // bytes of entropy-coded data in all scans
};

JpegScans summarizeJpegScans(const QByteArray &data);

// Why the file cannot hold the picture its header describes, or an empty
// text: too many scans, or far too little data. Every Huffman-coded block
// costs at least one bit in the scan that carries its DC coefficient, so a
// file with fewer bytes of scan data than an eighth of its luminance blocks
// has lost its data (an arithmetic-coded file can be smaller, and is judged
// by its decode).
QString jpegScanProblem(const JpegScans &scans);

} // namespace pictures
