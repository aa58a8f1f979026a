// EMF records that draw: shapes, text, bitmaps, regions and gradients.

#include "emf_records.h"
#include "dib.h"
#include "text_decoding.h"

#include <uemf.h>

#include <QLinearGradient>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace pictures::metafile::emf {

// Reads a point array whose count is at countOffset and whose points follow it.
QPolygonF EmfPlayer::points(
    const Record &r, std::size_t countOffset, bool small, std::size_t *count)
{
    *count = 0;
    // The count stays zero on each early return, so callers can take zero as "nothing to draw",
    // whether the record was cut short or listed no points.
    if (!fits(countOffset, 4, r.size))
        return {};
    // Kept in 64 bits so that n * each can't wrap: the largest 32-bit count times 8 bytes still
    // fits, and the bounds check sees the true length.
    const std::uint64_t n = u32(r.data + countOffset);
    const std::uint64_t each = small ? 4 : 8;
    if (!fits(countOffset + 4, n * each, r.size))
        return {};
    // Charged before the polygon reserves memory for n points.
    dc_.budget().spendPoints(std::int64_t(n));
    QPolygonF polygon;
    polygon.reserve(qsizetype(n));
    const char *at = r.data + countOffset + 4;
    for (std::uint64_t i = 0; i < n; ++i, at += each)
        polygon.append(small ? QPointF(i16(at), i16(at + 2)) : pointAt(at));
    *count = std::size_t(n);
    return polygon;
}

// The points start after the 8-byte record header and the 16-byte bounds, so their count is at 24.
// The `To` variants are handed to the device context, which holds the current position; the others
// need only the points in the record.
void EmfPlayer::polyShape(const Record &r, bool small)
{
    std::size_t count = 0;
    const QPolygonF pts = points(r, 24, small, &count);
    if (count == 0)
        return;
    ++drawing_;
    // The five 16-bit types come in the same order as the 32-bit ones, so one fixed difference
    // maps each to its twin: U_EMR_POLYGON16 (86) less 83 gives U_EMR_POLYGON (3). One switch then
    // serves both sizes.
    switch (small ? r.type - (U_EMR_POLYBEZIER16 - U_EMR_POLYBEZIER) : r.type) {
    case U_EMR_POLYGON: {
        QPainterPath path;
        path.addPolygon(pts);
        path.closeSubpath();
        dc_.drawShape(path, true, true);
        break;
    }
    case U_EMR_POLYLINE:
        dc_.drawPolyline(pts);
        break;
    case U_EMR_POLYLINETO:
        dc_.polylineTo(pts);
        break;
    case U_EMR_POLYBEZIERTO:
        dc_.polyBezierTo(pts);
        break;
    case U_EMR_POLYBEZIER: {
        // A curve needs a start point and three more; with fewer nothing is drawn.
        if (count < 4)
            break;
        QPainterPath path(pts[0]);
        // Each curve starts where the last one ended and takes three more points. Seven points
        // give curves at i = 1 and 4; with six, the second lacks its end point, so the last two
        // points are left out.
        for (std::size_t i = 1; i + 2 < count; i += 3)
            path.cubicTo(pts[qsizetype(i)], pts[qsizetype(i + 1)], pts[qsizetype(i + 2)]);
        dc_.drawShape(path, false, true);
        break;
    }
    default:
        break;
    }
}

void EmfPlayer::polyPoly(const Record &r, bool small)
{
    // rclBounds, nPolys, cptl, aPolyCounts[nPolys], points[cptl]
    if (!fits(24, 8, r.size))
        return;
    const std::uint64_t polys = u32(r.data + 24);
    const std::uint64_t total = u32(r.data + 28);
    const std::uint64_t each = small ? 4 : 8;
    // The first test keeps the table of counts inside the record, which the summing loop relies
    // on; the second does the same for the points that follow it.
    if (!fits(32, polys * 4, r.size) || !fits(32 + polys * 4, total * each, r.size))
        return;
    std::uint64_t sum = 0;
    for (std::uint64_t i = 0; i < polys; ++i)
        sum += u32(r.data + 32 + 4 * i);
    // The reading loop below moves through the points by the separate counts, while only `total`
    // was checked against the record. A sum above it would run past the end; a smaller one, such
    // as 3 + 4 out of 8, just leaves points unread.
    if (sum > total)
        return;
    // The polygons are charged as well as the points, so a long table of empty polygons has its
    // cost too.
    dc_.budget().spendPoints(std::int64_t(total + polys));
    ++drawing_;
    const bool polygon = r.type == U_EMR_POLYPOLYGON || r.type == U_EMR_POLYPOLYGON16;
    QPainterPath path;
    const char *at = r.data + 32 + polys * 4;
    for (std::uint64_t i = 0; i < polys; ++i) {
        const std::uint64_t n = u32(r.data + 32 + 4 * i);
        QPolygonF poly;
        poly.reserve(qsizetype(n));
        for (std::uint64_t k = 0; k < n; ++k, at += each)
            poly.append(small ? QPointF(i16(at), i16(at + 2)) : pointAt(at));
        // Tested only after the points were read, so that `at` already stands at the next polygon
        // when this one is dropped.
        if (poly.size() < 2)
            continue;
        path.addPolygon(poly);
        if (polygon)
            path.closeSubpath();
    }
    // All figures go out as one path in a single call, so that overlapping ones are filled
    // together and an inner ring can leave a hole in an outer one.
    dc_.drawShape(path, polygon, true);
}

void EmfPlayer::text(const Record &r, bool wide)
{
    // rclBounds, iGraphicsMode, exScale, eyScale, then the EMRTEXT at 36.
    constexpr std::size_t t = 36;
    if (!fits(t, 20, r.size))
        return;
    const QPointF reference = pointAt(r.data + t);
    const std::uint64_t chars = u32(r.data + t + 8);
    const std::uint64_t offString = u32(r.data + t + 12);
    const std::uint32_t options = u32(r.data + t + 16);
    std::size_t next = t + 20;
    std::optional<QRectF> rect;
    // The rectangle is there only without this flag, and what follows it shifts: offDx is at 72
    // with the rectangle and at 56 without.
    if (!(options & 0x100)) { // ETO_NO_RECT
        if (!fits(next, 16, r.size))
            return;
        rect = rectAt(r.data + next);
        // A rectangle with no area is treated as if none had been given.
        if (rect->isNull() || rect->width() == 0 || rect->height() == 0)
            rect.reset();
        next += 16;
    }
    if (!fits(next, 4, r.size))
        return;
    const std::uint64_t offDx = u32(r.data + next);
    const std::uint64_t charBytes = wide ? 2 : 1;
    // offString counts from the start of the record, not from the text structure. An empty string
    // needs no valid offset.
    if (chars > 0 && !fits(offString, chars * charBytes, r.size))
        return;
    ++drawing_;
    QString string;
    if (wide) {
        string.resize(qsizetype(chars));
        for (std::uint64_t i = 0; i < chars; ++i)
            string[qsizetype(i)] = QChar(u16(r.data + offString + 2 * i));
    } else {
        string = decodeFontText(QByteArray(r.data + offString, qsizetype(chars)),
            dc_.state().font.charSet, dc_.state().font.face);
    }
    QVector<double> advances;
    // With this option each character has a pair, across and down, so the step is 8 bytes; only
    // the first of the two is read.
    const std::uint64_t dxEach = (options & gdi::EtoPdy) ? 8 : 4;
    // Advances are used only when they match the decoded string one to one. In a multi-byte
    // character set two bytes can become one character, and the size test catches any other
    // mismatch; the list then stays empty, and the text is still drawn.
    if (chars > 0 && offDx != 0 && fits(offDx, chars * dxEach, r.size)
        && (wide || !isMultiByteCharSet(dc_.state().font.charSet))
        && std::uint64_t(string.size()) == chars) {
        advances.reserve(qsizetype(chars));
        for (std::uint64_t i = 0; i < chars; ++i)
            advances.append(i32(r.data + offDx + dxEach * i));
    }
    // Glyph numbers can't be shown as characters, so the string is dropped, but drawText is still
    // called with the options and the rectangle.
    if (options & 0x10) // ETO_GLYPH_INDEX: the codes are glyph numbers, not characters
        string.clear();
    const bool advanced = u32(r.data + 24) == 2; // iGraphicsMode: GM_ADVANCED
    dc_.drawText(reference, string, advances, options, rect, advanced);
}

// Each record type first fills the same set of variables from its own layout; the decoding and
// drawing below are then common to all of them.
void EmfPlayer::bitmap(const Record &r)
{
    QRectF dest;
    QRectF source;
    std::uint32_t rop = 0x00CC0020;
    std::uint64_t offBmi = 0;
    std::uint64_t cbBmi = 0;
    std::uint64_t offBits = 0;
    std::uint64_t cbBits = 0;
    std::uint32_t usage = 0;
    bool dibCoordinates = false; // source y counts from the bottom of a bottom-up DIB
    bool alpha = false;
    const char *p = r.data;
    switch (r.type) {
    case U_EMR_STRETCHDIBITS:
        if (!fits(0, 80, r.size))
            return;
        dest = QRectF(i32(p + 24), i32(p + 28), i32(p + 72), i32(p + 76));
        source = QRectF(i32(p + 32), i32(p + 36), i32(p + 40), i32(p + 44));
        offBmi = u32(p + 48);
        cbBmi = u32(p + 52);
        offBits = u32(p + 56);
        cbBits = u32(p + 60);
        usage = u32(p + 64);
        rop = u32(p + 68);
        dibCoordinates = true;
        break;
    case U_EMR_SETDIBITSTODEVICE:
        if (!fits(0, 76, r.size))
            return;
        // This record has no destination size: the source's width and height serve for both, so
        // the bitmap isn't scaled in logical units.
        dest = QRectF(i32(p + 24), i32(p + 28), i32(p + 40), i32(p + 44));
        source = QRectF(i32(p + 32), i32(p + 36), i32(p + 40), i32(p + 44));
        offBmi = u32(p + 48);
        cbBmi = u32(p + 52);
        offBits = u32(p + 56);
        cbBits = u32(p + 60);
        usage = u32(p + 64);
        dibCoordinates = true;
        break;
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_MASKBLT:
    case U_EMR_ALPHABLEND:
    case U_EMR_TRANSPARENTBLT: {
        if (!fits(0, 100, r.size))
            return;
        dest = QRectF(i32(p + 24), i32(p + 28), i32(p + 32), i32(p + 36));
        rop = u32(p + 40);
        // Here the raster operation's field holds the blend function, with its alpha format in the
        // top byte: 0x01FF0000 gives 1, so the bitmap's own alpha counts. The operation itself
        // becomes a plain copy (SRCCOPY).
        if (r.type == U_EMR_ALPHABLEND) {
            alpha = (u32(p + 40) >> 24) & 0x01; // AC_SRC_ALPHA
            rop = 0x00CC0020;
        } else if (r.type == U_EMR_TRANSPARENTBLT) {
            rop = 0x00CC0020;
        }
        usage = u32(p + 80);
        offBmi = u32(p + 84);
        cbBmi = u32(p + 88);
        offBits = u32(p + 92);
        cbBits = u32(p + 96);
        // U_EMR_BITBLT has no source size, and U_EMR_MASKBLT keeps its mask fields at 100, so for
        // both the source is as large as the destination.
        QSizeF sourceSize = dest.size();
        if (r.type != U_EMR_BITBLT && r.type != U_EMR_MASKBLT && fits(100, 8, r.size))
            sourceSize = QSizeF(i32(p + 100), i32(p + 104));
        source = QRectF(QPointF(i32(p + 44), i32(p + 48)), sourceSize);
        break;
    }
    default:
        return;
    }
    ++drawing_;
    // Without a bitmap header there is no source, and the operation works on the destination with
    // the current brush alone.
    if (cbBmi == 0) {
        dc_.patternBlt(dest, rop);
        return;
    }
    if (!fits(offBmi, cbBmi, r.size) || !fits(offBits, cbBits, r.size))
        return;
    const DibSpan span { p + offBmi, std::size_t(cbBmi), p + offBits, std::size_t(cbBits) };
    // The size to decode within is settled before any pixels are decoded, from the header's size
    // and the part that will be drawn.
    const QSize within = dc_.admitBitmap(dibSize(span), source, dest);
    DibFacts facts;
    const QImage image = decodeDib(span, usage == 1 ? DibColors::PaletteIndices : DibColors::Rgb,
        dc_.state().palette, &facts, within, alpha);
    if (image.isNull())
        return;
    // Turns the source's position into one counted from the top. In a DIB 100 rows high, a part 20
    // rows high at 10 from the bottom starts at 100 - 10 - 20 = 70. This uses the size in the
    // file, so it must come before the rectangle is fitted to the decoded image, which may have
    // another size.
    if (dibCoordinates && facts.bottomUp)
        source.moveTop(facts.size.height() - source.top() - source.height());
    dc_.drawBitmap(image, sourceInDecoded(source, facts.size, image.size()), dest, rop,
        image.hasAlphaChannel());
}

// Reads the region's rectangles, which are in device units, into one path in image coordinates.
// The result goes to calls that take image paths, so the window mapping and world transform must
// not be applied to it again.
std::optional<QPainterPath> EmfPlayer::region(
    const Record &r, std::size_t sizeOffset, std::size_t dataOffset) const
{
    if (!fits(sizeOffset, 4, r.size))
        return std::nullopt;
    // The region data opens with a 32-byte header that holds the number of rectangles at offset 8.
    const std::uint64_t bytes = u32(r.data + sizeOffset);
    if (bytes < 32 || !fits(dataOffset, bytes, r.size))
        return std::nullopt;
    const char *data = r.data + dataOffset;
    const std::uint64_t count = u32(data + 8);
    // Checked against the region's own length, not the record's, so the rectangles can't reach
    // into bytes behind the region.
    if (!fits(32, count * 16, std::size_t(bytes)))
        return std::nullopt;
    dc_.budget().spendPoints(std::int64_t(count * 4));
    QPainterPath device;
    // With the default odd-even rule, the common part of two overlapping rectangles would become a
    // hole.
    device.setFillRule(Qt::WindingFill);
    for (std::uint64_t i = 0; i < count; ++i)
        device.addRect(rectAt(data + 32 + 16 * i).normalized());
    return dc_.deviceToImage().map(device);
}

void EmfPlayer::regionRecord(const Record &r)
{
    ++drawing_;
    switch (r.type) {
    case U_EMR_EXTSELECTCLIPRGN: {
        if (!fits(8, 8, r.size))
            return;
        const std::uint32_t mode = u32(r.data + 12);
        // Without region data, the copy mode removes the clip; in the other modes the record
        // changes nothing.
        if (u32(r.data + 8) == 0) {
            if (mode == gdi::RgnCopy)
                dc_.combineClip(std::nullopt, gdi::RgnCopy);
            return;
        }
        if (const auto path = region(r, 8, 16))
            dc_.combineClip(path, int(mode));
        return;
    }
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN: {
        // A frame record has two more fields, the frame's width and height, before its region
        // data, which moves the data from 32 to 40.
        const auto path = region(r, 24, r.type == U_EMR_FILLRGN ? 32 : 40);
        if (!path || !fits(28, 4, r.size))
            return;
        const std::uint32_t index = u32(r.data + 28);
        GdiObject stock;
        const GdiObject *o = object(index);
        // The high bit marks a stock object, which isn't in the file's own table. `stock` is
        // declared outside this block because the brush pointer below points into it until the
        // fill is done.
        if (index & 0x80000000u) {
            stock = stockObject(index & 0x7FFFFFFFu);
            o = &stock;
        }
        const GdiBrush *brush = o ? std::get_if<GdiBrush>(o) : nullptr;
        if (!brush)
            return;
        if (r.type == U_EMR_FILLRGN) {
            dc_.fillImagePath(*path, *brush);
        } else if (fits(32, 8, r.size)) {
            QPainterPathStroker stroker;
            const double w = std::max(1, i32(r.data + 32));
            // A stroke lies half on each side of the outline, so it is made twice as wide and then
            // cut to the region: a frame of 3 units is stroked 6 wide and keeps the inner 3. The
            // square root of the determinant turns device units into image ones; a scale of 2 both
            // ways has determinant 4 and gives 2.
            stroker.setWidth(2.0 * w * std::sqrt(std::abs(dc_.deviceToImage().determinant())));
            dc_.fillImagePath(stroker.createStroke(*path).intersected(*path), *brush);
        }
        return;
    }
    case U_EMR_PAINTRGN:
    case U_EMR_INVERTRGN: {
        const auto path = region(r, 24, 28);
        if (!path)
            return;
        if (r.type == U_EMR_PAINTRGN) {
            dc_.fillImagePath(*path, dc_.state().brush);
        } else {
            const int rop2 = dc_.state().rop2;
            // 6 is R2_NOT, which inverts what is already there, so the brush's colour doesn't
            // matter. The old mode is put back for the records that follow.
            dc_.state().rop2 = 6;
            dc_.fillImagePath(*path, GdiBrush());
            dc_.state().rop2 = rop2;
        }
        return;
    }
    default:
        return;
    }
}

void EmfPlayer::gradientFill(const Record &r)
{
    // rclBounds, nVer, nTri, ulMode, TRIVERTEX[nVer] (16 bytes), then the meshes.
    if (!fits(24, 12, r.size))
        return;
    const std::uint64_t vertices = u32(r.data + 24);
    const std::uint64_t meshes = u32(r.data + 28);
    const std::uint32_t mode = u32(r.data + 32);
    // A triangle names three vertices (12 bytes); a rectangle names two opposite corners (8
    // bytes).
    const std::uint64_t meshBytes = mode == 2 ? 12 : 8;
    if (!fits(36, vertices * 16, r.size) || !fits(36 + vertices * 16, meshes * meshBytes, r.size))
        return;
    dc_.budget().spendPoints(std::int64_t(vertices + meshes * 4));
    ++drawing_;
    auto vertex = [&](std::uint64_t i, QColor *color) {
        // Colours have 16 bits a channel, of which the high byte is kept: 0xFF00 becomes 255.
        const char *v = r.data + 36 + 16 * i;
        *color = QColor(u16(v + 8) >> 8, u16(v + 10) >> 8, u16(v + 12) >> 8);
        return dc_.toImage(pointAt(v));
    };
    const char *mesh = r.data + 36 + vertices * 16;
    for (std::uint64_t m = 0; m < meshes; ++m, mesh += meshBytes) {
        const std::uint64_t a = u32(mesh);
        const std::uint64_t b = u32(mesh + 4);
        // A mesh that names a vertex beyond the table is skipped alone; the loop header still
        // moves on to the next one.
        if (a >= vertices || b >= vertices)
            continue;
        QColor ca;
        QColor cb;
        const QPointF pa = vertex(a, &ca);
        const QPointF pb = vertex(b, &cb);
        QPainterPath path;
        if (mode == 2) {
            const std::uint64_t c = u32(mesh + 8);
            if (c >= vertices)
                continue;
            QColor cc;
            const QPointF pc = vertex(c, &cc);
            path.addPolygon(QPolygonF { pa, pb, pc });
            path.closeSubpath();
            GdiBrush brush;
            // A triangle is filled with one flat colour, the mean of its corners: pure red, green
            // and blue give 85, 85, 85.
            brush.color = GdiColor::rgb((ca.red() + cb.red() + cc.red()) / 3,
                (ca.green() + cb.green() + cc.green()) / 3,
                (ca.blue() + cb.blue() + cc.blue()) / 3);
            dc_.fillImagePath(path, brush);
            continue;
        }
        path.addRect(QRectF(pa, pb).normalized());
        // Mode 0 blends across and mode 1 down. From (10, 20) to (110, 70) the gradient ends at
        // (110, 20) or (10, 70). It keeps the vertices' own order, though the rectangle is
        // normalized, so each colour stays at its vertex even when the second lies to the left or
        // above.
        QLinearGradient gradient(pa, mode == 0 ? QPointF(pb.x(), pa.y()) : QPointF(pa.x(), pb.y()));
        gradient.setColorAt(0, ca);
        gradient.setColorAt(1, cb);
        dc_.fillGradient(path, gradient);
    }
}

void EmfPlayer::polyDraw(const Record &r, bool small)
{
    std::size_t count = 0;
    const QPolygonF pts = points(r, 24, small, &count);
    // One type byte for each point follows the points: three 16-bit points end at 28 + 12 = 40,
    // and their types are at 40 to 42.
    if (count == 0 || !fits(28 + count * (small ? 4 : 8), count, r.size))
        return;
    ++drawing_;
    const char *types = r.data + 28 + count * (small ? 4 : 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t t = std::uint8_t(types[i]);
        switch (t & 0x06) {
        case 0x06: // PT_MOVETO
            dc_.moveTo(pts[qsizetype(i)]);
            break;
        case 0x04: // PT_BEZIERTO
            // A curve takes this point and the next two. Moving i on by two leaves it at the
            // curve's last point, whose flag is tested below; the loop then goes on after it.
            if (i + 2 < count) {
                dc_.polyBezierTo(
                    QPolygonF { pts[qsizetype(i)], pts[qsizetype(i + 1)], pts[qsizetype(i + 2)] });
                i += 2;
            }
            break;
        default: // PT_LINETO
            dc_.lineTo(pts[qsizetype(i)]);
            break;
        }
        // Read again through i, not from `t`, since a curve has moved i: types 4, 4, 5 draw one
        // curve and close the figure.
        if (std::uint8_t(types[i]) & 0x01) // PT_CLOSEFIGURE
            dc_.closeFigure();
    }
}

void EmfPlayer::lineTo(const Record &r)
{
    if (!fits(8, 8, r.size))
        return;
    ++drawing_;
    dc_.lineTo(pointAt(r.data + 8));
}

void EmfPlayer::setPixel(const Record &r)
{
    if (!fits(8, 12, r.size))
        return;
    ++drawing_;
    QPainterPath dot;
    // Only the corner is mapped; the size is set in image units, so the dot stays one unit wide at
    // any scale.
    dot.addRect(QRectF(dc_.toImage(pointAt(r.data + 8)), QSizeF(1, 1)));
    GdiBrush brush;
    brush.color = { u32(r.data + 16) };
    dc_.fillImagePath(dot, brush);
}

void EmfPlayer::rectangleOrEllipse(const Record &r)
{
    if (!fits(8, 16, r.size))
        return;
    ++drawing_;
    QPainterPath path;
    if (r.type == U_EMR_RECTANGLE)
        path.addRect(rectAt(r.data + 8).normalized());
    else
        path.addEllipse(rectAt(r.data + 8).normalized());
    dc_.drawShape(path, true, true);
}

void EmfPlayer::roundRect(const Record &r)
{
    if (!fits(8, 24, r.size))
        return;
    ++drawing_;
    QPainterPath path;
    // The record gives the width and height of the corner ellipse, and Qt wants radii: 20 becomes
    // 10.
    path.addRoundedRect(rectAt(r.data + 8).normalized(), std::abs(i32(r.data + 24)) / 2.0,
        std::abs(i32(r.data + 28)) / 2.0);
    dc_.drawShape(path, true, true);
}

// Arc, ArcTo, Chord and Pie: the ellipse's box, then where the arc starts and ends.
void EmfPlayer::arc(const Record &r)
{
    if (!fits(8, 32, r.size))
        return;
    ++drawing_;
    const char *p = r.data;
    const int kind = r.type == U_EMR_PIE ? 1 : (r.type == U_EMR_CHORD ? 2 : 0);
    const QPainterPath arc = dc_.arcShape(rectAt(p + 8), pointAt(p + 24), pointAt(p + 32), kind);
    if (r.type == U_EMR_ARCTO) {
        // The current position is first joined to the arc's start and then moved to its end, so
        // that later lines go on from there. An empty arc leaves it where it was.
        if (arc.elementCount() > 0) {
            dc_.lineTo(QPointF(arc.elementAt(0).x, arc.elementAt(0).y));
            dc_.drawShape(arc, false, true);
            dc_.moveTo(arc.currentPosition());
        }
    } else {
        // Only pies and chords are filled; a plain arc is open and just stroked.
        dc_.drawShape(arc, kind != 0, true);
    }
}

void EmfPlayer::angleArc(const Record &r)
{
    if (!fits(8, 20, r.size))
        return;
    ++drawing_;
    const char *p = r.data;
    const QPointF c = pointAt(p + 8);
    const double radius = u32(p + 16);
    const double start = f32(p + 20);
    const double sweep = f32(p + 24);
    // A NaN would pass through the clamp below unchanged, so values that aren't finite are turned
    // away first, along with very large radii.
    if (!std::isfinite(start) || !std::isfinite(sweep) || radius > 1e7)
        return;
    const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(box, start);
    dc_.lineTo(arc.currentPosition());
    // The sweep is held to ten full turns either way, so 7200 degrees are drawn as 3600.
    arc.arcTo(box, start, std::clamp(sweep, -3600.0, 3600.0));
    dc_.drawShape(arc, false, true);
    dc_.moveTo(arc.currentPosition());
}

void EmfPlayer::fillPath(const Record &)
{
    ++drawing_;
    // The path was built up in the device context by earlier records; the first flag asks for its
    // inside to be filled and the second for its outline to be stroked.
    dc_.fillPath(true, false);
}

void EmfPlayer::strokePath(const Record &)
{
    ++drawing_;
    dc_.fillPath(false, true);
}

void EmfPlayer::strokeAndFillPath(const Record &)
{
    ++drawing_;
    dc_.fillPath(true, true);
}

} // namespace pictures::metafile::emf
