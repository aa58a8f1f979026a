// Filling and stroking in the device context: pens, brushes, raster
// operations, and the limits that keep QPainter fast.
#include "device_context.h"

#include "path_helpers.h"

#include <QPainterPathStroker>

#include <algorithm>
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
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (state_.rop2) {
    case 1: // R2_BLACK
        color = Qt::black;
        break;
    case 4: // R2_NOTCOPYPEN
        mode = QPainter::RasterOp_NotSource;
        break;
    case 6: // R2_NOT
        color = Qt::white;
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case 7: // R2_XORPEN
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case 9: // R2_MASKPEN
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case 11: // R2_NOP
        return false;
    case 15: // R2_MERGEPEN
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case 16: // R2_WHITE
        color = Qt::white;
        break;
    default:
        break;
    }
    painter_.setCompositionMode(mode);
    return true;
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
    const double margin = std::max(imageSize_.width(), imageSize_.height()) + 16.0;
    return QRectF(QPointF(0, 0), QSizeF(imageSize_)).adjusted(-margin, -margin, margin, margin);
}

// QPainter slows to seconds on shapes millions of pixels off the picture, so
// such a shape is cut down to a frame around the picture first.
QPainterPath DeviceContext::withinGuard(const QPainterPath &image) const
{
    const QRectF guard = guardRect();
    if (guard.contains(image.controlPointRect()))
        return image;
    budget_.spendPoints(image.elementCount());
    return image.intersected(rectPath(guard));
}

// Counts what a shape costs the rasteriser and says whether it may be drawn
// anti-aliased; a file whose shapes together cost too much is refused.
bool DeviceContext::admitShape(const QPainterPath &image, double strokeWidth)
{
    const double w = imageSize_.width() + 2.0;
    const double h = imageSize_.height() + 2.0;
    double outline = 0;
    double crossings = 0;
    QPointF last;
    for (int i = 0; i < image.elementCount(); ++i) {
        const QPainterPath::Element e = image.elementAt(i);
        const QPointF at(std::clamp(e.x, -2.0, w), std::clamp(e.y, -2.0, h));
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
    if (!applyRop2(c))
        return;
    const QPainterPath image = withinGuard(shape);
    painter_.setRenderHint(QPainter::Antialiasing, admitShape(image, 0));
    if (brush.style == gdi::BsHatched && state_.bkMode == gdi::Opaque)
        painter_.fillPath(image, color(state_.bkColor));
    GdiBrush drawn = brush;
    if (state_.rop2 == 1 || state_.rop2 == 16 || state_.rop2 == 6)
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
    painter_.setRenderHint(QPainter::Antialiasing, admitShape(image, 0));
    painter_.fillPath(image, QBrush(gradient));
    painter_.setRenderHint(QPainter::Antialiasing, true);
}

void DeviceContext::strokeImagePath(const QPainterPath &shape)
{
    const GdiPen &gp = state_.pen;
    if ((gp.style & gdi::PsStyleMask) == gdi::PsNull)
        return;
    QPainterPath image = shape;
    QPen pen = makePen(gp);
    QColor c = pen.color();
    if (!applyRop2(c))
        return;
    pen.setColor(c);
    if (pen.widthF() <= 1.5) {
        // A one-pixel GDI line lights the pixels whose top-left corner it passes
        // through; centring it on them keeps it crisp instead of two grey rows.
        image.translate(0.5, 0.5);
    }
    if (pen.style() == Qt::CustomDashLine && tooManyDashes(image, pen))
        pen.setStyle(Qt::SolidLine);
    if (!guardRect().contains(image.controlPointRect())) {
        // Far off the picture: fill the stroke's outline, cut down to the guard frame.
        QPainterPathStroker stroker(pen);
        QPainterPath outline = withinGuard(stroker.createStroke(image));
        outline.setFillRule(Qt::WindingFill);
        painter_.setRenderHint(QPainter::Antialiasing, admitShape(outline, 0));
        painter_.fillPath(outline, c);
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_.setRenderHint(QPainter::Antialiasing, true);
        return;
    }
    painter_.setRenderHint(QPainter::Antialiasing, admitShape(image, pen.widthF()));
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
