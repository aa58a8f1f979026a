/*
 * Decodes a path-gradient brush, flattens its boundary into coloured polygons and paints it as a
 * texture. readPathGradient reads the fields in stored order and hands the boundary to
 * buildFigures; rasterise then fills one triangle per polygon edge into a premultiplied image.
 * That image becomes a QBrush whose transform undoes the raster's scale and offset.
 * pathGradientBrush and the tiled branch of fillPathGradient go through gradientTile, while a
 * clamped fill calls rasterise directly on the part of the picture it covers. The figures and
 * their colours are parallel arrays, and rasterise indexes both with the same numbers, so they
 * must change together.
 */
#include "emfplus_path_gradient.h"

#include "emfplus_reader.h"
#include "emfplus_records.h"
#include "playback_limits.h"

#include <QBrush>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace pictures::metafile::emfplus {

namespace {

// Checked before readBlend allocates its vector.
constexpr std::uint64_t kMaxBlendPositions = 4096;
constexpr int kCurveSteps = 32; // straight pieces a Bezier segment of the boundary becomes
// The tables hold one entry more than this, so that index 1024, the centre itself, exists.
constexpr int kTableSize = 1024; // steps of the way from the boundary to the centre

// Channels run from 0 to 255 and are not multiplied by alpha; they stay floats so that repeated
// mixing does not round until premultiplied().
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba rgba(const QColor &c)
{
    return { float(c.red()), float(c.green()), float(c.blue()), float(c.alpha()) };
}

Rgba mix(const Rgba &from, const Rgba &to, float f)
{
    return { from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f,
        from.b + (to.b - from.b) * f, from.a + (to.a - from.a) * f };
}

QRgb premultiplied(const Rgba &c)
{
    // Colour is limited to 255 before it is scaled by alpha, so no channel ends up above alpha, as
    // the premultiplied format requires. Red 100 at alpha 128 gives 100 * 128 / 255 = 50.2, stored
    // as 50.
    const float a = std::clamp(c.a, 0.0f, 255.0f);
    const float k = a / 255;
    auto channel = [k](float v) { return int(std::clamp(v, 0.0f, 255.0f) * k + 0.5f); };
    return qRgba(channel(c.r), channel(c.g), channel(c.b), int(a + 0.5f));
}

// Positions with their values, read as `count` positions then `count` values.
template <typename Value, typename ReadValue>
std::optional<std::vector<std::pair<double, Value>>> readBlend(Reader &r, ReadValue readValue)
{
    const std::uint64_t count = r.u32();
    // Eight bytes an entry: four for the position, four for the value. The count is 64 bits wide,
    // so the product cannot wrap.
    if (!r.ok() || count == 0 || count > kMaxBlendPositions || !r.has(count * 8))
        return std::nullopt;
    std::vector<std::pair<double, Value>> out(static_cast<std::size_t>(count));
    for (auto &entry : out)
        entry.first = std::clamp(r.f32(), 0.0, 1.0);
    for (auto &entry : out)
        entry.second = readValue();
    if (!r.ok())
        return std::nullopt;
    // Stable, because two entries at one position make a hard step and their order in the file
    // says which value lies on which side.
    std::stable_sort(
        out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return out;
}

// The boundary's figures, curves flattened, each point with its colour: the
// path's n-th point takes the n-th colour, points past the last colour the
// last one.
bool buildFigures(const PathPoints &boundary, const std::vector<QColor> &surround, PathGradient &g)
{
    const std::size_t n = std::size_t(boundary.points.size());
    if (n == 0 || boundary.types.size() < n || surround.empty())
        return false;
    auto colourOf = [&](std::size_t i) { return surround[std::min(i, surround.size() - 1)]; };
    QPolygonF figure;
    std::vector<QColor> colours;
    // Ends the current figure, if there is one. A single point has no edge and is dropped; points
    // and colours are pushed as a pair to keep the two arrays parallel.
    auto finish = [&]() {
        if (figure.size() >= 2) {
            g.figures.push_back(figure);
            g.colours.push_back(colours);
        }
        figure.clear();
        colours.clear();
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int kind = boundary.types[i] & kPointKind;
        // The empty test lets a figure begin with any point type, as happens after a closing flag
        // that is not followed by a start point.
        if (kind == kStartPoint || figure.isEmpty()) {
            finish();
            figure.append(boundary.points[qsizetype(i)]);
            colours.push_back(colourOf(i));
        } else if (kind == kBezierPoint && i + 2 < n) {
            // The curve starts at the figure's last point and uses this point and the next two.
            // With fewer than two points left, the branch below takes them as straight edges
            // instead.
            const QPointF p0 = figure.last();
            const QPointF p1 = boundary.points[qsizetype(i)];
            const QPointF p2 = boundary.points[qsizetype(i + 1)];
            const QPointF p3 = boundary.points[qsizetype(i + 2)];
            // Only the colours of the curve's two ends count; those given for its control points
            // are passed over.
            const Rgba c0 = rgba(colours.back());
            const Rgba c3 = rgba(colourOf(i + 2));
            // Starts at 1 because the curve's first point is already in the figure; the last step
            // has t = 1 and lands on p3.
            for (int s = 1; s <= kCurveSteps; ++s) {
                const double t = double(s) / kCurveSteps;
                const double m = 1 - t;
                figure.append(p0 * (m * m * m) + p1 * (3 * m * m * t) + p2 * (3 * m * t * t)
                    + p3 * (t * t * t));
                const Rgba c = mix(c0, c3, float(t));
                colours.push_back(QColor(int(std::lround(c.r)), int(std::lround(c.g)),
                    int(std::lround(c.b)), int(std::lround(c.a))));
            }
            // Leaves i on the curve's end point, so the closing flag tested below is that point's.
            i += 2;
        } else {
            figure.append(boundary.points[qsizetype(i)]);
            colours.push_back(colourOf(i));
        }
        if (boundary.types[std::min(i, n - 1)] & kCloseFigure)
            finish();
    }
    finish();
    // A boundary of very many edges is thinned: every k-th point is kept.
    std::size_t total = 0;
    for (const QPolygonF &f : g.figures)
        total += std::size_t(f.size());
    if (total > std::size_t(kMaxGradientEdges)) {
        // Rounded up: 10000 points give k = 14095 / 4096 = 3, and a single figure of that size
        // keeps 3334. Colours are picked with the same indices as the points.
        const std::size_t k = (total + kMaxGradientEdges - 1) / kMaxGradientEdges;
        for (std::size_t fi = 0; fi < g.figures.size(); ++fi) {
            QPolygonF thin;
            std::vector<QColor> thinColours;
            for (std::size_t i = 0; i < std::size_t(g.figures[fi].size()); i += k) {
                thin.append(g.figures[fi][qsizetype(i)]);
                thinColours.push_back(g.colours[fi][i]);
            }
            g.figures[fi] = thin;
            g.colours[fi] = thinColours;
        }
    }
    // Taken after the thinning, so the box fits the polygons that are really drawn.
    QRectF bounds;
    for (const QPolygonF &f : g.figures)
        bounds = bounds.isNull() ? f.boundingRect() : bounds.united(f.boundingRect());
    g.bounds = bounds;
    return !g.figures.empty();
}

// The colours from the boundary (entry 0) to the centre (the last entry):
// the centre colour's share of the way, or the preset colour.
struct Tables {
    std::array<float, kTableSize + 1> share {};
    // Stays empty unless the gradient has preset colours; rasterise chooses its way of colouring
    // by that.
    std::vector<Rgba> preset;
};

Tables makeTables(const PathGradient &g)
{
    Tables t;
    for (int i = 0; i <= kTableSize; ++i) {
        const double at = double(i) / kTableSize;
        // Looks up a position in entries sorted by position, holding the first value before the
        // first entry and the last value after the last. With entries (0.25, 0) and (0.75, 1),
        // position 0.5 gives f = 0.25 / 0.5 = 0.5 and so 0.5.
        auto interpolate = [at](const auto &entries, auto value, auto blend) {
            if (at <= entries.front().first)
                return value(entries.front().second);
            for (std::size_t k = 1; k < entries.size(); ++k) {
                // Where entries share a position, the first of them answers for the position
                // itself and the last begins the stretch after it.
                if (at <= entries[k].first) {
                    const double span = entries[k].first - entries[k - 1].first;
                    const double f = span > 0 ? (at - entries[k - 1].first) / span : 1;
                    return blend(value(entries[k - 1].second), value(entries[k].second), f);
                }
            }
            return value(entries.back().second);
        };
        // Without blend factors the centre's share grows evenly with the way.
        t.share[std::size_t(i)] = g.blend.empty()
            ? float(at)
            : float(interpolate(
                g.blend, [](double v) { return std::clamp(v, 0.0, 1.0); },
                [](double a, double b, double f) { return a + (b - a) * f; }));
        if (!g.preset.empty())
            t.preset.push_back(interpolate(
                g.preset, [](const QColor &c) { return rgba(c); },
                [](const Rgba &a, const Rgba &b, double f) { return mix(a, b, float(f)); }));
    }
    return t;
}

// The fan drawn into a picture of `size` pixels, brush space mapped onto it
// by `toRaster`. Pixels up to `dilate` pixels outside the boundary take the
// boundary's colour, so the anti-aliased edge of a shape filled along the
// boundary is not lighter than its inside.
QImage rasterise(const PathGradient &g, const QTransform &toRaster, QSize size, double dilate,
    WorkBudget &budget)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    // A new QImage has undefined pixels, and those no triangle reaches must stay clear.
    out.fill(Qt::transparent);
    const Tables tables = makeTables(g);
    const Rgba centreColour = rgba(g.centreColour);
    const bool focus = g.focusX > 0 || g.focusY > 0;
    const QPointF c = toRaster.map(g.centre);
    for (std::size_t fi = 0; fi < g.figures.size(); ++fi) {
        const QPolygonF &figure = g.figures[fi];
        const qsizetype n = figure.size();
        for (qsizetype j = 0; j < n; ++j) {
            budget.checkClock();
            // The end points are kept in brush space as well, since the focus scales are worked
            // out there. The modulo joins the last point to the first, so a figure is closed
            // whether or not the file flagged it.
            const QPointF pb = figure[j];
            const QPointF pd = figure[(j + 1) % n];
            const QPointF b = toRaster.map(pb);
            const QPointF d = toRaster.map(pd);
            const double denom
                = (b.y() - d.y()) * (c.x() - d.x()) + (d.x() - b.x()) * (c.y() - d.y());
            // This is twice the triangle's signed area; it is zero when the edge points straight
            // at the centre. Written as a negation so that NaN is skipped too.
            if (!(std::abs(denom) > 1e-9))
                continue;
            // The weights of the centre (wc) and of b (wb) as linear functions
            // of the pixel position; d's is what is left.
            const double cx = (b.y() - d.y()) / denom, cy = (d.x() - b.x()) / denom;
            // With c = (0, 0), b = (10, 0) and d = (0, 10), denom is 100 and the centre's weight
            // becomes 1 - 0.1x - 0.1y: 1 at the centre, 0 at (5, 5) on the edge. The weight of b
            // is then 0.1x and that of d 0.1y.
            const double cz = -(cx * d.x() + cy * d.y());
            const double bx = (d.y() - c.y()) / denom, by = (c.x() - d.x()) / denom;
            const double bz = -(bx * d.x() + by * d.y());
            const double dx = -cx - bx, dy = -cy - by, dz = 1 - cz - bz;
            // A little slack, so that a pixel centre on the seam between two triangles is not lost
            // by both through rounding.
            const double edge = 1e-7;
            // The centre's weight changes by hypot(cx, cy) per pixel across the edge, so this is
            // how far below zero it may fall within dilate pixels. In the example above, 0.5
            // pixels make 0.5 * 0.141 = 0.071.
            const double outside = dilate * std::hypot(cx, cy);
            const Rgba colourB = rgba(g.colours[fi][std::size_t(j)]);
            const Rgba colourD = rgba(g.colours[fi][std::size_t((j + 1) % n)]);
            const double top = std::min({ c.y(), b.y(), d.y() }) - dilate - 1;
            const double bottom = std::max({ c.y(), b.y(), d.y() }) + dilate + 1;
            if (std::isnan(top) || std::isnan(bottom))
                continue;
            // Far outside the picture: cut to it before counting rows in ints.
            const double rows = size.height();
            const int y0 = std::max(0, int(std::floor(std::clamp(top, -1.0, rows))));
            const int y1
                = std::min(size.height() - 1, int(std::ceil(std::clamp(bottom, -1.0, rows))));
            for (int y = y0; y <= y1; ++y) {
                const double py = y + 0.5;
                double lo = -1e18, hi = 1e18;
                bool empty = false;
                // Each weight ax + (by + c) >= -margin bounds x from one side.
                auto bound = [&](double a, double rest, double margin) {
                    // Dividing by a negative a turns the inequality round, which makes it an upper
                    // limit. For weight 1 - 0.1x - 0.1y on the row at 2.5, rest is 0.75 and,
                    // without margin, x may go up to 7.5. With a = 0 the whole row is either in or
                    // out.
                    if (a > 0)
                        lo = std::max(lo, (-margin - rest) / a);
                    else if (a < 0)
                        hi = std::min(hi, (-margin - rest) / a);
                    else if (rest < -margin)
                        empty = true;
                };
                // Only the centre's weight gets the wide margin, because only the outer edge is
                // widened; the two sides meet neighbouring triangles.
                bound(cx, cy * py + cz, outside);
                bound(bx, by * py + bz, edge);
                bound(dx, dy * py + dz, edge);
                if (empty || lo > hi)
                    continue;
                if (std::isnan(lo) || std::isnan(hi))
                    continue;
                const double columns = size.width();
                // A pixel belongs to the span when its centre does: lo = 2.3 gives column 2
                // (centre 2.5), and hi = 7.5 gives column 7 (centre 7.5).
                const int x0 = std::max(0, int(std::ceil(std::clamp(lo, -1.0, columns) - 0.5)));
                const int x1 = std::min(
                    size.width() - 1, int(std::floor(std::clamp(hi, -1.0, columns) - 0.5)));
                auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
                for (int x = x0; x <= x1; ++x) {
                    const double px = x + 0.5;
                    // In the widened band the centre's weight is negative; cut to 0 and with the
                    // rest scaled back to a sum of 1, the pixel takes the boundary's colour.
                    double wc = std::max(0.0, cx * px + cy * py + cz);
                    double wb = std::max(0.0, bx * px + by * py + bz);
                    double wd = std::max(0.0, dx * px + dy * py + dz);
                    const double sum = wc + wb + wd;
                    if (!(sum > 0))
                        continue;
                    wc /= sum;
                    wb /= sum;
                    wd /= sum;
                    // Where the ray from the centre through this pixel meets the edge: 0 at b, 1
                    // at d. At the centre there is no direction, and b stands in.
                    const double u = wb + wd > 1e-12 ? wd / (wb + wd) : 0;
                    double t = wc; // 0 on the boundary, 1 at the centre
                    if (focus) {
                        // Where the way from the centre towards this pixel
                        // meets the scaled boundary, as a share of the way
                        // to the boundary (exact for a round boundary).
                        const QPointF q = pb + (pd - pb) * u - g.centre;
                        double k = g.focusX;
                        if (g.focusX != g.focusY) {
                            const double len = std::hypot(q.x(), q.y());
                            const double den = std::hypot(g.focusY * q.x(), g.focusX * q.y());
                            // The radius of an ellipse in the direction of q, as a share of the
                            // distance to the boundary. With scales 0.5 and 0.25, q = (10, 0)
                            // gives 0.125 * 10 / 2.5 = 0.5 and q = (0, 10) gives 0.125 * 10 / 5 =
                            // 0.25. When den is 0, the larger scale is used.
                            k = den > 0 ? g.focusX * g.focusY * len / den
                                        : std::max(g.focusX, g.focusY);
                        }
                        k = std::clamp(k, 0.0, 1.0);
                        // Stretches the way so that it is complete at the focus boundary: with k =
                        // 0.5, t = 0.25 becomes 0.5, and from t = 0.5 on the pixel has the
                        // centre's end of the table. k = 1 would divide by zero.
                        t = k >= 1 ? 1 : std::min(1.0, t / (1 - k));
                    }
                    const std::size_t step = std::size_t(std::lround(t * kTableSize));
                    Rgba colour;
                    if (!tables.preset.empty())
                        colour = tables.preset[step];
                    else
                        colour = mix(
                            mix(colourB, colourD, float(u)), centreColour, tables.share[step]);
                    // Overwrites instead of blending, so where triangles overlap the later edge
                    // wins.
                    row[x] = premultiplied(colour);
                }
            }
        }
    }
    return out;
}

} // namespace

QImage flippedTile(const QImage &tile, bool acrossFlipped, bool downFlipped)
{
    if (!acrossFlipped && !downFlipped)
        return tile;
    const int w = tile.width();
    const int h = tile.height();
    // Doubled along each mirrored direction, so that plain repetition of the result shows the tile
    // and its mirror image in turn.
    QImage out(w * (acrossFlipped ? 2 : 1), h * (downFlipped ? 2 : 1),
        QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, tile);
    if (acrossFlipped)
        p.drawImage(w, 0, tile.mirrored(true, false));
    if (downFlipped)
        p.drawImage(0, h, tile.mirrored(false, true));
    // The corner diagonal to the tile is mirrored both ways.
    if (acrossFlipped && downFlipped)
        p.drawImage(w, h, tile.mirrored(true, true));
    p.end();
    return out;
}

std::optional<PathGradient> readPathGradient(
    Reader &r, const std::function<std::optional<PathPoints>(const char *, std::size_t)> &readPath)
{
    PathGradient g;
    const std::uint32_t flags = r.u32();
    g.wrap = r.i32();
    // Unknown modes are treated as clamp.
    if (g.wrap < 0 || g.wrap > 4)
        g.wrap = 4;
    g.centreColour = r.argb();
    g.centre = r.point(false);
    const std::uint64_t colourCount = r.u32();
    // Both the limit and the bytes present are checked before the count is used to reserve memory.
    if (!r.ok() || colourCount == 0 || colourCount > std::uint64_t(kMaxPointsPerShape)
        || !r.has(colourCount * 4))
        return std::nullopt;
    std::vector<QColor> surround;
    surround.reserve(std::size_t(colourCount));
    for (std::uint64_t i = 0; i < colourCount; ++i)
        surround.push_back(r.argb());
    PathPoints boundary;
    if (flags & kBoundaryPath) {
        const std::uint64_t bytes = r.u32();
        if (!r.ok() || !r.has(bytes))
            return std::nullopt;
        auto path = readPath(r.here(), std::size_t(bytes));
        // The reader moves on by the stored length, however much of it readPath made use of.
        r.skip(bytes);
        if (!path)
            return std::nullopt;
        boundary = std::move(*path);
    } else {
        const std::uint64_t count = r.u32();
        if (!r.ok() || count == 0 || count > std::uint64_t(kMaxPointsPerShape)
            || !r.points(count, false, &boundary.points))
            return std::nullopt;
        // Bare points carry no types: the first becomes a start point and the others line points,
        // which makes one straight-edged figure.
        boundary.types.assign(std::size_t(count), 1);
        boundary.types[0] = 0;
    }
    if (flags & kBrushTransform) {
        g.transform = r.matrix();
        if (!r.ok() || !g.transform.isInvertible())
            return std::nullopt;
    }
    // The two exclude each other: with both flags set, only the preset colours are read.
    if (flags & kPresetColours) {
        auto preset = readBlend<QColor>(r, [&r]() { return r.argb(); });
        if (!preset)
            return std::nullopt;
        g.preset = std::move(*preset);
    } else if (flags & kBlendFactors) {
        auto blend = readBlend<double>(r, [&r]() { return r.f32(); });
        if (!blend)
            return std::nullopt;
        g.blend = std::move(*blend);
    }
    if (flags & kFocusScales) {
        const std::uint32_t count = r.u32();
        const double x = r.f32();
        const double y = r.f32();
        // The count goes with exactly two scales, one for each axis.
        if (!r.ok() || count != 2)
            return std::nullopt;
        g.focusX = std::clamp(x, 0.0, 1.0);
        g.focusY = std::clamp(y, 0.0, 1.0);
    }
    if (!r.ok() || !buildFigures(boundary, surround, g))
        return std::nullopt;
    return g;
}

namespace {

// The gradient's tile in brush space: the boundary's box (the tiling modes,
// mirrored in the flipping ones) or, clamped, that box with a clear margin
// of half its size all round; `perUnitX` and `perUnitY` pixels a unit, at
// most `maxPixels` before mirroring.
QBrush gradientTile(const PathGradient &g, double perUnitX, double perUnitY, std::int64_t maxPixels,
    WorkBudget &budget)
{
    const bool clamp = g.wrap == 4;
    // Clamped, bounds of 100 x 60 become a box of 200 x 120.
    const QRectF box = clamp ? g.bounds.adjusted(-g.bounds.width() / 2, -g.bounds.height() / 2,
                           g.bounds.width() / 2, g.bounds.height() / 2)
                             : g.bounds;
    // A boundary without area gives a brush of style NoBrush, which fillPathGradient tests for.
    if (!(box.width() > 0) || !(box.height() > 0))
        return QBrush();
    double width = std::max(1.0, box.width() * perUnitX);
    double height = std::max(1.0, box.height() * perUnitY);
    if (!std::isfinite(width) || !std::isfinite(height))
        return QBrush();
    if (width * height > double(maxPixels)) {
        // Both sides shrink alike: 2000 x 1000 under a limit of 262144 gives k = 0.362 and about
        // 724 x 362. For 1000000 x 1, k = 0.512 would leave 512000 x 0.512; the height is raised
        // to 1 and the width then cut to 262144.
        const double k = std::sqrt(double(maxPixels) / (width * height));
        width = std::max(1.0, width * k);
        height = std::max(1.0, height * k);
        // A side raised to one pixel leaves the budget to the other.
        width = std::min(width, double(maxPixels) / height);
        height = std::min(height, double(maxPixels) / width);
    }
    const QSize size(int(std::ceil(width)), int(std::ceil(height)));
    // The scale is taken from the whole-pixel size, not from perUnitX and perUnitY, so the box
    // fills the tile to its edges and repeats join without a gap.
    const QTransform toTile = QTransform::fromTranslate(-box.left(), -box.top())
        * QTransform::fromScale(size.width() / box.width(), size.height() / box.height());
    QImage tile = rasterise(g, toTile, size, clamp ? 0.75 : 0.5, budget);
    if (!clamp && !tile.isNull())
        tile = flippedTile(tile, g.wrap == 1 || g.wrap == 3, g.wrap == 2 || g.wrap == 3);
    if (tile.isNull())
        return QBrush();
    QBrush brush(tile);
    // The inverse of toTile. It uses the size before mirroring, because a mirrored tile has more
    // pixels but each still covers the same stretch of brush space.
    brush.setTransform(
        QTransform::fromScale(box.width() / size.width(), box.height() / size.height())
        * QTransform::fromTranslate(box.left(), box.top()));
    return brush;
}

} // namespace

QBrush pathGradientBrush(const PathGradient &gradient, WorkBudget &budget)
{
    // Up to four pixels a unit, and 512 pixels on the longer side.
    const double longer = std::max(gradient.bounds.width(), gradient.bounds.height()) * 2;
    // The doubled side allows for the clamped margin or the mirrored copy. Bounds of 100 x 60 give
    // 512 / 200 = 2.56 pixels a unit, so a clamped tile is 512 x 308; bounds 20 wide stop at 4
    // pixels a unit.
    const double perUnit = longer > 0 ? std::min(4.0, 512 / longer) : 1;
    QBrush brush = gradientTile(gradient, perUnit, perUnit, 512 * 512, budget);
    brush.setTransform(brush.transform() * gradient.transform);
    return brush;
}

void fillPathGradient(QPainter &painter, const QPainterPath &image, const PathGradient &g,
    const QTransform &brushToImage, const QRect &area, WorkBudget &budget)
{
    if (!brushToImage.isInvertible() || g.figures.empty())
        return;
    // Cut to the drawable area, so a huge shape costs no more than what shows of it.
    const QRectF shape = image.boundingRect() & QRectF(area);
    if (shape.isEmpty())
        return;
    QBrush brush;
    if (g.wrap == 4) {
        // Nothing outside the boundary: the fan is drawn over the part of the
        // picture the shape covers, with a clear margin, so the brush's
        // repeats never show inside the shape.
        const QRect target = shape.toAlignedRect().adjusted(-2, -2, 2, 2);
        // Multiplied as doubles, since the product of two ints could overflow.
        const double pixels = double(target.width()) * target.height();
        // A target of 2048 x 2048 has four times the permitted pixels, so the scale is 0.5 and the
        // raster 1024 x 1024.
        const double scale = pixels > double(kMaxGradientPixels)
            ? std::sqrt(double(kMaxGradientPixels) / pixels)
            : 1.0;
        const QSize size(std::max(1, int(std::ceil(target.width() * scale))),
            std::max(1, int(std::ceil(target.height() * scale))));
        // Qt applies the left factor first: brush space to picture, then to the target's corner,
        // then down to the raster's scale.
        const QTransform toRaster = brushToImage
            * QTransform::fromTranslate(-target.left(), -target.top())
            * QTransform::fromScale(scale, scale);
        const QImage raster = rasterise(g, toRaster, size, 0.75, budget);
        if (raster.isNull())
            return;
        brush = QBrush(raster);
        // Undoes the last two steps of toRaster in reverse order. brushToImage is left out because
        // the raster already lies in picture pixels.
        brush.setTransform(QTransform::fromScale(1 / scale, 1 / scale)
            * QTransform::fromTranslate(target.left(), target.top()));
    } else {
        // Tiled: the boundary's bounding box is the tile, mirrored every
        // other time in the flipping modes.
        const QPointF origin = brushToImage.map(QPointF(0, 0));
        // The lengths of the mapped unit vectors are the pixels per brush unit along each axis,
        // whatever the rotation: a quarter turn with scale 3 maps (1, 0) to a vector of length 3.
        const QPointF ex = brushToImage.map(QPointF(1, 0)) - origin;
        const QPointF ey = brushToImage.map(QPointF(0, 1)) - origin;
        // A quarter of the limit, because mirroring both ways makes the tile four times as large.
        brush = gradientTile(g, std::hypot(ex.x(), ex.y()), std::hypot(ey.x(), ey.y()),
            kMaxGradientPixels / 4, budget);
        if (brush.style() == Qt::NoBrush)
            return;
        // The gradient's own transform is not applied in this function, so brushToImage has to
        // include it already.
        brush.setTransform(brush.transform() * brushToImage);
    }
    painter.fillPath(image, brush);
}

} // namespace pictures::metafile::emfplus
