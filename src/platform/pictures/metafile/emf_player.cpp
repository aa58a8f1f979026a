#include "emf_player.h"

#include "dib.h"
#include "forms/runtime_error.h"
#include "text_decoding.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <QLinearGradient>
#include <QtEndian>
#include <QtMath>

#include <cmath>
#include <cstring>
#include <vector>

namespace pictures::metafile {

namespace {

constexpr std::uint32_t kEmfSignature = 0x464D4520u; // " EMF"
constexpr std::uint32_t kEmfPlusSignature = 0x2B464D45u; // "EMF+"
constexpr std::size_t kHeaderMinimum = 88;

std::int32_t i32(const char *p)
{
    return qFromLittleEndian<std::int32_t>(p);
}

std::uint32_t u32(const char *p)
{
    return qFromLittleEndian<std::uint32_t>(p);
}

std::int16_t i16(const char *p)
{
    return qFromLittleEndian<std::int16_t>(p);
}

std::uint16_t u16(const char *p)
{
    return qFromLittleEndian<std::uint16_t>(p);
}

float f32(const char *p)
{
    float value;
    const std::uint32_t bits = u32(p);
    std::memcpy(&value, &bits, 4);
    return value;
}

QRectF rectAt(const char *p)
{
    return QRectF(QPointF(i32(p), i32(p + 4)), QPointF(i32(p + 8), i32(p + 12)));
}

QPointF pointAt(const char *p)
{
    return QPointF(i32(p), i32(p + 4));
}

// Whether [offset, offset + length) lies inside a record of `size` bytes.
bool fits(std::uint64_t offset, std::uint64_t length, std::size_t size)
{
    return offset <= size && length <= size - offset;
}

// Records with a bitmap: one whose header does not fit is how files stall
// other players, so such a file is refused rather than skipped past.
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

struct Record {
    const char *data;
    std::size_t size;
    std::uint32_t type;
};

class EmfPlayer {
public:
    EmfPlayer(DeviceContext &dc, int handleCount)
        : dc_(dc)
    {
        objects_.resize(std::size_t(std::clamp(handleCount, 1, 65535)));
    }

    void play(const Record &r);
    int drawingRecords() const { return drawing_; }
    bool sawEmfPlus() const { return emfPlus_; }

private:
    void store(std::uint32_t index, GdiObject object);
    const GdiObject *object(std::uint32_t index) const;
    void select(std::uint32_t index);
    QPolygonF points(const Record &r, std::size_t countOffset, bool small, std::size_t *count);
    void polyShape(const Record &r, bool small);
    void polyPoly(const Record &r, bool small);
    void text(const Record &r, bool wide);
    void createFont(const Record &r);
    void extCreatePen(const Record &r);
    void patternBrush(const Record &r);
    void bitmap(const Record &r);
    std::optional<QPainterPath> region(
        const Record &r, std::size_t sizeOffset, std::size_t dataOffset) const;
    void regionRecord(const Record &r);
    void gradientFill(const Record &r);
    void polyDraw(const Record &r, bool small);

    DeviceContext &dc_;
    std::vector<GdiObject> objects_;
    int drawing_ = 0;
    bool emfPlus_ = false;
};

void EmfPlayer::store(std::uint32_t index, GdiObject object)
{
    if (index == 0 || index >= 65536)
        return;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(object);
}

const GdiObject *EmfPlayer::object(std::uint32_t index) const
{
    if (index >= objects_.size() || std::holds_alternative<std::monostate>(objects_[index]))
        return nullptr;
    return &objects_[index];
}

GdiObject stockObject(std::uint32_t which)
{
    auto brush = [](int grey, std::uint32_t style = gdi::BsSolid) {
        GdiBrush b;
        b.style = style;
        b.color = GdiColor::rgb(grey, grey, grey);
        return GdiObject(b);
    };
    auto pen = [](int grey, std::uint32_t style = gdi::PsSolid) {
        GdiPen p;
        p.style = style;
        p.color = GdiColor::rgb(grey, grey, grey);
        return GdiObject(p);
    };
    switch (which) {
    case 0:
        return brush(255);
    case 1:
        return brush(192);
    case 2:
        return brush(128);
    case 3:
        return brush(64);
    case 4:
        return brush(0);
    case 5:
        return brush(0, gdi::BsNull);
    case 6:
        return pen(255);
    case 7:
        return pen(0);
    case 8:
        return pen(0, gdi::PsNull);
    case 18:
        return brush(255);
    case 19:
        return pen(0);
    case 10:
    case 11:
    case 16: {
        GdiFont f;
        f.face = QStringLiteral("DejaVu Sans Mono");
        f.height = 16;
        return f;
    }
    case 12:
    case 13:
    case 14:
    case 17: {
        GdiFont f;
        f.face = QStringLiteral("Liberation Sans");
        f.height = -11;
        return f;
    }
    case 15:
        return GdiPalette();
    default:
        return std::monostate();
    }
}

void EmfPlayer::select(std::uint32_t index)
{
    GdiObject stock;
    const GdiObject *o = nullptr;
    if (index & 0x80000000u) {
        stock = stockObject(index & 0x7FFFFFFFu);
        o = &stock;
    } else {
        o = object(index);
    }
    if (!o)
        return;
    DcState &s = dc_.state();
    if (auto *pen = std::get_if<GdiPen>(o))
        s.pen = *pen;
    else if (auto *brush = std::get_if<GdiBrush>(o))
        s.brush = *brush;
    else if (auto *font = std::get_if<GdiFont>(o))
        s.font = *font;
    else if (auto *palette = std::get_if<GdiPalette>(o))
        s.palette = *palette;
}

// Reads a point array whose count is at countOffset and whose points follow it.
QPolygonF EmfPlayer::points(
    const Record &r, std::size_t countOffset, bool small, std::size_t *count)
{
    *count = 0;
    if (!fits(countOffset, 4, r.size))
        return {};
    const std::uint64_t n = u32(r.data + countOffset);
    const std::uint64_t each = small ? 4 : 8;
    if (!fits(countOffset + 4, n * each, r.size))
        return {};
    dc_.budget().spendPoints(std::int64_t(n));
    QPolygonF polygon;
    polygon.reserve(qsizetype(n));
    const char *at = r.data + countOffset + 4;
    for (std::uint64_t i = 0; i < n; ++i, at += each)
        polygon.append(small ? QPointF(i16(at), i16(at + 2)) : pointAt(at));
    *count = std::size_t(n);
    return polygon;
}

void EmfPlayer::polyShape(const Record &r, bool small)
{
    std::size_t count = 0;
    const QPolygonF pts = points(r, 24, small, &count);
    if (count == 0)
        return;
    ++drawing_;
    switch (small ? r.type - (U_EMR_POLYBEZIER16 - U_EMR_POLYBEZIER) : r.type) {
    case U_EMR_POLYGON: {
        QPainterPath path;
        path.addPolygon(pts);
        path.closeSubpath();
        dc_.drawShape(path, true, true);
        break;
    }
    case U_EMR_POLYLINE:
        dc_.drawPolyline(pts);
        break;
    case U_EMR_POLYLINETO:
        dc_.polylineTo(pts);
        break;
    case U_EMR_POLYBEZIERTO:
        dc_.polyBezierTo(pts);
        break;
    case U_EMR_POLYBEZIER: {
        if (count < 4)
            break;
        QPainterPath path(pts[0]);
        for (std::size_t i = 1; i + 2 < count; i += 3)
            path.cubicTo(pts[qsizetype(i)], pts[qsizetype(i + 1)], pts[qsizetype(i + 2)]);
        dc_.drawShape(path, false, true);
        break;
    }
    default:
        break;
    }
}

void EmfPlayer::polyPoly(const Record &r, bool small)
{
    // rclBounds, nPolys, cptl, aPolyCounts[nPolys], points[cptl]
    if (!fits(24, 8, r.size))
        return;
    const std::uint64_t polys = u32(r.data + 24);
    const std::uint64_t total = u32(r.data + 28);
    const std::uint64_t each = small ? 4 : 8;
    if (!fits(32, polys * 4, r.size) || !fits(32 + polys * 4, total * each, r.size))
        return;
    std::uint64_t sum = 0;
    for (std::uint64_t i = 0; i < polys; ++i)
        sum += u32(r.data + 32 + 4 * i);
    if (sum > total)
        return;
    dc_.budget().spendPoints(std::int64_t(total + polys));
    ++drawing_;
    const bool polygon = r.type == U_EMR_POLYPOLYGON || r.type == U_EMR_POLYPOLYGON16;
    QPainterPath path;
    const char *at = r.data + 32 + polys * 4;
    for (std::uint64_t i = 0; i < polys; ++i) {
        const std::uint64_t n = u32(r.data + 32 + 4 * i);
        QPolygonF poly;
        poly.reserve(qsizetype(n));
        for (std::uint64_t k = 0; k < n; ++k, at += each)
            poly.append(small ? QPointF(i16(at), i16(at + 2)) : pointAt(at));
        if (poly.size() < 2)
            continue;
        path.addPolygon(poly);
        if (polygon)
            path.closeSubpath();
    }
    dc_.drawShape(path, polygon, true);
}

void EmfPlayer::text(const Record &r, bool wide)
{
    // rclBounds, iGraphicsMode, exScale, eyScale, then the EMRTEXT at 36.
    constexpr std::size_t t = 36;
    if (!fits(t, 20, r.size))
        return;
    const QPointF reference = pointAt(r.data + t);
    const std::uint64_t chars = u32(r.data + t + 8);
    const std::uint64_t offString = u32(r.data + t + 12);
    const std::uint32_t options = u32(r.data + t + 16);
    std::size_t next = t + 20;
    std::optional<QRectF> rect;
    if (!(options & 0x100)) { // ETO_NO_RECT
        if (!fits(next, 16, r.size))
            return;
        rect = rectAt(r.data + next);
        if (rect->isNull() || rect->width() == 0 || rect->height() == 0)
            rect.reset();
        next += 16;
    }
    if (!fits(next, 4, r.size))
        return;
    const std::uint64_t offDx = u32(r.data + next);
    const std::uint64_t charBytes = wide ? 2 : 1;
    if (chars > 0 && !fits(offString, chars * charBytes, r.size))
        return;
    ++drawing_;
    QString string;
    if (wide) {
        string.resize(qsizetype(chars));
        for (std::uint64_t i = 0; i < chars; ++i)
            string[qsizetype(i)] = QChar(u16(r.data + offString + 2 * i));
    } else {
        string = decodeCharSetText(
            QByteArray(r.data + offString, qsizetype(chars)), dc_.state().font.charSet);
    }
    QVector<double> advances;
    const std::uint64_t dxEach = (options & gdi::EtoPdy) ? 8 : 4;
    if (chars > 0 && offDx != 0 && fits(offDx, chars * dxEach, r.size)
        && (wide || !isMultiByteCharSet(dc_.state().font.charSet))
        && std::uint64_t(string.size()) == chars) {
        advances.reserve(qsizetype(chars));
        for (std::uint64_t i = 0; i < chars; ++i)
            advances.append(i32(r.data + offDx + dxEach * i));
    }
    if (options & 0x10) // ETO_GLYPH_INDEX: the codes are glyph numbers, not characters
        string.clear();
    dc_.drawText(reference, string, advances, options, rect);
}

void EmfPlayer::createFont(const Record &r)
{
    // ihFont, then LOGFONTW: five 32-bit fields, eight bytes, 32 UTF-16 face characters.
    if (!fits(8, 4 + 28 + 64, r.size))
        return;
    const char *lf = r.data + 12;
    GdiFont f;
    f.height = i32(lf);
    f.width = i32(lf + 4);
    f.escapement = i32(lf + 8);
    f.weight = i32(lf + 16);
    f.italic = lf[20] != 0;
    f.underline = lf[21] != 0;
    f.strikeOut = lf[22] != 0;
    f.charSet = std::uint8_t(lf[23]);
    for (int i = 0; i < 32; ++i) {
        const char16_t c = u16(lf + 28 + 2 * i);
        if (c == 0)
            break;
        f.face.append(QChar(c));
    }
    store(u32(r.data + 8), f);
}

void EmfPlayer::extCreatePen(const Record &r)
{
    // ihPen, offBmi, cbBmi, offBits, cbBits, then EXTLOGPEN at 28.
    if (!fits(28, 24, r.size))
        return;
    const char *e = r.data + 28;
    GdiPen pen;
    pen.style = u32(e);
    pen.width = (pen.style & gdi::PsGeometric) ? double(u32(e + 4)) : 0.0;
    const std::uint32_t brushStyle = u32(e + 8);
    pen.color = { u32(e + 12) };
    if (brushStyle == gdi::BsNull)
        pen.style = (pen.style & ~gdi::PsStyleMask) | gdi::PsNull;
    const std::uint64_t entries = u32(e + 20);
    if ((pen.style & gdi::PsStyleMask) == gdi::PsUserStyle && fits(52, entries * 4, r.size)) {
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(entries, 64); ++i)
            pen.userDashes.append(u32(r.data + 52 + 4 * i));
        if (pen.userDashes.isEmpty())
            pen.style &= ~gdi::PsStyleMask;
    }
    store(u32(r.data + 8), pen);
}

void EmfPlayer::patternBrush(const Record &r)
{
    // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits.
    if (!fits(8, 24, r.size))
        return;
    const std::uint64_t offBmi = u32(r.data + 16);
    const std::uint64_t cbBmi = u32(r.data + 20);
    const std::uint64_t offBits = u32(r.data + 24);
    const std::uint64_t cbBits = u32(r.data + 28);
    GdiBrush brush;
    if (fits(offBmi, cbBmi, r.size) && fits(offBits, cbBits, r.size) && cbBmi > 0) {
        DibSpan span { r.data + offBmi, std::size_t(cbBmi), r.data + offBits, std::size_t(cbBits) };
        brush.pattern
            = decodeDib(span, u32(r.data + 12) == 1 ? DibColors::PaletteIndices : DibColors::Rgb,
                dc_.state().palette);
        if (r.type == U_EMR_CREATEMONOBRUSH && !brush.pattern.isNull()) {
            // A monochrome brush draws its 0 bits in the text colour and 1 bits in the background.
            QImage mono = brush.pattern.convertToFormat(QImage::Format_RGB32);
            const QRgb fg = dc_.color(dc_.state().textColor).rgb();
            const QRgb bg = dc_.color(dc_.state().bkColor).rgb();
            for (int y = 0; y < mono.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(mono.scanLine(y));
                for (int x = 0; x < mono.width(); ++x)
                    line[x] = qGray(line[x]) < 128 ? fg : bg;
            }
            brush.pattern = mono;
        }
    }
    brush.style = brush.pattern.isNull() ? gdi::BsSolid : gdi::BsDibPatternPt;
    store(u32(r.data + 8), brush);
}

void EmfPlayer::bitmap(const Record &r)
{
    QRectF dest;
    QRectF source;
    std::uint32_t rop = 0x00CC0020;
    std::uint64_t offBmi = 0;
    std::uint64_t cbBmi = 0;
    std::uint64_t offBits = 0;
    std::uint64_t cbBits = 0;
    std::uint32_t usage = 0;
    bool dibCoordinates = false; // source y counts from the bottom of a bottom-up DIB
    bool alpha = false;
    const char *p = r.data;
    switch (r.type) {
    case U_EMR_STRETCHDIBITS:
        if (!fits(0, 80, r.size))
            return;
        dest = QRectF(i32(p + 24), i32(p + 28), i32(p + 72), i32(p + 76));
        source = QRectF(i32(p + 32), i32(p + 36), i32(p + 40), i32(p + 44));
        offBmi = u32(p + 48);
        cbBmi = u32(p + 52);
        offBits = u32(p + 56);
        cbBits = u32(p + 60);
        usage = u32(p + 64);
        rop = u32(p + 68);
        dibCoordinates = true;
        break;
    case U_EMR_SETDIBITSTODEVICE:
        if (!fits(0, 76, r.size))
            return;
        dest = QRectF(i32(p + 24), i32(p + 28), i32(p + 40), i32(p + 44));
        source = QRectF(i32(p + 32), i32(p + 36), i32(p + 40), i32(p + 44));
        offBmi = u32(p + 48);
        cbBmi = u32(p + 52);
        offBits = u32(p + 56);
        cbBits = u32(p + 60);
        usage = u32(p + 64);
        dibCoordinates = true;
        break;
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_MASKBLT:
    case U_EMR_ALPHABLEND:
    case U_EMR_TRANSPARENTBLT: {
        if (!fits(0, 100, r.size))
            return;
        dest = QRectF(i32(p + 24), i32(p + 28), i32(p + 32), i32(p + 36));
        rop = u32(p + 40);
        if (r.type == U_EMR_ALPHABLEND) {
            alpha = (u32(p + 40) >> 24) & 0x01; // AC_SRC_ALPHA
            rop = 0x00CC0020;
        } else if (r.type == U_EMR_TRANSPARENTBLT) {
            rop = 0x00CC0020;
        }
        usage = u32(p + 80);
        offBmi = u32(p + 84);
        cbBmi = u32(p + 88);
        offBits = u32(p + 92);
        cbBits = u32(p + 96);
        QSizeF sourceSize = dest.size();
        if (r.type != U_EMR_BITBLT && r.type != U_EMR_MASKBLT && fits(100, 8, r.size))
            sourceSize = QSizeF(i32(p + 100), i32(p + 104));
        source = QRectF(QPointF(i32(p + 44), i32(p + 48)), sourceSize);
        break;
    }
    default:
        return;
    }
    ++drawing_;
    if (cbBmi == 0) {
        dc_.patternBlt(dest, rop);
        return;
    }
    if (!fits(offBmi, cbBmi, r.size) || !fits(offBits, cbBits, r.size))
        return;
    bool bottomUp = false;
    const DibSpan span { p + offBmi, std::size_t(cbBmi), p + offBits, std::size_t(cbBits) };
    QImage image = decodeDib(span, usage == 1 ? DibColors::PaletteIndices : DibColors::Rgb,
        dc_.state().palette, &bottomUp);
    if (image.isNull())
        return;
    if (alpha) {
        // Recover the alpha the plain decoder dropped: 32-bit rows of premultiplied BGRA.
        QImage withAlpha(image.size(), QImage::Format_ARGB32_Premultiplied);
        const std::uint64_t stride = std::uint64_t(image.width()) * 4;
        if (cbBits >= stride * std::uint64_t(image.height()) && cbBmi >= 16
            && u16(p + offBmi + 14) == 32) {
            for (int row = 0; row < image.height(); ++row) {
                const int y = bottomUp ? image.height() - 1 - row : row;
                std::memcpy(withAlpha.scanLine(y), p + offBits + stride * std::uint64_t(row),
                    std::size_t(stride));
            }
            image = withAlpha;
        } else {
            alpha = false;
        }
    }
    if (dibCoordinates && bottomUp)
        source.moveTop(image.height() - source.top() - source.height());
    dc_.drawBitmap(image, source, dest, rop, alpha);
}

std::optional<QPainterPath> EmfPlayer::region(
    const Record &r, std::size_t sizeOffset, std::size_t dataOffset) const
{
    if (!fits(sizeOffset, 4, r.size))
        return std::nullopt;
    const std::uint64_t bytes = u32(r.data + sizeOffset);
    if (bytes < 32 || !fits(dataOffset, bytes, r.size))
        return std::nullopt;
    const char *data = r.data + dataOffset;
    const std::uint64_t count = u32(data + 8);
    if (!fits(32, count * 16, std::size_t(bytes)))
        return std::nullopt;
    dc_.budget().spendPoints(std::int64_t(count * 4));
    QPainterPath device;
    device.setFillRule(Qt::WindingFill);
    for (std::uint64_t i = 0; i < count; ++i)
        device.addRect(rectAt(data + 32 + 16 * i).normalized());
    return dc_.deviceToImage().map(device);
}

void EmfPlayer::regionRecord(const Record &r)
{
    ++drawing_;
    switch (r.type) {
    case U_EMR_EXTSELECTCLIPRGN: {
        if (!fits(8, 8, r.size))
            return;
        const std::uint32_t mode = u32(r.data + 12);
        if (u32(r.data + 8) == 0) {
            if (mode == gdi::RgnCopy)
                dc_.combineClip(std::nullopt, gdi::RgnCopy);
            return;
        }
        if (const auto path = region(r, 8, 16))
            dc_.combineClip(path, int(mode));
        return;
    }
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN: {
        const auto path = region(r, 24, r.type == U_EMR_FILLRGN ? 32 : 40);
        if (!path || !fits(28, 4, r.size))
            return;
        const std::uint32_t index = u32(r.data + 28);
        GdiObject stock;
        const GdiObject *o = object(index);
        if (index & 0x80000000u) {
            stock = stockObject(index & 0x7FFFFFFFu);
            o = &stock;
        }
        const GdiBrush *brush = o ? std::get_if<GdiBrush>(o) : nullptr;
        if (!brush)
            return;
        if (r.type == U_EMR_FILLRGN) {
            dc_.fillImagePath(*path, *brush);
        } else if (fits(32, 8, r.size)) {
            QPainterPathStroker stroker;
            const double w = std::max(1, i32(r.data + 32));
            stroker.setWidth(2.0 * w * std::sqrt(std::abs(dc_.deviceToImage().determinant())));
            dc_.fillImagePath(stroker.createStroke(*path).intersected(*path), *brush);
        }
        return;
    }
    case U_EMR_PAINTRGN:
    case U_EMR_INVERTRGN: {
        const auto path = region(r, 24, 28);
        if (!path)
            return;
        if (r.type == U_EMR_PAINTRGN) {
            dc_.fillImagePath(*path, dc_.state().brush);
        } else {
            const int rop2 = dc_.state().rop2;
            dc_.state().rop2 = 6;
            dc_.fillImagePath(*path, GdiBrush());
            dc_.state().rop2 = rop2;
        }
        return;
    }
    default:
        return;
    }
}

void EmfPlayer::gradientFill(const Record &r)
{
    // rclBounds, nVer, nTri, ulMode, TRIVERTEX[nVer] (16 bytes), then the meshes.
    if (!fits(24, 12, r.size))
        return;
    const std::uint64_t vertices = u32(r.data + 24);
    const std::uint64_t meshes = u32(r.data + 28);
    const std::uint32_t mode = u32(r.data + 32);
    const std::uint64_t meshBytes = mode == 2 ? 12 : 8;
    if (!fits(36, vertices * 16, r.size) || !fits(36 + vertices * 16, meshes * meshBytes, r.size))
        return;
    dc_.budget().spendPoints(std::int64_t(vertices + meshes * 4));
    ++drawing_;
    auto vertex = [&](std::uint64_t i, QColor *color) {
        const char *v = r.data + 36 + 16 * i;
        *color = QColor(u16(v + 8) >> 8, u16(v + 10) >> 8, u16(v + 12) >> 8);
        return dc_.toImage(pointAt(v));
    };
    const char *mesh = r.data + 36 + vertices * 16;
    for (std::uint64_t m = 0; m < meshes; ++m, mesh += meshBytes) {
        const std::uint64_t a = u32(mesh);
        const std::uint64_t b = u32(mesh + 4);
        if (a >= vertices || b >= vertices)
            continue;
        QColor ca;
        QColor cb;
        const QPointF pa = vertex(a, &ca);
        const QPointF pb = vertex(b, &cb);
        QPainterPath path;
        if (mode == 2) {
            const std::uint64_t c = u32(mesh + 8);
            if (c >= vertices)
                continue;
            QColor cc;
            const QPointF pc = vertex(c, &cc);
            path.addPolygon(QPolygonF { pa, pb, pc });
            path.closeSubpath();
            GdiBrush brush;
            brush.color = GdiColor::rgb((ca.red() + cb.red() + cc.red()) / 3,
                (ca.green() + cb.green() + cc.green()) / 3,
                (ca.blue() + cb.blue() + cc.blue()) / 3);
            dc_.fillImagePath(path, brush);
            continue;
        }
        path.addRect(QRectF(pa, pb).normalized());
        QLinearGradient gradient(pa, mode == 0 ? QPointF(pb.x(), pa.y()) : QPointF(pa.x(), pb.y()));
        gradient.setColorAt(0, ca);
        gradient.setColorAt(1, cb);
        dc_.fillGradient(path, gradient);
    }
}

void EmfPlayer::polyDraw(const Record &r, bool small)
{
    std::size_t count = 0;
    const QPolygonF pts = points(r, 24, small, &count);
    if (count == 0 || !fits(28 + count * (small ? 4 : 8), count, r.size))
        return;
    ++drawing_;
    const char *types = r.data + 28 + count * (small ? 4 : 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t t = std::uint8_t(types[i]);
        switch (t & 0x06) {
        case 0x06: // PT_MOVETO
            dc_.moveTo(pts[qsizetype(i)]);
            break;
        case 0x04: // PT_BEZIERTO
            if (i + 2 < count) {
                dc_.polyBezierTo(
                    QPolygonF { pts[qsizetype(i)], pts[qsizetype(i + 1)], pts[qsizetype(i + 2)] });
                i += 2;
            }
            break;
        default: // PT_LINETO
            dc_.lineTo(pts[qsizetype(i)]);
            break;
        }
        if (std::uint8_t(types[i]) & 0x01) // PT_CLOSEFIGURE
            dc_.closeFigure();
    }
}

void EmfPlayer::play(const Record &r)
{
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
        if (fits(12, 4, r.size) && u32(p + 12) == kEmfPlusSignature)
            emfPlus_ = true; // EMF+ records: their GDI twins follow and are drawn instead
        break;
    default: // colour management, OpenGL, escapes and the like draw nothing
        break;
    }
}

} // namespace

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
    // The description (UTF-16) and the pixel format lie inside the header record.
    const std::uint64_t descriptionChars = u32(data + 60);
    if (descriptionChars != 0
        && !fits(u32(data + 64), descriptionChars * 2, std::size_t(headerSize)))
        refuseCorrupt(QStringLiteral("описание в заголовке EMF выходит за его конец"));
    if (headerSize >= 100 && u32(data + 88) != 0
        && !fits(u32(data + 92), u32(data + 88), std::size_t(headerSize)))
        refuseCorrupt(QStringLiteral("формат пикселей в заголовке EMF выходит за его конец"));
    EmfLayout layout;
    layout.frame
        = QRect(QPoint(i32(data + 24), i32(data + 28)), QPoint(i32(data + 32), i32(data + 36)));
    layout.handleCount = u16(data + 56);
    const double devicePixelsX = i32(data + 72);
    const double devicePixelsY = i32(data + 76);
    double millimetresX = i32(data + 80);
    double millimetresY = i32(data + 84);
    if (headerSize >= 108 && i32(data + 100) > 0 && i32(data + 104) > 0) {
        millimetresX = i32(data + 100) / 1000.0; // szlMicrometers is the more precise
        millimetresY = i32(data + 104) / 1000.0;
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
    layout.frameInDevice = QRectF(QPointF(frameMm.left() * perMmX, frameMm.top() * perMmY),
        QPointF(frameMm.right() * perMmX, frameMm.bottom() * perMmY));

    // An EMF+ header whose flags do not say "dual" means the GDI records are not a drawing.
    std::size_t offset = std::size_t(headerSize);
    if (fits(offset, 20, size) && u32(data + offset) == U_EMR_COMMENT
        && u32(data + offset + 12) == kEmfPlusSignature) {
        const char *plus = data + offset + 16;
        if (u16(plus) == 0x4001 && !(u16(plus + 2) & 0x0001))
            layout.emfPlusOnly = true;
    }
    return layout;
}

void playEmf(const char *data, std::size_t size, const EmfLayout &layout, DeviceContext &dc)
{
    if (layout.emfPlusOnly)
        throw forms::RuntimeError(QStringLiteral("рисунок EMF+ без записей GDI не поддерживается"));
    EmfPlayer player(dc, layout.handleCount);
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
        // a record it finds unsafe is skipped, not drawn.
        if (type >= U_EMR_MIN && type <= U_EMR_MAX && !uncheckedByLibuemf(type)) {
            if (U_emf_record_safe(record))
                player.play(Record { record, std::size_t(bytes), type });
            else if (carriesBitmap(type))
                refuseCorrupt(QStringLiteral("рисунок не помещается в свою запись"));
        }
        offset += std::size_t(bytes);
    }
    Q_UNUSED(ended);
    if (player.sawEmfPlus() && player.drawingRecords() == 0)
        throw forms::RuntimeError(QStringLiteral("рисунок EMF+ без записей GDI не поддерживается"));
}

} // namespace pictures::metafile
