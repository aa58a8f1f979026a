/*
 * Reads fields from raw EMF records and turns the records into calls on a DeviceContext. A Record
 * is a view of one record's bytes, and the handlers test a range with fits() before the readers
 * take values from it, as the readers check nothing themselves. EmfPlayer carries the handle table
 * and the drawing counter from record to record, so records have to be played in file order.
 */
#pragma once

// The EMF player's record decoding, shared by emf_player.cpp (the record
// loop and the state records) and emf_records.cpp (shapes, text, objects,
// bitmaps and regions).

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
    void store(std::uint32_t index, GdiObject object);
    const GdiObject *object(std::uint32_t index) const;
    void select(std::uint32_t index);
    QPolygonF points(const Record &r, std::size_t countOffset, bool small, std::size_t *count);
    void polyShape(const Record &r, bool small);
    void polyPoly(const Record &r, bool small);
    void text(const Record &r, bool wide);
    void createFont(const Record &r);
    void extCreatePen(const Record &r);
    void patternBrush(const Record &r);
    void bitmap(const Record &r);
    std::optional<QPainterPath> region(
        const Record &r, std::size_t sizeOffset, std::size_t dataOffset) const;
    void regionRecord(const Record &r);
    void gradientFill(const Record &r);
    void polyDraw(const Record &r, bool small);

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
