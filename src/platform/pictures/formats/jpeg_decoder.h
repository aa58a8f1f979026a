#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pictures {

struct JpegMarkers;

// The JPEG decoder: libjpeg straight into the paint format (RGB32), the
// picture turned upright by its EXIF orientation as its rows are decoded,
// so the only full-size buffer is the picture itself (a file of several
// scans also keeps its coefficients, given back row by row as the picture
// fills in). It stops at once, and refuses the file, when the data runs out
// or a scan ends early (the rest would come out grey), after more scans than
// a real file has, and when the decode outlasts the decode-time bound
// (decode_deadline.h).

// Why a JPEG was not decoded. Where libjpeg cannot give RGB
// (a CMYK or YCCK picture) the cause is empty and `unsupported` is set:
// another decoder may then try it; any other failure is final.
struct JpegRefusal {
    bool unsupported = false;
    QString cause;
};

// Where a caller converts CMYK itself (through the picture's CMYK profile),
// it passes one of these: a CMYK or YCCK picture is then decoded too, each
// 4-byte pixel of the image holding its samples C, M, Y, K as libjpeg gives
// them (an Adobe file's inverted), and `given` says so.
struct JpegCmykSamples {
    bool given = false;
};

// Decodes at full scale, upright. A null image when the file is refused;
// `refusal`, where given, then says why. With `bytesGivenOver` (the caller
// has no more use for them), the whole pages of the file's bytes the
// decoder has read past go back to the system as it reads the scans: they
// read as zero afterwards. `markers`, where given, is the walk of `data`'s
// segments (jpeg_markers.h); otherwise the data is walked first.
QImage decodeJpegUpright(const QByteArray &data, JpegRefusal *refusal = nullptr,
    JpegCmykSamples *cmyk = nullptr, bool bytesGivenOver = false,
    const JpegMarkers *markers = nullptr);

// A JPEG decoded at a reduced DCT scale (1/2, 1/4 or 1/8 …), upright.
struct ReducedJpeg {
    QImage image; // null where no reduced scale covers the view
    QSize fullSize; // the upright size at full scale
};

// Decodes at the smallest scale whose upright picture still covers what a
// view shrinking it to fit within `view` pixels shows; a null image when the
// full scale is needed, or where decodeJpegUpright would give none.
ReducedJpeg decodeJpegReduced(const QByteArray &data, QSize view, JpegRefusal *refusal = nullptr,
    JpegCmykSamples *cmyk = nullptr, bool bytesGivenOver = false,
    const JpegMarkers *markers = nullptr);

// The EXIF orientation (1 to 8; 1 when the file says nothing), by the walk.
int jpegExifOrientation(const QByteArray &data);

} // namespace pictures
