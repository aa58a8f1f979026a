// EMF records that make, select and delete objects: pens, brushes, fonts and
// palettes, and the table that holds them with the stock objects.

#include "dib.h"
#include "emf_records.h"

#include <uemf.h>

namespace pictures::metafile::emf {

// Puts an object in the slot its create record names, replacing what was there and growing the
// table when the index lies past its end: index 5 in a table of 3 makes it 6 long.
void EmfPlayer::store(std::uint32_t index, GdiObject object)
{
    // The upper bound keeps a record with a huge index from growing the table past 65536 entries.
    if (index == 0 || index >= 65536)
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

// Gives null both for an index past the table and for an emptied slot. The pointer leads into the
// table itself, so it must not be kept across a store, which may resize the table or replace the
// entry.
const GdiObject *EmfPlayer::object(std::uint32_t index) const
{
    if (index >= objects_.size() || std::holds_alternative<std::monostate>(objects_[index]))
        return nullptr;
    return &objects_[index];
}

// Builds the object afresh on each call from the stock number, which select passes with the top
// bit already cleared. A number not listed gives a monostate.
GdiObject stockObject(std::uint32_t which)
{
    auto brush = [](int grey, std::uint32_t style = gdi::BsSolid) {
        GdiBrush b;
        b.style = style;
        b.color = GdiColor::rgb(grey, grey, grey);
        return GdiObject(b);
    };
    auto pen = [](int grey, std::uint32_t style = gdi::PsSolid) {
        GdiPen p;
        p.style = style;
        p.color = GdiColor::rgb(grey, grey, grey);
        return GdiObject(p);
    };
    switch (which) {
    case 0:
        return brush(255);
    case 1:
        return brush(192);
    case 2:
        return brush(128);
    case 3:
        return brush(64);
    case 4:
        return brush(0);
    case 5:
        return brush(0, gdi::BsNull);
    case 6:
        return pen(255);
    case 7:
        return pen(0);
    case 8:
        return pen(0, gdi::PsNull);
    case 18:
        return brush(255);
    case 19:
        return pen(0);
    case 10:
    case 11:
    case 16: {
        GdiFont f;
        f.face = QStringLiteral("DejaVu Sans Mono");
        f.height = 16;
        return f;
    }
    case 12:
    case 13:
    case 14:
    case 17: {
        GdiFont f;
        f.face = QStringLiteral("Liberation Sans");
        f.height = -11;
        return f;
    }
    case 15:
        return GdiPalette();
    default:
        return std::monostate();
    }
}

void EmfPlayer::select(std::uint32_t index)
{
    // Declared out here because `o` may point to it until the end of the function.
    GdiObject stock;
    const GdiObject *o = nullptr;
    // The top bit tells a stock object from a table slot: 0x80000005 is stock number 5, the null
    // brush.
    if (index & 0x80000000u) {
        stock = stockObject(index & 0x7FFFFFFFu);
        o = &stock;
    } else {
        o = object(index);
    }
    // A slot that is empty or out of range leaves the current selection as it was.
    if (o)
        dc_.selectObject(*o);
}

void EmfPlayer::createFont(const Record &r)
{
    // ihFont, then LOGFONTW: five 32-bit fields, eight bytes, 32 UTF-16 face characters.
    if (!fits(8, 4 + 28 + 64, r.size))
        return;
    const char *lf = r.data + 12;
    GdiFont f;
    f.height = i32(lf);
    f.width = i32(lf + 4);
    f.escapement = i32(lf + 8);
    f.orientation = i32(lf + 12);
    f.weight = i32(lf + 16);
    f.italic = lf[20] != 0;
    f.underline = lf[21] != 0;
    f.strikeOut = lf[22] != 0;
    f.charSet = std::uint8_t(lf[23]);
    // The face name ends at its first zero, or after 32 characters where the field is full and has
    // none.
    for (int i = 0; i < 32; ++i) {
        const char16_t c = u16(lf + 28 + 2 * i);
        if (c == 0)
            break;
        f.face.append(QChar(c));
    }
    store(u32(r.data + 8), f);
}

void EmfPlayer::extCreatePen(const Record &r)
{
    // ihPen, offBmi, cbBmi, offBits, cbBits, then EXTLOGPEN at 28.
    if (!fits(28, 24, r.size))
        return;
    const char *e = r.data + 28;
    GdiPen pen;
    pen.style = u32(e);
    // Only a geometric pen keeps the width from its record; others get 0.
    pen.width = (pen.style & gdi::PsGeometric) ? double(u32(e + 4)) : 0.0;
    const std::uint32_t brushStyle = u32(e + 8);
    pen.color = { u32(e + 12) };
    // A pen with a null brush draws nothing, so its line style becomes null while the bits outside
    // the style mask stay.
    if (brushStyle == gdi::BsNull)
        pen.style = (pen.style & ~gdi::PsStyleMask) | gdi::PsNull;
    // Held in 64 bits so that `entries * 4` cannot wrap: 0x40000000 entries would come to 0 in 32
    // bits and pass the size check.
    const std::uint64_t entries = u32(e + 20);
    if ((pen.style & gdi::PsStyleMask) == gdi::PsUserStyle && fits(52, entries * 4, r.size)) {
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(entries, 64); ++i)
            pen.userDashes.append(u32(r.data + 52 + 4 * i));
        // A user style with no dashes falls back to style 0, a solid line.
        if (pen.userDashes.isEmpty())
            pen.style &= ~gdi::PsStyleMask;
    }
    store(u32(r.data + 8), pen);
}

void EmfPlayer::patternBrush(const Record &r)
{
    // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits.
    if (!fits(8, 24, r.size))
        return;
    // Both offsets count from the start of the record, not from the end of its fixed fields.
    const std::uint64_t offBmi = u32(r.data + 16);
    const std::uint64_t cbBmi = u32(r.data + 20);
    const std::uint64_t offBits = u32(r.data + 24);
    const std::uint64_t cbBits = u32(r.data + 28);
    GdiBrush brush;
    if (fits(offBmi, cbBmi, r.size) && fits(offBits, cbBits, r.size) && cbBmi > 0) {
        DibSpan span { r.data + offBmi, std::size_t(cbBmi), r.data + offBits, std::size_t(cbBits) };
        const QSize tile = dibSize(span); // a pattern is drawn at its own size
        // Charged before decoding, from the header's size alone. A DamagedRecord thrown by dibSize
        // or decodeDib leaves before the store below, so the slot keeps its earlier object.
        dc_.budget().spendImagePixels(std::int64_t(tile.width()) * tile.height());
        brush.pattern
            = decodeDib(span, u32(r.data + 12) == 1 ? DibColors::PaletteIndices : DibColors::Rgb,
                dc_.state().palette);
        if (r.type == U_EMR_CREATEMONOBRUSH && !brush.pattern.isNull()) {
            // A monochrome brush draws its 0 bits in the text colour and 1 bits in the background.
            QImage mono = brush.pattern.convertToFormat(QImage::Format_RGB32);
            // The colours are those in force when this record is played; they are written into the
            // stored pattern, so a later colour change does not alter it.
            const QRgb fg = dc_.color(dc_.state().textColor).rgb();
            const QRgb bg = dc_.color(dc_.state().bkColor).rgb();
            for (int y = 0; y < mono.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(mono.scanLine(y));
                for (int x = 0; x < mono.width(); ++x)
                    line[x] = qGray(line[x]) < 128 ? fg : bg;
            }
            brush.pattern = mono;
        }
    }
    // Without a usable pattern the slot still gets a brush, a solid one in GdiBrush's default
    // colour.
    brush.style = brush.pattern.isNull() ? gdi::BsSolid : gdi::BsDibPatternPt;
    store(u32(r.data + 8), brush);
}

// SelectObject and SelectPalette.
void EmfPlayer::selectObject(const Record &r)
{
    if (auto v = fieldAt(r, 8))
        select(*v);
}

void EmfPlayer::deleteObject(const Record &r)
{
    // The slot is emptied but not removed, so the other objects keep their indexes.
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
    // The width is a point in the record: its x is used, and the y at 20 is passed over.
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
    // Any other style is stored as solid in the record's colour; pattern brushes have records of
    // their own, played by patternBrush.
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
    // Entries are four bytes each: red, green, blue and a flags byte that is not read. If the
    // count overruns the record, an empty palette is stored.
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
    // A range ending past 4096 entries, or one the record does not hold in full, is refused whole
    // rather than cut short.
    if (start + n > 4096 || !fits(20, n * 4, r.size))
        return;
    const std::uint32_t index = u32(p + 8);
    if (index >= objects_.size())
        return;
    // The palette is edited in place; a slot holding another kind of object is left alone.
    if (auto *palette = std::get_if<GdiPalette>(&objects_[index])) {
        // Grows the palette but never shrinks it: 6 entries from 10 on make a palette of 12 into
        // one of 16.
        if (palette->entries.size() < qsizetype(start + n))
            palette->entries.resize(qsizetype(start + n));
        for (std::uint64_t i = 0; i < n; ++i)
            palette->entries[qsizetype(start + i)]
                = QColor(uchar(p[20 + 4 * i]), uchar(p[21 + 4 * i]), uchar(p[22 + 4 * i]));
    }
}

} // namespace pictures::metafile::emf
