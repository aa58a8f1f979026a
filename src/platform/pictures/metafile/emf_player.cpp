#include "emf_player.h"

#include "emf_records.h"
#include "forms/runtime_error.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <QtMath>

#include <array>
#include <cmath>

namespace pictures::metafile {

using namespace emf;

namespace {

// Both signatures are compared with little-endian reads, so the first character sits in the lowest
// byte: 0x20 is the space of " EMF".
constexpr std::uint32_t kEmfSignature = 0x464D4520u; // " EMF"
constexpr std::uint32_t kEmfPlusSignature = 0x2B464D45u; // "EMF+"
// The fixed header fields that readEmfLayout reads unconditionally end at this offset; the last is
// the device height in millimetres at 84.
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
    // MoveToEx and CloseFigure also shape a path but need no entry, because drawsSomething does
    // not hold them back.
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
    // ExtSelectClipRgn is left out although it shares a handler with the region drawing records:
    // it changes the clip, which must stay current while drawing is withheld.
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

// Which function plays each record type. A type left out draws nothing:
// colour management, OpenGL, escapes and the like, and FlattenPath (curves
// stay curves; QPainter flattens them as it draws).
EmfPlayer::Handler EmfPlayer::handlerFor(std::uint32_t type)
{
    struct Entry {
        std::uint32_t type;
        Handler handler;
    };
    static constexpr Entry kEntries[] = {
        { U_EMR_POLYBEZIER, &EmfPlayer::polyShape32 },
        { U_EMR_POLYGON, &EmfPlayer::polyShape32 },
        { U_EMR_POLYLINE, &EmfPlayer::polyShape32 },
        { U_EMR_POLYBEZIERTO, &EmfPlayer::polyShape32 },
        { U_EMR_POLYLINETO, &EmfPlayer::polyShape32 },
        { U_EMR_POLYBEZIER16, &EmfPlayer::polyShape16 },
        { U_EMR_POLYGON16, &EmfPlayer::polyShape16 },
        { U_EMR_POLYLINE16, &EmfPlayer::polyShape16 },
        { U_EMR_POLYBEZIERTO16, &EmfPlayer::polyShape16 },
        { U_EMR_POLYLINETO16, &EmfPlayer::polyShape16 },
        { U_EMR_POLYPOLYLINE, &EmfPlayer::polyPoly32 },
        { U_EMR_POLYPOLYGON, &EmfPlayer::polyPoly32 },
        { U_EMR_POLYPOLYLINE16, &EmfPlayer::polyPoly16 },
        { U_EMR_POLYPOLYGON16, &EmfPlayer::polyPoly16 },
        { U_EMR_POLYDRAW, &EmfPlayer::polyDraw32 },
        { U_EMR_POLYDRAW16, &EmfPlayer::polyDraw16 },
        { U_EMR_SETWINDOWEXTEX, &EmfPlayer::setWindowExt },
        { U_EMR_SETWINDOWORGEX, &EmfPlayer::setWindowOrg },
        { U_EMR_SETVIEWPORTEXTEX, &EmfPlayer::setViewportExt },
        { U_EMR_SETVIEWPORTORGEX, &EmfPlayer::setViewportOrg },
        { U_EMR_SCALEWINDOWEXTEX, &EmfPlayer::scaleExt },
        { U_EMR_SCALEVIEWPORTEXTEX, &EmfPlayer::scaleExt },
        { U_EMR_SETMAPMODE, &EmfPlayer::setMapMode },
        { U_EMR_SETBKMODE, &EmfPlayer::setBkMode },
        { U_EMR_SETPOLYFILLMODE, &EmfPlayer::setPolyFillMode },
        { U_EMR_SETROP2, &EmfPlayer::setRop2 },
        { U_EMR_SETTEXTALIGN, &EmfPlayer::setTextAlign },
        { U_EMR_SETTEXTCOLOR, &EmfPlayer::setTextColor },
        { U_EMR_SETBKCOLOR, &EmfPlayer::setBkColor },
        { U_EMR_SETARCDIRECTION, &EmfPlayer::setArcDirection },
        { U_EMR_SETMITERLIMIT, &EmfPlayer::setMiterLimit },
        { U_EMR_MOVETOEX, &EmfPlayer::moveTo },
        { U_EMR_LINETO, &EmfPlayer::lineTo },
        { U_EMR_SETPIXELV, &EmfPlayer::setPixel },
        { U_EMR_EXCLUDECLIPRECT, &EmfPlayer::excludeClipRect },
        { U_EMR_INTERSECTCLIPRECT, &EmfPlayer::intersectClipRect },
        { U_EMR_OFFSETCLIPRGN, &EmfPlayer::offsetClipRgn },
        { U_EMR_SAVEDC, &EmfPlayer::saveDc },
        { U_EMR_RESTOREDC, &EmfPlayer::restoreDc },
        { U_EMR_SETWORLDTRANSFORM, &EmfPlayer::worldTransform },
        { U_EMR_MODIFYWORLDTRANSFORM, &EmfPlayer::worldTransform },
        { U_EMR_SELECTOBJECT, &EmfPlayer::selectObject },
        { U_EMR_SELECTPALETTE, &EmfPlayer::selectObject },
        { U_EMR_DELETEOBJECT, &EmfPlayer::deleteObject },
        { U_EMR_CREATEPEN, &EmfPlayer::createPen },
        { U_EMR_EXTCREATEPEN, &EmfPlayer::extCreatePen },
        { U_EMR_CREATEBRUSHINDIRECT, &EmfPlayer::createBrushIndirect },
        { U_EMR_CREATEDIBPATTERNBRUSHPT, &EmfPlayer::patternBrush },
        { U_EMR_CREATEMONOBRUSH, &EmfPlayer::patternBrush },
        { U_EMR_EXTCREATEFONTINDIRECTW, &EmfPlayer::createFont },
        { U_EMR_CREATEPALETTE, &EmfPlayer::createPalette },
        { U_EMR_SETPALETTEENTRIES, &EmfPlayer::setPaletteEntries },
        { U_EMR_RECTANGLE, &EmfPlayer::rectangleOrEllipse },
        { U_EMR_ELLIPSE, &EmfPlayer::rectangleOrEllipse },
        { U_EMR_ROUNDRECT, &EmfPlayer::roundRect },
        { U_EMR_ARC, &EmfPlayer::arc },
        { U_EMR_ARCTO, &EmfPlayer::arc },
        { U_EMR_CHORD, &EmfPlayer::arc },
        { U_EMR_PIE, &EmfPlayer::arc },
        { U_EMR_ANGLEARC, &EmfPlayer::angleArc },
        { U_EMR_BEGINPATH, &EmfPlayer::beginPath },
        { U_EMR_ENDPATH, &EmfPlayer::endPath },
        { U_EMR_ABORTPATH, &EmfPlayer::abortPath },
        { U_EMR_CLOSEFIGURE, &EmfPlayer::closeFigure },
        { U_EMR_WIDENPATH, &EmfPlayer::widenPath },
        { U_EMR_FILLPATH, &EmfPlayer::fillPath },
        { U_EMR_STROKEPATH, &EmfPlayer::strokePath },
        { U_EMR_STROKEANDFILLPATH, &EmfPlayer::strokeAndFillPath },
        { U_EMR_SELECTCLIPPATH, &EmfPlayer::selectClipPath },
        { U_EMR_EXTSELECTCLIPRGN, &EmfPlayer::regionRecord },
        { U_EMR_FILLRGN, &EmfPlayer::regionRecord },
        { U_EMR_FRAMERGN, &EmfPlayer::regionRecord },
        { U_EMR_PAINTRGN, &EmfPlayer::regionRecord },
        { U_EMR_INVERTRGN, &EmfPlayer::regionRecord },
        { U_EMR_EXTTEXTOUTW, &EmfPlayer::textWide },
        { U_EMR_EXTTEXTOUTA, &EmfPlayer::textAnsi },
        { U_EMR_BITBLT, &EmfPlayer::bitmap },
        { U_EMR_STRETCHBLT, &EmfPlayer::bitmap },
        { U_EMR_MASKBLT, &EmfPlayer::bitmap },
        { U_EMR_STRETCHDIBITS, &EmfPlayer::bitmap },
        { U_EMR_SETDIBITSTODEVICE, &EmfPlayer::bitmap },
        { U_EMR_ALPHABLEND, &EmfPlayer::bitmap },
        { U_EMR_TRANSPARENTBLT, &EmfPlayer::bitmap },
        { U_EMR_GRADIENTFILL, &EmfPlayer::gradientFill },
        { U_EMR_COMMENT, &EmfPlayer::comment },
    };
    static constexpr auto kTable = [] {
        std::array<Handler, U_EMR_MAX + 1> table {};
        for (const Entry &e : kEntries) {
            if (e.type >= table.size() || table[e.type])
                throw "each record type has one handler"; // stops the build
            table[e.type] = e.handler;
        }
        return table;
    }();
    return type < kTable.size() ? kTable[type] : nullptr;
}

void EmfPlayer::play(const Record &r)
{
    if (!plus_.gdiEnabled() && drawsSomething(r.type) && !(dc_.inPath() && buildsPath(r.type))) {
        skipped_ = true;
        return;
    }
    if (const Handler handler = handlerFor(r.type))
        (this->*handler)(r);
}

void EmfPlayer::comment(const Record &r)
{
    // cbData, then the data: "EMF+" and whole EMF+ records.
    const char *p = r.data;
    if (!ignoreEmfPlus_ && fits(8, 8, r.size) && u32(p + 12) == kEmfPlusSignature) {
        const std::uint64_t bytes = u32(p + 8);
        if (bytes >= 4 && fits(12, bytes, r.size))
            plus_.playComment(p + 16, std::size_t(bytes - 4));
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
