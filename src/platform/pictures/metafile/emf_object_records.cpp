// EMF records that make, select and delete objects: pens, brushes and palettes.

#include "emf_records.h"

namespace pictures::metafile::emf {

// SelectObject and SelectPalette.
void EmfPlayer::selectObject(const Record &r)
{
    if (auto v = fieldAt(r, 8))
        select(*v);
}

void EmfPlayer::deleteObject(const Record &r)
{
    if (auto v = fieldAt(r, 8); v && *v < objects_.size())
        objects_[*v] = std::monostate();
}

void EmfPlayer::createPen(const Record &r)
{
    if (!fits(8, 20, r.size))
        return;
    const char *p = r.data;
    GdiPen pen;
    pen.style = u32(p + 12);
    pen.width = i32(p + 16);
    pen.color = { u32(p + 24) };
    store(u32(p + 8), pen);
}

void EmfPlayer::createBrushIndirect(const Record &r)
{
    if (!fits(8, 16, r.size))
        return;
    const char *p = r.data;
    GdiBrush brush;
    brush.style = u32(p + 12);
    brush.color = { u32(p + 16) };
    brush.hatch = u32(p + 20);
    if (brush.style != gdi::BsSolid && brush.style != gdi::BsNull && brush.style != gdi::BsHatched)
        brush.style = gdi::BsSolid;
    store(u32(p + 8), brush);
}

void EmfPlayer::createPalette(const Record &r)
{
    if (!fits(8, 8, r.size))
        return;
    const char *p = r.data;
    const std::uint64_t n = u16(p + 14);
    GdiPalette palette;
    if (fits(16, n * 4, r.size))
        for (std::uint64_t i = 0; i < n; ++i)
            palette.entries.append(
                QColor(uchar(p[16 + 4 * i]), uchar(p[17 + 4 * i]), uchar(p[18 + 4 * i])));
    store(u32(p + 8), palette);
}

void EmfPlayer::setPaletteEntries(const Record &r)
{
    if (!fits(8, 12, r.size))
        return;
    const char *p = r.data;
    const std::uint64_t start = u32(p + 12);
    const std::uint64_t n = u32(p + 16);
    if (start + n > 4096 || !fits(20, n * 4, r.size))
        return;
    const std::uint32_t index = u32(p + 8);
    if (index >= objects_.size())
        return;
    if (auto *palette = std::get_if<GdiPalette>(&objects_[index])) {
        if (palette->entries.size() < qsizetype(start + n))
            palette->entries.resize(qsizetype(start + n));
        for (std::uint64_t i = 0; i < n; ++i)
            palette->entries[qsizetype(start + i)]
                = QColor(uchar(p[20 + 4 * i]), uchar(p[21 + 4 * i]), uchar(p[22 + 4 * i]));
    }
}

} // namespace pictures::metafile::emf
