#pragma once

#include "jpeg_scans.h"

#include <QByteArray>

#include <array>

namespace pictures {

// One walk over a JPEG's segments, before anything is decoded or allocated,
// whose facts every reader of the file's headers takes: the frame, the EXIF
// orientation, the ICC profile's chunks, the scans and where the image ends.
//
// Bytes between segments are taken as the decoder (libjpeg) takes them:
// fill bytes (FF) before a marker are skipped, so are any other bytes up to
// the next FF and an FF 00, counted as discarded; RSTn, TEM and a second SOI
// have no length. An APPn, COM or DNL segment of a length below 2 has no
// data (the decoder goes on after its length); any other ends the walk as
// broken (the decoder refuses the file there). Scan data runs up to the next
// marker that is neither a stuffed 00, a restart nor a fill byte.
// Orientation and profile are read from the segments before the first scan,
// as the decoder reads its headers. At most maxJpegSegments segments are
// walked.

// How the walk ended.
enum class JpegWalkEnd {
    EndOfImage, // at its end-of-image marker
    DataEnded, // the data ends before that (inside a segment or a scan, or between)
    BrokenSegment, // a segment's length below 2 where the decoder needs one
    TooManySegments, // more than maxJpegSegments
};

// An APP2 "ICC_PROFILE" chunk: where its part of the profile lies.
struct JpegIccChunk {
    qsizetype offset = 0;
    qsizetype length = 0;
};

struct JpegMarkers {
    JpegScans scans; // the frame's size and coding, the scans and their data
    int components = 0; // from the frame header
    bool progressive = false; // SOF2, SOF6, SOF10 or SOF14
    int orientation = 1; // EXIF, 1 to 8, from the first APP1 segment; 1 where it says nothing
    // The ICC profile's chunks, by sequence number from 1 to iccChunkCount,
    // kept as libjpeg's own profile reader keeps them: a chunk numbered
    // outside the count, a count that differs from the first one's or a
    // number seen twice leaves the file without a profile (iccBroken).
    int iccChunkCount = 0;
    bool iccBroken = false;
    std::array<JpegIccChunk, 256> iccChunks {};
    std::array<bool, 256> iccChunkSeen {};
    qint64 firstScanData = -1; // just past the first scan's header, where the file holds it
    qint64 endOfImage = -1; // just past the end-of-image marker that ends the walk
    qint64 discardedBytes = 0; // between segments, counted as the decoder counts them
    qint64 segments = 0; // segments with a length
    JpegWalkEnd end = JpegWalkEnd::DataEnded;
};

// Walks the whole of `data` (which starts with the start-of-image marker).
JpegMarkers walkJpegMarkers(const QByteArray &data);

// The same walk over a file as it is read: each step goes on from where the
// last one stopped, up to where it needs bytes still to come.
class JpegMarkerWalk {
public:
    // Walks on through `data`, the file's first data.size() bytes (the bytes
    // of the last step and more). With `whole`, there are no more.
    void walkOn(const QByteArray &data, bool whole = false);
    bool ended() const { return ended_; }
    // Where the walk stands: past its last segment, or, once it has ended
    // for too many segments, past the first one too many.
    qint64 position() const { return pos_; }
    const JpegMarkers &facts() const { return facts_; }

private:
    // One step at pos_; false where it must wait for more bytes or has ended.
    bool step(const QByteArray &data, bool whole);
    bool stepInScanData(const QByteArray &data, bool whole);
    bool stepOverSegment(const QByteArray &data, quint8 marker, bool whole);
    void readFrame(const QByteArray &data, quint8 marker);
    void finish(JpegWalkEnd end);

    JpegMarkers facts_;
    qint64 pos_ = 2; // past the start-of-image marker
    qint64 framePos_ = -1; // the frame header whose size was taken
    bool inScanData_ = false;
    bool sawApp1_ = false;
    bool ended_ = false;
};

// The ICC profile the walk found, joined in sequence order; empty where the
// file has none, or an incomplete or broken set (as libjpeg's reader gives
// none for it).
QByteArray jpegIccProfile(const QByteArray &data, const JpegMarkers &markers);

// Whether the file holds its first scan and an end-of-image marker after
// it, reached by the walk. Qt and libjpeg show a cut-off file grey where its
// data is missing; the viewer refuses it.
bool jpegIsComplete(const JpegMarkers &markers);

} // namespace pictures
