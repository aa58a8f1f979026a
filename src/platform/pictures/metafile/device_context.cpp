#include "device_context.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainterPathStroker>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace pictures::metafile {

namespace {

// Raster operations with a source (BitBlt and friends) that QPainter can do.
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kSrcPaint = 0x00EE0086;
constexpr std::uint32_t kSrcAnd = 0x008800C6;
constexpr std::uint32_t kSrcInvert = 0x00660046;
constexpr std::uint32_t kSrcErase = 0x00440328;
constexpr std::uint32_t kNotSrcCopy = 0x00330008;
constexpr std::uint32_t kNotSrcErase = 0x001100A6;
constexpr std::uint32_t kMergePaint = 0x00BB0226;
// Raster operations without a source.
constexpr std::uint32_t kPatCopy = 0x00F00021;
constexpr std::uint32_t kPatInvert = 0x005A0049;
constexpr std::uint32_t kDstInvert = 0x00550009;
constexpr std::uint32_t kBlackness = 0x00000042;
constexpr std::uint32_t kWhiteness = 0x00FF0062;
constexpr std::uint32_t kDstCopy = 0x00AA0029;

bool usesSource(std::uint32_t rop)
{
    // A ternary raster operation uses the source when its result differs
    // between source 0 and source 1 (bits 0xCC vs 0x33 of the operation index).
    const std::uint32_t index = (rop >> 16) & 0xFF;
    return ((index >> 2) & 0x33) != (index & 0x33);
}

bool pathIsRect(const QPainterPath &path, QRectF *rect)
{
    const int n = path.elementCount();
    if (n < 4 || n > 5)
        return false;
    const QRectF bounds = path.boundingRect();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (i > 0 && !e.isLineTo())
            return false;
        const bool onX = qFuzzyCompare(e.x, bounds.left()) || qFuzzyCompare(e.x, bounds.right());
        const bool onY = qFuzzyCompare(e.y, bounds.top()) || qFuzzyCompare(e.y, bounds.bottom());
        if (!onX || !onY)
            return false;
    }
    *rect = bounds;
    return true;
}

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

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

} // namespace

DeviceContext::DeviceContext(QPainter &painter, QSize imageSize, const QTransform &deviceToImage,
    double deviceUnitsPerMillimetre, WorkBudget &budget)
    : painter_(painter)
    , imageSize_(imageSize)
    , deviceToImage_(deviceToImage)
    , deviceUnitsPerMm_(deviceUnitsPerMillimetre)
    , budget_(budget)
{
    state_.pen.color = GdiColor::rgb(0, 0, 0);
    state_.brush.color = GdiColor::rgb(255, 255, 255);
    updateTransform();
}

void DeviceContext::setMapMode(int mode)
{
    if (mode >= gdi::MmText && mode <= gdi::MmAnisotropic)
        state_.mapMode = mode;
    updateTransform();
}

void DeviceContext::setWindowOrg(QPointF org)
{
    state_.windowOrg = org;
    updateTransform();
}

void DeviceContext::setWindowExt(QSizeF ext)
{
    if (ext.width() == 0 || ext.height() == 0)
        return;
    state_.windowExt = ext;
    updateTransform();
}

void DeviceContext::setViewportOrg(QPointF org)
{
    state_.viewportOrg = org;
    updateTransform();
}

void DeviceContext::setViewportExt(QSizeF ext)
{
    if (ext.width() == 0 || ext.height() == 0)
        return;
    state_.viewportExt = ext;
    updateTransform();
}

void DeviceContext::setWorldTransform(const QTransform &world)
{
    if (!world.isInvertible() || !std::isfinite(world.m11()) || !std::isfinite(world.m12())
        || !std::isfinite(world.m21()) || !std::isfinite(world.m22()) || !std::isfinite(world.dx())
        || !std::isfinite(world.dy()))
        return;
    state_.world = world;
    updateTransform();
}

void DeviceContext::updateTransform()
{
    double sx = 1;
    double sy = 1;
    const double perMm = deviceUnitsPerMm_;
    switch (state_.mapMode) {
    case gdi::MmLoMetric:
        sx = perMm * 0.1;
        sy = -sx;
        break;
    case gdi::MmHiMetric:
        sx = perMm * 0.01;
        sy = -sx;
        break;
    case gdi::MmLoEnglish:
        sx = perMm * 0.254;
        sy = -sx;
        break;
    case gdi::MmHiEnglish:
        sx = perMm * 0.0254;
        sy = -sx;
        break;
    case gdi::MmTwips:
        sx = perMm * 25.4 / 1440;
        sy = -sx;
        break;
    case gdi::MmIsotropic:
    case gdi::MmAnisotropic:
        sx = state_.viewportExt.width() / state_.windowExt.width();
        sy = state_.viewportExt.height() / state_.windowExt.height();
        if (state_.mapMode == gdi::MmIsotropic) {
            const double unit = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(unit, sx);
            sy = std::copysign(unit, sy);
        }
        break;
    default:
        break;
    }
    const QTransform page(sx, 0, 0, sy, state_.viewportOrg.x() - state_.windowOrg.x() * sx,
        state_.viewportOrg.y() - state_.windowOrg.y() * sy);
    logicalToImage_ = state_.world * page * deviceToImage_;
}

double DeviceContext::lineScale() const
{
    const QTransform &t = logicalToImage_;
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

void DeviceContext::saveState()
{
    if (int(saved_.size()) >= kMaxSavedStates)
        refuseTooComplex(QStringLiteral("больше %1 сохранённых состояний").arg(kMaxSavedStates));
    saved_.push_back(state_);
}

void DeviceContext::restoreState(int which)
{
    const int count = int(saved_.size());
    int index = -1;
    if (which < 0)
        index = count + which;
    else if (which > 0)
        index = which - 1;
    if (index < 0 || index >= count)
        return;
    state_ = saved_[std::size_t(index)];
    saved_.resize(std::size_t(index));
    updateTransform();
    applyClip();
}

QColor DeviceContext::color(GdiColor c) const
{
    const std::uint32_t ref = c.ref;
    if ((ref >> 24) == 0x01) { // PALETTEINDEX
        const int index = int(ref & 0xFFFF);
        if (index < state_.palette.entries.size())
            return state_.palette.entries[index];
        return Qt::black;
    }
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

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
    const double dashes = image.length() / period;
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

void DeviceContext::beginPath()
{
    inPath_ = true;
    figureOpen_ = false;
    path_ = QPainterPath();
}

void DeviceContext::endPath()
{
    inPath_ = false;
}

void DeviceContext::abortPath()
{
    inPath_ = false;
    path_ = QPainterPath();
}

void DeviceContext::closeFigure()
{
    if (inPath_) {
        path_.closeSubpath();
        figureOpen_ = false;
    }
}

void DeviceContext::fillPath(bool fill, bool stroke)
{
    inPath_ = false;
    QPainterPath path = path_;
    path_ = QPainterPath();
    budget_.spendPoints(path.elementCount());
    path.setFillRule(state_.polyFillMode == gdi::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    if (fill)
        fillImagePath(path, state_.brush);
    if (stroke)
        strokeImagePath(path);
}

void DeviceContext::widenPath()
{
    if ((state_.pen.style & gdi::PsStyleMask) == gdi::PsNull)
        return;
    QPainterPathStroker stroker(makePen(state_.pen));
    path_ = stroker.createStroke(path_);
    path_.setFillRule(Qt::WindingFill);
}

void DeviceContext::selectClipPath(int mode)
{
    inPath_ = false;
    QPainterPath path = path_;
    path_ = QPainterPath();
    path.setFillRule(state_.polyFillMode == gdi::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    combineClip(path, mode);
}

void DeviceContext::intersectClipRect(const QRectF &logical)
{
    combineClip(logicalToImage_.map(rectPath(logical.normalized())), gdi::RgnAnd);
}

void DeviceContext::excludeClipRect(const QRectF &logical)
{
    combineClip(logicalToImage_.map(rectPath(logical.normalized())), gdi::RgnDiff);
}

void DeviceContext::combineClip(const std::optional<QPainterPath> &image, int mode)
{
    if (mode == gdi::RgnCopy) {
        state_.clip = image;
        applyClip();
        return;
    }
    if (!image)
        return;
    budget_.spendPoints(image->elementCount() + (state_.clip ? state_.clip->elementCount() : 0));
    const QPainterPath whole = rectPath(QRectF(QPointF(0, 0), QSizeF(imageSize_)));
    const QPainterPath base = state_.clip ? *state_.clip : whole;
    QRectF a;
    QRectF b;
    switch (mode) {
    case gdi::RgnAnd:
        if (pathIsRect(base, &a) && pathIsRect(*image, &b))
            state_.clip = rectPath(a.intersected(b));
        else
            state_.clip = base.intersected(*image);
        break;
    case gdi::RgnOr:
        if (state_.clip)
            state_.clip = state_.clip->united(*image);
        break;
    case gdi::RgnXor:
        state_.clip = base.united(*image).subtracted(base.intersected(*image));
        break;
    case gdi::RgnDiff:
        state_.clip = base.subtracted(*image);
        break;
    default:
        return;
    }
    applyClip();
}

void DeviceContext::offsetClip(QPointF logicalOffset)
{
    if (!state_.clip)
        return;
    const QPointF d = toImage(logicalOffset) - toImage(QPointF(0, 0));
    state_.clip->translate(d);
    applyClip();
}

void DeviceContext::applyClip()
{
    if (state_.clip)
        painter_.setClipPath(*state_.clip);
    else
        painter_.setClipping(false);
}

QFont DeviceContext::makeFont(const GdiFont &gf, double pixelHeight) const
{
    QFont font(gf.face.isEmpty() ? QStringLiteral("Liberation Sans") : gf.face);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setWeight(QFont::Weight(std::clamp(gf.weight == 0 ? 400 : gf.weight, 1, 1000)));
    font.setItalic(gf.italic);
    font.setUnderline(gf.underline);
    font.setStrikeOut(gf.strikeOut);
    const double dpi = painter_.device() ? painter_.device()->logicalDpiY() : 96.0;
    // Sizes are kept to 1/16 pixel: finer differences only come from rounding
    // in the mapping, and would give one size two slightly different renderings.
    auto sixteenths = [](double v) { return std::round(v * 16) / 16; };
    double pixels = sixteenths(std::clamp(pixelHeight, 0.5, 4096.0));
    font.setPointSizeF(pixels * 72.0 / dpi);
    if (gf.height > 0) {
        // A positive height is the cell height: ascent plus descent.
        const QFontMetricsF metrics(font, painter_.device());
        const double cell = metrics.ascent() + metrics.descent();
        if (cell > 0) {
            pixels = sixteenths(std::clamp(pixels * pixels / cell, 0.5, 4096.0));
            font.setPointSizeF(pixels * 72.0 / dpi);
        }
    }
    return font;
}

void DeviceContext::drawText(QPointF logical, const QString &text, const QVector<double> &advances,
    std::uint32_t options, const std::optional<QRectF> &logicalRect)
{
    budget_.spendPoints(8 + text.size() * 8);
    if (state_.textAlign & gdi::TaUpdateCp)
        logical = state_.currentPosition;
    if (text.isEmpty() && inPath_)
        return;
    if (!inPath_) {
        painter_.save();
        if (logicalRect && (options & gdi::EtoOpaque))
            painter_.fillPath(
                logicalToImage_.map(rectPath(logicalRect->normalized())), color(state_.bkColor));
        if (logicalRect && (options & gdi::EtoClipped))
            painter_.setClipPath(logicalToImage_.map(rectPath(logicalRect->normalized())),
                painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        if (text.isEmpty()) {
            painter_.restore();
            return;
        }
    }

    const GdiFont &gf = state_.font;
    const QPointF origin = toImage(logical);
    const QPointF xAxis = toImage(logical + QPointF(1, 0)) - origin;
    const QPointF yAxis = toImage(logical + QPointF(0, 1)) - origin;
    const double xScale = std::hypot(xAxis.x(), xAxis.y());
    const double yScale = std::hypot(yAxis.x(), yAxis.y());
    const double pixelHeight = gf.height != 0
        ? std::abs(gf.height) * yScale
        : 16.0 * std::sqrt(std::abs(deviceToImage_.determinant()));
    QFont font = makeFont(gf, pixelHeight);
    if (gf.width != 0) {
        const double natural = QFontMetricsF(font, painter_.device()).averageCharWidth();
        if (natural > 0)
            font.setStretch(std::clamp(
                int(std::lround(100.0 * std::abs(gf.width) * xScale / natural)), 1, 4000));
    }
    const QFontMetricsF metrics(font, painter_.device());

    QVector<double> steps;
    double total = 0;
    const double extra = state_.textCharExtra * xScale;
    if (!advances.isEmpty() || extra != 0) {
        steps.resize(text.size());
        for (int i = 0; i < text.size(); ++i) {
            double step = i < advances.size() ? advances[i] * xScale
                                              : metrics.horizontalAdvance(text.at(i)) + extra;
            steps[i] = step;
            total += step;
        }
    } else {
        total = metrics.horizontalAdvance(text);
    }

    double angle = -gf.escapement / 10.0;
    if (xAxis.x() > 0)
        angle += qRadiansToDegrees(std::atan2(xAxis.y(), xAxis.x()));
    double x = 0;
    switch (state_.textAlign & gdi::TaHorizontalMask) {
    case gdi::TaRight:
        x = -total;
        break;
    case gdi::TaCenter:
        x = -total / 2;
        break;
    default:
        break;
    }
    double y = 0;
    switch (state_.textAlign & gdi::TaVerticalMask) {
    case gdi::TaBaseline:
        break;
    case gdi::TaBottom:
        y = -metrics.descent();
        break;
    default:
        y = metrics.ascent();
        break;
    }

    // Each character at its own advance when the file gives them, else the run as one.
    auto forEachRun = [&](const auto &draw) {
        if (steps.isEmpty()) {
            draw(QPointF(x, y), text);
            return;
        }
        double at = x;
        for (int i = 0; i < text.size(); ++i) {
            int length = 1;
            if (text.at(i).isHighSurrogate() && i + 1 < text.size())
                length = 2;
            budget_.checkClock();
            draw(QPointF(at, y), text.mid(i, length));
            for (int k = 0; k < length; ++k)
                at += steps[i + k];
            i += length - 1;
        }
    };
    const QTransform place = QTransform::fromTranslate(origin.x(), origin.y()).rotate(angle);
    if (inPath_) {
        // Inside BeginPath the text adds its outlines to the path.
        QPainterPath outlines;
        forEachRun([&](QPointF at, const QString &run) { outlines.addText(at, font, run); });
        budget_.spendPoints(outlines.elementCount());
        path_.addPath(place.map(outlines));
        figureOpen_ = false;
    } else {
        painter_.setTransform(place, false);
        if (state_.bkMode == gdi::Opaque && !(logicalRect && (options & gdi::EtoOpaque)))
            painter_.fillRect(
                QRectF(x, y - metrics.ascent(), total, metrics.ascent() + metrics.descent()),
                color(state_.bkColor));
        painter_.setFont(font);
        painter_.setPen(color(state_.textColor));
        forEachRun([&](QPointF at, const QString &run) { painter_.drawText(at, run); });
        painter_.restore();
    }

    if ((state_.textAlign & gdi::TaUpdateCp) && xScale > 0)
        state_.currentPosition = logical + QPointF(total / xScale, 0);
}

void DeviceContext::drawBitmap(const QImage &bitmap, const QRectF &sourcePixels,
    const QRectF &logicalDest, std::uint32_t rop, bool sourceHasAlpha)
{
    if (!usesSource(rop)) {
        patternBlt(logicalDest, rop);
        return;
    }
    if (bitmap.isNull() || inPath_)
        return;
    const QRectF source = sourcePixels.normalized().intersected(QRectF(bitmap.rect()));
    if (source.isEmpty())
        return;
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case kSrcCopy:
        break;
    case kSrcAnd:
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case kSrcPaint:
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case kSrcInvert:
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case kNotSrcCopy:
        mode = QPainter::RasterOp_NotSource;
        break;
    case kSrcErase:
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case kNotSrcErase:
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case kMergePaint:
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    default: // others are drawn as a plain copy
        break;
    }
    QImage drawn = sourceHasAlpha ? bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                  : bitmap.convertToFormat(QImage::Format_RGB32);
    painter_.save();
    painter_.setCompositionMode(mode);
    painter_.setRenderHint(
        QPainter::SmoothPixmapTransform, mode == QPainter::CompositionMode_SourceOver);
    const QTransform &t = logicalToImage_;
    if (t.m12() == 0 && t.m21() == 0) {
        const QRectF target(toImage(logicalDest.topLeft()), toImage(logicalDest.bottomRight()));
        const bool mirrorX = target.width() < 0;
        const bool mirrorY = target.height() < 0;
        if (mirrorX || mirrorY) {
            const QRect whole = source.toAlignedRect();
            drawn = drawn.copy(whole).mirrored(mirrorX, mirrorY);
            painter_.drawImage(
                target.normalized(), drawn, QRectF(QPointF(0, 0), QSizeF(whole.size())));
        } else {
            painter_.drawImage(target, drawn, source);
        }
    } else {
        painter_.setTransform(t, false);
        painter_.drawImage(logicalDest.normalized(), drawn, source);
    }
    painter_.restore();
}

void DeviceContext::patternBlt(const QRectF &logicalDest, std::uint32_t rop)
{
    if (inPath_)
        return;
    const QPainterPath target = logicalToImage_.map(rectPath(logicalDest.normalized()));
    painter_.save();
    switch (rop) {
    case kPatCopy: {
        GdiBrush brush = state_.brush;
        painter_.restore();
        const int rop2 = state_.rop2;
        state_.rop2 = 13;
        fillImagePath(target, brush);
        state_.rop2 = rop2;
        return;
    }
    case kPatInvert:
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.fillPath(target, makeBrush(state_.brush));
        break;
    case kDstInvert:
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.fillPath(target, Qt::white);
        break;
    case kBlackness:
        painter_.fillPath(target, Qt::black);
        break;
    case kWhiteness:
        painter_.fillPath(target, Qt::white);
        break;
    case kDstCopy:
    default:
        break;
    }
    painter_.restore();
}

QPainterPath DeviceContext::arcShape(const QRectF &box, QPointF start, QPointF end, int kind) const
{
    const QRectF r = box.normalized();
    const double a = r.width() / 2;
    const double b = r.height() / 2;
    QPainterPath path;
    if (a <= 0 || b <= 0)
        return path;
    const QPointF c = r.center();
    auto angleOf = [&](QPointF p) {
        return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / b, (p.x() - c.x()) / a));
    };
    const double from = angleOf(start);
    double sweep = angleOf(end) - from;
    if (state_.arcClockwise) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    if (kind == 1) { // pie
        path.moveTo(c);
        path.arcTo(r, from, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, from);
        path.arcTo(r, from, sweep);
        if (kind == 2) // chord
            path.closeSubpath();
    }
    return path;
}

} // namespace pictures::metafile
