// Text (ExtTextOut) and bitmaps (the BitBlt family) in the device context.
#include "device_context.h"

#include "dib.h"

#include "path_helpers.h"
#include "symbol_fonts.h"
#include "text_layout.h"

#include <QFontMetricsF>
#include <QRawFont>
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

// Tells drawBitmapNow whether to send an operation to patternBlt, which needs no bitmap.
bool usesSource(std::uint32_t rop)
{
    // A ternary raster operation uses the source when its result differs
    // between source 0 and source 1 (bits 0xCC vs 0x33 of the operation index).
    const std::uint32_t index = (rop >> 16) & 0xFF;
    // Shifting by 2 lines up the result bits for source 1 with those for source 0. For kSrcCopy
    // the index is 0xCC: 0x33 against 0x00, so the source matters. For kPatCopy it is 0xF0: 0x30
    // against 0x30, so it does not.
    return ((index >> 2) & 0x33) != (index & 0x33);
}

// Which way a line of text runs in the picture and how its glyphs stand.
struct TextDirection {
    double angle = 0; // degrees, clockwise in the picture (its y axis points down)
    double advanceScale = 0; // picture pixels per logical unit along the baseline
    double glyphTurn = 0; // degrees, each glyph's own turn against the baseline
};

double degreesOf(QPointF v)
{
    return qRadiansToDegrees(std::atan2(v.y(), v.x()));
}

// GDI's angles are in tenths of a degree, counter-clockwise with the y axis
// pointing down. (In double: an escapement of INT_MIN has no negation as an int.)
QPointF gdiDirection(double tenths)
{
    const double radians = qDegreesToRadians(tenths / 10.0);
    return QPointF(std::cos(radians), -std::sin(radians));
}

TextDirection textDirection(const QTransform &logicalToImage, const GdiFont &font, bool advanced)
{
    const QTransform &t = logicalToImage;
    auto linear = [&t](QPointF v) {
        return QPointF(t.m11() * v.x() + t.m21() * v.y(), t.m12() * v.x() + t.m22() * v.y());
    };
    const QPointF xAxis = linear(QPointF(1, 0));
    const QPointF yAxis = linear(QPointF(0, 1));
    TextDirection d;
    QPointF baseline;
    if (advanced) {
        // The angles are the logical space's own, so they turn with the mapping:
        // under a y axis pointing up an escapement of 270 degrees runs up.
        baseline = linear(gdiDirection(font.escapement));
        if (font.orientation != font.escapement) {
            const double turn
                = degreesOf(linear(gdiDirection(font.orientation))) - degreesOf(baseline);
            d.glyphTurn = std::remainder(turn, 360.0);
        }
    } else {
        // Upright text, left to right along the picture's own axes, each only
        // stretched by its scale; a mapping that turns one axis over turns the
        // escapement the other way, so it still points where the file means it.
        const double mirror = t.m11() * t.m22() - t.m12() * t.m21() < 0 ? -1.0 : 1.0;
        const QPointF u = gdiDirection(mirror * font.escapement);
        baseline = QPointF(
            u.x() * std::hypot(xAxis.x(), xAxis.y()), u.y() * std::hypot(yAxis.x(), yAxis.y()));
        // A picture turned as a whole turns its text with it.
        if (xAxis.x() > 0)
            baseline = QTransform().rotateRadians(std::atan2(xAxis.y(), xAxis.x())).map(baseline);
    }
    d.advanceScale = std::hypot(baseline.x(), baseline.y());
    if (d.advanceScale > 0 && std::isfinite(d.advanceScale))
        d.angle = degreesOf(baseline);
    else
        d.advanceScale = 0;
    return d;
}

// A font's average character width as the width it is asked for (lfWidth)
// is measured against: the mean advance of the printable ASCII characters.
double averageCharWidth(const QFont &font, QPaintDevice *device)
{
    static const QString ascii = [] {
        QString s;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            s.append(QChar(c));
        return s;
    }();
    return QFontMetricsF(font, device).horizontalAdvance(ascii) / double(ascii.size());
}

} // namespace

QFont DeviceContext::makeFont(const GdiFont &gf, double pixelHeight, SymbolFont symbols) const
{
    QFont font(gf.face.isEmpty() ? QStringLiteral("Liberation Sans") : gf.face);
    if (symbols != SymbolFont::None)
        font.setFamilies(symbolFontFamilies());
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

namespace {

// Leaves in `run` only the glyphs whose place in the picture (`place` maps
// the run's positions, offset by `offset`) lies within `near`; false when
// none is left.
bool keepGlyphsNear(QGlyphRun &run, QPointF offset, const QTransform &place, const QRectF &near)
{
    const QVector<quint32> glyphs = run.glyphIndexes();
    const QVector<QPointF> positions = run.positions();
    QVector<quint32> keptGlyphs;
    QVector<QPointF> keptPositions;
    for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
        if (near.contains(place.map(positions[i] + offset))) {
            keptGlyphs.append(glyphs[i]);
            keptPositions.append(positions[i]);
        }
    }
    if (keptGlyphs.size() != glyphs.size()) {
        run.setGlyphIndexes(keptGlyphs);
        run.setPositions(keptPositions);
    }
    return !keptGlyphs.isEmpty();
}

} // namespace

namespace {

// Where the line starts against its reference point, by the text alignment:
// x along the baseline, y across it (down from the baseline).
QPointF alignedStart(std::uint32_t textAlign, double total, const QFontMetricsF &metrics)
{
    double x = 0;
    switch (textAlign & gdi::TaHorizontalMask) {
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
    switch (textAlign & gdi::TaVerticalMask) {
    case gdi::TaBaseline:
        break;
    case gdi::TaBottom:
        y = -metrics.descent();
        break;
    default:
        y = metrics.ascent();
        break;
    }
    return QPointF(x, y);
}

// Underline and strike-out run the whole length of the text, spacing
// included, as GDI draws them; along a level baseline they keep to whole
// pixel rows, so that a thin line stays sharp.
QPainterPath textDecorations(const GdiFont &gf, const QFontMetricsF &metrics, QPointF start,
    double total, bool level, double originY)
{
    QPainterPath decorations;
    auto addLine = [&](double centre) {
        double thickness = std::max(metrics.lineWidth(), 1.0);
        double top = centre - thickness / 2;
        if (level) {
            thickness = std::round(thickness);
            top = std::round(originY + top) - originY;
        }
        decorations.addRect(QRectF(start.x(), top, total, thickness));
    };
    if (gf.underline)
        addLine(start.y() + metrics.underlinePos());
    if (gf.strikeOut)
        addLine(start.y() - metrics.strikeOutPos());
    return decorations;
}

} // namespace

// A line of text shaped and placed: its glyphs are drawn at `start` in the
// line's own space, which `place` maps onto the picture.
struct DeviceContext::TextLine {
    ShapedText shaped;
    QPointF start;
    QTransform place;
    double glyphTurn = 0; // degrees, each glyph about its own origin
    QPainterPath decorations;
    double ascent = 0;
    double descent = 0;
    double pixelHeight = 0;
    int stretch = 100;
};

void DeviceContext::drawText(QPointF logical, const QString &text, const QVector<double> &advances,
    std::uint32_t options, const std::optional<QRectF> &logicalRect, bool advancedGraphics)
{
    budget_.spendPoints(8 + text.size() * 8);
    flushHeld();
    if (state_.textAlign & gdi::TaUpdateCp)
        logical = state_.currentPosition;
    if (text.isEmpty() && inPath_)
        return;
    if (!inPath_ && !fillAndClipTextBox(options, logicalRect, text.isEmpty()))
        return;

    const GdiFont &gf = state_.font;
    const QPointF origin = toImage(logical);
    const SymbolFont symbols = symbolFontToMap(gf.face);
    TextLine line;
    const QFont font = textFont(gf, logical, symbols, line.pixelHeight);
    const QFontMetricsF metrics(font, painter_.device());
    const TextDirection direction = textDirection(logicalToImage_, gf, advancedGraphics);
    line.shaped = shapeLine(text, advances, options, font, symbols, direction.advanceScale);
    const double total = line.shaped.width;
    line.start = alignedStart(state_.textAlign, total, metrics);
    line.place = QTransform::fromTranslate(origin.x(), origin.y()).rotate(direction.angle);
    line.glyphTurn = direction.glyphTurn;
    line.decorations
        = textDecorations(gf, metrics, line.start, total, direction.angle == 0, origin.y());
    line.ascent = metrics.ascent();
    line.descent = metrics.descent();
    line.stretch = font.stretch();
    if (inPath_)
        addTextOutlines(line);
    else
        paintText(line, options, logicalRect);

    if ((state_.textAlign & gdi::TaUpdateCp) && logicalToImage_.isInvertible()) {
        // The current position moves on along the baseline by the text's length.
        const QPointF end = line.place.map(QPointF(total, 0));
        state_.currentPosition = logical + logicalToImage_.inverted().map(end)
            - logicalToImage_.inverted().map(origin);
    }
}

// Outside a path: saves the painter, fills the box ExtTextOut asks to be
// filled and clips to the one it asks to clip to. With no text there is
// nothing more to draw: the painter is restored and false returned.
bool DeviceContext::fillAndClipTextBox(
    std::uint32_t options, const std::optional<QRectF> &logicalRect, bool empty)
{
    painter_.save();
    if (logicalRect && (options & gdi::EtoOpaque))
        painter_.fillPath(
            logicalToImage_.map(rectPath(logicalRect->normalized())), color(state_.bkColor));
    if (logicalRect && (options & gdi::EtoClipped))
        painter_.setClipPath(logicalToImage_.map(rectPath(logicalRect->normalized())),
            painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (empty) {
        painter_.restore();
        return false;
    }
    return true;
}

// The font text at `logical` is drawn in, at the picture's scale there,
// and the height of its characters in picture pixels.
QFont DeviceContext::textFont(
    const GdiFont &gf, QPointF logical, SymbolFont symbols, double &pixelHeight) const
{
    const QPointF origin = toImage(logical);
    const QPointF xAxis = toImage(logical + QPointF(1, 0)) - origin;
    const QPointF yAxis = toImage(logical + QPointF(0, 1)) - origin;
    const double xScale = std::hypot(xAxis.x(), xAxis.y());
    const double yScale = std::hypot(yAxis.x(), yAxis.y());
    pixelHeight = gf.height != 0 ? std::abs(gf.height) * yScale
                                 : 16.0 * std::sqrt(std::abs(deviceToImage_.determinant()));
    QFont font = makeFont(gf, pixelHeight, symbols);
    if (gf.width != 0) {
        const double natural = averageCharWidth(font, painter_.device());
        if (natural > 0)
            font.setStretch(std::clamp(
                int(std::lround(100.0 * std::abs(gf.width) * xScale / natural)), 1, 4000));
    }
    return font;
}

// The glyphs of the text, at the file's advances (picture pixels per
// logical unit along the baseline: advanceScale) where it gives them.
ShapedText DeviceContext::shapeLine(const QString &text, const QVector<double> &advances,
    std::uint32_t options, const QFont &font, SymbolFont symbols, double advanceScale)
{
    // GDI adds the character extra to the file's advances as well.
    const double extra = state_.textCharExtra * advanceScale;
    QVector<double> steps;
    for (double advance : advances)
        steps.append(advance * advanceScale + extra);
    const bool rightToLeft
        = (options & gdi::EtoRtlReading) || (state_.textAlign & gdi::TaRtlReading);
    budget_.checkClock();
    const QString shown = symbols == SymbolFont::None ? text : symbolText(text, symbols, steps);
    return shapeText(shown, font, painter_.device(), rightToLeft, steps, extra);
}

namespace {

// The outlines of a run's glyphs, placed from `start` along the baseline,
// each turned by `glyphTurn` degrees about its own origin.
QPainterPath glyphOutlines(const QGlyphRun &run, QPointF start, double glyphTurn)
{
    QPainterPath outlines;
    const QRawFont raw = run.rawFont();
    const QVector<quint32> glyphs = run.glyphIndexes();
    const QVector<QPointF> positions = run.positions();
    for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
        const QPointF at = positions[i] + start;
        const QTransform turn
            = QTransform().rotate(glyphTurn) * QTransform::fromTranslate(at.x(), at.y());
        outlines.addPath(turn.map(raw.pathForGlyph(glyphs[i])));
    }
    return outlines;
}

// The widest stretch (in percent) whose glyphs are drawn as Qt draws text.
// Qt renders small glyphs into cached bitmaps of their stretched size, and
// FreeType fails on some far wider than high (a 45-pixel font at 4000 %),
// leaving Qt to copy from no bitmap at all: such glyphs are filled from
// their outlines, which give the same shapes.
constexpr int largestBitmapStretch = 1000;

} // namespace

// Inside BeginPath the text adds its outlines to the path.
void DeviceContext::addTextOutlines(const TextLine &line)
{
    QPainterPath outlines;
    for (const QGlyphRun &run : line.shaped.runs) {
        outlines.addPath(glyphOutlines(run, line.start, line.glyphTurn));
        budget_.spendPoints(outlines.elementCount());
    }
    outlines.addPath(line.decorations);
    path_.addPath(line.place.map(outlines));
    figureOpen_ = false;
}

// Outside a path: the background where the mode is opaque, the glyphs and
// the decorations; then the painter saved by fillAndClipTextBox is restored.
void DeviceContext::paintText(
    const TextLine &line, std::uint32_t options, const std::optional<QRectF> &logicalRect)
{
    const double x = line.start.x();
    const double y = line.start.y();
    const double total = line.shaped.width;
    const QTransform &place = line.place;
    const double glyphTurn = line.glyphTurn;
    painter_.setTransform(place, false);
    if (state_.bkMode == gdi::Opaque && !(logicalRect && (options & gdi::EtoOpaque)))
        painter_.fillRect(
            QRectF(x, y - line.ascent, total, line.ascent + line.descent), color(state_.bkColor));
    painter_.setPen(color(state_.textColor));
    // Glyphs placed far off the picture are left out: they are not seen,
    // and Qt keeps glyph positions in 26.6 fixed point, which positions
    // beyond 2^25 pixels overflow (its glyph cache then reads nowhere).
    const double reach = 2 * line.pixelHeight * std::max(1.0, line.stretch / 100.0);
    const QRectF near = guardRect().adjusted(-reach, -reach, reach, reach);
    for (QGlyphRun run : line.shaped.runs) {
        if (!keepGlyphsNear(run, QPointF(x, y), place, near))
            continue;
        // Qt would draw a run's own decoration from the wrong place once
        // the painter is turned, and only under the glyphs of that run.
        run.setUnderline(false);
        run.setStrikeOut(false);
        run.setOverline(false);
        if (line.stretch > largestBitmapStretch) {
            const QPainterPath outlines = glyphOutlines(run, QPointF(x, y), glyphTurn);
            budget_.spendPoints(outlines.elementCount());
            painter_.fillPath(outlines, color(state_.textColor));
            continue;
        }
        if (glyphTurn == 0) {
            painter_.drawGlyphRun(QPointF(x, y), run);
            continue;
        }
        // Turned glyphs: one at a time, each about its own origin.
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QPointF at = positions[i] + QPointF(x, y);
            QGlyphRun one = run;
            one.setGlyphIndexes({ glyphs[i] });
            one.setPositions({ QPointF(0, 0) });
            painter_.setTransform(
                QTransform().rotate(glyphTurn) * QTransform::fromTranslate(at.x(), at.y()) * place,
                false);
            painter_.drawGlyphRun(QPointF(0, 0), one);
        }
        painter_.setTransform(place, false);
    }
    if (!line.decorations.isEmpty())
        painter_.fillPath(line.decorations, color(state_.textColor));
    painter_.restore();
}

namespace {

// Black-and-white bitmaps pass too. The conversion to RGB32 leaves any alpha out of the
// comparison.
bool isGrey(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x]))
                return false;
    }
    return true;
}

// The picture of a mask-and-image pair: the image's colours with the mask's
// grey as their opacity, the mask scaled to the image where their sizes differ.
QImage withMaskAsAlpha(
    const QImage &image, const QRectF &imageSource, const QImage &mask, const QRectF &maskSource)
{
    // Both areas are widened to whole pixels and cut to their images, since copying beyond an
    // image's edge would bring in blank pixels.
    const QRect from = imageSource.toAlignedRect().intersected(image.rect());
    const QRect maskFrom = maskSource.toAlignedRect().intersected(mask.rect());
    QImage colours = image.copy(from).convertToFormat(QImage::Format_ARGB32);
    const QImage grey = mask.copy(maskFrom)
                            .scaled(colours.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    // The mask was scaled to the size of the colours, so one pair of indices serves both. Its
    // channels are equal, so red stands for the grey: 128 gives a half-opaque pixel.
    for (int y = 0; y < colours.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(colours.scanLine(y));
        const auto *alpha = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
        for (int x = 0; x < colours.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qRed(alpha[x]));
    }
    return colours;
}

} // namespace

QSize DeviceContext::admitBitmap(QSize full, const QRectF &source, const QRectF &logicalDest)
{
    const QSize size = decodeSizeFor(
        full, source, logicalToImage_.mapRect(logicalDest.normalized()).size(), imageSize_);
    budget_.spendImagePixels(std::int64_t(size.width()) * size.height());
    return size;
}

void DeviceContext::drawBitmap(const QImage &bitmap, const QRectF &sourcePixels,
    const QRectF &logicalDest, std::uint32_t rop, bool sourceHasAlpha)
{
    // An image written as its mask ORed in (SRCPAINT, an 8-bit grey mask)
    // then the picture ANDed over it (SRCAND) at the same place is a picture
    // with soft edges: drawn bitwise it leaves dark halos, so the pair is
    // drawn as the picture with the mask for its alpha.
    if (heldMask_ && rop == kSrcAnd && !inPath_ && !bitmap.isNull()
        && heldMask_->logicalDest == logicalDest && heldMask_->transform == logicalToImage_) {
        // The mask is copied out and the slot cleared before flushHeld, or the mask would be drawn
        // bitwise by itself. The flush is still needed for a fill held beneath the pair.
        const HeldMask mask = *heldMask_;
        heldMask_.reset();
        flushHeld();
        const QImage combined = withMaskAsAlpha(bitmap, sourcePixels, mask.mask, mask.source);
        drawBitmapNow(combined, QRectF(combined.rect()), logicalDest, kSrcCopy, true);
        return;
    }
    // Flushing before storing means that at most one mask waits, and earlier drawing stays
    // underneath.
    flushHeld();
    if (rop == kSrcPaint && !inPath_ && !bitmap.isNull() && isGrey(bitmap)) {
        // The transform is stored because the mapping may change before the mask is drawn or
        // matched. A partner drawn with the same rectangle under another mapping is not the same
        // place.
        heldMask_ = HeldMask { bitmap, sourcePixels, logicalDest, logicalToImage_ };
        return;
    }
    drawBitmapNow(bitmap, sourcePixels, logicalDest, rop, sourceHasAlpha);
}

void DeviceContext::drawBitmapNow(const QImage &bitmap, const QRectF &sourcePixels,
    const QRectF &logicalDest, std::uint32_t rop, bool sourceHasAlpha)
{
    // Comes before the null check because these operations are valid without a bitmap.
    if (!usesSource(rop)) {
        patternBlt(logicalDest, rop);
        return;
    }
    if (bitmap.isNull() || inPath_)
        return;
    const QRectF source = sourcePixels.normalized().intersected(QRectF(bitmap.rect()));
    if (source.isEmpty())
        return;
    // For an opaque image SourceOver equals a copy; for one with alpha it blends.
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
    // RGB32 makes the image opaque whatever its fourth byte holds, so unused bytes there cannot
    // make pixels vanish.
    QImage drawn = sourceHasAlpha ? bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                  : bitmap.convertToFormat(QImage::Format_RGB32);
    painter_.save();
    painter_.setCompositionMode(mode);
    // Smoothing invents in-between colours, and combining those bit by bit would give unrelated
    // ones, so it is limited to plain drawing.
    painter_.setRenderHint(
        QPainter::SmoothPixmapTransform, mode == QPainter::CompositionMode_SourceOver);
    const QTransform &t = logicalToImage_;
    // Without rotation or shear the target follows from two corners. An upward y axis makes its
    // height negative, say from 0 to -10, which means the picture is mirrored vertically.
    if (t.m12() == 0 && t.m21() == 0) {
        const QRectF target(toImage(logicalDest.topLeft()), toImage(logicalDest.bottomRight()));
        const bool mirrorX = target.width() < 0;
        const bool mirrorY = target.height() < 0;
        if (mirrorX || mirrorY) {
            const QRect whole = source.toAlignedRect();
            // The used part is cut out before mirroring. In a mirrored whole bitmap it would lie
            // at the opposite side, and the source rectangle would pick the wrong pixels.
            drawn = drawn.copy(whole).mirrored(mirrorX, mirrorY);
            painter_.drawImage(
                target.normalized(), drawn, QRectF(QPointF(0, 0), QSizeF(whole.size())));
        } else {
            painter_.drawImage(target, drawn, source);
        }
    } else {
        // A rotated or sheared mapping is left to the painter, so the destination stays in logical
        // units here.
        painter_.setTransform(t, false);
        painter_.drawImage(logicalDest.normalized(), drawn, source);
    }
    painter_.restore();
}

void DeviceContext::patternBlt(const QRectF &logicalDest, std::uint32_t rop)
{
    if (inPath_)
        return;
    flushHeld();
    // Mapped as a path and not a rectangle, so a rotated mapping fills the right quadrilateral.
    const QPainterPath target = logicalToImage_.map(rectPath(logicalDest.normalized()));
    painter_.save();
    switch (rop) {
    case kPatCopy: {
        GdiBrush brush = state_.brush;
        // Restored before fillImagePath, which so starts from the painter's ordinary state, and
        // because this case returns past the restore at the end.
        painter_.restore();
        const int rop2 = state_.rop2;
        // PATCOPY means a plain copy whatever drawing mode is current, so the mode is switched for
        // this one call and then put back.
        state_.rop2 = gdi::R2CopyPen;
        fillImagePath(target, brush);
        state_.rop2 = rop2;
        return;
    }
    case kPatInvert:
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.fillPath(target, makeBrush(state_.brush));
        break;
    case kDstInvert:
        // XOR with white flips every colour bit: 0x2A becomes 0xD5.
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.fillPath(target, Qt::white);
        break;
    case kBlackness:
        painter_.fillPath(target, Qt::black);
        break;
    case kWhiteness:
        painter_.fillPath(target, Qt::white);
        break;
    // Leaves the destination as it is; other operations without a source are treated the same way.
    case kDstCopy:
    default:
        break;
    }
    painter_.restore();
}

} // namespace pictures::metafile
