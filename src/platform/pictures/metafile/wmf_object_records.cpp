// WMF records that make, select and delete objects: pens, brushes, fonts,
// palettes and regions, and the table that holds them.

#include "dib.h"
#include "text_decoding.h"
#include "wmf_records.h"

#include <cstring>

namespace pictures::metafile::wmf {

// Decodes object records into GdiObject values kept in objects_ and makes them current in dc_ when
// a later record names their index. An index is just a position in that table, so a create handler
// whose decoding fails still adds a default object, which keeps the later numbers right. addObject
// fills the lowest empty slot before it appends, and drops the object once 65535 slots are in use;
// deleteObject empties a slot without moving the others. setPalEntries stands apart: it edits the
// palette in the device context's state, not the table.
void WmfPlayer::addObject(GdiObject object)
{
    // A new object takes the lowest free slot of the table.
    for (GdiObject &slot : objects_) {
        if (std::holds_alternative<std::monostate>(slot)) {
            slot = std::move(object);
            return;
        }
    }
    if (objects_.size() < 65535)
        objects_.push_back(std::move(object));
}

const GdiObject *WmfPlayer::object(unsigned index) const
{
    // Deleted slots and numbers past the end both give null, so callers need one test. The pointer
    // leads into the table itself and must not be kept across a record that adds or deletes
    // objects.
    if (index >= objects_.size() || std::holds_alternative<std::monostate>(objects_[index]))
        return nullptr;
    return &objects_[index];
}

void WmfPlayer::select(unsigned index)
{
    const GdiObject *o = object(index);
    if (!o)
        return;
    // A region is not held like a pen or brush: selecting one replaces the clip, with its path put
    // through the mapping in force at this moment.
    if (!dc_.selectObject(*o) && std::holds_alternative<GdiRegion>(*o))
        dc_.combineClip(regionInImage(index), gdi::RgnCopy);
}

void WmfPlayer::createFont(const Record &r)
{
    const char *font = nullptr;
    GdiFont made;
    if (U_WMRCREATEFONTINDIRECT_get(r.data, &font) && r.size >= kRecordHead + U_SIZE_FONT_CORE) {
        made.height = s16(font);
        made.width = s16(font + 2);
        made.escapement = s16(font + 4);
        made.orientation = s16(font + 6);
        made.weight = s16(font + 8);
        made.italic = font[10] != 0;
        made.underline = font[11] != 0;
        made.strikeOut = font[12] != 0;
        made.charSet = std::uint8_t(font[13]);
        // The name gets 32 bytes or what is left of the record, whichever is less, so a name
        // without a terminator ends there. The size check above keeps the subtraction from
        // wrapping.
        const std::size_t faceBytes
            = std::min<std::size_t>(32, r.size - kRecordHead - U_SIZE_FONT_CORE);
        const char *face = font + U_SIZE_FONT_CORE;
        const std::size_t length = strnlen(face, faceBytes);
        made.face = decodeCharSetText(QByteArray(face, qsizetype(length)), made.charSet);
    }
    addObject(made);
}

void WmfPlayer::createRegion(const Record &r)
{
    const char *region = nullptr;
    GdiRegion made;
    // The region: a 10-byte head, its bounds, then scans of (count, top, bottom,
    // count / 2 pairs of left and right, count).
    if (U_WMRCREATEREGION_get(r.data, &region) && region && kRecordHead + U_SIZE_REGION <= r.size) {
        const int scans = s16(region + 8);
        const char *end = r.data + r.size;
        const char *at = region + U_SIZE_REGION;
        for (int i = 0; i < scans; ++i) {
            if (end - at < 6)
                break;
            const int count = u16(at);
            const int top = s16(at + 2);
            const int bottom = s16(at + 4);
            // A scan with a count of 4 holds two pairs and takes 6 + 8 + 2 = 16 bytes. One that
            // runs past the record ends the loop, and the scans before it are kept.
            if (std::size_t(end - at) < 6 + std::size_t(count) * 2 + 2)
                break;
            dc_.budget().spendPoints(count * 2);
            for (int k = 0; k + 1 < count; k += 2) {
                const int left = s16(at + 6 + 2 * k);
                const int right = s16(at + 8 + 2 * k);
                made.path.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
            }
            at += 6 + std::size_t(count) * 2 + 2;
        }
        // Only a count of exactly zero falls back on the bounds; a negative one skips the loop as
        // well and leaves the region empty.
        if (scans == 0) {
            U_RECT16 bounds;
            std::memcpy(&bounds, region + 12, sizeof bounds);
            made.path.addRect(rectOf(bounds).normalized());
        }
        // Normalized rectangles all wind the same way, so with this rule overlapping scans stay
        // filled instead of cancelling out.
        made.path.setFillRule(Qt::WindingFill);
    }
    addObject(made);
}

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
    // With slots 0 to 2 in use, deleting 1 makes the next created object number 1, while 2 keeps
    // its number.
    if (U_WMRDELETEOBJECT_get(r.data, &index) && index < objects_.size())
        objects_[index] = std::monostate();
}

void WmfPlayer::createPenIndirect(const Record &r)
{
    U_PEN pen;
    // The pen is not initialised, so its fields may be read only after the decoder succeeds.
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
            // Palette indices are resolved here, so the brush keeps the colours of the palette
            // that was current when it was made.
            made.pattern = decodePackedDib(dib, bytes,
                usage == 1 ? DibColors::PaletteIndices : DibColors::Rgb, dc_.state().palette);
            made.style = made.pattern.isNull() ? gdi::BsSolid : gdi::BsDibPattern;
        }
    } catch (const DamagedRecord &) {
        // A damaged pattern still takes its slot in the object table, as
        // a plain brush, so that the objects after it keep their numbers.
        addObject(GdiBrush());
        // playWmf catches this, notes the damage and goes on with the next record.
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
    // All or nothing: 256 entries need 6 + 4 + 1024 = 1034 bytes, and a shorter record gives an
    // empty palette.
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
        // Start 4090 with 10 entries writes 4090 to 4095 and drops the last four.
        if (index >= 4096)
            break;
        if (index >= current.entries.size())
            current.entries.resize(index + 1);
        const char *e = entries + 4 * i;
        current.entries[index] = QColor(uchar(e[0]), uchar(e[1]), uchar(e[2]));
    }
}

} // namespace pictures::metafile::wmf
