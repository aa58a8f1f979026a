// WMF records that draw: shapes, text, bitmaps and regions.

#include "wmf_records.h"
#include "dib.h"
#include "text_decoding.h"

#include <QPainterPathStroker>

#include <cstring>

namespace pictures::metafile::wmf {

// Turns drawing records into calls on the device context: a U_WMR decoder pulls out the operands,
// variable-length data is checked against r.size, and the result goes to dc_. Shapes are passed to
// drawShape in the file's logical coordinates, while region paths and single pixels are mapped to
// the image first and go to fillImagePath. A shape or text record that fails its checks is skipped
// quietly, but a damaged DIB record is refused by exception, which playWmf notes before going on.
// Regions and their brushes come from the object table by index; a wrong index or kind gives an
// empty path and draws nothing.
QPainterPath WmfPlayer::regionInImage(unsigned index) const
{
    const GdiObject *o = object(index);
    if (!o)
        return QPainterPath();
    if (auto *region = std::get_if<GdiRegion>(o))
        return dc_.logicalToImage().map(region->path);
    return QPainterPath();
}

void WmfPlayer::drawPolyPolygon(const Record &r)
{
    uint16_t polygons = 0;
    const uint16_t *counts = nullptr;
    const char *points = nullptr;
    if (!U_WMRPOLYPOLYGON_get(r.data, &polygons, &counts, &points))
        return;
    // The polygon count, then one count for each polygon, then all the points. Two polygons of 3
    // and 4 points have their counts end at 6 + 2 + 4 = 12 and need 12 + 28 = 40 bytes.
    const std::size_t countsEnd = kRecordHead + 2 + std::size_t(polygons) * 2;
    if (countsEnd > r.size)
        return;
    const char *countBytes = r.data + kRecordHead + 2;
    std::uint64_t total = 0;
    for (int i = 0; i < polygons; ++i)
        total += u16(countBytes + 2 * i);
    // The total is 64-bit because 65535 polygons of 65535 points, at 4 bytes a point, would
    // overflow 32 bits.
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
        // Polygons too short to draw are stepped over as well, or the next one would start on
        // their points.
        at += std::size_t(n) * 4;
    }
    // The polygons share one path, so the fill rule sees them together and an inner one can cut a
    // hole.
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
        // The string is padded to an even length and followed by 4 bytes of position: 5 characters
        // need 6 + 2 + 6 + 4 = 18 bytes.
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
        // Record head, y, x, length and options. With a box and 3 characters the string starts at
        // 22, is padded to 4 bytes, and the advances fill 26 to 32.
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
        // Advances are optional: when the record ends before the last of them, none are used and
        // the text is still drawn.
        if (length > 0 && dxOffset + std::size_t(length) * 2 <= r.size) {
            for (int i = 0; i < length; ++i)
                advances.append(s16(r.data + dxOffset + 2 * i));
        }
    }
    // The length is not negative on either path here; given a negative one, QByteArray would
    // search for a terminator instead.
    const QByteArray bytes(string, length);
    const std::uint8_t charSet = dc_.state().font.charSet;
    const QString text = decodeFontText(bytes, charSet, dc_.state().font.face);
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
    // SETDIBTODEV carries no raster operation, so it is drawn with this starting value.
    uint32_t rop = 0x00CC0020;
    const char *dib = nullptr;
    uint16_t usage = 0;
    // False for records that give one size only; the source then takes the destination's size
    // before the bitmap is drawn.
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
        // Pixels starting right at the record's end pass with 0 bytes available; decodeBitmap16
        // deals with that.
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
    // Without a bitmap the record is a pattern fill of the destination.
    if (!dib) {
        dc_.patternBlt(dest, rop);
        return;
    }
    if (dib < p + kRecordHead || dib >= p + r.size)
        return;
    if (!sized)
        srcSize = dstSize;
    QRectF source(src.x, src.y, srcSize.x, srcSize.y);
    const std::size_t dibBytes = std::size_t(p + r.size - dib);
    // The size is read from the DIB's head and put to the device context before any pixels are
    // decoded. What it returns limits the decoding, so the image may come out smaller than the DIB
    // says it is.
    const QSize within = dc_.admitBitmap(dibSize(DibSpan { dib, dibBytes }), source, dest);
    DibFacts facts;
    const QImage image
        = decodePackedDib(dib, dibBytes, usage == 1 ? DibColors::PaletteIndices : DibColors::Rgb,
            dc_.state().palette, &facts, within);
    if (image.isNull())
        return;
    // StretchDIBits and SetDIBitsToDevice count the source from the DIB's own
    // first row, which for a bottom-up DIB is the bottom one.
    if (facts.bottomUp && (r.type == U_WMR_STRETCHDIB || r.type == U_WMR_SETDIBTODEV))
        source.moveTop(facts.size.height() - source.top() - source.height());
    // The flip above counts in the DIB's full rows: of 100 rows, a source at 10 that is 30 high
    // moves to 60. It must come before sourceInDecoded, which fits the source to the size of the
    // decoded image.
    dc_.drawBitmap(image, sourceInDecoded(source, facts.size, image.size()), dest, rop);
}

// A BITMAP16: rows top first, WidthBytes apart. A monochrome one draws its 0
// bits in the text colour and its 1 bits in the background colour.
QImage WmfPlayer::decodeBitmap16(
    const U_BITMAP16 &bitmap, const char *bits, std::size_t available) const
{
    const int width = bitmap.Width;
    const int height = bitmap.Height;
    const int depth = bitmap.BitsPixel;
    // An unsupported format gives a null image, which drawBitmap skips quietly; rows or data that
    // are too short are refused as damage instead.
    if (width <= 0 || height <= 0 || bitmap.Planes != 1
        || (depth != 1 && depth != 8 && depth != 24 && depth != 32))
        return QImage();
    const std::uint64_t rowBytes = std::uint64_t(std::uint16_t(bitmap.WidthBytes));
    // Nine monochrome pixels need 9 bits, so a row of 1 byte is refused and one of 2 passes. With
    // the check of the whole height below, this keeps the loop's reads inside the data.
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
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                out[x] = ((in[x >> 3] >> (7 - (x & 7))) & 1) ? paper : ink;
                break;
            case 8:
                // A BITMAP16 has no colour table, so the byte serves as a grey level.
                out[x] = qRgb(in[x], in[x], in[x]);
                break;
            case 24:
                // Bytes are stored blue, green, red.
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
    // Painting has already taken the selected brush; filling and framing name theirs by index. A
    // slot without a brush leaves the fill empty, and nothing is painted.
    if (!fill) {
        if (const GdiObject *o = object(brush))
            if (auto *b = std::get_if<GdiBrush>(o))
                fill = *b;
    }
    const QPainterPath path = regionInImage(region);
    if (path.isEmpty())
        return;
    if (r.type == U_WMR_INVERTREGION) {
        // The mode is swapped for this one fill and put back, so that later records do not invert
        // too. R2_NOT takes nothing from the brush's colour.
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
        // A stroke lies half outside the outline, so it is made twice as wide and cut to the
        // region. A width of 3 at a line scale of 2 strokes 12 wide and leaves 6 inside; a width
        // of 0 counts as 1.
        stroker.setWidth(2.0 * std::max<double>(1, std::abs(width)) * dc_.lineScale());
        dc_.fillImagePath(stroker.createStroke(path).intersected(path), *fill);
        return;
    }
    dc_.fillImagePath(path, *fill);
}

void WmfPlayer::lineTo(const Record &r)
{
    U_POINT16 a;
    if (U_WMRLINETO_get(r.data, &a))
        dc_.lineTo(QPointF(a.x, a.y));
}

void WmfPlayer::rectangle(const Record &r)
{
    U_RECT16 rect;
    if (!U_WMRRECTANGLE_get(r.data, &rect))
        return;
    QPainterPath path;
    path.addRect(rectOf(rect).normalized());
    dc_.drawShape(path, true, true);
}

void WmfPlayer::roundRect(const Record &r)
{
    int16_t w = 0;
    int16_t h = 0;
    U_RECT16 rect;
    if (!U_WMRROUNDRECT_get(r.data, &w, &h, &rect))
        return;
    QPainterPath path;
    // The record gives the corner ellipse's full width and height, Qt wants radii: 20 becomes 10.
    path.addRoundedRect(rectOf(rect).normalized(), std::abs(w) / 2.0, std::abs(h) / 2.0);
    dc_.drawShape(path, true, true);
}

void WmfPlayer::ellipse(const Record &r)
{
    U_RECT16 rect;
    if (!U_WMRELLIPSE_get(r.data, &rect))
        return;
    QPainterPath path;
    path.addEllipse(rectOf(rect).normalized());
    dc_.drawShape(path, true, true);
}

void WmfPlayer::arc(const Record &r)
{
    U_POINT16 a;
    U_POINT16 b;
    U_RECT16 rect;
    // The last argument of arcShape picks the form: 0 for an open arc, 1 for a pie, 2 for a chord.
    // Only the arc passes false to drawShape, as an open curve has no inside to fill.
    if (U_WMRARC_get(r.data, &a, &b, &rect))
        dc_.drawShape(
            dc_.arcShape(rectOf(rect), QPointF(a.x, a.y), QPointF(b.x, b.y), 0), false, true);
}

void WmfPlayer::pie(const Record &r)
{
    U_POINT16 a;
    U_POINT16 b;
    U_RECT16 rect;
    if (U_WMRPIE_get(r.data, &a, &b, &rect))
        dc_.drawShape(
            dc_.arcShape(rectOf(rect), QPointF(a.x, a.y), QPointF(b.x, b.y), 1), true, true);
}

void WmfPlayer::chord(const Record &r)
{
    U_POINT16 a;
    U_POINT16 b;
    U_RECT16 rect;
    if (U_WMRCHORD_get(r.data, &a, &b, &rect))
        dc_.drawShape(
            dc_.arcShape(rectOf(rect), QPointF(a.x, a.y), QPointF(b.x, b.y), 2), true, true);
}

void WmfPlayer::setPixel(const Record &r)
{
    U_COLORREF color;
    U_POINT16 a;
    if (!U_WMRSETPIXEL_get(r.data, &color, &a))
        return;
    // The point is mapped before the square is built, so the dot stays one image pixel wide at any
    // scale.
    const QPointF at = dc_.toImage(QPointF(a.x, a.y));
    QPainterPath dot;
    dot.addRect(QRectF(at, QSizeF(1, 1)));
    GdiBrush brush;
    brush.color = colorOf(color);
    dc_.fillImagePath(dot, brush);
}

void WmfPlayer::polygonOrPolyline(const Record &r)
{
    uint16_t count = 0;
    const char *points = nullptr;
    const int ok = r.type == U_WMR_POLYGON ? U_WMRPOLYGON_get(r.data, &count, &points)
                                           : U_WMRPOLYLINE_get(r.data, &count, &points);
    // Record head and count take 8 bytes, so 3 points need 20.
    if (!ok || 8 + std::size_t(count) * 4 > r.size)
        return;
    dc_.budget().spendPoints(count);
    const QPolygonF polygon = readPoints(points, count);
    // A polyline stays open and is passed on at any length; a polygon is closed, and one of fewer
    // than 2 points is dropped.
    if (r.type == U_WMR_POLYLINE) {
        dc_.drawPolyline(polygon);
    } else if (count >= 2) {
        QPainterPath path;
        path.addPolygon(polygon);
        path.closeSubpath();
        dc_.drawShape(path, true, true);
    }
}

void WmfPlayer::patBlt(const Record &r)
{
    U_POINT16 a;
    U_POINT16 b;
    uint32_t rop = 0;
    // The second pair is the width and height, not the opposite corner.
    if (U_WMRPATBLT_get(r.data, &a, &b, &rop))
        dc_.patternBlt(QRectF(a.x, a.y, b.x, b.y), rop);
}

} // namespace pictures::metafile::wmf
