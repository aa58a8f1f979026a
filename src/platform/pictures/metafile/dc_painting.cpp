// Filling and stroking in the device context: pens, brushes, raster
// operations, and the limits that keep QPainter fast.
#include "device_context.h"

#include "path_helpers.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <array>
#include <cmath>

namespace pictures::metafile {

namespace {

QImage hatchImage(std::uint32_t hatch, QColor color)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRgb rgb = color.rgba();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (hatch) {
            case 0: // HS_HORIZONTAL
                on = y == 7;
                break;
            case 1: // HS_VERTICAL
                on = x == 0;
                break;
            case 2: // HS_FDIAGONAL
                on = x == y;
                break;
            case 3: // HS_BDIAGONAL
                on = x + y == 7;
                break;
            case 4: // HS_CROSS
                on = x == 0 || y == 7;
                break;
            default: // HS_DIAGCROSS
                on = x == y || x + y == 7;
                break;
            }
            if (on)
                image.setPixel(x, y, rgb);
        }
    }
    return image;
}

// An upper bound of a path's length in one pass: a Bezier curve is never
// longer than its control polygon. QPainterPath::length() subdivides the
// curves instead, which takes minutes for far-off control points.
double lengthBound(const QPainterPath &path)
{
    double length = 0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element &to = path.elementAt(i);
        const QPainterPath::Element &from = path.elementAt(i - 1);
        if (!to.isMoveTo())
            length += std::hypot(to.x - from.x, to.y - from.y);
    }
    return length;
}

} // namespace

bool DeviceContext::applyRop2(QColor &color)
{
    // Each binary raster operation as QPainter's raster op of source (the pen
    // or brush colour) and destination; they are drawn aliased, as GDI does.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (state_.rop2) {
    case gdi::R2Black:
        color = Qt::black;
        break;
    case gdi::R2NotMergePen:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case gdi::R2MaskNotPen:
        mode = QPainter::RasterOp_NotSourceAndDestination;
        break;
    case gdi::R2NotCopyPen:
        mode = QPainter::RasterOp_NotSource;
        break;
    case gdi::R2MaskPenNot:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case gdi::R2Not:
        mode = QPainter::RasterOp_NotDestination;
        break;
    case gdi::R2XorPen:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case gdi::R2NotMaskPen:
        mode = QPainter::RasterOp_NotSourceOrNotDestination;
        break;
    case gdi::R2MaskPen:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case gdi::R2NotXorPen:
        mode = QPainter::RasterOp_NotSourceXorDestination;
        break;
    case gdi::R2Nop:
        return false;
    case gdi::R2MergeNotPen:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case gdi::R2MergePenNot:
        mode = QPainter::RasterOp_SourceOrNotDestination;
        break;
    case gdi::R2MergePen:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case gdi::R2White:
        color = Qt::white;
        break;
    default: // R2_COPYPEN and anything unknown
        break;
    }
    painter_.setCompositionMode(mode);
    return true;
}

void DeviceContext::noteRaster()
{
    const bool isXor = state_.rop2 == gdi::R2XorPen || state_.rop2 == gdi::R2NotXorPen;
    if (isXor && !lastWasXor_)
        ++xorRuns_;
    lastWasXor_ = isXor;
}

namespace {

// A path of straight edges only, short enough to compare edge by edge.
bool isSmallPolygon(const QPainterPath &path)
{
    const int n = path.elementCount();
    if (n < 3 || n > 256)
        return false;
    for (int i = 0; i < n; ++i)
        if (path.elementAt(i).isCurveTo())
            return false;
    return true;
}

using EdgeKey = std::array<std::int64_t, 4>;

// The edges of a polygon path, each with its ends in a fixed order, on a
// 1/64-pixel grid; the closing edge of every figure included.
std::vector<EdgeKey> edgesOf(const QPainterPath &path)
{
    std::vector<EdgeKey> edges;
    auto grid = [](double v) { return std::int64_t(std::llround(v * 64)); };
    auto add = [&](QPointF a, QPointF b) {
        std::array<std::int64_t, 2> p { grid(a.x()), grid(a.y()) };
        std::array<std::int64_t, 2> q { grid(b.x()), grid(b.y()) };
        if (p == q)
            return;
        if (q < p)
            std::swap(p, q);
        edges.push_back({ p[0], p[1], q[0], q[1] });
    };
    QPointF figureStart;
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF at(e.x, e.y);
        if (e.isMoveTo()) {
            if (i > 0)
                add(last, figureStart);
            figureStart = at;
        } else {
            add(last, at);
        }
        last = at;
    }
    add(last, figureStart);
    std::sort(edges.begin(), edges.end());
    return edges;
}

bool shareAnEdge(const QPainterPath &a, const QPainterPath &b)
{
    const std::vector<EdgeKey> first = edgesOf(a);
    for (const EdgeKey &edge : edgesOf(b))
        if (std::binary_search(first.begin(), first.end(), edge))
            return true;
    return false;
}

// Twice the signed area of a path's polygons; its sign is their orientation.
double signedArea(const QPainterPath &path)
{
    double area = 0;
    QPointF start;
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF at(e.x, e.y);
        if (e.isMoveTo()) {
            area += last.x() * start.y() - start.x() * last.y();
            start = at;
        } else {
            area += last.x() * at.y() - at.x() * last.y();
        }
        last = at;
    }
    return area + last.x() * start.y() - start.x() * last.y();
}

int figureCount(const QPainterPath &path)
{
    int figures = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        figures += path.elementAt(i).isMoveTo() ? 1 : 0;
    return figures;
}

// Pieces of one colour that meet edge to edge (a line LibreOffice writes as
// polygons) join into one path filled once, winding the same way round, so
// their shared edges get no seam and their outer edges stay smooth.
constexpr int kMaxJoinedPieces = 64;

// Whether a polygon of one figure crosses itself: two of its edges that are
// not neighbours meet. Asked only of figures of a few corners.
constexpr int kMaxCornersCheckedForCrossing = 32;

bool crossesItself(const QPainterPath &figure)
{
    QPolygonF corners;
    for (int i = 0; i < figure.elementCount(); ++i)
        corners.append(QPointF(figure.elementAt(i).x, figure.elementAt(i).y));
    if (corners.size() > 1 && corners.first() == corners.last())
        corners.removeLast();
    const int n = int(corners.size());
    auto side = [](QPointF a, QPointF b, QPointF c) {
        const double cross = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
        return (cross > 0) - (cross < 0);
    };
    for (int i = 0; i < n; ++i) {
        const QPointF a = corners[i];
        const QPointF b = corners[(i + 1) % n];
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the closing edge is the first one's neighbour
            const QPointF c = corners[j];
            const QPointF d = corners[(j + 1) % n];
            if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0)
                return true;
        }
    }
    return false;
}

// Whether a piece can join others under the winding rule and still cover
// what its own fill rule covers: one figure, winding or not crossing itself
// (a star under the alternate rule keeps its hollow centre).
bool joinable(const QPainterPath &piece)
{
    if (figureCount(piece) != 1)
        return false;
    if (piece.fillRule() == Qt::WindingFill)
        return true;
    return piece.elementCount() <= kMaxCornersCheckedForCrossing + 1 && !crossesItself(piece);
}

QPainterPath windingClockwise(const QPainterPath &piece)
{
    QPainterPath p = signedArea(piece) < 0 ? piece.toReversed() : piece;
    p.setFillRule(Qt::WindingFill);
    return p;
}

} // namespace

void DeviceContext::flushHeld()
{
    if (heldMask_) {
        const HeldMask mask = std::move(*heldMask_);
        heldMask_.reset();
        const QTransform now = logicalToImage_;
        logicalToImage_ = mask.transform;
        drawBitmapNow(mask.mask, mask.source, mask.logicalDest, 0x00EE0086); // SRCPAINT
        logicalToImage_ = now;
    }
    if (!held_)
        return;
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setRenderHint(QPainter::Antialiasing, !held_->aliased);
    painter_.fillPath(held_->image, held_->color);
    painter_.setRenderHint(QPainter::Antialiasing, true);
    held_.reset();
}

void DeviceContext::finish()
{
    flushHeld();
}

QPainter &DeviceContext::painterForOwnDrawing()
{
    flushHeld();
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    return painter_;
}

// Dashing a long path with tiny or very wide dashes makes QPainter fill a
// polygon per dash; past these counts the line is drawn solid instead.
bool DeviceContext::tooManyDashes(const QPainterPath &image, const QPen &pen) const
{
    double period = 0;
    for (qreal d : pen.dashPattern())
        period += d;
    period *= pen.widthF();
    if (period <= 0)
        return true;
    const double dashes = lengthBound(image) / period;
    return dashes > 20000 || dashes * pen.widthF() > 2e7;
}

QPen DeviceContext::makePen(const GdiPen &gp) const
{
    const std::uint32_t style = gp.style & gdi::PsStyleMask;
    // GDI never draws a line thinner than a pixel; one wider than twice the
    // picture's diagonal covers it all anyway.
    const double diagonal = std::hypot(imageSize_.width(), imageSize_.height());
    const double width = std::clamp(gp.width * lineScale(), 1.0, 2 * diagonal + 2);
    QPen pen(color(gp.color), width);
    switch (gp.style & gdi::PsEndCapMask) {
    case gdi::PsEndCapSquare:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case gdi::PsEndCapFlat:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (gp.style & gdi::PsJoinMask) {
    case gdi::PsJoinBevel:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case gdi::PsJoinMiter:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    pen.setMiterLimit(std::max(1.0, state_.miterLimit));

    // Dash lengths: a thin pen's are in pixels, a wide pen's grow with its width.
    const bool thin = width < 1.5;
    QVector<qreal> dashes;
    switch (style) {
    case gdi::PsDash:
        dashes = thin ? QVector<qreal> { 18, 6 } : QVector<qreal> { 3, 1 };
        break;
    case gdi::PsDot:
        dashes = thin ? QVector<qreal> { 3, 3 } : QVector<qreal> { 1, 1 };
        break;
    case gdi::PsDashDot:
        dashes = thin ? QVector<qreal> { 9, 6, 3, 6 } : QVector<qreal> { 3, 1, 1, 1 };
        break;
    case gdi::PsDashDotDot:
        dashes = thin ? QVector<qreal> { 9, 3, 3, 3, 3, 3 } : QVector<qreal> { 3, 1, 1, 1, 1, 1 };
        break;
    case gdi::PsAlternate:
        dashes = { 1, 1 };
        break;
    case gdi::PsUserStyle:
        for (double d : gp.userDashes)
            dashes.append(std::max(0.01, d * lineScale() / width));
        if (dashes.size() % 2 == 1)
            dashes.append(dashes.last());
        break;
    default:
        break;
    }
    if (!dashes.isEmpty()) {
        if (pen.capStyle() != Qt::FlatCap && !thin) {
            // Round and square caps lengthen each dash by the width; take it off the dash.
            for (int i = 0; i < dashes.size(); i += 2) {
                dashes[i] = std::max(0.01, dashes[i] - 1.0);
                dashes[i + 1] += 1.0;
            }
        }
        if (thin)
            pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern(dashes);
    }
    return pen;
}

QBrush DeviceContext::makeBrush(const GdiBrush &brush) const
{
    switch (brush.style) {
    case gdi::BsHatched:
        return QBrush(hatchImage(brush.hatch, color(brush.color)));
    case gdi::BsPattern:
    case gdi::BsDibPattern:
    case gdi::BsDibPatternPt:
        if (!brush.pattern.isNull())
            return QBrush(brush.pattern);
        return QBrush(color(brush.color));
    default:
        return QBrush(color(brush.color));
    }
}

QRectF DeviceContext::guardRect() const
{
    const double margin = std::max(drawn_.width(), drawn_.height()) + 16.0;
    return QRectF(drawn_).adjusted(-margin, -margin, margin, margin);
}

namespace {

// Whether a rectangle lies wholly apart from another (either may have no
// width or height, as a straight line's bounds have).
bool apart(const QRectF &a, const QRectF &b)
{
    return a.right() < b.left() || a.left() > b.right() || a.bottom() < b.top()
        || a.top() > b.bottom();
}

} // namespace

// QPainter slows to seconds on shapes millions of pixels off the picture, so
// such a shape is cut down to a frame around the picture first. One wholly
// off it (most of a page zoomed far in) is nothing to draw.
QPainterPath DeviceContext::withinGuard(const QPainterPath &image) const
{
    const QRectF guard = guardRect();
    const QRectF bounds = image.controlPointRect();
    if (guard.contains(bounds))
        return image;
    if (apart(bounds, guard))
        return QPainterPath();
    budget_.spendPoints(image.elementCount());
    return image.intersected(rectPath(guard));
}

// Counts what a shape costs the rasteriser and says whether it may be drawn
// anti-aliased; a file whose shapes together cost too much is refused.
bool DeviceContext::admitShape(const QPainterPath &image, double strokeWidth)
{
    // Only what lies on the part drawn is rasterised.
    const double left = drawn_.left() - 2.0;
    const double top = drawn_.top() - 2.0;
    const double right = drawn_.left() + drawn_.width() + 2.0;
    const double bottom = drawn_.top() + drawn_.height() + 2.0;
    const double h = drawn_.height() + 2.0;
    double outline = 0;
    double crossings = 0;
    QPointF last;
    for (int i = 0; i < image.elementCount(); ++i) {
        const QPainterPath::Element e = image.elementAt(i);
        const QPointF at(std::clamp(e.x, left, right), std::clamp(e.y, top, bottom));
        if (!e.isMoveTo()) {
            outline += std::abs(at.x() - last.x()) + std::abs(at.y() - last.y());
            crossings += std::abs(at.y() - last.y());
        }
        last = at;
    }
    if (strokeWidth > 0) { // a stroke is filled as its outline, both sides of the line
        const double width = std::min(strokeWidth, h);
        outline = 2 * outline + image.elementCount() * width;
        crossings = 2 * crossings + image.elementCount() * width;
    }
    budget_.spendCrossings(crossings);
    return outline <= kMaxSmoothOutline && crossings / h <= kMaxSmoothEdgesPerRow;
}

void DeviceContext::fillImagePath(const QPainterPath &shape, const GdiBrush &brush)
{
    if (brush.style == gdi::BsNull)
        return;
    QColor c = color(brush.color);
    noteRaster();
    const bool copy = state_.rop2 == gdi::R2CopyPen;
    if (copy && brush.style == gdi::BsSolid && isSmallPolygon(shape)) {
        const QPainterPath image = withinGuard(shape);
        const bool smooth = admitShape(image, 0) && !xorRunOpen();
        const bool joins = joinable(image);
        if (held_ && shareAnEdge(held_->image, image)) {
            if (held_->color == c && joins && held_->pieces > 0
                && held_->pieces < kMaxJoinedPieces) {
                held_->image.addPath(windingClockwise(image));
                ++held_->pieces;
                return;
            }
            held_->aliased = true;
            flushHeld();
            held_ = HeldFill { image, c, true, 0 };
        } else {
            flushHeld();
            held_ = HeldFill { joins ? windingClockwise(image) : image, c, !smooth, joins ? 1 : 0 };
        }
        return;
    }
    flushHeld();
    if (!applyRop2(c))
        return;
    const QPainterPath image = withinGuard(shape);
    painter_.setRenderHint(QPainter::Antialiasing, admitShape(image, 0) && copy && !xorRunOpen());
    if (brush.style == gdi::BsHatched && state_.bkMode == gdi::Opaque)
        painter_.fillPath(image, color(state_.bkColor));
    GdiBrush drawn = brush;
    if (state_.rop2 == gdi::R2Black || state_.rop2 == gdi::R2White || state_.rop2 == gdi::R2Not)
        drawn.style = gdi::BsSolid;
    QBrush qbrush = makeBrush(drawn);
    if (drawn.style == gdi::BsSolid)
        qbrush.setColor(c);
    painter_.fillPath(image, qbrush);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setRenderHint(QPainter::Antialiasing, true);
}

void DeviceContext::fillGradient(const QPainterPath &image, const QGradient &gradient)
{
    if (inPath_)
        return;
    flushHeld();
    painter_.setRenderHint(QPainter::Antialiasing, admitShape(image, 0));
    painter_.fillPath(image, QBrush(gradient));
    painter_.setRenderHint(QPainter::Antialiasing, true);
}

namespace {

// GDI rounds a thin line's points to whole device pixels and lights the
// pixels it passes through; the same path centred on those pixels draws
// them crisp, not as two grey rows.
QPainterPath onPixelCentres(const QPainterPath &path)
{
    QPainterPath snapped = path;
    for (int i = 0; i < snapped.elementCount(); ++i) {
        const QPainterPath::Element e = snapped.elementAt(i);
        snapped.setElementPositionAt(i, std::floor(e.x + 0.5) + 0.5, std::floor(e.y + 0.5) + 0.5);
    }
    return snapped;
}

} // namespace

void DeviceContext::strokeImagePath(const QPainterPath &shape)
{
    const GdiPen &gp = state_.pen;
    if ((gp.style & gdi::PsStyleMask) == gdi::PsNull)
        return;
    flushHeld();
    noteRaster();
    const bool copy = state_.rop2 == gdi::R2CopyPen;
    QPen pen = makePen(gp);
    QColor c = pen.color();
    if (!applyRop2(c))
        return;
    // A pen thinner than a pixel is drawn one pixel wide with the share of
    // the pixel it covers, not widened to a full pixel (a width of 0 is GDI's
    // one-pixel pen).
    const double natural = gp.width * lineScale();
    if (copy && gp.width > 0 && natural < 1)
        c.setAlphaF(float(c.alphaF() * std::max(natural, 1.0 / 64)));
    pen.setColor(c);
    const bool smoothAllowed = copy && !xorRunOpen();
    QPainterPath image = pen.widthF() <= 1.5 ? onPixelCentres(shape) : shape;
    if (pen.style() == Qt::CustomDashLine && tooManyDashes(image, pen))
        pen.setStyle(Qt::SolidLine);
    const QRectF bounds = image.controlPointRect();
    // A line whose stroke lies wholly off the guard frame is nothing to draw
    // (its outline would be cut away whole).
    const double reach = pen.widthF() * (std::max(1.0, pen.miterLimit()) + 1) + 2;
    if (apart(bounds.adjusted(-reach, -reach, reach, reach), guardRect()))
        return;
    if (!guardRect().contains(bounds)) {
        // Far off the picture: fill the stroke's outline, cut down to the guard frame.
        QPainterPathStroker stroker(pen);
        QPainterPath outline = withinGuard(stroker.createStroke(image));
        outline.setFillRule(Qt::WindingFill);
        painter_.setRenderHint(QPainter::Antialiasing, admitShape(outline, 0) && smoothAllowed);
        painter_.fillPath(outline, c);
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_.setRenderHint(QPainter::Antialiasing, true);
        return;
    }
    painter_.setRenderHint(
        QPainter::Antialiasing, admitShape(image, pen.widthF()) && smoothAllowed);
    if (pen.style() == Qt::CustomDashLine && state_.bkMode == gdi::Opaque) {
        // An opaque background fills the gaps between dashes.
        QPen gaps = pen;
        gaps.setStyle(Qt::SolidLine);
        gaps.setColor(color(state_.bkColor));
        painter_.strokePath(image, gaps);
    }
    painter_.strokePath(image, pen);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setRenderHint(QPainter::Antialiasing, true);
}

void DeviceContext::drawShape(const QPainterPath &logical, bool fill, bool stroke)
{
    budget_.spendPoints(logical.elementCount());
    QPainterPath image = logicalToImage_.map(logical);
    if (inPath_) {
        path_.addPath(image);
        figureOpen_ = false;
        return;
    }
    image.setFillRule(state_.polyFillMode == gdi::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    if (fill)
        fillImagePath(image, state_.brush);
    if (stroke)
        strokeImagePath(image);
}

void DeviceContext::drawPolyline(const QPolygonF &logical)
{
    if (logical.size() < 2)
        return;
    budget_.spendPoints(logical.size());
    QPainterPath path;
    path.addPolygon(logicalToImage_.map(logical));
    if (inPath_) {
        path_.addPath(path);
        figureOpen_ = true;
        return;
    }
    strokeImagePath(path);
}

void DeviceContext::moveTo(QPointF logical)
{
    state_.currentPosition = logical;
    if (inPath_) {
        path_.moveTo(toImage(logical));
        figureOpen_ = true;
    }
}

void DeviceContext::lineTo(QPointF logical)
{
    polylineTo(QPolygonF { logical });
}

void DeviceContext::polylineTo(const QPolygonF &logical)
{
    if (logical.isEmpty())
        return;
    budget_.spendPoints(logical.size());
    if (inPath_) {
        if (!figureOpen_)
            path_.moveTo(toImage(state_.currentPosition));
        for (const QPointF &p : logical)
            path_.lineTo(toImage(p));
        figureOpen_ = true;
    } else {
        QPainterPath path(toImage(state_.currentPosition));
        for (const QPointF &p : logical)
            path.lineTo(toImage(p));
        strokeImagePath(path);
    }
    state_.currentPosition = logical.last();
}

void DeviceContext::polyBezierTo(const QPolygonF &logical)
{
    const int usable = int(logical.size() / 3 * 3);
    if (usable == 0)
        return;
    budget_.spendPoints(usable);
    QPainterPath local(toImage(state_.currentPosition));
    for (int i = 0; i < usable; i += 3)
        local.cubicTo(toImage(logical[i]), toImage(logical[i + 1]), toImage(logical[i + 2]));
    if (inPath_) {
        if (!figureOpen_)
            path_.moveTo(toImage(state_.currentPosition));
        for (int i = 1; i < local.elementCount(); i += 3) {
            path_.cubicTo(local.elementAt(i), local.elementAt(i + 1), local.elementAt(i + 2));
        }
        figureOpen_ = true;
    } else {
        strokeImagePath(local);
    }
    state_.currentPosition = logical[usable - 1];
}

} // namespace pictures::metafile
