// EMF+ drawing: the painter set up with the clip and compositing of the
// graphics state, shapes filled with a brush, and the records that fill
// and draw rectangles, polygons, lines, curves, ellipses, pies and paths.

#include "emfplus_player.h"

#include "emfplus_path_gradient.h"
#include "emfplus_reader.h"
#include "emfplus_records.h"
#include "path_helpers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace pictures::metafile::emfplus {

namespace {

// A cardinal spline through the points as Bezier curves, as GDI+ draws curves.
QPainterPath cardinalSpline(const QPolygonF &p, double tension, bool closed)
{
    QPainterPath path;
    const int n = int(p.size());
    if (n < 2)
        return path;
    // A control point lies a third of the tangent away from its end, the tangent being the tension
    // times the step between the neighbours. With a tension of 0.5, t is 1/6: for an open run at x
    // = 0, 30, 60 the first segment gets its controls at 0 + 30/6 = 5 and 30 - 60/6 = 20.
    const double t = tension / 3;
    auto at = [&](int i) {
        // The index can be -1 or run past the end, so it wraps both ways: with n = 4, -1 becomes 3
        // and 5 becomes 1. Adding n is needed because % keeps the sign of a negative number.
        if (closed)
            return p[((i % n) + n) % n];
        // An open curve has no neighbour beyond its ends, so the end point stands in for it.
        return p[std::clamp(i, 0, n - 1)];
    };
    path.moveTo(p[0]);
    // A closed curve has one segment more, from the last point back to the first.
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) * t;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) * t;
        path.cubicTo(c1, c2, at(i + 1));
    }
    if (closed)
        path.closeSubpath();
    return path;
}

// Gives a closed wedge through the centre for a pie and the bare arc otherwise. Angles are in
// degrees: a start of 0 with a sweep of 90 is handed to Qt as 0 and -90, which runs from three
// o'clock down to six o'clock.
QPainterPath piePath(const QRectF &box, double start, double sweep, bool pie)
{
    QPainterPath path;
    const QRectF r = box.normalized();
    // GDI+ angles run clockwise on screen; QPainterPath's counter-clockwise.
    if (pie) {
        path.moveTo(r.center());
        // arcTo draws the first straight side, from the centre to the arc's start; closing the
        // subpath draws the second.
        path.arcTo(r, -start, -sweep);
        path.closeSubpath();
    } else {
        // Without this move arcTo would add a line from the path's origin to the start of the arc.
        path.arcMoveTo(r, -start);
        path.arcTo(r, -start, -sweep);
    }
    return path;
}

} // namespace

// Returns the painter with its state saved, so each caller must end with restore(), or its clip,
// hints and transform would carry over into later drawing. The clip is set here, before callers
// such as drawImage set a transform, because Qt reads a clip path in the painter's current
// coordinates.
QPainter &EmfPlusPlayer::beginDrawing()
{
    ++drawing_;
    QPainter &painter = dc_.painterForOwnDrawing();
    painter.save();
    if (state_.clip)
        painter.setClipPath(*state_.clip);
    else
        painter.setClipping(false);
    return painter;
}

// With the copy compositing mode a shape replaces what is under it: on the
// opaque picture, its colours over the white it is shown on.
void EmfPlusPlayer::clearUnder(QPainter &painter, const QPainterPath &image) const
{
    // The path is in the painter's current coordinates: fill passes one already mapped to the
    // image, drawMetafile one in source units after setting its transform.
    if (state_.sourceCopy)
        painter.fillPath(image, Qt::white);
}

// Takes the shape in world units. The mapping to the image is applied to the path and not to the
// painter, so the brush must be given the same mapping separately.
void EmfPlusPlayer::fill(const QPainterPath &world, const PlusBrush &brush)
{
    const QTransform t = toImage();
    dc_.budget().spendPoints(world.elementCount());
    const QPainterPath image = dc_.withinGuard(t.map(world));
    QPainter &painter = beginDrawing();
    // admitShape is asked only when the graphics state wants antialiasing.
    painter.setRenderHint(QPainter::Antialiasing, state_.antialias && dc_.admitShape(image, 0));
    clearUnder(painter, image);
    if (brush.pathGradient) {
        fillPathGradient(painter, image, *brush.pathGradient, brush.pathGradient->transform * t,
            dc_.drawnArea(), dc_.budget());
    } else {
        QBrush b = brush.brush;
        // Qt applies the left matrix first: the brush's own transform, then world to image. A
        // brush counted in pixels takes neither, so a hatch keeps its 8 by 8 tile at any scale.
        b.setTransform(brush.inPixels ? QTransform() : brush.brush.transform() * t);
        // A clamped texture shows a single tile, so painting is limited to that tile's place on
        // the image. Without a clip in the state, beginDrawing has turned clipping off and the
        // tile becomes the whole clip; restore() drops it again.
        if (brush.clampTo)
            painter.setClipPath(b.transform().map(rectPath(*brush.clampTo)),
                state_.clip ? Qt::IntersectClip : Qt::ReplaceClip);
        painter.fillPath(image, b);
    }
    painter.restore();
}

void EmfPlusPlayer::onClear(const Record &record)
{
    Reader r(record.data, record.size);
    // The whole picture in one colour; a translucent one as seen over the
    // white the picture is shown on.
    QColor c = r.argb();
    if (!r.ok())
        return;
    const double a = c.alphaF();
    // Each channel is blended with 255 and the result is opaque: a red of 0 at alpha 51 (a = 0.2)
    // becomes 0 + 255 * 0.8 = 204.
    c = QColor(int(std::lround(c.red() * a + 255 * (1 - a))),
        int(std::lround(c.green() * a + 255 * (1 - a))),
        int(std::lround(c.blue() * a + 255 * (1 - a))));
    QPainter &painter = beginDrawing();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The clip set by beginDrawing still holds here, so a clear touches only what lies inside it.
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(dc_.imageSize())), c);
    painter.restore();
}

// FillRects and DrawRects.
void EmfPlusPlayer::onRects(const Record &record)
{
    Reader r(record.data, record.size);
    const std::uint16_t flags = record.flags;
    const bool compressed = flags & kCompressed;
    std::optional<PlusBrush> brush;
    const PlusPen *pen = nullptr;
    if (record.type == FillRects) {
        brush = brushFor(flags, r.u32());
    } else {
        pen = objectOf<PlusPen>(flags & kObjectId);
    }
    const std::uint64_t count = r.u32();
    // The count comes from the file, so the bytes for all rectangles are checked before the loop
    // starts. The product is 64 bits wide and cannot overflow: a 32-bit count times 16 stays below
    // 2^36.
    if (!r.ok() || !r.has(count * (compressed ? 8 : 16)) || (!brush && !pen))
        return;
    QPainterPath path;
    for (std::uint64_t i = 0; i < count; ++i)
        path.addRect(r.rect(compressed));
    if (!r.ok())
        return;
    if (brush)
        fill(path, *brush);
    else
        stroke(path, *pen);
}

// The shapes given as a list of points: FillPolygon, DrawLines, DrawBeziers
// and the curves, closed or not.
void EmfPlusPlayer::onPoints(const Record &record)
{
    Reader r(record.data, record.size);
    const std::uint16_t type = record.type;
    const std::uint16_t flags = record.flags;
    const bool compressed = flags & kCompressed;
    std::optional<PlusBrush> brush;
    // The reads from here on must keep the record's order: brush, tension, offset and segments,
    // count, points. Each optional field is read just for the types that carry it; one read too
    // many would shift everything after it.
    if (type == FillPolygon || type == FillClosedCurve)
        brush = brushFor(flags, r.u32());
    double tension = 0.5;
    if (type == FillClosedCurve || type == DrawClosedCurve || type == DrawCurve)
        tension = r.f32();
    std::uint64_t offset = 0;
    std::uint64_t segments = 0;
    if (type == DrawCurve) {
        offset = r.u32();
        segments = r.u32();
    }
    const std::uint64_t count = r.u32();
    // Relative points are not drawn, and the count is bounded before any points are read or
    // charged to the budget.
    if (!r.ok() || (flags & kRelative) || count > std::uint64_t(kMaxPointsPerShape))
        return;
    QPolygonF points;
    if (!r.points(count, compressed, &points) || points.size() < 2)
        return;
    dc_.budget().spendPoints(std::int64_t(count));
    QPainterPath path;
    switch (type) {
    case FillPolygon:
        path.addPolygon(points);
        path.closeSubpath();
        path.setFillRule(Qt::OddEvenFill);
        break;
    case DrawLines:
        path.addPolygon(points);
        if (flags & kClosed)
            path.closeSubpath();
        break;
    case DrawBeziers:
        path.moveTo(points[0]);
        // The first point starts the chain and every three more make a curve. Leftovers are
        // dropped: six points give one curve ending at point 3, and points 4 and 5 are not used.
        for (qsizetype i = 1; i + 2 < points.size(); i += 3)
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        break;
    case DrawCurve: {
        // An offset beyond the points leaves the path empty.
        if (offset >= count)
            break;
        // Index of the last point used, kept inside the list: 6 points with offset 1 and 2
        // segments give last = 3, so points 1 to 3 are taken. The 64-bit sum of two 32-bit values
        // cannot wrap.
        const std::uint64_t last = std::min<std::uint64_t>(count - 1, offset + segments);
        path = cardinalSpline(points, tension, false);
        if (offset > 0 || last < count - 1)
            path = cardinalSpline(
                points.mid(qsizetype(offset), qsizetype(last - offset + 1)), tension, false);
        break;
    }
    default:
        path = cardinalSpline(points, tension, true);
        if (type == FillClosedCurve)
            path.setFillRule(flags & kWindingFill ? Qt::WindingFill : Qt::OddEvenFill);
        break;
    }
    if (brush) {
        fill(path, *brush);
    } else if (const PlusPen *pen = objectOf<PlusPen>(flags & kObjectId)) {
        stroke(path, *pen);
    }
}

// FillEllipse and FillPie.
void EmfPlusPlayer::onFillEllipse(const Record &record)
{
    Reader r(record.data, record.size);
    const std::uint16_t type = record.type;
    const std::optional<PlusBrush> brush = brushFor(record.flags, r.u32());
    double start = 0;
    double sweep = 360;
    if (type == FillPie) {
        start = r.f32();
        sweep = r.f32();
    }
    const QRectF rect = r.rect(record.flags & kCompressed);
    if (!r.ok() || !brush)
        return;
    QPainterPath path;
    if (type == FillEllipse)
        path.addEllipse(rect.normalized());
    else
        path = piePath(rect, start, sweep, true);
    fill(path, *brush);
}

// DrawEllipse, DrawPie and DrawArc.
void EmfPlusPlayer::onDrawEllipse(const Record &record)
{
    Reader r(record.data, record.size);
    const std::uint16_t type = record.type;
    double start = 0;
    double sweep = 360;
    // An ellipse record has no angles; reading them for it would use up the start of its
    // rectangle.
    if (type != DrawEllipse) {
        start = r.f32();
        sweep = r.f32();
    }
    const QRectF rect = r.rect(record.flags & kCompressed);
    const PlusPen *pen = objectOf<PlusPen>(record.flags & kObjectId);
    if (!r.ok() || !pen)
        return;
    QPainterPath path;
    if (type == DrawEllipse)
        path.addEllipse(rect.normalized());
    else
        path = piePath(rect, start, sweep, type == DrawPie);
    stroke(path, *pen);
}

// FillRegion and FillPath.
void EmfPlusPlayer::onFillPath(const Record &record)
{
    Reader r(record.data, record.size);
    const std::optional<PlusBrush> brush = brushFor(record.flags, r.u32());
    // The flags name the shape, while the data holds the brush. parseRegion and parsePath both
    // yield a QPainterPath, so one lookup serves both records.
    const QPainterPath *path = objectOf<QPainterPath>(record.flags & kObjectId);
    if (!r.ok() || !brush || !path)
        return;
    fill(*path, *brush);
}

void EmfPlusPlayer::onDrawPath(const Record &record)
{
    Reader r(record.data, record.size);
    // The pen's number comes from the data here, since the flags already name the path.
    const std::uint32_t penId = r.u32();
    const QPainterPath *path = objectOf<QPainterPath>(record.flags & kObjectId);
    const PlusPen *pen = objectOf<PlusPen>(int(penId));
    if (!r.ok() || !path || !pen)
        return;
    stroke(*path, *pen);
}

void EmfPlusPlayer::onStrokeFillPath(const Record &)
{
    // The GDI path built so far, filled with the GDI brush and stroked
    // with the GDI pen.
    ++drawing_;
    // This method takes no painter from beginDrawing, so it has to raise drawing_ itself.
    dc_.fillPath(true, true);
}

} // namespace pictures::metafile::emfplus
