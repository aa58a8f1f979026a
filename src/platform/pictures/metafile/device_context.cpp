// The device context's state: mapping, saved states, colours, the GDI path
// and clipping. Drawing is in dc_painting.cpp, text and bitmaps in
// dc_text_and_bitmaps.cpp.
#include "device_context.h"

#include "path_helpers.h"

#include <QPainterPathStroker>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace pictures::metafile {

namespace {

// Only a path with a corner of its bounding box at each point passes, so a tilted rectangle or a
// curve is refused. A closed rectangle has five elements, the last repeating the first. `rect` is
// written only on success; a refusal merely sends combineClip to the general path operations.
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

} // namespace

// A null drawnArea stands for the whole image. The painter is held by reference, so it must
// outlive the context.
DeviceContext::DeviceContext(QPainter &painter, QSize imageSize, const QTransform &deviceToImage,
    double deviceUnitsPerMillimetre, WorkBudget &budget, const QRect &drawnArea)
    : painter_(painter)
    , imageSize_(imageSize)
    , drawn_(drawnArea.isNull() ? QRect(QPoint(0, 0), imageSize) : drawnArea)
    , deviceToImage_(deviceToImage)
    , deviceUnitsPerMm_(deviceUnitsPerMillimetre)
    , budget_(budget)
{
    state_.pen.color = GdiColor::rgb(0, 0, 0);
    state_.brush.color = GdiColor::rgb(255, 255, 255);
    // The mapping is derived from state_, so it has to be built once before anything is drawn.
    updateTransform();
}

// The object is copied into state_, so saveState and restoreState carry the selected pen, brush,
// font and palette along. False means the object held none of these four.
bool DeviceContext::selectObject(const GdiObject &object)
{
    if (auto *pen = std::get_if<GdiPen>(&object))
        state_.pen = *pen;
    else if (auto *brush = std::get_if<GdiBrush>(&object))
        state_.brush = *brush;
    else if (auto *font = std::get_if<GdiFont>(&object))
        state_.font = *font;
    else if (auto *palette = std::get_if<GdiPalette>(&object))
        state_.palette = *palette;
    else
        return false;
    return true;
}

void DeviceContext::setMapMode(int mode)
{
    // A mode out of range leaves the previous one in force.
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
    // updateTransform divides by the window extents, so a zero is ignored and the old pair stays.
    // Negative extents are accepted and turn an axis over.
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
    // A zero viewport extent would flatten the mapping to a line or a point and leave it without
    // an inverse.
    if (ext.width() == 0 || ext.height() == 0)
        return;
    state_.viewportExt = ext;
    updateTransform();
}

void DeviceContext::setWorldTransform(const QTransform &world)
{
    // A matrix that is singular or not finite is refused whole, and the last usable one stays in
    // force.
    if (!world.isInvertible() || !std::isfinite(world.m11()) || !std::isfinite(world.m12())
        || !std::isfinite(world.m21()) || !std::isfinite(world.m22()) || !std::isfinite(world.dx())
        || !std::isfinite(world.dy()))
        return;
    state_.world = world;
    updateTransform();
}

// Must run after each change to the map mode, origins, extents or world transform, as
// logicalToImage_ is kept rather than computed on use. The fixed-unit modes have y pointing up,
// hence the negated sy.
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
        // Both axes take the smaller scale but keep their own signs: scales of 2 and -1 become 1
        // and -1.
        if (state_.mapMode == gdi::MmIsotropic) {
            const double unit = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(unit, sx);
            sy = std::copysign(unit, sy);
        }
        break;
    default:
        break;
    }
    // The window origin lands on the viewport origin: with sx 2, window x 100 and viewport x 10,
    // logical 100 gives 200 + 10 - 200 = 10.
    const QTransform page(sx, 0, 0, sy, state_.viewportOrg.x() - state_.windowOrg.x() * sx,
        state_.viewportOrg.y() - state_.windowOrg.y() * sy);
    // Qt applies the left factor first: world, then page, then device to image.
    logicalToImage_ = state_.world * page * deviceToImage_;
}

// The square root of the area scale, a single factor for uneven mappings: 2 across and 8 down give
// 4.
double DeviceContext::lineScale() const
{
    const QTransform &t = logicalToImage_;
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

void DeviceContext::saveState()
{
    if (int(saved_.size()) >= kMaxSavedStates)
        refuseTooComplex(QStringLiteral("больше %1 сохранённых состояний").arg(kMaxSavedStates));
    // The path being built, inPath_ and figureOpen_ live outside state_, so saving and restoring
    // leave them alone.
    saved_.push_back(state_);
}

// Negative numbers count back from the newest state, positive ones from the oldest, starting at 1.
// With three saved, -1 picks index 2 and 2 picks index 1; zero or a number out of range changes
// nothing.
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
    // Drops the restored state as well as the newer ones, so it cannot be restored twice.
    saved_.resize(std::size_t(index));
    // The mapping and the painter's clip are not part of state_ and have to be brought back in
    // line with it.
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
    // Red is in the lowest byte: 0x000000FF is pure red.
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

void DeviceContext::beginPath()
{
    inPath_ = true;
    figureOpen_ = false;
    path_ = QPainterPath();
}

// The finished path stays in path_ for fillPath, widenPath or selectClipPath to use.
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

// Uses the path up: it is taken out of path_ before drawing, so a second call has nothing to draw.
// The fill goes first so that the outline lies on top.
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

// The clip is kept in image pixels, so later mapping changes do not move it. An unset clip means
// no clipping, which differs from a clip that is set but empty; RgnCopy without a path returns to
// the unset state.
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
    // With no clip set, the whole image stands in as the area to combine with.
    const QPainterPath base = state_.clip ? *state_.clip : whole;
    QRectF a;
    QRectF b;
    switch (mode) {
    case gdi::RgnAnd:
        // Two rectangles are intersected by plain arithmetic, which keeps the result a simple
        // rectangle when clips are narrowed repeatedly.
        if (pathIsRect(base, &a) && pathIsRect(*image, &b))
            state_.clip = rectPath(a.intersected(b));
        else
            state_.clip = base.intersected(*image);
        break;
    case gdi::RgnOr:
        // Without a clip everything is already visible, so a union adds nothing.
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
    // An offset is a distance, so the mapping's translation is cancelled out: with scale 2 and
    // translation 30, an offset of 5 gives 40 - 30 = 10.
    const QPointF d = toImage(logicalOffset) - toImage(QPointF(0, 0));
    state_.clip->translate(d);
    applyClip();
}

void DeviceContext::applyClip()
{
    // The painter still has the old clip here, the one in force when any held bitmap was issued,
    // so this must come before the clip changes.
    flushHeld();
    if (state_.clip)
        painter_.setClipPath(*state_.clip);
    else
        painter_.setClipping(false);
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
        // The points need not lie on the ellipse. Dividing by the radii gives the angle arcTo
        // expects, and y is negated because Qt counts angles counter-clockwise: radii 100 and 50
        // with a point 100 right and 50 below the centre give -45 degrees.
        return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / b, (p.x() - c.x()) / a));
    };
    const double from = angleOf(start);
    double sweep = angleOf(end) - from;
    // The sweep is forced to the drawing direction: from 0 to 90 degrees it is 90
    // counter-clockwise but -270 clockwise. Coinciding angles give a full ellipse.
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
        // Without this move arcTo would first draw a line from the path's current position; the
        // pie above relies on that line for its first side.
        path.arcMoveTo(r, from);
        path.arcTo(r, from, sweep);
        if (kind == 2) // chord
            path.closeSubpath();
    }
    return path;
}

} // namespace pictures::metafile
