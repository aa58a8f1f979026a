#pragma once

// The WMF player's record decoding, shared by wmf_player.cpp (the record loop
// and the table of record handlers), wmf_state_records.cpp (the mapping,
// modes, colours and clip), wmf_object_records.cpp (pens, brushes, fonts,
// palettes, regions and the object table) and wmf_records.cpp (shapes, text,
// bitmaps and the regions drawn).

#include "device_context.h"
#include "playback_limits.h"

#include <uwmf.h>

#include <QtEndian>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures::metafile::wmf {

constexpr std::size_t kRecordHead = 6; // size (32 bits) and function (16 bits)

inline std::int16_t s16(const char *p)
{
    return qFromLittleEndian<std::int16_t>(p);
}

inline std::uint16_t u16(const char *p)
{
    return qFromLittleEndian<std::uint16_t>(p);
}

inline GdiColor colorOf(const U_COLORREF &c)
{
    return { std::uint32_t(c.Red) | (std::uint32_t(c.Green) << 8) | (std::uint32_t(c.Blue) << 16)
        | (std::uint32_t(c.Reserved) << 24) };
}

inline QRectF rectOf(const U_RECT16 &r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

struct Record {
    const char *data;
    std::size_t size;
    int type; // the low byte of the function number: U_WMR_*
};

// A bitmap whose header does not fit its record is left out.
[[noreturn]] inline void refuseBitmapRecord()
{
    refuseRecord(QStringLiteral("рисунок не помещается в свою запись"));
}

inline QPolygonF readPoints(const char *points, int count)
{
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon.append(QPointF(s16(points + 4 * i), s16(points + 4 * i + 2)));
    return polygon;
}

class WmfPlayer {
public:
    WmfPlayer(DeviceContext &dc, int objectCount)
        : dc_(dc)
    {
        objects_.resize(std::size_t(std::clamp(objectCount, 0, 65535)));
    }

    bool play(const Record &r);

private:
    // Plays one record type (or a few read the same way).
    using Handler = void (WmfPlayer::*)(const Record &);
    static Handler handlerFor(int type);

    // The mapping, modes and colours, the clip and saved states
    // (wmf_state_records.cpp).
    void setBkColor(const Record &r);
    void setTextColor(const Record &r);
    void setBkMode(const Record &r);
    void setMapMode(const Record &r);
    void setRop2(const Record &r);
    void setPolyFillMode(const Record &r);
    void setTextAlign(const Record &r);
    void setTextCharExtra(const Record &r);
    void setWindowOrg(const Record &r);
    void setWindowExt(const Record &r);
    void setViewportOrg(const Record &r);
    void setViewportExt(const Record &r);
    void offsetWindowOrg(const Record &r);
    void offsetViewportOrg(const Record &r);
    void scaleWindowExt(const Record &r);
    void scaleViewportExt(const Record &r);
    void saveDc(const Record &r);
    void restoreDc(const Record &r);
    void moveTo(const Record &r);
    void excludeClipRect(const Record &r);
    void intersectClipRect(const Record &r);
    void offsetClipRgn(const Record &r);
    void selectClipRegion(const Record &r);

    // Pens, brushes, fonts, palettes, regions and the object table
    // (wmf_object_records.cpp).
    void selectObject(const Record &r);
    void selectPalette(const Record &r);
    void deleteObject(const Record &r);
    void createPenIndirect(const Record &r);
    void createBrushIndirect(const Record &r);
    void dibCreatePatternBrush(const Record &r);
    void placeholderObject(const Record &r);
    void createFont(const Record &r);
    void createPalette(const Record &r);
    void setPalEntries(const Record &r);
    void createRegion(const Record &r);
    void addObject(GdiObject object);
    const GdiObject *object(unsigned index) const;
    void select(unsigned index);

    // Shapes, text, bitmaps and regions (wmf_records.cpp).
    void lineTo(const Record &r);
    void rectangle(const Record &r);
    void roundRect(const Record &r);
    void ellipse(const Record &r);
    void arc(const Record &r);
    void pie(const Record &r);
    void chord(const Record &r);
    void setPixel(const Record &r);
    void polygonOrPolyline(const Record &r);
    void drawPolyPolygon(const Record &r);
    void textOut(const Record &r) { drawText(r, false); }
    void extTextOut(const Record &r) { drawText(r, true); }
    void drawText(const Record &r, bool extended);
    void patBlt(const Record &r);
    void drawBitmap(const Record &r);
    QImage decodeBitmap16(const U_BITMAP16 &bitmap, const char *bits, std::size_t available) const;
    void regionRecord(const Record &r);
    QPainterPath regionInImage(unsigned index) const;

    DeviceContext &dc_;
    std::vector<GdiObject> objects_;
};

} // namespace pictures::metafile::wmf
