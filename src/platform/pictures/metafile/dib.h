#pragma once

#include "gdi_objects.h"

#include <QImage>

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

// Decodes a DIB into a top-down image. A header that lies about its size or
// asks for an absurd bitmap refuses the file; a compression the player does
// not know gives a null image, which is skipped.
// bottomUp, when given, tells whether the rows were stored bottom row first.
QImage decodeDib(
    const DibSpan &span, DibColors colors, const GdiPalette &palette, bool *bottomUp = nullptr);

// A packed DIB: header, colour table and pixels in one run of bytes.
QImage decodePackedDib(const char *data, std::size_t bytes, DibColors colors,
    const GdiPalette &palette, bool *bottomUp = nullptr);

} // namespace pictures::metafile
