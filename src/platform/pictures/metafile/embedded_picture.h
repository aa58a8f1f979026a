#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace pictures::metafile {

// A picture file inside a metafile (a PNG or JPEG bitmap of EMF+, a DIB of
// BI_PNG or BI_JPEG), decoded within the size it is drawn at: no larger than
// `within` either way (an invalid size: its own size), so that a picture of
// thousands of pixels drawn over a few takes the memory of a few. A JPEG is
// decoded at the reduced DCT scale that still covers that size, by the
// viewer's own bounded JPEG decoder; other kinds by Qt's readers, asked for
// the smaller size. One larger than the bitmap limits is not decoded, nor
// one of more than 8 megapixels drawn smaller that Qt's reader would make
// whole first (all but PNGs of 8-bit RGB or RGBA, not interlaced).
struct EmbeddedPicture {
    QImage image; // null: not decoded
    QSize fullSize; // the picture's own size
};

// The picture's own size, from its header; invalid where it is not a picture
// the player reads or is over the bitmap limits.
QSize embeddedPictureSize(const QByteArray &data);

EmbeddedPicture decodeEmbeddedPicture(const QByteArray &data, QSize within);

} // namespace pictures::metafile
