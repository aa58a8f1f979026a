// EMF+ pens: their objects read from the file, and the lines they draw, with
// compound bands, separate start and end caps, anchors and caps of the
// file's own shape, dashes with their own caps, the pen's transform and
// closed figures drawn inside their outline.

#include "emfplus_player.h"
#include "emfplus_reader.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace pictures::metafile::emfplus {

namespace {

// A layer for a translucent pen whose pieces overlap is at most this big;
// past it the pieces are drawn one by one.
constexpr std::int64_t kMaxLayerPixels = 4LL << 20;
constexpr std::uint64_t kMaxCompoundPositions = 64;
constexpr double kMaxCapScale = 1000; // a cap at most this many pen widths across
constexpr std::size_t kMaxDashes = 20000; // in one band of a line

// Bits of a pen's data flags: which optional fields follow its width.
constexpr std::uint32_t kPenTransform = 0x0001;
constexpr std::uint32_t kPenStartCap = 0x0002;
constexpr std::uint32_t kPenEndCap = 0x0004;
constexpr std::uint32_t kPenJoin = 0x0008;
constexpr std::uint32_t kPenMiterLimit = 0x0010;
constexpr std::uint32_t kPenLineStyle = 0x0020; // solid, dashed, dotted... or the pen's own dashes
constexpr std::uint32_t kPenDashCap = 0x0040;
constexpr std::uint32_t kPenDashOffset = 0x0080;
constexpr std::uint32_t kPenDashes = 0x0100; // the pen's own dash lengths
constexpr std::uint32_t kPenAlignment = 0x0200; // centred on the line, or inside a closed figure
constexpr std::uint32_t kPenCompound = 0x0400; // bands across the width
constexpr std::uint32_t kPenCustomStartCap = 0x0800;
constexpr std::uint32_t kPenCustomEndCap = 0x1000;

// Bits of a custom cap's flags: the paths it has.
constexpr std::uint32_t kCapFillPath = 0x1;
constexpr std::uint32_t kCapLinePath = 0x2;

CapKind capKind(std::uint32_t value)
{
    switch (value) {
    case 1:
        return CapKind::Square;
    case 2:
        return CapKind::Round;
    case 3:
        return CapKind::Triangle;
    case 0x11:
        return CapKind::SquareAnchor;
    case 0x12:
        return CapKind::RoundAnchor;
    case 0x13:
        return CapKind::DiamondAnchor;
    case 0x14:
        return CapKind::ArrowAnchor;
    case 0xFF:
        return CapKind::Custom;
    default: // flat, no anchor and values the format does not have
        return CapKind::Flat;
    }
}

Qt::PenJoinStyle joinStyle(std::uint32_t value)
{
    switch (value) {
    case 1:
        return Qt::BevelJoin;
    case 2:
        return Qt::RoundJoin;
    default: // miter, clipped miter
        return Qt::MiterJoin;
    }
}

CapKind dashCapKind(std::uint32_t value)
{
    switch (value) {
    case 2:
        return CapKind::Round;
    case 3:
        return CapKind::Triangle;
    default:
        return CapKind::Flat;
    }
}

// Caps the stroker draws itself, the same at both ends of every figure.
std::optional<Qt::PenCapStyle> plainCap(const PlusPen &pen)
{
    if (pen.startCap.kind != pen.endCap.kind)
        return std::nullopt;
    switch (pen.startCap.kind) {
    case CapKind::Flat:
        return Qt::FlatCap;
    case CapKind::Square:
        return Qt::SquareCap;
    case CapKind::Round:
        return Qt::RoundCap;
    default:
        return std::nullopt;
    }
}

double capInset(const PlusLineCap &cap)
{
    if (cap.kind != CapKind::Custom || !cap.custom)
        return 0;
    return cap.custom->baseInset * cap.custom->widthScale;
}

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// One figure of a path as a polyline in the pen's space.
struct Figure {
    QPolygonF points;
    bool closed = false;
    double inward = 0; // which way inside is, to the polyline's right: 1, -1; 0: centred
};

// Twice the area, positive when the polygon runs clockwise on the picture.
double signedArea(const QPolygonF &p)
{
    double sum = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QPointF a = p[i];
        const QPointF b = p[(i + 1) % p.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

// The figures of `path`, flattened for the picture's pixels (`toImage` maps
// the pen's space onto them), without repeated points.
std::vector<Figure> figuresOf(const QPainterPath &path, const QTransform &toImage)
{
    const QTransform back = toImage.inverted();
    std::vector<Figure> out;
    for (const QPolygonF &image : path.toSubpathPolygons(toImage)) {
        Figure f;
        f.points.reserve(image.size());
        for (const QPointF &p : image) {
            const QPointF q = back.map(p);
            if (f.points.isEmpty() || q != f.points.constLast())
                f.points.append(q);
        }
        if (f.points.size() > 2 && f.points.constFirst() == f.points.constLast()) {
            f.closed = true;
            f.points.removeLast();
        }
        if (!f.points.isEmpty())
            out.push_back(std::move(f));
    }
    return out;
}

// The polyline without its first `distance` along the line; empty when
// nothing is left.
QPolygonF cutStart(const QPolygonF &p, double distance)
{
    if (distance <= 0)
        return p;
    for (qsizetype i = 1; i < p.size(); ++i) {
        const double segment = length(p[i] - p[i - 1]);
        if (segment > distance) {
            QPolygonF out;
            out.reserve(p.size() - i + 1);
            out.append(p[i - 1] + (p[i] - p[i - 1]) * (distance / segment));
            out.append(p.mid(i));
            return out;
        }
        distance -= segment;
    }
    return {};
}

QPolygonF reversed(const QPolygonF &p)
{
    QPolygonF out(p.rbegin(), p.rend());
    return out;
}

// The polyline shortened at both ends, where the caps' bases stand.
QPolygonF trimmed(const QPolygonF &p, double fromStart, double fromEnd)
{
    const QPolygonF start = cutStart(p, fromStart);
    if (fromEnd <= 0 || start.size() < 2)
        return start;
    return reversed(cutStart(reversed(start), fromEnd));
}

// The polyline moved `distance` to its right (as seen along it), each corner
// mitred up to `miterLimit` distances out and bevelled past that.
QPolygonF offsetPolyline(const QPolygonF &p, double distance, bool closed, double miterLimit)
{
    const qsizetype n = p.size();
    if (distance == 0 || n < 2)
        return p;
    auto normal = [](QPointF a, QPointF b) {
        const QPointF v = b - a;
        const double l = length(v);
        return l > 0 ? QPointF(v.y() / l, -v.x() / l) : QPointF();
    };
    QPolygonF out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const bool hasPrevious = closed || i > 0;
        const bool hasNext = closed || i + 1 < n;
        QPointF in = hasPrevious ? normal(p[(i + n - 1) % n], p[i]) : QPointF();
        QPointF on = hasNext ? normal(p[i], p[(i + 1) % n]) : QPointF();
        if (!hasPrevious)
            in = on;
        if (!hasNext)
            on = in;
        QPointF mid = in + on;
        const double l = length(mid);
        if (l < 1e-9) { // the line turns back on itself
            out << p[i] + in * distance << p[i] + on * distance;
            continue;
        }
        mid /= l;
        const double cosine = mid.x() * in.x() + mid.y() * in.y();
        if (cosine > 0 && 1 / cosine <= miterLimit)
            out << p[i] + mid * (distance / cosine);
        else
            out << p[i] + in * distance << p[i] + on * distance;
    }
    return out;
}

QPainterPath pathOf(const std::vector<Figure> &figures)
{
    QPainterPath path;
    for (const Figure &f : figures) {
        if (f.points.size() < 2)
            continue;
        path.addPolygon(f.points);
        if (f.closed)
            path.closeSubpath();
    }
    return path;
}

// The dashes along a polyline: the lengths of `pattern` on and off in turn,
// the first `offset` into it. Past `kMaxDashes` the line is one dash.
std::vector<QPolygonF> dashesOf(
    const QPolygonF &p, bool closed, const QVector<qreal> &pattern, double offset)
{
    QPolygonF line = p;
    if (closed && !p.isEmpty())
        line.append(p.constFirst());
    double period = 0;
    for (qreal d : pattern)
        period += d;
    if (line.size() < 2)
        return {};
    if (!(period > 0))
        return { line };
    double phase = std::fmod(offset, period);
    if (phase < 0)
        phase += period;
    qsizetype index = 0;
    while (phase >= pattern[index]) { // at most once round the pattern
        phase -= pattern[index];
        index = (index + 1) % pattern.size();
    }
    double left = pattern[index] - phase;
    bool on = index % 2 == 0;
    std::vector<QPolygonF> dashes;
    QPolygonF current;
    if (on)
        current << line[0];
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1];
        const QPointF b = line[i];
        const double segment = length(b - a);
        double done = 0;
        while (segment - done > left) {
            done += left;
            const QPointF at = a + (b - a) * (done / segment);
            if (on) {
                current << at;
                dashes.push_back(current);
                if (dashes.size() > kMaxDashes)
                    return { line };
                current.clear();
            } else {
                current = { at };
            }
            on = !on;
            index = (index + 1) % pattern.size();
            left = pattern[index];
        }
        left -= segment - done;
        if (on)
            current << b;
    }
    if (on && current.size() >= 2)
        dashes.push_back(current);
    return dashes;
}

// Cap coordinates (x across the line, y out of its end, in units of `unit`)
// onto the pen's space at `end`, going out along the unit vector `out`.
QTransform capPlacement(QPointF end, QPointF out, double unit)
{
    const QPointF across(out.y(), -out.x());
    return QTransform(
        across.x() * unit, across.y() * unit, out.x() * unit, out.y() * unit, end.x(), end.y());
}

// The way out of a polyline's last point, from the last point apart from it.
std::optional<QPointF> outwards(const QPolygonF &p)
{
    if (p.size() < 2)
        return std::nullopt;
    const QPointF end = p.constLast();
    for (qsizetype i = p.size() - 1; i-- > 0;) {
        const QPointF v = end - p[i];
        const double l = length(v);
        if (l > 0)
            return v / l;
    }
    return std::nullopt;
}

struct PenPieces {
    const PlusPen &pen;
    double width; // in the pen's space
    bool dashed;
    bool inset; // closed figures drawn inside their outline
    QTransform toImage; // the pen's space onto the picture
    WorkBudget &budget;
    std::vector<QPainterPath> pieces;

    void stroke(const QPainterPath &path);
    void band(const std::vector<Figure> &figures, double from, double to);
    void cap(const PlusLineCap &cap, QPointF end, QPointF out);
};

void PenPieces::stroke(const QPainterPath &path)
{
    const std::optional<Qt::PenCapStyle> plain = pen.compound.isEmpty() && !dashed && !inset
        ? plainCap(pen)
        : std::optional<Qt::PenCapStyle>();
    const double startInset = capInset(pen.startCap) * width;
    const double endInset = capInset(pen.endCap) * width;
    if (plain && startInset <= 0 && endInset <= 0) {
        // The stroker draws it all, caps included.
        QPainterPathStroker stroker;
        stroker.setWidth(width);
        stroker.setCapStyle(*plain);
        stroker.setJoinStyle(pen.join);
        stroker.setMiterLimit(pen.miterLimit);
        pieces.push_back(stroker.createStroke(path));
        return;
    }
    std::vector<Figure> figures = figuresOf(path, toImage);
    std::vector<Figure> lines = figures;
    for (Figure &f : lines) {
        if (!f.closed)
            f.points = trimmed(f.points, startInset, endInset);
        else if (inset) // the polyline's right is outside when it runs clockwise
            f.inward = signedArea(f.points) > 0 ? -1 : 1;
    }
    if (pen.compound.isEmpty()) {
        band(lines, 0, 1);
    } else {
        for (qsizetype i = 0; i + 1 < pen.compound.size(); i += 2)
            band(lines, pen.compound[i], pen.compound[i + 1]);
    }
    for (const Figure &f : figures) {
        if (f.closed || f.points.size() < 2)
            continue;
        if (auto out = outwards(f.points))
            cap(pen.endCap, f.points.constLast(), *out);
        if (auto out = outwards(reversed(f.points)))
            cap(pen.startCap, f.points.constFirst(), *out);
    }
}

// The band between the fractions `from` and `to` of the width, counted from
// the line's left edge: a line of its own along the middle of the band.
void PenPieces::band(const std::vector<Figure> &figures, double from, double to)
{
    const double bandWidth = (to - from) * width;
    if (!(bandWidth > 0))
        return;
    const double offset = ((from + to) / 2 - 0.5) * width;
    std::vector<Figure> centre = figures;
    std::int64_t points = 0;
    for (Figure &f : centre) {
        const double right = f.inward * width / 2 - offset;
        f.points = offsetPolyline(f.points, right, f.closed, pen.miterLimit);
        points += f.points.size();
    }
    budget.spendPoints(points);
    QPainterPathStroker stroker;
    stroker.setWidth(bandWidth);
    stroker.setJoinStyle(pen.join);
    stroker.setMiterLimit(pen.miterLimit);
    stroker.setCapStyle(dashed && pen.dashCap == CapKind::Round ? Qt::RoundCap : Qt::FlatCap);
    if (dashed && pen.dashCap == CapKind::Triangle) {
        // The stroker has no triangles: the dashes are cut here, each with
        // a triangle half the band's width long at both ends.
        QVector<qreal> pattern = pen.dashes;
        for (qreal &d : pattern)
            d *= width;
        QPainterPath lines;
        QPainterPath triangles;
        triangles.setFillRule(Qt::WindingFill); // all turn the same way: overlaps stay filled
        for (const Figure &f : centre)
            for (const QPolygonF &dash :
                dashesOf(f.points, f.closed, pattern, pen.dashOffset * width)) {
                lines.addPolygon(dash);
                budget.spendPoints(dash.size() + 6);
                for (const QPolygonF &end : { dash, reversed(dash) }) {
                    const std::optional<QPointF> out = outwards(end);
                    if (!out)
                        continue;
                    const QTransform place = capPlacement(end.constLast(), *out, bandWidth);
                    triangles.addPolygon(
                        place.map(QPolygonF({ { -0.5, 0 }, { 0.5, 0 }, { 0, 0.5 }, { -0.5, 0 } })));
                }
            }
        pieces.push_back(stroker.createStroke(lines));
        pieces.push_back(triangles);
        return;
    }
    if (dashed) {
        // The dashes are counted in the whole pen's widths, not the band's.
        QVector<qreal> pattern = pen.dashes;
        for (qreal &d : pattern)
            d *= width / bandWidth;
        stroker.setDashPattern(pattern);
        stroker.setDashOffset(pen.dashOffset * width / bandWidth);
    }
    pieces.push_back(stroker.createStroke(pathOf(centre)));
}

void PenPieces::cap(const PlusLineCap &cap, QPointF end, QPointF out)
{
    const QTransform place = capPlacement(end, out, width);
    auto polygon = [&](std::initializer_list<QPointF> corners) {
        QPolygonF p(corners);
        p.append(p.constFirst());
        QPainterPath shape;
        shape.addPolygon(place.map(p));
        shape.closeSubpath();
        pieces.push_back(shape);
    };
    auto disc = [&](double radius) {
        QPainterPath shape;
        shape.addEllipse(QPointF(0, 0), radius, radius);
        pieces.push_back(place.map(shape));
    };
    switch (cap.kind) {
    case CapKind::Flat:
        break;
    case CapKind::Square:
        polygon({ { -0.5, 0 }, { 0.5, 0 }, { 0.5, 0.5 }, { -0.5, 0.5 } });
        break;
    case CapKind::Round:
        disc(0.5);
        break;
    case CapKind::Triangle:
        polygon({ { -0.5, 0 }, { 0.5, 0 }, { 0, 0.5 } });
        break;
    // The anchors stand over the end point, twice the pen's width across.
    case CapKind::SquareAnchor:
        polygon({ { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } });
        break;
    case CapKind::RoundAnchor:
        disc(1);
        break;
    case CapKind::DiamondAnchor:
        polygon({ { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } });
        break;
    case CapKind::ArrowAnchor: // an equilateral triangle with its tip on the end
        polygon({ { 0, 0 }, { 1.1547, -2 }, { -1.1547, -2 } });
        break;
    case CapKind::Custom: {
        if (!cap.custom)
            break;
        const PlusCustomCap &c = *cap.custom;
        const QTransform own = capPlacement(end, out, width * c.widthScale);
        budget.spendPoints(c.fill.elementCount() + c.line.elementCount());
        if (!c.fill.isEmpty())
            pieces.push_back(own.map(c.fill));
        if (!c.line.isEmpty()) {
            // The outline is drawn with the pen's width and the cap's own ends and joins.
            PlusPen linePen;
            linePen.startCap.kind = c.strokeStart;
            linePen.endCap.kind = c.strokeEnd;
            linePen.join = c.strokeJoin;
            linePen.miterLimit = c.strokeMiterLimit;
            PenPieces line { linePen, width, false, false, toImage, budget, {} };
            line.stroke(own.map(c.line));
            for (QPainterPath &p : line.pieces)
                pieces.push_back(std::move(p));
        }
        break;
    }
    }
}

} // namespace

std::optional<PlusPen> EmfPlusPlayer::parsePen(const char *data, std::size_t size) const
{
    Reader r(data, size);
    r.u32(); // version
    r.u32(); // type
    const std::uint32_t flags = r.u32();
    const int unit = int(r.u32());
    PlusPen pen;
    pen.width = r.f32();
    if (unit != 0) // widths in pixels, points... become world units
        pen.width *= unitToPixels(unit) / (unitToPixels(state_.pageUnit) * state_.pageScale);
    if (flags & kPenTransform)
        pen.transform = r.matrix();
    if (flags & kPenStartCap)
        pen.startCap.kind = capKind(r.u32());
    if (flags & kPenEndCap)
        pen.endCap.kind = capKind(r.u32());
    if (flags & kPenJoin)
        pen.join = joinStyle(r.u32());
    if (flags & kPenMiterLimit)
        pen.miterLimit = std::clamp(r.f32(), 1.0, 100.0);
    int style = 0;
    if (flags & kPenLineStyle)
        style = r.i32();
    if (flags & kPenDashCap)
        pen.dashCap = dashCapKind(r.u32());
    if (flags & kPenDashOffset)
        pen.dashOffset = r.f32();
    QVector<qreal> custom;
    if (flags & kPenDashes) {
        const std::uint64_t count = r.u32();
        if (count > 1024 || !r.has(count * 4))
            return std::nullopt;
        for (std::uint64_t i = 0; i < count; ++i)
            custom.append(std::max(0.01, r.f32()));
        if (custom.size() % 2 == 1)
            custom.append(custom.last());
    }
    if (flags & kPenAlignment)
        pen.inset = r.i32() == 1; // the other alignments are drawn centred
    if (flags & kPenCompound) {
        // Positions across the width, in pairs; a pair that does not run
        // forwards draws no band.
        const std::uint64_t count = r.u32();
        if (count > kMaxCompoundPositions || !r.has(count * 4))
            return std::nullopt;
        QVector<qreal> positions;
        for (std::uint64_t i = 0; i < count; ++i)
            positions.append(std::clamp(r.f32(), 0.0, 1.0));
        for (qsizetype i = 0; i + 1 < positions.size(); i += 2)
            if (positions[i + 1] > positions[i])
                pen.compound << positions[i] << positions[i + 1];
        if (pen.compound.isEmpty())
            pen.compound << 0 << 0; // bands that are all empty: nothing is drawn
    }
    for (PlusLineCap *cap : { &pen.startCap, &pen.endCap }) {
        const std::uint32_t flag = cap == &pen.startCap ? kPenCustomStartCap : kPenCustomEndCap;
        if (!(flags & flag))
            continue;
        const std::uint64_t bytes = r.u32();
        if (!r.has(bytes))
            return std::nullopt;
        cap->custom = parseCustomCap(r.here(), std::size_t(bytes));
        if (cap->custom)
            cap->kind = CapKind::Custom;
        r.skip(bytes);
    }
    for (PlusLineCap *cap : { &pen.startCap, &pen.endCap })
        if (cap->kind == CapKind::Custom && !cap->custom)
            cap->kind = CapKind::Flat; // announced, but not in the pen
    switch (style) {
    case 1:
        pen.dashes = { 3, 1 };
        break;
    case 2:
        pen.dashes = { 1, 1 };
        break;
    case 3:
        pen.dashes = { 3, 1, 1, 1 };
        break;
    case 4:
        pen.dashes = { 3, 1, 1, 1, 1, 1 };
        break;
    case 5:
        pen.dashes = custom;
        break;
    default:
        break;
    }
    if (!r.ok())
        return std::nullopt;
    auto brush = parseBrush(r.here(), r.left());
    if (!brush)
        return std::nullopt;
    pen.brush = *brush;
    pen.width = std::abs(pen.width);
    return pen;
}

std::shared_ptr<const PlusCustomCap> EmfPlusPlayer::parseCustomCap(
    const char *data, std::size_t size) const
{
    Reader r(data, size);
    r.u32(); // version
    const std::uint32_t type = r.u32();
    auto cap = std::make_shared<PlusCustomCap>();
    auto strokeOfCap = [&] {
        cap->strokeStart = capKind(r.u32());
        cap->strokeEnd = capKind(r.u32());
        cap->strokeJoin = joinStyle(r.u32());
        cap->strokeMiterLimit = std::clamp(r.f32(), 1.0, 100.0);
        cap->widthScale = std::clamp(r.f32(), 0.0, kMaxCapScale);
        r.skip(16); // the fill and line hot spots, unused
    };
    if (type == 0) { // paths of its own
        const std::uint32_t flags = r.u32();
        r.u32(); // the base cap: the paths stand for themselves
        cap->baseInset = std::clamp(r.f32(), 0.0, kMaxCapScale);
        strokeOfCap();
        for (std::uint32_t flag : { kCapFillPath, kCapLinePath }) {
            if (!(flags & flag))
                continue;
            const std::uint64_t bytes = r.u32();
            if (!r.ok() || !r.has(bytes))
                return nullptr;
            auto path = parsePath(r.here(), std::size_t(bytes));
            r.skip(bytes);
            if (!path)
                return nullptr;
            (flag == kCapFillPath ? cap->fill : cap->line) = *path;
        }
    } else if (type == 1) { // the adjustable arrow
        const double width = std::clamp(r.f32(), 0.0, kMaxCapScale);
        const double height = std::clamp(r.f32(), 0.0, kMaxCapScale);
        const double middleInset = std::clamp(r.f32(), -kMaxCapScale, kMaxCapScale);
        const bool filled = r.u32() != 0;
        strokeOfCap();
        // The tip on the line's end, the barbs `height` back along the line.
        const QPointF left(-width / 2, -height), tip(0, 0), right(width / 2, -height);
        if (filled) {
            QPainterPath arrow;
            arrow.moveTo(left);
            arrow.lineTo(tip);
            arrow.lineTo(right);
            arrow.lineTo(0, -height + middleInset);
            arrow.closeSubpath();
            cap->fill = arrow;
            // The line stops at the arrow's base, under the fill.
            cap->baseInset = std::max(0.0, height - middleInset);
        } else {
            QPainterPath barbs;
            barbs.moveTo(left);
            barbs.lineTo(tip);
            barbs.lineTo(right);
            cap->line = barbs;
        }
    } else {
        return nullptr;
    }
    if (!r.ok())
        return nullptr;
    // The cap's own outline has plain ends.
    for (CapKind *k : { &cap->strokeStart, &cap->strokeEnd })
        if (*k == CapKind::Custom)
            *k = CapKind::Flat;
    return cap;
}

void EmfPlusPlayer::stroke(const QPainterPath &world, const PlusPen &pen)
{
    const QTransform toImage = this->toImage();
    const QTransform t = pen.transform * toImage;
    if (!t.isInvertible())
        return;
    const double scale = std::sqrt(std::abs(t.determinant()));
    const double imageWidth = pen.width * scale;
    // Thinner than a pixel: a one-pixel line in the picture, with the share
    // of the pixel the pen covers (a width of 0 is one pixel). Otherwise the
    // line is built where the pen is round (before its own transform).
    const bool thin = imageWidth < 1 || !(scale > 0);
    const QTransform space = thin ? QTransform() : t;
    const QPainterPath path = (toImage * space.inverted()).map(world);
    const double width = thin ? 1.0 : pen.width;

    bool dashed = false;
    if (!pen.dashes.isEmpty()) {
        // Past 20,000 dashes the line is drawn solid: each dash is a polygon.
        double period = 0;
        for (qreal d : pen.dashes)
            period += d;
        const QPainterPath image = toImage.map(world);
        double lineLength = 0;
        for (int i = 1; i < image.elementCount(); ++i)
            lineLength += std::hypot(image.elementAt(i).x - image.elementAt(i - 1).x,
                image.elementAt(i).y - image.elementAt(i - 1).y);
        dashed = period > 0 && lineLength / (period * std::max(imageWidth, 1.0)) < 20000;
    }
    dc_.budget().spendPoints(
        world.elementCount() * std::max<std::int64_t>(1, pen.compound.size() / 2));

    PenPieces pieces { pen, width, dashed, pen.inset && !thin, space, dc_.budget(), {} };
    pieces.stroke(path);

    std::vector<QPainterPath> image;
    image.reserve(pieces.pieces.size());
    for (const QPainterPath &p : pieces.pieces) {
        QPainterPath mapped = dc_.withinGuard(space.map(p));
        mapped.setFillRule(p.fillRule());
        if (!mapped.isEmpty())
            image.push_back(std::move(mapped));
    }
    QBrush brush = pen.brush.brush;
    if (thin && pen.width > 0 && brush.style() == Qt::SolidPattern) {
        QColor c = brush.color();
        c.setAlphaF(float(c.alphaF() * std::max(imageWidth, 1.0 / 64)));
        brush.setColor(c);
    }
    brush.setTransform(brush.transform() * toImage);
    fillPieces(image, brush);
}

// The pieces of one line in one brush. Where they overlap a translucent
// brush is laid on once: they are drawn into a layer first.
void EmfPlusPlayer::fillPieces(const std::vector<QPainterPath> &image, const QBrush &brush)
{
    if (image.empty())
        return;
    QPainterPath all;
    for (const QPainterPath &p : image)
        all.addPath(p);
    QPainter &painter = beginDrawing();
    const bool antialias = state_.antialias && dc_.admitShape(all, 0);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    for (const QPainterPath &p : image)
        clearUnder(painter, p);
    // Cut to the picture before it is made whole pixels: a piece far out
    // (near the int range's ends, or not finite) must not overflow the
    // rectangle's sums.
    const QRectF bounds = all.boundingRect();
    const QRect area = std::isfinite(bounds.x()) && std::isfinite(bounds.y())
            && std::isfinite(bounds.width()) && std::isfinite(bounds.height())
        ? (bounds.adjusted(-1, -1, 1, 1) & QRectF(dc_.drawnArea())).toAlignedRect()
        : QRect();
    QImage layer;
    if (image.size() > 1 && !brush.isOpaque() && !area.isEmpty()
        && std::int64_t(area.width()) * area.height() <= kMaxLayerPixels)
        layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        for (const QPainterPath &p : image)
            painter.fillPath(p, brush);
    } else {
        layer.fill(Qt::transparent);
        QPainter onLayer(&layer);
        onLayer.setRenderHint(QPainter::Antialiasing, antialias);
        onLayer.translate(-area.topLeft());
        for (const QPainterPath &p : image)
            onLayer.fillPath(p, Qt::black);
        onLayer.setCompositionMode(QPainter::CompositionMode_SourceIn);
        onLayer.fillRect(area, brush);
        onLayer.end();
        painter.drawImage(area.topLeft(), layer);
    }
    painter.restore();
}

} // namespace pictures::metafile::emfplus
