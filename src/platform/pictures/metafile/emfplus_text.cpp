// EMF+ text: strings laid out in a rectangle, and driver strings of
// characters or glyph numbers each at its own position.

#include "emfplus_player.h"

#include "emfplus_reader.h"
#include "emfplus_records.h"
#include "symbol_fonts.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pictures::metafile::emfplus {

namespace {

constexpr std::uint32_t kCharacterCodes = 0x1; // a driver string's codes are characters

// Whether glyphs of `pixels` drawn through `glyphs` (a transform whose
// determinant is 1) can be drawn. It may stretch one way and squeeze the
// other without bound; Qt renders each glyph into a bitmap of the stretched
// size and writes past it when that size is absurd. Such text would be a
// smear of sub-pixel lines anyway, so it is left out.
bool glyphsDrawable(double pixels, const QTransform &glyphs)
{
    const QTransform &t = glyphs;
    const double sum
        = t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22();
    const double det = t.m11() * t.m22() - t.m12() * t.m21();
    const double stretch
        = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
    constexpr double largestStretch = 16; // 256 : 1 between the two directions
    constexpr double largestGlyph = 16384; // pixels, the largest picture side
    return stretch <= largestStretch && std::clamp(pixels, 0.5, 4096.0) * stretch <= largestGlyph;
}

// `aliased`: the glyphs in one bit per pixel, as the file's text hint asks.
QFont qtFont(const PlusFont &f, double pixels, QPaintDevice *device, bool aliased)
{
    QFont font(f.family.isEmpty() ? QStringLiteral("Liberation Sans") : f.family);
    if (symbolFontToMap(f.family) != SymbolFont::None) // its codes drawn as their symbols
        font.setFamilies(symbolFontFamilies());
    if (aliased)
        font.setStyleStrategy(QFont::NoAntialias);
    const double dpi = device ? device->logicalDpiY() : 96.0;
    font.setPointSizeF(std::clamp(pixels, 0.5, 4096.0) * 72.0 / dpi);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    return font;
}

} // namespace

void EmfPlusPlayer::setTextHint(QPainter &painter) const
{
    if (state_.aliasedText) {
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false); // glyphs drawn as outlines
    }
}

void EmfPlusPlayer::drawString(const Record &record)
{
    const std::uint16_t flags = record.flags;
    Reader r(record.data, record.size);
    const std::uint32_t brushValue = r.u32();
    const std::uint32_t formatId = r.u32();
    const std::uint64_t length = r.u32();
    const QRectF layout = r.rectF();
    if (!r.ok() || length > 32768 || !r.has(length * 2))
        return;
    QString text;
    text.reserve(qsizetype(length));
    for (std::uint64_t i = 0; i < length; ++i)
        text.append(QChar(r.u16()));
    const PlusFont *font = objectOf<PlusFont>(flags & kObjectId);
    const std::optional<PlusBrush> brush = brushFor(flags, brushValue);
    if (!font || !brush || text.isEmpty())
        return;
    if (const SymbolFont symbols = symbolFontToMap(font->family); symbols != SymbolFont::None) {
        QVector<double> noAdvances;
        text = symbolText(text, symbols, noAdvances);
    }
    PlusStringFormat format;
    if (const PlusStringFormat *sf = objectOf<PlusStringFormat>(int(formatId)))
        format = *sf;
    dc_.budget().spendPoints(std::int64_t(8 + length * 8));
    const QTransform t = toImage();
    const double scale = std::sqrt(std::abs(t.determinant()));
    if (!(scale > 0))
        return;
    const QTransform glyphs = QTransform::fromScale(1 / scale, 1 / scale) * t;
    if (!glyphsDrawable(font->emSize * scale, glyphs))
        return;
    QPainter &painter = beginDrawing();
    // Drawn in a space of image-sized units, so the font is sized in pixels.
    painter.setTransform(glyphs, false);
    setTextHint(painter);
    painter.setFont(qtFont(*font, font->emSize * scale, painter.device(), state_.aliasedText));
    painter.setPen(QPen(brush->brush, 0));
    int align = Qt::AlignTop;
    if (format.alignment == 1)
        align = Qt::AlignHCenter;
    else if (format.alignment == 2)
        align = Qt::AlignRight;
    else
        align = Qt::AlignLeft;
    if (format.lineAlignment == 1)
        align |= Qt::AlignVCenter;
    else if (format.lineAlignment == 2)
        align |= Qt::AlignBottom;
    else
        align |= Qt::AlignTop;
    QRectF box(layout.topLeft() * scale, layout.size() * scale);
    int options = align;
    if (box.width() <= 0 || box.height() <= 0 || format.noWrap) {
        if (box.width() <= 0)
            box.setWidth(1e6);
        if (box.height() <= 0)
            box.setHeight(1e6);
        options |= Qt::TextDontClip;
    } else {
        options |= Qt::TextWordWrap;
    }
    if (format.rightToLeft)
        painter.setLayoutDirection(Qt::RightToLeft);
    painter.drawText(box, options, text);
    painter.restore();
}

void EmfPlusPlayer::drawDriverString(const Record &record)
{
    const std::uint16_t flags = record.flags;
    Reader r(record.data, record.size);
    const std::uint32_t brushValue = r.u32();
    const std::uint32_t options = r.u32();
    const std::uint32_t matrixPresent = r.u32();
    const std::uint64_t count = r.u32();
    if (!r.ok() || count == 0 || count > 8192 || !r.has(count * 10))
        return;
    std::vector<std::uint16_t> glyphs;
    glyphs.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i)
        glyphs.push_back(r.u16());
    QPolygonF positions;
    if (!r.points(count, false, &positions))
        return;
    QTransform matrix;
    if (matrixPresent) {
        matrix = r.matrix();
        if (!r.ok() || !matrix.isInvertible())
            return;
    }
    const PlusFont *font = objectOf<PlusFont>(flags & kObjectId);
    const std::optional<PlusBrush> brush = brushFor(flags, brushValue);
    if (!font || !brush)
        return;
    dc_.budget().spendPoints(std::int64_t(8 + count * 8));
    const QTransform t = matrix * toImage();
    const double scale = std::sqrt(std::abs(t.determinant()));
    if (!(scale > 0))
        return;
    const QTransform glyphTransform = QTransform::fromScale(1 / scale, 1 / scale) * t;
    if (!glyphsDrawable(font->emSize * scale, glyphTransform))
        return;
    QPainter &painter = beginDrawing();
    painter.setTransform(glyphTransform, false);
    setTextHint(painter);
    const QFont qfont = qtFont(*font, font->emSize * scale, painter.device(), state_.aliasedText);
    painter.setPen(QPen(brush->brush, 0));
    if (options & kCharacterCodes) { // the codes are characters: each at its own position
        painter.setFont(qfont);
        const SymbolFont symbols = symbolFontToMap(font->family);
        QVector<double> noAdvances;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (i % 256 == 255)
                dc_.budget().checkClock();
            const QString character = QString(QChar(glyphs[i]));
            painter.drawText(positions[qsizetype(i)] * scale,
                symbols == SymbolFont::None ? character
                                            : symbolText(character, symbols, noAdvances));
        }
    } else { // glyph numbers of the font
        QRawFont raw = QRawFont::fromFont(qfont);
        if (raw.isValid()) {
            QGlyphRun run;
            run.setRawFont(raw);
            QVector<quint32> indexes;
            QVector<QPointF> at;
            for (std::size_t i = 0; i < glyphs.size(); ++i) {
                indexes.append(glyphs[i]);
                at.append(positions[qsizetype(i)] * scale);
            }
            run.setGlyphIndexes(indexes);
            run.setPositions(at);
            run.setUnderline(font->underline);
            run.setStrikeOut(font->strikeOut);
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    painter.restore();
}

} // namespace pictures::metafile::emfplus
