#pragma once

// The EMF player's record decoding, shared by emf_player.cpp (the record
// loop and the table of record handlers), emf_state_records.cpp (the
// mapping, modes, clip, transforms and paths), emf_object_records.cpp (pens,
// brushes, fonts, palettes and the object table) and emf_records.cpp
// (shapes, text, bitmaps, regions and gradients).

#include "device_context.h"
#include "emfplus_player.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace pictures::metafile::emf {

inline std::int32_t i32(const char *p)
{
    return qFromLittleEndian<std::int32_t>(p);
}

inline std::uint32_t u32(const char *p)
{
    return qFromLittleEndian<std::uint32_t>(p);
}

inline std::int16_t i16(const char *p)
{
    return qFromLittleEndian<std::int16_t>(p);
}

inline std::uint16_t u16(const char *p)
{
    return qFromLittleEndian<std::uint16_t>(p);
}

// Copies the bits instead of casting the pointer, which would break the aliasing rules and could
// read from an unaligned address.
inline float f32(const char *p)
{
    float value;
    const std::uint32_t bits = u32(p);
    std::memcpy(&value, &bits, 4);
    return value;
}

// The four values are two corners, not a corner and a size.
inline QRectF rectAt(const char *p)
{
    return QRectF(QPointF(i32(p), i32(p + 4)), QPointF(i32(p + 8), i32(p + 12)));
}

inline QPointF pointAt(const char *p)
{
    return QPointF(i32(p), i32(p + 4));
}

// Whether [offset, offset + length) lies inside a record of `size` bytes.
inline bool fits(std::uint64_t offset, std::uint64_t length, std::size_t size)
{
    // Written with a subtraction so that a huge offset plus length cannot wrap round: for offset
    // 24, length 8 and size 30, 8 <= 6 fails.
    return offset <= size && length <= size - offset;
}

struct Record {
    // Points at the record's type field, so offsets into it include the 8 bytes of type and size.
    const char *data;
    std::size_t size;
    std::uint32_t type;
};

// The 32-bit field at `offset`, where the record holds it.
inline std::optional<std::uint32_t> fieldAt(const Record &r, std::size_t offset)
{
    if (!fits(offset, 4, r.size))
        return std::nullopt;
    return u32(r.data + offset);
}

class EmfPlayer {
public:
    EmfPlayer(DeviceContext &dc, int handleCount, std::size_t fileSize, bool ignoreEmfPlus)
        : dc_(dc)
        , plus_(dc, fileSize)
        , ignoreEmfPlus_(ignoreEmfPlus)
    {
        // The header's count is a starting size, held between 1 and 65535; store() enlarges the
        // table when a handle lies beyond it.
        objects_.resize(std::size_t(std::clamp(handleCount, 1, 65535)));
    }

    void play(const Record &r);
    int drawingRecords() const { return drawing_; }
    bool skippedDrawing() const { return skipped_; }
    int emfPlusDrawing() const { return plus_.drawingRecords(); }

private:
    // Plays one record type (or a few that differ only in a field's size).
    using Handler = void (EmfPlayer::*)(const Record &);
    static Handler handlerFor(std::uint32_t type);

    // The mapping, modes and colours, the clip, the world transform, saved
    // states and paths (emf_state_records.cpp).
    void setWindowExt(const Record &r);
    void setWindowOrg(const Record &r);
    void setViewportExt(const Record &r);
    void setViewportOrg(const Record &r);
    void scaleExt(const Record &r);
    void setMapMode(const Record &r);
    void setBkMode(const Record &r);
    void setPolyFillMode(const Record &r);
    void setRop2(const Record &r);
    void setTextAlign(const Record &r);
    void setTextColor(const Record &r);
    void setBkColor(const Record &r);
    void setArcDirection(const Record &r);
    void setMiterLimit(const Record &r);
    void moveTo(const Record &r);
    void excludeClipRect(const Record &r);
    void intersectClipRect(const Record &r);
    void offsetClipRgn(const Record &r);
    void selectClipPath(const Record &r);
    void saveDc(const Record &r);
    void restoreDc(const Record &r);
    void worldTransform(const Record &r);
    void beginPath(const Record &r);
    void endPath(const Record &r);
    void abortPath(const Record &r);
    void closeFigure(const Record &r);
    void widenPath(const Record &r);

    // Pens, brushes, fonts, palettes and the object table
    // (emf_object_records.cpp).
    void selectObject(const Record &r);
    void deleteObject(const Record &r);
    void createPen(const Record &r);
    void extCreatePen(const Record &r);
    void createBrushIndirect(const Record &r);
    void patternBrush(const Record &r);
    void createFont(const Record &r);
    void createPalette(const Record &r);
    void setPaletteEntries(const Record &r);
    void store(std::uint32_t index, GdiObject object);
    const GdiObject *object(std::uint32_t index) const;
    void select(std::uint32_t index);

    // Shapes, paths drawn, text, bitmaps, regions and gradients (emf_records.cpp).
    void polyShape32(const Record &r) { polyShape(r, false); }
    void polyShape16(const Record &r) { polyShape(r, true); }
    void polyPoly32(const Record &r) { polyPoly(r, false); }
    void polyPoly16(const Record &r) { polyPoly(r, true); }
    void polyDraw32(const Record &r) { polyDraw(r, false); }
    void polyDraw16(const Record &r) { polyDraw(r, true); }
    void lineTo(const Record &r);
    void setPixel(const Record &r);
    void rectangleOrEllipse(const Record &r);
    void roundRect(const Record &r);
    void arc(const Record &r);
    void angleArc(const Record &r);
    void fillPath(const Record &r);
    void strokePath(const Record &r);
    void strokeAndFillPath(const Record &r);
    void textWide(const Record &r) { text(r, true); }
    void textAnsi(const Record &r) { text(r, false); }

    QPolygonF points(const Record &r, std::size_t countOffset, bool small, std::size_t *count);
    void polyShape(const Record &r, bool small);
    void polyPoly(const Record &r, bool small);
    void text(const Record &r, bool wide);
    void bitmap(const Record &r);
    std::optional<QPainterPath> region(
        const Record &r, std::size_t sizeOffset, std::size_t dataOffset) const;
    void regionRecord(const Record &r);
    void gradientFill(const Record &r);
    void polyDraw(const Record &r, bool small);

    // EMF+ records carried in a comment (emf_player.cpp).
    void comment(const Record &r);

    DeviceContext &dc_;
    std::vector<GdiObject> objects_;
    int drawing_ = 0;
    emfplus::EmfPlusPlayer plus_;
    bool ignoreEmfPlus_ = false;
    bool skipped_ = false; // GDI drawing passed over as EMF+ stand-ins
};

// A stock object (GetStockObject) by its number, without the high bit.
GdiObject stockObject(std::uint32_t which);

} // namespace pictures::metafile::emf
