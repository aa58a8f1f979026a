#include "emfplus_player.h"

#include "emfplus_reader.h"
#include "emfplus_records.h"
#include "path_helpers.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace pictures::metafile::emfplus {

namespace {

// A cardinal spline through the points as Bezier curves, as GDI+ draws curves.
QPainterPath cardinalSpline(const QPolygonF &p, double tension, bool closed)
{
    QPainterPath path;
    const int n = int(p.size());
    if (n < 2)
        return path;
    const double t = tension / 3;
    auto at = [&](int i) {
        if (closed)
            return p[((i % n) + n) % n];
        return p[std::clamp(i, 0, n - 1)];
    };
    path.moveTo(p[0]);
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

QPainterPath piePath(const QRectF &box, double start, double sweep, bool pie)
{
    QPainterPath path;
    const QRectF r = box.normalized();
    // GDI+ angles run clockwise on screen; QPainterPath's counter-clockwise.
    if (pie) {
        path.moveTo(r.center());
        path.arcTo(r, -start, -sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, -start);
        path.arcTo(r, -start, -sweep);
    }
    return path;
}

} // namespace

EmfPlusPlayer::EmfPlusPlayer(DeviceContext &dc, std::size_t fileSize)
    : dc_(dc)
    , fileSize_(fileSize)
{
}

void EmfPlusPlayer::playComment(const char *data, std::size_t size)
{
    standIns_ = false;
    std::size_t offset = 0;
    while (size - offset >= kRecordHead) {
        const char *record = data + offset;
        const std::uint16_t type = qFromLittleEndian<std::uint16_t>(record);
        const std::uint16_t flags = qFromLittleEndian<std::uint16_t>(record + 2);
        const std::uint64_t recordSize = qFromLittleEndian<std::uint32_t>(record + 4);
        const std::uint64_t dataSize = qFromLittleEndian<std::uint32_t>(record + 8);
        if (recordSize < kRecordHead || recordSize > size - offset
            || dataSize > recordSize - kRecordHead)
            return; // the rest of the comment cannot be framed
        dc_.budget().checkClock();
        if (type == Header || started_) {
            if (type != GetDC)
                getDc_ = false;
            play(type, flags, record + kRecordHead, std::size_t(dataSize));
        }
        offset += std::size_t(recordSize);
    }
}

void EmfPlusPlayer::play(
    std::uint16_t type, std::uint16_t flags, const char *data, std::size_t size)
{
    Reader r(data, size);
    const bool compressed = flags & kCompressed;
    switch (type) {
    case Header: {
        r.u32(); // version
        r.u32(); // flags: video or printer
        const double dpiX = r.u32();
        const double dpiY = r.u32();
        if (r.ok() && dpiX > 0 && dpiY > 0 && dpiX < 100000 && dpiY < 100000) {
            dpiX_ = dpiX;
            dpiY_ = dpiY;
        }
        started_ = true;
        getDc_ = false;
        break;
    }
    case EndOfFile:
        break;
    case GetDC:
        getDc_ = true;
        break;
    case Object:
        object(flags, data, size);
        break;
    case Clear: {
        // The whole picture in one colour; a translucent one as seen over the
        // white the picture is shown on.
        QColor c = r.argb();
        if (!r.ok())
            break;
        const double a = c.alphaF();
        c = QColor(int(std::lround(c.red() * a + 255 * (1 - a))),
            int(std::lround(c.green() * a + 255 * (1 - a))),
            int(std::lround(c.blue() * a + 255 * (1 - a))));
        QPainter &painter = beginDrawing();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(dc_.imageSize())), c);
        painter.restore();
        break;
    }
    case FillRects:
    case DrawRects: {
        std::optional<PlusBrush> brush;
        const PlusPen *pen = nullptr;
        if (type == FillRects) {
            brush = brushFor(flags, r.u32());
        } else if (auto *o = objectAt(flags & kObjectId)) {
            pen = std::get_if<PlusPen>(o);
        }
        const std::uint64_t count = r.u32();
        if (!r.ok() || !r.has(count * (compressed ? 8 : 16)) || (!brush && !pen))
            break;
        QPainterPath path;
        for (std::uint64_t i = 0; i < count; ++i)
            path.addRect(r.rect(compressed));
        if (!r.ok())
            break;
        if (brush)
            fill(path, *brush);
        else
            stroke(path, *pen);
        break;
    }
    case FillPolygon:
    case DrawLines:
    case DrawBeziers:
    case FillClosedCurve:
    case DrawClosedCurve:
    case DrawCurve: {
        std::optional<PlusBrush> brush;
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
        if (!r.ok() || (flags & kRelative) || count > std::uint64_t(kMaxPointsPerShape))
            break;
        QPolygonF points;
        if (!r.points(count, compressed, &points) || points.size() < 2)
            break;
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
            for (qsizetype i = 1; i + 2 < points.size(); i += 3)
                path.cubicTo(points[i], points[i + 1], points[i + 2]);
            break;
        case DrawCurve: {
            if (offset >= count)
                break;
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
        } else if (auto *o = objectAt(flags & kObjectId)) {
            if (auto *pen = std::get_if<PlusPen>(o))
                stroke(path, *pen);
        }
        break;
    }
    case FillEllipse:
    case FillPie: {
        const std::optional<PlusBrush> brush = brushFor(flags, r.u32());
        double start = 0;
        double sweep = 360;
        if (type == FillPie) {
            start = r.f32();
            sweep = r.f32();
        }
        const QRectF rect = r.rect(compressed);
        if (!r.ok() || !brush)
            break;
        QPainterPath path;
        if (type == FillEllipse)
            path.addEllipse(rect.normalized());
        else
            path = piePath(rect, start, sweep, true);
        fill(path, *brush);
        break;
    }
    case DrawEllipse:
    case DrawPie:
    case DrawArc: {
        double start = 0;
        double sweep = 360;
        if (type != DrawEllipse) {
            start = r.f32();
            sweep = r.f32();
        }
        const QRectF rect = r.rect(compressed);
        const PlusObject *o = objectAt(flags & kObjectId);
        const PlusPen *pen = o ? std::get_if<PlusPen>(o) : nullptr;
        if (!r.ok() || !pen)
            break;
        QPainterPath path;
        if (type == DrawEllipse)
            path.addEllipse(rect.normalized());
        else
            path = piePath(rect, start, sweep, type == DrawPie);
        stroke(path, *pen);
        break;
    }
    case FillRegion:
    case FillPath: {
        const std::optional<PlusBrush> brush = brushFor(flags, r.u32());
        const PlusObject *o = objectAt(flags & kObjectId);
        const QPainterPath *path = o ? std::get_if<QPainterPath>(o) : nullptr;
        if (!r.ok() || !brush || !path)
            break;
        fill(*path, *brush);
        break;
    }
    case DrawPath: {
        const std::uint32_t penId = r.u32();
        const PlusObject *o = objectAt(flags & kObjectId);
        const QPainterPath *path = o ? std::get_if<QPainterPath>(o) : nullptr;
        const PlusObject *p = objectAt(int(penId));
        const PlusPen *pen = p ? std::get_if<PlusPen>(p) : nullptr;
        if (!r.ok() || !path || !pen)
            break;
        stroke(*path, *pen);
        break;
    }
    case StrokeFillPath:
        // The GDI path built so far, filled with the GDI brush and stroked
        // with the GDI pen.
        ++drawing_;
        dc_.fillPath(true, true);
        break;
    case DrawImage:
        drawImage(flags, data, size, false);
        break;
    case DrawImagePoints:
        drawImage(flags, data, size, true);
        break;
    case DrawString:
        drawString(flags, data, size);
        break;
    case DrawDriverString:
        drawDriverString(flags, data, size);
        break;
    case SetTextRenderingHint: // one bit per pixel, grid-fitted or not; the others smooth
        state_.aliasedText = (flags & kSetting) == 1 || (flags & kSetting) == 2;
        break;
    case SetPixelOffsetMode:
        // High speed and none: pixel centres on whole coordinates. Default
        // is drawn as half (and high quality), with the centres between
        // them, as office suites show the files that ask for it.
        state_.wholePixelCentres = (flags & kSetting) == 1 || (flags & kSetting) == 3;
        break;
    case SetAntiAliasMode:
        state_.antialias = flags & kAntialiased;
        break;
    case SetCompositingMode:
        state_.sourceCopy = (flags & kSetting) == 1;
        break;
    case Save:
    case BeginContainerNoParams: {
        const std::uint32_t index = r.u32();
        if (r.ok())
            save(index, type == BeginContainerNoParams);
        break;
    }
    case BeginContainer: {
        const QRectF dest = r.rectF();
        const QRectF source = r.rectF();
        const std::uint32_t index = r.u32();
        if (!r.ok())
            break;
        save(index, true);
        if (source.width() != 0 && source.height() != 0) {
            // Inside the container the source rectangle covers the destination.
            const QTransform fit = QTransform::fromTranslate(-source.left(), -source.top())
                * QTransform::fromScale(
                    dest.width() / source.width(), dest.height() / source.height())
                * QTransform::fromTranslate(dest.left(), dest.top());
            if (finite(fit) && fit.isInvertible())
                state_.world = fit * state_.world;
        }
        break;
    }
    case Restore:
    case EndContainer: {
        const std::uint32_t index = r.u32();
        if (r.ok())
            restore(index);
        break;
    }
    case SetWorldTransform: {
        const QTransform m = r.matrix();
        if (r.ok() && m.isInvertible())
            state_.world = m;
        break;
    }
    case ResetWorldTransform:
        state_.world = QTransform();
        break;
    case MultiplyWorldTransform:
    case TranslateWorldTransform:
    case ScaleWorldTransform:
    case RotateWorldTransform: {
        QTransform m;
        if (type == MultiplyWorldTransform) {
            m = r.matrix();
        } else if (type == TranslateWorldTransform) {
            const double dx = r.f32();
            m = QTransform::fromTranslate(dx, r.f32());
        } else if (type == ScaleWorldTransform) {
            const double sx = r.f32();
            m = QTransform::fromScale(sx, r.f32());
        } else {
            m.rotate(r.f32());
        }
        if (!r.ok() || !m.isInvertible())
            break;
        const QTransform next = (flags & kAppend) ? state_.world * m : m * state_.world;
        if (finite(next) && next.isInvertible())
            state_.world = next;
        break;
    }
    case SetPageTransform: {
        const double scale = r.f32();
        if (r.ok() && scale > 0) {
            state_.pageUnit = flags & kSetting;
            state_.pageScale = scale;
        }
        break;
    }
    case ResetClip:
        state_.clip.reset();
        break;
    case SetClipRect: {
        const QRectF rect = r.rectF();
        if (r.ok())
            setClip(toImage().map(rectPath(rect.normalized())), (flags & kCombineMode) >> 8);
        break;
    }
    case SetClipPath:
    case SetClipRegion: {
        const PlusObject *o = objectAt(flags & kObjectId);
        const QPainterPath *path = o ? std::get_if<QPainterPath>(o) : nullptr;
        if (path)
            setClip(toImage().map(*path), (flags & kCombineMode) >> 8);
        break;
    }
    case OffsetClip: {
        const double dx = r.f32();
        const double dy = r.f32();
        if (r.ok() && state_.clip) {
            const QTransform t = toImage();
            state_.clip->translate(t.map(QPointF(dx, dy)) - t.map(QPointF(0, 0)));
        }
        break;
    }
    default: // hints, rendering origin, text contrast, interpolation: nothing to draw
        break;
    }
}

} // namespace pictures::metafile::emfplus
