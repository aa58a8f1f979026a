#include "wmf_player.h"

#include "dib.h"
#include "text_decoding.h"

#include <uwmf.h>

#include <QtEndian>

#include <cstring>
#include <functional>
#include <vector>

namespace pictures::metafile {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableBytes = 22;
constexpr std::size_t kHeaderBytes = 18;
constexpr std::size_t kRecordHead = 6; // size (32 bits) and function (16 bits)

std::int16_t s16(const char *p)
{
    return qFromLittleEndian<std::int16_t>(p);
}

std::uint16_t u16(const char *p)
{
    return qFromLittleEndian<std::uint16_t>(p);
}

GdiColor colorOf(const U_COLORREF &c)
{
    return { std::uint32_t(c.Red) | (std::uint32_t(c.Green) << 8) | (std::uint32_t(c.Blue) << 16)
        | (std::uint32_t(c.Reserved) << 24) };
}

QRectF rectOf(const U_RECT16 &r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

struct Record {
    const char *data;
    std::size_t size;
    int type; // the low byte of the function number: U_WMR_*
};

// Walks the records after the header, refusing a file whose framing is broken.
// The buffer holds zero padding after `end`, so the decoders' fixed-size reads
// of a short last record stay inside it.
void forEachRecord(const char *begin, std::size_t end, std::size_t first,
    const std::function<bool(const Record &)> &visit, WorkBudget *budget)
{
    std::size_t offset = first;
    while (offset < end) {
        if (budget)
            budget->checkClock();
        if (end - offset < kRecordHead)
            refuseCorrupt(QStringLiteral("запись выходит за конец файла"));
        const char *record = begin + offset;
        const std::uint64_t words = qFromLittleEndian<std::uint32_t>(record);
        const std::uint64_t bytes = words * 2;
        if (words < 3)
            refuseCorrupt(QStringLiteral("запись нулевой длины"));
        if (bytes > end - offset)
            refuseCorrupt(QStringLiteral("запись выходит за конец файла"));
        if (U_WMRRECSAFE_get(record, begin + end) != bytes)
            refuseCorrupt(QStringLiteral("запись выходит за конец файла"));
        const int type = U_WMRTYPE(record);
        if (type == U_WMR_EOF)
            return;
        if (!visit(Record { record, std::size_t(bytes), type }))
            return;
        offset += std::size_t(bytes);
    }
}

// A bitmap whose header does not fit its record is how files stall other
// players; such a file is refused, not skipped past.
[[noreturn]] void refuseBitmapRecord()
{
    refuseCorrupt(QStringLiteral("рисунок не помещается в свою запись"));
}

QPolygonF readPoints(const char *points, int count)
{
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
        polygon.append(QPointF(s16(points + 4 * i), s16(points + 4 * i + 2)));
    return polygon;
}

// The points a record draws at, for the bounds of a plain WMF without a window.
void addBounds(const Record &r, QRectF &bounds)
{
    auto add = [&bounds](const QRectF &rect) {
        const QRectF n = rect.normalized();
        bounds = bounds.isNull() ? n : bounds.united(n);
    };
    U_RECT16 rect;
    U_POINT16 a;
    U_POINT16 b;
    uint16_t count = 0;
    const char *points = nullptr;
    switch (r.type) {
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE:
        if ((r.type == U_WMR_POLYGON ? U_WMRPOLYGON_get(r.data, &count, &points)
                                     : U_WMRPOLYLINE_get(r.data, &count, &points))
            && 8 + std::size_t(count) * 4 <= r.size && count > 0)
            add(readPoints(points, count).boundingRect());
        break;
    case U_WMR_RECTANGLE:
        if (U_WMRRECTANGLE_get(r.data, &rect))
            add(rectOf(rect));
        break;
    case U_WMR_ELLIPSE:
        if (U_WMRELLIPSE_get(r.data, &rect))
            add(rectOf(rect));
        break;
    case U_WMR_MOVETO:
    case U_WMR_LINETO:
        if (U_WMRLINETO_get(r.data, &a))
            add(QRectF(QPointF(a.x, a.y), QSizeF(0, 0)));
        break;
    case U_WMR_ARC:
    case U_WMR_PIE:
    case U_WMR_CHORD:
        if (U_WMRARC_get(r.data, &a, &b, &rect))
            add(rectOf(rect));
        break;
    default:
        break;
    }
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
    void addObject(GdiObject object);
    const GdiObject *object(unsigned index) const;
    void selectObject(unsigned index);
    void drawPolyPolygon(const Record &r);
    void drawText(const Record &r, bool extended);
    void drawBitmap(const Record &r);
    void createFont(const Record &r);
    QImage decodeBitmap16(const U_BITMAP16 &bitmap, const char *bits, std::size_t available) const;
    void createRegion(const Record &r);
    void regionRecord(const Record &r);
    QPainterPath regionInImage(unsigned index) const;

    DeviceContext &dc_;
    std::vector<GdiObject> objects_;
};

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
    if (index >= objects_.size() || std::holds_alternative<std::monostate>(objects_[index]))
        return nullptr;
    return &objects_[index];
}

void WmfPlayer::selectObject(unsigned index)
{
    const GdiObject *o = object(index);
    if (!o)
        return;
    DcState &s = dc_.state();
    if (auto *pen = std::get_if<GdiPen>(o))
        s.pen = *pen;
    else if (auto *brush = std::get_if<GdiBrush>(o))
        s.brush = *brush;
    else if (auto *font = std::get_if<GdiFont>(o))
        s.font = *font;
    else if (auto *palette = std::get_if<GdiPalette>(o))
        s.palette = *palette;
    else if (std::holds_alternative<GdiRegion>(*o))
        dc_.combineClip(regionInImage(index), gdi::RgnCopy);
}

QPainterPath WmfPlayer::regionInImage(unsigned index) const
{
    const GdiObject *o = object(index);
    if (!o)
        return QPainterPath();
    if (auto *region = std::get_if<GdiRegion>(o))
        return dc_.logicalToImage().map(region->path);
    return QPainterPath();
}

bool WmfPlayer::play(const Record &r)
{
    DcState &s = dc_.state();
    const char *p = r.data;
    U_COLORREF color;
    U_POINT16 a;
    U_POINT16 b;
    U_RECT16 rect;
    uint16_t mode = 0;
    switch (r.type) {
    case U_WMR_SETBKCOLOR:
        if (U_WMRSETBKCOLOR_get(p, &color))
            s.bkColor = colorOf(color);
        break;
    case U_WMR_SETTEXTCOLOR:
        if (U_WMRSETTEXTCOLOR_get(p, &color))
            s.textColor = colorOf(color);
        break;
    case U_WMR_SETBKMODE:
        if (U_WMRSETBKMODE_get(p, &mode))
            s.bkMode = mode;
        break;
    case U_WMR_SETMAPMODE:
        if (U_WMRSETMAPMODE_get(p, &mode))
            dc_.setMapMode(mode);
        break;
    case U_WMR_SETROP2:
        if (U_WMRSETROP2_get(p, &mode))
            s.rop2 = mode;
        break;
    case U_WMR_SETPOLYFILLMODE:
        if (U_WMRSETPOLYFILLMODE_get(p, &mode))
            s.polyFillMode = mode;
        break;
    case U_WMR_SETTEXTALIGN:
        if (U_WMRSETTEXTALIGN_get(p, &mode))
            s.textAlign = mode;
        break;
    case U_WMR_SETTEXTCHAREXTRA:
        if (U_WMRSETTEXTCHAREXTRA_get(p, &mode))
            s.textCharExtra = std::int16_t(mode);
        break;
    case U_WMR_SETWINDOWORG:
        if (U_WMRSETWINDOWORG_get(p, &a))
            dc_.setWindowOrg(QPointF(a.x, a.y));
        break;
    case U_WMR_SETWINDOWEXT:
        if (U_WMRSETWINDOWEXT_get(p, &a))
            dc_.setWindowExt(QSizeF(a.x, a.y));
        break;
    case U_WMR_SETVIEWPORTORG:
        if (U_WMRSETVIEWPORTORG_get(p, &a))
            dc_.setViewportOrg(QPointF(a.x, a.y));
        break;
    case U_WMR_SETVIEWPORTEXT:
        if (U_WMRSETVIEWPORTEXT_get(p, &a))
            dc_.setViewportExt(QSizeF(a.x, a.y));
        break;
    case U_WMR_OFFSETWINDOWORG:
        if (U_WMROFFSETWINDOWORG_get(p, &a))
            dc_.setWindowOrg(s.windowOrg + QPointF(a.x, a.y));
        break;
    case U_WMR_OFFSETVIEWPORTORG:
        if (U_WMROFFSETVIEWPORTORG_get(p, &a))
            dc_.setViewportOrg(s.viewportOrg + QPointF(a.x, a.y));
        break;
    case U_WMR_SCALEWINDOWEXT:
        if (U_WMRSCALEWINDOWEXT_get(p, &a, &b) && a.x != 0 && a.y != 0)
            dc_.setWindowExt(
                QSizeF(s.windowExt.width() * b.x / a.x, s.windowExt.height() * b.y / a.y));
        break;
    case U_WMR_SCALEVIEWPORTEXT:
        if (U_WMRSCALEVIEWPORTEXT_get(p, &a, &b) && a.x != 0 && a.y != 0)
            dc_.setViewportExt(
                QSizeF(s.viewportExt.width() * b.x / a.x, s.viewportExt.height() * b.y / a.y));
        break;
    case U_WMR_SAVEDC:
        if (U_WMRSAVEDC_get(p))
            dc_.saveState();
        break;
    case U_WMR_RESTOREDC: {
        int16_t which = 0;
        if (U_WMRRESTOREDC_get(p, &which))
            dc_.restoreState(which);
        break;
    }
    case U_WMR_MOVETO:
        if (U_WMRMOVETO_get(p, &a))
            dc_.moveTo(QPointF(a.x, a.y));
        break;
    case U_WMR_LINETO:
        if (U_WMRLINETO_get(p, &a))
            dc_.lineTo(QPointF(a.x, a.y));
        break;
    case U_WMR_EXCLUDECLIPRECT:
        if (U_WMREXCLUDECLIPRECT_get(p, &rect))
            dc_.excludeClipRect(rectOf(rect));
        break;
    case U_WMR_INTERSECTCLIPRECT:
        if (U_WMRINTERSECTCLIPRECT_get(p, &rect))
            dc_.intersectClipRect(rectOf(rect));
        break;
    case U_WMR_OFFSETCLIPRGN:
        if (U_WMROFFSETCLIPRGN_get(p, &a))
            dc_.offsetClip(QPointF(a.x, a.y));
        break;
    case U_WMR_RECTANGLE:
        if (U_WMRRECTANGLE_get(p, &rect)) {
            QPainterPath path;
            path.addRect(rectOf(rect).normalized());
            dc_.drawShape(path, true, true);
        }
        break;
    case U_WMR_ROUNDRECT: {
        int16_t w = 0;
        int16_t h = 0;
        if (U_WMRROUNDRECT_get(p, &w, &h, &rect)) {
            QPainterPath path;
            path.addRoundedRect(rectOf(rect).normalized(), std::abs(w) / 2.0, std::abs(h) / 2.0);
            dc_.drawShape(path, true, true);
        }
        break;
    }
    case U_WMR_ELLIPSE:
        if (U_WMRELLIPSE_get(p, &rect)) {
            QPainterPath path;
            path.addEllipse(rectOf(rect).normalized());
            dc_.drawShape(path, true, true);
        }
        break;
    case U_WMR_ARC:
        if (U_WMRARC_get(p, &a, &b, &rect))
            dc_.drawShape(
                dc_.arcShape(rectOf(rect), QPointF(a.x, a.y), QPointF(b.x, b.y), 0), false, true);
        break;
    case U_WMR_PIE:
        if (U_WMRPIE_get(p, &a, &b, &rect))
            dc_.drawShape(
                dc_.arcShape(rectOf(rect), QPointF(a.x, a.y), QPointF(b.x, b.y), 1), true, true);
        break;
    case U_WMR_CHORD:
        if (U_WMRCHORD_get(p, &a, &b, &rect))
            dc_.drawShape(
                dc_.arcShape(rectOf(rect), QPointF(a.x, a.y), QPointF(b.x, b.y), 2), true, true);
        break;
    case U_WMR_SETPIXEL:
        if (U_WMRSETPIXEL_get(p, &color, &a)) {
            const QPointF at = dc_.toImage(QPointF(a.x, a.y));
            QPainterPath dot;
            dot.addRect(QRectF(at, QSizeF(1, 1)));
            GdiBrush brush;
            brush.color = colorOf(color);
            dc_.fillImagePath(dot, brush);
        }
        break;
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: {
        uint16_t count = 0;
        const char *points = nullptr;
        const int ok = r.type == U_WMR_POLYGON ? U_WMRPOLYGON_get(p, &count, &points)
                                               : U_WMRPOLYLINE_get(p, &count, &points);
        if (!ok || 8 + std::size_t(count) * 4 > r.size)
            break;
        dc_.budget().spendPoints(count);
        const QPolygonF polygon = readPoints(points, count);
        if (r.type == U_WMR_POLYLINE) {
            dc_.drawPolyline(polygon);
        } else if (count >= 2) {
            QPainterPath path;
            path.addPolygon(polygon);
            path.closeSubpath();
            dc_.drawShape(path, true, true);
        }
        break;
    }
    case U_WMR_POLYPOLYGON:
        drawPolyPolygon(r);
        break;
    case U_WMR_TEXTOUT:
        drawText(r, false);
        break;
    case U_WMR_EXTTEXTOUT:
        drawText(r, true);
        break;
    case U_WMR_PATBLT: {
        uint32_t rop = 0;
        if (U_WMRPATBLT_get(p, &a, &b, &rop))
            dc_.patternBlt(QRectF(a.x, a.y, b.x, b.y), rop);
        break;
    }
    case U_WMR_STRETCHDIB:
    case U_WMR_DIBSTRETCHBLT:
    case U_WMR_DIBBITBLT:
    case U_WMR_SETDIBTODEV:
    case U_WMR_BITBLT:
    case U_WMR_STRETCHBLT:
        drawBitmap(r);
        break;
    case U_WMR_SELECTOBJECT: {
        uint16_t index = 0;
        if (U_WMRSELECTOBJECT_get(p, &index))
            selectObject(index);
        break;
    }
    case U_WMR_SELECTPALETTE: {
        uint16_t index = 0;
        if (U_WMRSELECTPALETTE_get(p, &index))
            selectObject(index);
        break;
    }
    case U_WMR_SELECTCLIPREGION: {
        uint16_t index = 0;
        if (U_WMRSELECTCLIPREGION_get(p, &index)) {
            if (object(index))
                dc_.combineClip(regionInImage(index), gdi::RgnCopy);
            else
                dc_.combineClip(std::nullopt, gdi::RgnCopy);
        }
        break;
    }
    case U_WMR_DELETEOBJECT: {
        uint16_t index = 0;
        if (U_WMRDELETEOBJECT_get(p, &index) && index < objects_.size())
            objects_[index] = std::monostate();
        break;
    }
    case U_WMR_CREATEPENINDIRECT: {
        U_PEN pen;
        if (!U_WMRCREATEPENINDIRECT_get(p, &pen)) {
            addObject(GdiPen());
            break;
        }
        GdiPen made;
        made.style = pen.Style;
        made.width = std::int16_t(pen.Widthw[0]);
        made.color = colorOf(pen.Color);
        addObject(made);
        break;
    }
    case U_WMR_CREATEBRUSHINDIRECT: {
        const char *brush = nullptr;
        GdiBrush made;
        if (U_WMRCREATEBRUSHINDIRECT_get(p, &brush) && r.size >= kRecordHead + 8) {
            made.style = u16(brush);
            std::memcpy(&color, brush + 2, 4);
            made.color = colorOf(color);
            made.hatch = u16(brush + 6);
            if (made.style != gdi::BsSolid && made.style != gdi::BsNull
                && made.style != gdi::BsHatched)
                made.style = gdi::BsSolid;
        }
        addObject(made);
        break;
    }
    case U_WMR_DIBCREATEPATTERNBRUSH: {
        uint16_t style = 0;
        uint16_t usage = 0;
        const char *bitmap16 = nullptr;
        const char *dib = nullptr;
        GdiBrush made;
        if (r.size >= kRecordHead + 4
            && !U_WMRDIBCREATEPATTERNBRUSH_get(p, &style, &usage, &bitmap16, &dib))
            refuseBitmapRecord();
        if (dib && dib >= p + 10 && dib < p + r.size) {
            made.pattern = decodePackedDib(dib, std::size_t(p + r.size - dib),
                usage == 1 ? DibColors::PaletteIndices : DibColors::Rgb, s.palette);
            made.style = made.pattern.isNull() ? gdi::BsSolid : gdi::BsDibPattern;
        }
        addObject(made);
        break;
    }
    case U_WMR_CREATEPATTERNBRUSH: // obsolete, but it takes its slot
        addObject(GdiBrush());
        break;
    case U_WMR_CREATEFONTINDIRECT:
        createFont(r);
        break;
    case U_WMR_CREATEPALETTE: {
        U_PALETTE palette;
        const char *entries = nullptr;
        GdiPalette made;
        if (U_WMRCREATEPALETTE_get(p, &palette, &entries)
            && kRecordHead + 4 + std::size_t(palette.NumEntries) * 4 <= r.size) {
            for (int i = 0; i < palette.NumEntries; ++i) {
                const char *e = entries + 4 * i;
                made.entries.append(QColor(uchar(e[0]), uchar(e[1]), uchar(e[2])));
            }
        }
        addObject(made);
        break;
    }
    case U_WMR_SETPALENTRIES: {
        U_PALETTE palette;
        const char *entries = nullptr;
        if (U_WMRSETPALENTRIES_get(p, &palette, &entries)
            && kRecordHead + 4 + std::size_t(palette.NumEntries) * 4 <= r.size) {
            for (int i = 0; i < palette.NumEntries; ++i) {
                const int index = palette.Start + i;
                if (index >= 4096)
                    break;
                if (index >= s.palette.entries.size())
                    s.palette.entries.resize(index + 1);
                const char *e = entries + 4 * i;
                s.palette.entries[index] = QColor(uchar(e[0]), uchar(e[1]), uchar(e[2]));
            }
        }
        break;
    }
    case U_WMR_CREATEREGION:
        createRegion(r);
        break;
    case U_WMR_FILLREGION:
    case U_WMR_PAINTREGION:
    case U_WMR_FRAMEREGION:
    case U_WMR_INVERTREGION:
        regionRecord(r);
        break;
    case U_WMR_CREATEBITMAPINDIRECT:
    case U_WMR_CREATEBITMAP: // never selected into a metafile DC
        addObject(GdiBrush());
        break;
    default: // escapes, palette animation, flood fills: nothing to draw
        break;
    }
    return true;
}

void WmfPlayer::drawPolyPolygon(const Record &r)
{
    uint16_t polygons = 0;
    const uint16_t *counts = nullptr;
    const char *points = nullptr;
    if (!U_WMRPOLYPOLYGON_get(r.data, &polygons, &counts, &points))
        return;
    const std::size_t countsEnd = kRecordHead + 2 + std::size_t(polygons) * 2;
    if (countsEnd > r.size)
        return;
    const char *countBytes = r.data + kRecordHead + 2;
    std::uint64_t total = 0;
    for (int i = 0; i < polygons; ++i)
        total += u16(countBytes + 2 * i);
    if (countsEnd + total * 4 > r.size)
        return;
    dc_.budget().spendPoints(std::int64_t(total));
    QPainterPath path;
    const char *at = r.data + countsEnd;
    for (int i = 0; i < polygons; ++i) {
        const int n = u16(countBytes + 2 * i);
        if (n >= 2) {
            path.addPolygon(readPoints(at, n));
            path.closeSubpath();
        }
        at += std::size_t(n) * 4;
    }
    dc_.drawShape(path, true, true);
}

void WmfPlayer::drawText(const Record &r, bool extended)
{
    U_POINT16 at;
    int16_t length = 0;
    const char *string = nullptr;
    QVector<double> advances;
    std::uint32_t options = 0;
    std::optional<QRectF> rect;
    if (!extended) {
        // The decoder reads the position after the string, so check the length first.
        if (r.size < kRecordHead + 2)
            return;
        const int declared = s16(r.data + kRecordHead);
        if (declared < 0
            || kRecordHead + 2 + ((std::size_t(declared) + 1) & ~std::size_t(1)) + 4 > r.size)
            return;
        if (!U_WMRTEXTOUT_get(r.data, &at, &length, &string) || length != declared)
            return;
    } else {
        uint16_t opts = 0;
        const int16_t *dx = nullptr;
        U_RECT16 box;
        if (!U_WMREXTTEXTOUT_get(r.data, &at, &length, &opts, &string, &dx, &box) || length < 0)
            return;
        options = opts;
        std::size_t offset = 14;
        if (opts & (gdi::EtoOpaque | gdi::EtoClipped)) {
            offset += 8;
            if (offset > r.size)
                return;
            rect = rectOf(box);
        }
        const std::size_t stringBytes = (std::size_t(length) + 1) & ~std::size_t(1);
        if (offset + stringBytes > r.size)
            return;
        const std::size_t dxOffset = offset + stringBytes;
        if (length > 0 && dxOffset + std::size_t(length) * 2 <= r.size) {
            for (int i = 0; i < length; ++i)
                advances.append(s16(r.data + dxOffset + 2 * i));
        }
    }
    const QByteArray bytes(string, length);
    const std::uint8_t charSet = dc_.state().font.charSet;
    const QString text = decodeCharSetText(bytes, charSet);
    if (isMultiByteCharSet(charSet) || text.size() != advances.size()) {
        // Advances count bytes; for double-byte text give each character its bytes' sum.
        if (!advances.isEmpty() && text.size() != advances.size())
            advances.clear();
    }
    dc_.drawText(QPointF(at.x, at.y), text, advances, options, rect);
}

void WmfPlayer::drawBitmap(const Record &r)
{
    const char *p = r.data;
    U_POINT16 dst { 0, 0 };
    U_POINT16 dstSize { 0, 0 };
    U_POINT16 src { 0, 0 };
    U_POINT16 srcSize { 0, 0 };
    uint32_t rop = 0x00CC0020;
    const char *dib = nullptr;
    uint16_t usage = 0;
    bool sized = true;
    switch (r.type) {
    case U_WMR_STRETCHDIB:
        if (!U_WMRSTRETCHDIB_get(p, &dst, &dstSize, &src, &srcSize, &usage, &rop, &dib))
            refuseBitmapRecord();
        break;
    case U_WMR_DIBSTRETCHBLT:
        if (!U_WMRDIBSTRETCHBLT_get(p, &dst, &dstSize, &src, &srcSize, &rop, &dib))
            refuseBitmapRecord();
        break;
    case U_WMR_DIBBITBLT:
        if (!U_WMRDIBBITBLT_get(p, &dst, &dstSize, &src, &rop, &dib))
            refuseBitmapRecord();
        sized = false;
        break;
    case U_WMR_SETDIBTODEV: {
        uint16_t scans = 0;
        uint16_t start = 0;
        if (!U_WMRSETDIBTODEV_get(p, &dst, &dstSize, &src, &usage, &scans, &start, &dib))
            refuseBitmapRecord();
        sized = false;
        break;
    }
    case U_WMR_BITBLT:
    case U_WMR_STRETCHBLT: {
        // The old records carry a device-dependent bitmap (BITMAP16) instead of a DIB.
        U_BITMAP16 bitmap;
        const char *pixels = nullptr;
        if (r.type == U_WMR_BITBLT) {
            if (!U_WMRBITBLT_get(p, &dst, &dstSize, &src, &rop, &bitmap, &pixels))
                return;
        } else if (!U_WMRSTRETCHBLT_get(
                       p, &dst, &dstSize, &src, &srcSize, &rop, &bitmap, &pixels)) {
            return;
        }
        const QRectF dest(dst.x, dst.y, dstSize.x, dstSize.y);
        if (!pixels) {
            dc_.patternBlt(dest, rop);
            return;
        }
        if (pixels < p + kRecordHead || pixels > p + r.size)
            return;
        const QImage image = decodeBitmap16(bitmap, pixels, std::size_t(p + r.size - pixels));
        if (image.isNull())
            return;
        if (r.type == U_WMR_BITBLT)
            srcSize = dstSize;
        dc_.drawBitmap(image, QRectF(src.x, src.y, srcSize.x, srcSize.y), dest, rop);
        return;
    }
    default:
        return;
    }
    const QRectF dest(dst.x, dst.y, dstSize.x, dstSize.y);
    if (!dib) {
        dc_.patternBlt(dest, rop);
        return;
    }
    if (dib < p + kRecordHead || dib >= p + r.size)
        return;
    bool bottomUp = false;
    const QImage image = decodePackedDib(dib, std::size_t(p + r.size - dib),
        usage == 1 ? DibColors::PaletteIndices : DibColors::Rgb, dc_.state().palette, &bottomUp);
    if (image.isNull())
        return;
    if (!sized)
        srcSize = dstSize;
    QRectF source(src.x, src.y, srcSize.x, srcSize.y);
    // StretchDIBits and SetDIBitsToDevice count the source from the DIB's own
    // first row, which for a bottom-up DIB is the bottom one.
    if (bottomUp && (r.type == U_WMR_STRETCHDIB || r.type == U_WMR_SETDIBTODEV))
        source.moveTop(image.height() - source.top() - source.height());
    dc_.drawBitmap(image, source, dest, rop);
}

// A BITMAP16: rows top first, WidthBytes apart. A monochrome one draws its 0
// bits in the text colour and its 1 bits in the background colour.
QImage WmfPlayer::decodeBitmap16(
    const U_BITMAP16 &bitmap, const char *bits, std::size_t available) const
{
    const int width = bitmap.Width;
    const int height = bitmap.Height;
    const int depth = bitmap.BitsPixel;
    if (width <= 0 || height <= 0 || bitmap.Planes != 1
        || (depth != 1 && depth != 8 && depth != 24 && depth != 32))
        return QImage();
    const std::uint64_t rowBytes = std::uint64_t(std::uint16_t(bitmap.WidthBytes));
    if (rowBytes * 8 < std::uint64_t(width) * depth)
        refuseBitmapRecord();
    if (rowBytes * std::uint64_t(height) > available)
        refuseBitmapRecord();
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const QRgb ink = dc_.color(dc_.state().textColor).rgb();
    const QRgb paper = dc_.color(dc_.state().bkColor).rgb();
    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const uchar *>(bits + rowBytes * std::uint64_t(y));
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (depth) {
            case 1:
                out[x] = ((in[x >> 3] >> (7 - (x & 7))) & 1) ? paper : ink;
                break;
            case 8:
                out[x] = qRgb(in[x], in[x], in[x]);
                break;
            case 24:
                out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
            default:
                out[x] = qRgb(in[4 * x + 2], in[4 * x + 1], in[4 * x]);
                break;
            }
        }
    }
    return image;
}

void WmfPlayer::createFont(const Record &r)
{
    const char *font = nullptr;
    GdiFont made;
    if (U_WMRCREATEFONTINDIRECT_get(r.data, &font) && r.size >= kRecordHead + U_SIZE_FONT_CORE) {
        made.height = s16(font);
        made.width = s16(font + 2);
        made.escapement = s16(font + 4);
        made.weight = s16(font + 8);
        made.italic = font[10] != 0;
        made.underline = font[11] != 0;
        made.strikeOut = font[12] != 0;
        made.charSet = std::uint8_t(font[13]);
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
        if (scans == 0) {
            U_RECT16 bounds;
            std::memcpy(&bounds, region + 12, sizeof bounds);
            made.path.addRect(rectOf(bounds).normalized());
        }
        made.path.setFillRule(Qt::WindingFill);
    }
    addObject(made);
}

void WmfPlayer::regionRecord(const Record &r)
{
    uint16_t region = 0;
    uint16_t brush = 0;
    int16_t height = 0;
    int16_t width = 0;
    std::optional<GdiBrush> fill;
    switch (r.type) {
    case U_WMR_FILLREGION:
        if (!U_WMRFILLREGION_get(r.data, &region, &brush))
            return;
        break;
    case U_WMR_FRAMEREGION:
        if (!U_WMRFRAMEREGION_get(r.data, &region, &brush, &height, &width))
            return;
        break;
    case U_WMR_PAINTREGION:
        if (!U_WMRPAINTREGION_get(r.data, &region))
            return;
        fill = dc_.state().brush;
        break;
    case U_WMR_INVERTREGION:
        if (!U_WMRINVERTREGION_get(r.data, &region))
            return;
        break;
    default:
        return;
    }
    if (!fill) {
        if (const GdiObject *o = object(brush))
            if (auto *b = std::get_if<GdiBrush>(o))
                fill = *b;
    }
    const QPainterPath path = regionInImage(region);
    if (path.isEmpty())
        return;
    if (r.type == U_WMR_INVERTREGION) {
        const int rop2 = dc_.state().rop2;
        dc_.state().rop2 = 6; // R2_NOT
        GdiBrush white;
        dc_.fillImagePath(path, white);
        dc_.state().rop2 = rop2;
        return;
    }
    if (!fill)
        return;
    if (r.type == U_WMR_FRAMEREGION) {
        QPainterPathStroker stroker;
        stroker.setWidth(2.0 * std::max<double>(1, std::abs(width)) * dc_.lineScale());
        dc_.fillImagePath(stroker.createStroke(path).intersected(path), *fill);
        return;
    }
    dc_.fillImagePath(path, *fill);
}

} // namespace

WmfLayout readWmfLayout(const char *data, std::size_t size)
{
    WmfLayout layout;
    const char *begin = data;
    const std::size_t end = size;
    U_WMRPLACEABLE placeable;
    U_WMRHEADER header;
    std::memset(&placeable, 0, sizeof placeable);
    std::memset(&header, 0, sizeof header);
    // wmfheader_get counts the placeable header twice when it checks the limit,
    // so it is given the padding as well and the real end is checked here.
    const bool isPlaceable = end >= 4 && qFromLittleEndian<std::uint32_t>(begin) == kPlaceableKey;
    const std::size_t headerStart = isPlaceable ? kPlaceableBytes : 0;
    if (end < headerStart + kHeaderBytes
        || wmfheader_get(begin, begin + end + kReadPadding, &placeable, &header) <= 0)
        refuseCorrupt(QStringLiteral("заголовок WMF выходит за конец файла"));
    if (header.Size16w != 9)
        refuseCorrupt(QStringLiteral("неверный размер заголовка WMF"));
    // The header gives the file's length in 16-bit words (some writers count the
    // placeable header in, some do not); a file shorter than that ended early.
    const std::uint64_t declaredBytes
        = 2 * (std::uint64_t(header.Sizew[0]) | (std::uint64_t(header.Sizew[1]) << 16));
    if (declaredBytes > end)
        refuseCorrupt(QStringLiteral("файл короче, чем сказано в заголовке"));
    layout.firstRecord = headerStart + kHeaderBytes;
    layout.objectCount = header.nObjects;

    if (isPlaceable) {
        layout.unitsPerInch = placeable.Inch;
        layout.frame = rectOf(placeable.Dst).normalized();
        return layout;
    }

    // A plain WMF: the first window set before anything is drawn, or the drawing's bounds.
    std::optional<QPointF> org;
    std::optional<QSizeF> ext;
    QRectF bounds;
    forEachRecord(
        begin, end, layout.firstRecord,
        [&](const Record &r) {
            U_POINT16 v;
            if (r.type == U_WMR_SETWINDOWORG && !org && !ext && U_WMRSETWINDOWORG_get(r.data, &v))
                org = QPointF(v.x, v.y);
            else if (r.type == U_WMR_SETWINDOWEXT && !ext && U_WMRSETWINDOWEXT_get(r.data, &v)
                && v.x != 0 && v.y != 0)
                ext = QSizeF(v.x, v.y);
            else
                addBounds(r, bounds);
            return true;
        },
        nullptr);
    if (ext) {
        const QPointF o = org.value_or(QPointF(0, 0));
        layout.frame = QRectF(o, QSizeF(std::abs(ext->width()), std::abs(ext->height())));
        layout.unitsPerInch = 1440;
    } else {
        layout.frame = bounds;
        layout.unitsPerInch = 96;
    }
    return layout;
}

void playWmf(const char *data, std::size_t size, const WmfLayout &layout, DeviceContext &dc)
{
    WmfPlayer player(dc, layout.objectCount);
    forEachRecord(
        data, size, layout.firstRecord, [&player](const Record &r) { return player.play(r); },
        &dc.budget());
}

} // namespace pictures::metafile
