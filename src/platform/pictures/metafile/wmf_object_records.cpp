// WMF records that make, select and delete objects: pens, brushes and palettes.

#include "dib.h"
#include "wmf_records.h"

#include <cstring>

namespace pictures::metafile::wmf {

void WmfPlayer::selectObject(const Record &r)
{
    uint16_t index = 0;
    if (U_WMRSELECTOBJECT_get(r.data, &index))
        select(index);
}

void WmfPlayer::selectPalette(const Record &r)
{
    uint16_t index = 0;
    if (U_WMRSELECTPALETTE_get(r.data, &index))
        select(index);
}

void WmfPlayer::deleteObject(const Record &r)
{
    uint16_t index = 0;
    if (U_WMRDELETEOBJECT_get(r.data, &index) && index < objects_.size())
        objects_[index] = std::monostate();
}

void WmfPlayer::createPenIndirect(const Record &r)
{
    U_PEN pen;
    if (!U_WMRCREATEPENINDIRECT_get(r.data, &pen)) {
        addObject(GdiPen());
        return;
    }
    GdiPen made;
    made.style = pen.Style;
    made.width = std::int16_t(pen.Widthw[0]);
    made.color = colorOf(pen.Color);
    addObject(made);
}

void WmfPlayer::createBrushIndirect(const Record &r)
{
    const char *brush = nullptr;
    GdiBrush made;
    if (U_WMRCREATEBRUSHINDIRECT_get(r.data, &brush) && r.size >= kRecordHead + 8) {
        U_COLORREF color;
        made.style = u16(brush);
        std::memcpy(&color, brush + 2, 4);
        made.color = colorOf(color);
        made.hatch = u16(brush + 6);
        if (made.style != gdi::BsSolid && made.style != gdi::BsNull && made.style != gdi::BsHatched)
            made.style = gdi::BsSolid;
    }
    addObject(made);
}

void WmfPlayer::dibCreatePatternBrush(const Record &r)
{
    const char *p = r.data;
    uint16_t style = 0;
    uint16_t usage = 0;
    const char *bitmap16 = nullptr;
    const char *dib = nullptr;
    GdiBrush made;
    try {
        if (r.size >= kRecordHead + 4
            && !U_WMRDIBCREATEPATTERNBRUSH_get(p, &style, &usage, &bitmap16, &dib))
            refuseBitmapRecord();
        if (dib && dib >= p + 10 && dib < p + r.size) {
            const std::size_t bytes = std::size_t(p + r.size - dib);
            const QSize tile = dibSize(DibSpan { dib, bytes }); // drawn at its own size
            dc_.budget().spendImagePixels(std::int64_t(tile.width()) * tile.height());
            made.pattern = decodePackedDib(dib, bytes,
                usage == 1 ? DibColors::PaletteIndices : DibColors::Rgb, dc_.state().palette);
            made.style = made.pattern.isNull() ? gdi::BsSolid : gdi::BsDibPattern;
        }
    } catch (const DamagedRecord &) {
        // A damaged pattern still takes its slot in the object table, as
        // a plain brush, so that the objects after it keep their numbers.
        addObject(GdiBrush());
        throw;
    }
    addObject(made);
}

// Objects that are never drawn with (the obsolete CreatePatternBrush, and
// bitmaps, which are never selected into a metafile's device context) still
// take their slot in the object table.
void WmfPlayer::placeholderObject(const Record &)
{
    addObject(GdiBrush());
}

void WmfPlayer::createPalette(const Record &r)
{
    U_PALETTE palette;
    const char *entries = nullptr;
    GdiPalette made;
    if (U_WMRCREATEPALETTE_get(r.data, &palette, &entries)
        && kRecordHead + 4 + std::size_t(palette.NumEntries) * 4 <= r.size) {
        for (int i = 0; i < palette.NumEntries; ++i) {
            const char *e = entries + 4 * i;
            made.entries.append(QColor(uchar(e[0]), uchar(e[1]), uchar(e[2])));
        }
    }
    addObject(made);
}

void WmfPlayer::setPalEntries(const Record &r)
{
    U_PALETTE palette;
    const char *entries = nullptr;
    if (!U_WMRSETPALENTRIES_get(r.data, &palette, &entries)
        || kRecordHead + 4 + std::size_t(palette.NumEntries) * 4 > r.size)
        return;
    GdiPalette &current = dc_.state().palette;
    for (int i = 0; i < palette.NumEntries; ++i) {
        const int index = palette.Start + i;
        if (index >= 4096)
            break;
        if (index >= current.entries.size())
            current.entries.resize(index + 1);
        const char *e = entries + 4 * i;
        current.entries[index] = QColor(uchar(e[0]), uchar(e[1]), uchar(e[2]));
    }
}

} // namespace pictures::metafile::wmf
