#include "emf_player.h"

#include "emf_records.h"
#include "forms/runtime_error.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <QtMath>

#include <cmath>

namespace pictures::metafile {

using namespace emf;

namespace {

constexpr std::uint32_t kEmfSignature = 0x464D4520u; // " EMF"
constexpr std::uint32_t kEmfPlusSignature = 0x2B464D45u; // "EMF+"
constexpr std::size_t kHeaderMinimum = 88;

// Records with a bitmap: one whose header does not fit is left out as damaged.
bool carriesBitmap(std::uint32_t type)
{
    switch (type) {
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_MASKBLT:
    case U_EMR_PLGBLT:
    case U_EMR_SETDIBITSTODEVICE:
    case U_EMR_STRETCHDIBITS:
    case U_EMR_ALPHABLEND:
    case U_EMR_TRANSPARENTBLT:
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_CREATEMONOBRUSH:
        return true;
    default:
        return false;
    }
}

// Types libuemf has no safety check for (it warns on stderr when asked); the
// player draws nothing for any of them, so they are passed over unread.
bool uncheckedByLibuemf(std::uint32_t type)
{
    return type == 69 || type == 96 || type == 97 || (type >= 102 && type <= 107)
        || (type >= 109 && type <= 113) || type == 117 || (type >= 119 && type <= 121);
}

// Shapes that inside BeginPath go into the path and draw nothing: under
// EMF+ they still build it, for the EMF+ records that fill and stroke it.
bool buildsPath(std::uint32_t type)
{
    switch (type) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_ANGLEARC:
    case U_EMR_ELLIPSE:
    case U_EMR_RECTANGLE:
    case U_EMR_ROUNDRECT:
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_LINETO:
    case U_EMR_ARCTO:
    case U_EMR_POLYDRAW:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
    case U_EMR_POLYDRAW16:
        return true;
    default:
        return false;
    }
}

// Records that draw: in a file with EMF+ drawing they are its stand-ins and
// are passed over, unless an EMF+ GetDC record asked for them.
bool drawsSomething(std::uint32_t type)
{
    if (buildsPath(type))
        return true;
    switch (type) {
    case U_EMR_SETPIXELV:
    case U_EMR_FILLPATH:
    case U_EMR_STROKEANDFILLPATH:
    case U_EMR_STROKEPATH:
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN:
    case U_EMR_INVERTRGN:
    case U_EMR_PAINTRGN:
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_MASKBLT:
    case U_EMR_PLGBLT:
    case U_EMR_SETDIBITSTODEVICE:
    case U_EMR_STRETCHDIBITS:
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
    case U_EMR_POLYTEXTOUTA:
    case U_EMR_POLYTEXTOUTW:
    case U_EMR_ALPHABLEND:
    case U_EMR_TRANSPARENTBLT:
    case U_EMR_GRADIENTFILL:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace emf {

void EmfPlayer::play(const Record &r)
{
    if (!plus_.gdiEnabled() && drawsSomething(r.type) && !(dc_.inPath() && buildsPath(r.type))) {
        skipped_ = true;
        return;
    }
    DcState &s = dc_.state();
    const char *p = r.data;
    auto value = [&](std::size_t offset) -> std::optional<std::uint32_t> {
        if (!fits(offset, 4, r.size))
            return std::nullopt;
        return u32(p + offset);
    };
    switch (r.type) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
        polyShape(r, false);
        break;
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
        polyShape(r, true);
        break;
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
        polyPoly(r, false);
        break;
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
        polyPoly(r, true);
        break;
    case U_EMR_POLYDRAW:
        polyDraw(r, false);
        break;
    case U_EMR_POLYDRAW16:
        polyDraw(r, true);
        break;
    case U_EMR_SETWINDOWEXTEX:
        if (fits(8, 8, r.size))
            dc_.setWindowExt(QSizeF(i32(p + 8), i32(p + 12)));
        break;
    case U_EMR_SETWINDOWORGEX:
        if (fits(8, 8, r.size))
            dc_.setWindowOrg(pointAt(p + 8));
        break;
    case U_EMR_SETVIEWPORTEXTEX:
        if (fits(8, 8, r.size))
            dc_.setViewportExt(QSizeF(i32(p + 8), i32(p + 12)));
        break;
    case U_EMR_SETVIEWPORTORGEX:
        if (fits(8, 8, r.size))
            dc_.setViewportOrg(pointAt(p + 8));
        break;
    case U_EMR_SCALEWINDOWEXTEX:
    case U_EMR_SCALEVIEWPORTEXTEX: {
        if (!fits(8, 16, r.size))
            break;
        const double xNum = i32(p + 8), xDen = i32(p + 12), yNum = i32(p + 16), yDen = i32(p + 20);
        if (xDen == 0 || yDen == 0)
            break;
        if (r.type == U_EMR_SCALEWINDOWEXTEX)
            dc_.setWindowExt(
                QSizeF(s.windowExt.width() * xNum / xDen, s.windowExt.height() * yNum / yDen));
        else
            dc_.setViewportExt(
                QSizeF(s.viewportExt.width() * xNum / xDen, s.viewportExt.height() * yNum / yDen));
        break;
    }
    case U_EMR_SETMAPMODE:
        if (auto v = value(8))
            dc_.setMapMode(int(*v));
        break;
    case U_EMR_SETBKMODE:
        if (auto v = value(8))
            s.bkMode = int(*v);
        break;
    case U_EMR_SETPOLYFILLMODE:
        if (auto v = value(8))
            s.polyFillMode = int(*v);
        break;
    case U_EMR_SETROP2:
        if (auto v = value(8))
            s.rop2 = int(*v);
        break;
    case U_EMR_SETTEXTALIGN:
        if (auto v = value(8))
            s.textAlign = *v;
        break;
    case U_EMR_SETTEXTCOLOR:
        if (auto v = value(8))
            s.textColor = { *v };
        break;
    case U_EMR_SETBKCOLOR:
        if (auto v = value(8))
            s.bkColor = { *v };
        break;
    case U_EMR_SETARCDIRECTION:
        if (auto v = value(8))
            s.arcClockwise = *v == 2;
        break;
    case U_EMR_SETMITERLIMIT:
        if (auto v = value(8)) {
            // Written as an integer by some programs and as a float by others.
            const double asFloat = f32(p + 8);
            s.miterLimit
                = (*v > 0 && *v < 1000) ? double(*v) : (std::isfinite(asFloat) ? asFloat : 10.0);
        }
        break;
    case U_EMR_MOVETOEX:
        if (fits(8, 8, r.size))
            dc_.moveTo(pointAt(p + 8));
        break;
    case U_EMR_LINETO:
        if (fits(8, 8, r.size)) {
            ++drawing_;
            dc_.lineTo(pointAt(p + 8));
        }
        break;
    case U_EMR_SETPIXELV:
        if (fits(8, 12, r.size)) {
            ++drawing_;
            QPainterPath dot;
            dot.addRect(QRectF(dc_.toImage(pointAt(p + 8)), QSizeF(1, 1)));
            GdiBrush brush;
            brush.color = { u32(p + 16) };
            dc_.fillImagePath(dot, brush);
        }
        break;
    case U_EMR_EXCLUDECLIPRECT:
        if (fits(8, 16, r.size))
            dc_.excludeClipRect(rectAt(p + 8));
        break;
    case U_EMR_INTERSECTCLIPRECT:
        if (fits(8, 16, r.size))
            dc_.intersectClipRect(rectAt(p + 8));
        break;
    case U_EMR_OFFSETCLIPRGN:
        if (fits(8, 8, r.size))
            dc_.offsetClip(pointAt(p + 8));
        break;
    case U_EMR_SAVEDC:
        dc_.saveState();
        break;
    case U_EMR_RESTOREDC:
        if (auto v = value(8))
            dc_.restoreState(std::int32_t(*v));
        break;
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: {
        if (!fits(8, 24, r.size))
            break;
        const QTransform x(
            f32(p + 8), f32(p + 12), f32(p + 16), f32(p + 20), f32(p + 24), f32(p + 28));
        if (r.type == U_EMR_SETWORLDTRANSFORM) {
            dc_.setWorldTransform(x);
            break;
        }
        const auto mode = value(32);
        if (!mode)
            break;
        switch (*mode) {
        case 1: // MWT_IDENTITY
            dc_.setWorldTransform(QTransform());
            break;
        case 2: // MWT_LEFTMULTIPLY
            dc_.setWorldTransform(x * s.world);
            break;
        case 3: // MWT_RIGHTMULTIPLY
            dc_.setWorldTransform(s.world * x);
            break;
        case 4: // MWT_SET
            dc_.setWorldTransform(x);
            break;
        default:
            break;
        }
        break;
    }
    case U_EMR_SELECTOBJECT:
    case U_EMR_SELECTPALETTE:
        if (auto v = value(8))
            select(*v);
        break;
    case U_EMR_DELETEOBJECT:
        if (auto v = value(8); v && *v < objects_.size())
            objects_[*v] = std::monostate();
        break;
    case U_EMR_CREATEPEN:
        if (fits(8, 20, r.size)) {
            GdiPen pen;
            pen.style = u32(p + 12);
            pen.width = i32(p + 16);
            pen.color = { u32(p + 24) };
            store(u32(p + 8), pen);
        }
        break;
    case U_EMR_EXTCREATEPEN:
        extCreatePen(r);
        break;
    case U_EMR_CREATEBRUSHINDIRECT:
        if (fits(8, 16, r.size)) {
            GdiBrush brush;
            brush.style = u32(p + 12);
            brush.color = { u32(p + 16) };
            brush.hatch = u32(p + 20);
            if (brush.style != gdi::BsSolid && brush.style != gdi::BsNull
                && brush.style != gdi::BsHatched)
                brush.style = gdi::BsSolid;
            store(u32(p + 8), brush);
        }
        break;
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_CREATEMONOBRUSH:
        patternBrush(r);
        break;
    case U_EMR_EXTCREATEFONTINDIRECTW:
        createFont(r);
        break;
    case U_EMR_CREATEPALETTE:
        if (fits(8, 8, r.size)) {
            const std::uint64_t n = u16(p + 14);
            GdiPalette palette;
            if (fits(16, n * 4, r.size))
                for (std::uint64_t i = 0; i < n; ++i)
                    palette.entries.append(
                        QColor(uchar(p[16 + 4 * i]), uchar(p[17 + 4 * i]), uchar(p[18 + 4 * i])));
            store(u32(p + 8), palette);
        }
        break;
    case U_EMR_SETPALETTEENTRIES:
        if (fits(8, 12, r.size)) {
            const std::uint64_t start = u32(p + 12);
            const std::uint64_t n = u32(p + 16);
            if (start + n > 4096 || !fits(20, n * 4, r.size))
                break;
            const std::uint32_t index = u32(p + 8);
            if (index >= objects_.size())
                break;
            if (auto *palette = std::get_if<GdiPalette>(&objects_[index])) {
                if (palette->entries.size() < qsizetype(start + n))
                    palette->entries.resize(qsizetype(start + n));
                for (std::uint64_t i = 0; i < n; ++i)
                    palette->entries[qsizetype(start + i)]
                        = QColor(uchar(p[20 + 4 * i]), uchar(p[21 + 4 * i]), uchar(p[22 + 4 * i]));
            }
        }
        break;
    case U_EMR_RECTANGLE:
    case U_EMR_ELLIPSE:
        if (fits(8, 16, r.size)) {
            ++drawing_;
            QPainterPath path;
            if (r.type == U_EMR_RECTANGLE)
                path.addRect(rectAt(p + 8).normalized());
            else
                path.addEllipse(rectAt(p + 8).normalized());
            dc_.drawShape(path, true, true);
        }
        break;
    case U_EMR_ROUNDRECT:
        if (fits(8, 24, r.size)) {
            ++drawing_;
            QPainterPath path;
            path.addRoundedRect(rectAt(p + 8).normalized(), std::abs(i32(p + 24)) / 2.0,
                std::abs(i32(p + 28)) / 2.0);
            dc_.drawShape(path, true, true);
        }
        break;
    case U_EMR_ARC:
    case U_EMR_ARCTO:
    case U_EMR_CHORD:
    case U_EMR_PIE:
        if (fits(8, 32, r.size)) {
            ++drawing_;
            const int kind = r.type == U_EMR_PIE ? 1 : (r.type == U_EMR_CHORD ? 2 : 0);
            const QPainterPath arc
                = dc_.arcShape(rectAt(p + 8), pointAt(p + 24), pointAt(p + 32), kind);
            if (r.type == U_EMR_ARCTO) {
                if (arc.elementCount() > 0) {
                    dc_.lineTo(QPointF(arc.elementAt(0).x, arc.elementAt(0).y));
                    dc_.drawShape(arc, false, true);
                    dc_.moveTo(arc.currentPosition());
                }
            } else {
                dc_.drawShape(arc, kind != 0, true);
            }
        }
        break;
    case U_EMR_ANGLEARC:
        if (fits(8, 20, r.size)) {
            ++drawing_;
            const QPointF c = pointAt(p + 8);
            const double radius = u32(p + 16);
            const double start = f32(p + 20);
            const double sweep = f32(p + 24);
            if (!std::isfinite(start) || !std::isfinite(sweep) || radius > 1e7)
                break;
            const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
            QPainterPath arc;
            arc.arcMoveTo(box, start);
            dc_.lineTo(arc.currentPosition());
            arc.arcTo(box, start, std::clamp(sweep, -3600.0, 3600.0));
            dc_.drawShape(arc, false, true);
            dc_.moveTo(arc.currentPosition());
        }
        break;
    case U_EMR_BEGINPATH:
        dc_.beginPath();
        break;
    case U_EMR_ENDPATH:
        dc_.endPath();
        break;
    case U_EMR_ABORTPATH:
        dc_.abortPath();
        break;
    case U_EMR_CLOSEFIGURE:
        dc_.closeFigure();
        break;
    case U_EMR_FLATTENPATH: // curves stay curves; QPainter flattens as it draws
        break;
    case U_EMR_WIDENPATH:
        dc_.widenPath();
        break;
    case U_EMR_FILLPATH:
        ++drawing_;
        dc_.fillPath(true, false);
        break;
    case U_EMR_STROKEPATH:
        ++drawing_;
        dc_.fillPath(false, true);
        break;
    case U_EMR_STROKEANDFILLPATH:
        ++drawing_;
        dc_.fillPath(true, true);
        break;
    case U_EMR_SELECTCLIPPATH:
        if (auto v = value(8))
            dc_.selectClipPath(int(*v));
        break;
    case U_EMR_EXTSELECTCLIPRGN:
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN:
    case U_EMR_PAINTRGN:
    case U_EMR_INVERTRGN:
        regionRecord(r);
        break;
    case U_EMR_EXTTEXTOUTW:
        text(r, true);
        break;
    case U_EMR_EXTTEXTOUTA:
        text(r, false);
        break;
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_MASKBLT:
    case U_EMR_STRETCHDIBITS:
    case U_EMR_SETDIBITSTODEVICE:
    case U_EMR_ALPHABLEND:
    case U_EMR_TRANSPARENTBLT:
        bitmap(r);
        break;
    case U_EMR_GRADIENTFILL:
        gradientFill(r);
        break;
    case U_EMR_COMMENT:
        // cbData, then the data: "EMF+" and whole EMF+ records.
        if (!ignoreEmfPlus_ && fits(8, 8, r.size) && u32(p + 12) == kEmfPlusSignature) {
            const std::uint64_t bytes = u32(p + 8);
            if (bytes >= 4 && fits(12, bytes, r.size))
                plus_.playComment(p + 16, std::size_t(bytes - 4));
        }
        break;
    default: // colour management, OpenGL, escapes and the like draw nothing
        break;
    }
}

} // namespace emf

EmfLayout readEmfLayout(const char *data, std::size_t size)
{
    if (size < kHeaderMinimum)
        refuseCorrupt(QStringLiteral("заголовок EMF выходит за конец файла"));
    const std::uint64_t headerSize = u32(data + 4);
    if (u32(data) != U_EMR_HEADER || u32(data + 40) != kEmfSignature)
        refuseCorrupt(QStringLiteral("нет заголовка EMF"));
    if (headerSize < kHeaderMinimum || headerSize > size || headerSize % 4 != 0)
        refuseCorrupt(QStringLiteral("неверный размер заголовка EMF"));
    if (!U_emf_record_safe(data))
        refuseCorrupt(QStringLiteral("неверный заголовок EMF"));
    // nBytes is the file's length; a shorter file ended early.
    if (u32(data + 48) > size)
        refuseCorrupt(QStringLiteral("файл короче, чем сказано в заголовке"));
    // The header's later fields (cbPixelFormat, offPixelFormat and bOpenGL at
    // 88, szlMicrometers at 100) are there only where the record reaches past
    // them and the description does not start before they end: many writers
    // put the description at 88 of a 108-byte header. The description and the
    // pixel format themselves are never read, so where they lie does not matter.
    const std::uint64_t descriptionAt = u32(data + 64);
    auto extends = [&](std::uint64_t end) {
        return headerSize >= end && (u32(data + 60) == 0 || descriptionAt >= end);
    };
    EmfLayout layout;
    layout.frame
        = QRect(QPoint(i32(data + 24), i32(data + 28)), QPoint(i32(data + 32), i32(data + 36)));
    layout.handleCount = u16(data + 56);
    const double devicePixelsX = i32(data + 72);
    const double devicePixelsY = i32(data + 76);
    double millimetresX = i32(data + 80);
    double millimetresY = i32(data + 84);
    if (extends(108)) {
        // szlMicrometers is the more precise, where it agrees with the millimetres.
        const double x = i32(data + 100) / 1000.0;
        const double y = i32(data + 104) / 1000.0;
        auto agrees = [](double micro, double milli) {
            return micro > 0 && (milli <= 0 || std::abs(micro - milli) <= 1 + milli / 10);
        };
        if (agrees(x, millimetresX) && agrees(y, millimetresY)) {
            millimetresX = x;
            millimetresY = y;
        }
    }
    double perMmX = 96 / 25.4;
    double perMmY = 96 / 25.4;
    if (devicePixelsX > 0 && devicePixelsY > 0 && millimetresX > 0 && millimetresY > 0) {
        perMmX = devicePixelsX / millimetresX;
        perMmY = devicePixelsY / millimetresY;
    }
    layout.deviceUnitsPerMm = (perMmX + perMmY) / 2;
    const QRectF frameMm(QPointF(layout.frame.left() / 100.0, layout.frame.top() / 100.0),
        QPointF((layout.frame.right()) / 100.0, (layout.frame.bottom()) / 100.0));
    // The picture's size counts both ends of the frame, as GDI's rectangles
    // do: 0 to 29699 is 297 mm across. (That hundredth of a millimetre is
    // left out of where the frame is drawn.)
    auto across
        = [](int from, int to) { return (double(to) - from + (to >= from ? 1 : -1)) / 100; };
    layout.frameSizeMm = QSizeF(across(layout.frame.left(), layout.frame.right()),
        across(layout.frame.top(), layout.frame.bottom()));
    layout.frameInDevice = QRectF(QPointF(frameMm.left() * perMmX, frameMm.top() * perMmY),
        QPointF(frameMm.right() * perMmX, frameMm.bottom() * perMmY));

    return layout;
}

bool playEmf(const char *data, std::size_t size, const EmfLayout &layout, DeviceContext &dc,
    bool ignoreEmfPlus)
{
    EmfPlayer player(dc, layout.handleCount, size, ignoreEmfPlus);
    DamagedRecords damaged;
    bool drew = false;
    std::size_t offset = u32(data + 4);
    bool ended = false;
    while (offset < size) {
        dc.budget().checkClock();
        if (size - offset < 8)
            refuseCorrupt(QStringLiteral("запись выходит за конец файла"));
        const char *record = data + offset;
        const std::uint32_t type = u32(record);
        const std::uint64_t bytes = u32(record + 4);
        if (bytes < 8)
            refuseCorrupt(QStringLiteral("запись нулевой длины"));
        if (bytes > size - offset)
            refuseCorrupt(QStringLiteral("запись выходит за конец файла"));
        if (bytes % 4 != 0)
            refuseCorrupt(QStringLiteral("длина записи не кратна четырём"));
        if (type == U_EMR_EOF) {
            ended = true;
            break;
        }
        // libuemf checks the record's own counts and offsets against its size;
        // a record it finds unsafe is skipped, not drawn. (Text is read with
        // checks of its own: libuemf wants room for the advances even where
        // the record has none, and would drop any line of over a few dozen
        // characters written without them.)
        if (type >= U_EMR_MIN && type <= U_EMR_MAX && !uncheckedByLibuemf(type)) {
            const bool text = type == U_EMR_EXTTEXTOUTW || type == U_EMR_EXTTEXTOUTA;
            if (text || U_emf_record_safe(record)) {
                try {
                    player.play(Record { record, std::size_t(bytes), type });
                    drew = drew || drawsSomething(type);
                } catch (const DamagedRecord &e) {
                    damaged.add(e.message());
                }
            } else if (carriesBitmap(type)) {
                damaged.add(
                    QStringLiteral("повреждённый метафайл: рисунок не помещается в свою запись"));
            }
        }
        offset += std::size_t(bytes);
    }
    Q_UNUSED(ended);
    damaged.refuseIfNothingElseDrew(drew || player.emfPlusDrawing() > 0);
    return !(player.skippedDrawing() && player.emfPlusDrawing() == 0);
}

} // namespace pictures::metafile
