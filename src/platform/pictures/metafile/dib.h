#pragma once

#include "gdi_objects.h"

#include <QImage>
#include <QRectF>
#include <QSize>

#include <cstddef>
#include <cstdint>

namespace pictures::metafile {

// Where a device-independent bitmap lies inside a record: its header (and
// colour table), and its pixels, each with the bytes the record holds for it.
struct DibSpan {
    const char *header = nullptr;
    std::size_t headerBytes = 0; // header, masks and colour table
    const char *bits = nullptr; // nullptr: the pixels follow the colour table
    std::size_t bitsBytes = 0;
};

enum class DibColors { Rgb = 0, PaletteIndices = 1 };

// What a decode tells of the DIB beside its image.
struct DibFacts {
    QSize size; // the DIB's own size; the image is smaller where it was decoded within less
    bool bottomUp = false; // its rows were stored bottom row first
};

// Decodes a DIB into a top-down image, no larger than `within` either way
// (an invalid size: its own size), each pixel then the average of those it
// covers; the rows are decoded one at a time, so a large bitmap drawn small
// takes the memory of the small one. With `alpha`, a 32-bit DIB keeps its
// premultiplied alpha (the image is ARGB32_Premultiplied then). A header
// that lies about its size or asks for an absurd bitmap is a damaged record
// (DamagedRecord); a compression the player does not know gives a null
// image, which is skipped.
QImage decodeDib(const DibSpan &span, DibColors colors, const GdiPalette &palette,
    DibFacts *facts = nullptr, QSize within = QSize(), bool alpha = false);

// A packed DIB: header, colour table and pixels in one run of bytes.
QImage decodePackedDib(const char *data, std::size_t bytes, DibColors colors,
    const GdiPalette &palette, DibFacts *facts = nullptr, QSize within = QSize());

// The size a DIB's header gives (a damaged record where there is none).
QSize dibSize(const DibSpan &span);

// Maps a source rectangle in a DIB's own pixels onto the image it was decoded into.
QRectF sourceInDecoded(const QRectF &source, QSize full, QSize decoded);

// The size a bitmap of `full` pixels is decoded at when its part `source` is
// drawn over `shown` pixels of the picture: as many pixels as it shows,
// never more than its own, and within the picture's own size, or 4
// megapixels where that is more, as a whole.
QSize decodeSizeFor(QSize full, const QRectF &source, const QSizeF &shown, QSize picture);

} // namespace pictures::metafile
