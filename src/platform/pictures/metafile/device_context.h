#pragma once

#include "gdi_objects.h"
#include "playback_limits.h"
#include "symbol_fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <optional>
#include <vector>

namespace pictures::metafile {

struct ShapedText;

// GDI constants the player shares between WMF and EMF.
namespace gdi {
enum MapMode {
    MmText = 1,
    MmLoMetric,
    MmHiMetric,
    MmLoEnglish,
    MmHiEnglish,
    MmTwips,
    MmIsotropic,
    MmAnisotropic
};
// Raster operations of pens and brushes (R2_*).
enum Rop2 {
    R2Black = 1,
    R2NotMergePen,
    R2MaskNotPen,
    R2NotCopyPen,
    R2MaskPenNot,
    R2Not,
    R2XorPen,
    R2NotMaskPen,
    R2MaskPen,
    R2NotXorPen,
    R2Nop,
    R2MergeNotPen,
    R2CopyPen,
    R2MergePenNot,
    R2MergePen,
    R2White
};
enum BkMode { Transparent = 1, Opaque = 2 };
enum FillMode { Alternate = 1, Winding = 2 };
enum RegionMode { RgnAnd = 1, RgnOr, RgnXor, RgnDiff, RgnCopy };
enum PenStyle : std::uint32_t {
    PsSolid = 0,
    PsDash,
    PsDot,
    PsDashDot,
    PsDashDotDot,
    PsNull,
    PsInsideFrame,
    PsUserStyle,
    PsAlternate
};
enum BrushStyle : std::uint32_t {
    BsSolid = 0,
    BsNull = 1,
    BsHatched = 2,
    BsPattern = 3,
    BsDibPattern = 5,
    BsDibPatternPt = 6
};
inline constexpr std::uint32_t PsStyleMask = 0x0F;
inline constexpr std::uint32_t PsEndCapMask = 0xF00;
inline constexpr std::uint32_t PsEndCapSquare = 0x100;
inline constexpr std::uint32_t PsEndCapFlat = 0x200;
inline constexpr std::uint32_t PsJoinMask = 0xF000;
inline constexpr std::uint32_t PsJoinBevel = 0x1000;
inline constexpr std::uint32_t PsJoinMiter = 0x2000;
inline constexpr std::uint32_t PsGeometric = 0x10000;
// Text alignment (TA_*).
inline constexpr std::uint32_t TaUpdateCp = 1;
inline constexpr std::uint32_t TaHorizontalMask = 6;
inline constexpr std::uint32_t TaRight = 2;
inline constexpr std::uint32_t TaCenter = 6;
inline constexpr std::uint32_t TaVerticalMask = 24;
inline constexpr std::uint32_t TaBottom = 8;
inline constexpr std::uint32_t TaBaseline = 24;
inline constexpr std::uint32_t TaRtlReading = 0x100;
// ExtTextOut options (ETO_*).
inline constexpr std::uint32_t EtoOpaque = 2;
inline constexpr std::uint32_t EtoClipped = 4;
inline constexpr std::uint32_t EtoRtlReading = 0x80;
inline constexpr std::uint32_t EtoPdy = 0x2000;
} // namespace gdi

// Everything a GDI device context remembers, and what SaveDC saves.
struct DcState {
    int mapMode = gdi::MmText;
    QPointF windowOrg;
    QSizeF windowExt { 1, 1 };
    QPointF viewportOrg;
    QSizeF viewportExt { 1, 1 };
    QTransform world; // EMF world transform, logical to page space

    GdiPen pen;
    GdiBrush brush;
    GdiFont font;
    GdiPalette palette;

    GdiColor textColor;
    GdiColor bkColor = GdiColor::rgb(255, 255, 255);
    int bkMode = gdi::Opaque;
    std::uint32_t textAlign = 0;
    int polyFillMode = gdi::Alternate;
    int rop2 = gdi::R2CopyPen;
    double miterLimit = 10;
    bool arcClockwise = false;
    double textCharExtra = 0;

    std::optional<QPainterPath> clip; // image pixels; none: the whole picture
    QPointF currentPosition; // logical units
};

// The shared device-context model: mapping, saved states, objects in use,
// clipping and the GDI path, drawn onto a QPainter in image pixels.
class DeviceContext {
public:
    // deviceToImage maps the file's device space onto the picture; of the
    // picture only drawnArea is drawn (the part a view shows; null: all of
    // it), and the painter draws in the whole picture's pixels.
    DeviceContext(QPainter &painter, QSize imageSize, const QTransform &deviceToImage,
        double deviceUnitsPerMillimetre, WorkBudget &budget, const QRect &drawnArea = QRect());

    DcState &state() { return state_; }
    const DcState &state() const { return state_; }
    WorkBudget &budget() { return budget_; }
    // Makes a pen, brush, font or palette current; false for any other
    // object (a region, which each format selects its own way).
    bool selectObject(const GdiObject &object);

    // Mapping.
    void setMapMode(int mode);
    void setWindowOrg(QPointF org);
    void setWindowExt(QSizeF ext);
    void setViewportOrg(QPointF org);
    void setViewportExt(QSizeF ext);
    void setWorldTransform(const QTransform &world);
    const QTransform &logicalToImage() const { return logicalToImage_; }
    const QTransform &deviceToImage() const { return deviceToImage_; }
    QPointF toImage(QPointF logical) const { return logicalToImage_.map(logical); }
    double lineScale() const; // image pixels per logical unit, for widths

    // Saved states.
    void saveState();
    void restoreState(int which); // negative: relative to the top

    // Colours as drawn, with palette indices resolved.
    QColor color(GdiColor c) const;

    // Shapes in logical units; inside BeginPath they go into the path instead.
    void drawShape(const QPainterPath &logical, bool fill, bool stroke);
    void drawPolyline(const QPolygonF &logical);
    void moveTo(QPointF logical);
    void lineTo(QPointF logical);
    void polylineTo(const QPolygonF &logical);
    void polyBezierTo(const QPolygonF &logical);
    void fillImagePath(const QPainterPath &image, const GdiBrush &brush);
    void strokeImagePath(const QPainterPath &image);
    void fillGradient(const QPainterPath &image, const QGradient &gradient);

    // The GDI path of EMF.
    void beginPath();
    void endPath();
    void abortPath();
    void closeFigure();
    void fillPath(bool fill, bool stroke);
    bool inPath() const { return inPath_; }
    void widenPath();
    void selectClipPath(int mode);

    // Clipping, in logical units or image pixels.
    void intersectClipRect(const QRectF &logical);
    void excludeClipRect(const QRectF &logical);
    void combineClip(const std::optional<QPainterPath> &image, int mode);
    void offsetClip(QPointF logicalOffset);

    // Text at a logical reference point; advances in logical units, may be empty.
    // In the advanced graphics mode the glyphs turn by the font's orientation
    // apart from the baseline's escapement.
    void drawText(QPointF logical, const QString &text, const QVector<double> &advances,
        std::uint32_t options, const std::optional<QRectF> &logicalRect,
        bool advancedGraphics = false);

    // A bitmap onto a logical rectangle with a raster operation.
    void drawBitmap(const QImage &bitmap, const QRectF &sourcePixels, const QRectF &logicalDest,
        std::uint32_t rop, bool sourceHasAlpha = false);
    // A rectangle filled by a raster operation with the brush alone (PatBlt).
    void patternBlt(const QRectF &logicalDest, std::uint32_t rop);

    QPainterPath arcShape(const QRectF &box, QPointF start, QPointF end, int kind) const;

    // Draws the fill still held back (see held_); the players call it once
    // the last record is played.
    void finish();

    // For EMF+ records, which draw with their own state straight onto the
    // painter: anything the DC still holds back is drawn first. The caller
    // saves and restores the painter around its drawing.
    QPainter &painterForOwnDrawing();
    QSize imageSize() const { return imageSize_; }
    // The size a bitmap of `full` pixels is decoded at when its part
    // `source` is drawn over `logicalDest`, its pixels counted in the file's
    // image budget.
    QSize admitBitmap(QSize full, const QRectF &source, const QRectF &logicalDest);
    // The part of the picture that is drawn: what is outside it costs nothing.
    const QRect &drawnArea() const { return drawn_; }
    // Whether a shape in image pixels may be drawn anti-aliased (and its cost
    // counted), and the shape cut down to a frame around the picture.
    bool admitShape(const QPainterPath &image, double strokeWidth);
    QPainterPath withinGuard(const QPainterPath &image) const;
    QRectF guardRect() const;

private:
    // A solid copy-mode polygon fill waits until the next drawing: when that
    // is a polygon sharing an edge with it (gradient strips), both are drawn
    // aliased, as GDI draws them, so the edge they share shows no seam.
    struct HeldFill {
        QPainterPath image;
        QColor color;
        bool aliased = false;
        int pieces = 0; // single figures joined so far; 0: not joinable
    };
    // A grey bitmap ORed in (SRCPAINT) waits for the next drawing: when that
    // is a bitmap ANDed in at the same place, the two are one picture with
    // the first as its alpha.
    struct HeldMask {
        QImage mask;
        QRectF source;
        QRectF logicalDest;
        QTransform transform; // logical to image when it was drawn
    };
    void flushHeld(); // held fills and masks
    void drawBitmapNow(const QImage &bitmap, const QRectF &sourcePixels, const QRectF &logicalDest,
        std::uint32_t rop, bool sourceHasAlpha = false);
    // XOR drawing: an XOR run that starts after other drawing opens, the next
    // one closes; copy-mode fills between them are drawn aliased, so the
    // strips XORed twice over a shape painted in between cancel exactly.
    void noteRaster();
    bool xorRunOpen() const { return xorRuns_ % 2 == 1; }

    void updateTransform();
    QPen makePen(const GdiPen &pen) const;
    bool tooManyDashes(const QPainterPath &image, const QPen &pen) const;
    QBrush makeBrush(const GdiBrush &brush) const;
    QFont makeFont(const GdiFont &font, double pixelHeight, SymbolFont symbols) const;
    // The steps of drawText.
    struct TextLine;
    bool fillAndClipTextBox(
        std::uint32_t options, const std::optional<QRectF> &logicalRect, bool empty);
    QFont textFont(
        const GdiFont &gf, QPointF logical, SymbolFont symbols, double &pixelHeight) const;
    ShapedText shapeLine(const QString &text, const QVector<double> &advances,
        std::uint32_t options, const QFont &font, SymbolFont symbols, double advanceScale);
    void addTextOutlines(const TextLine &line);
    void paintText(
        const TextLine &line, std::uint32_t options, const std::optional<QRectF> &logicalRect);
    bool applyRop2(QColor &color); // false: draw nothing
    void applyClip();

    QPainter &painter_;
    QSize imageSize_;
    QRect drawn_;
    QTransform deviceToImage_;
    double deviceUnitsPerMm_;
    WorkBudget &budget_;

    DcState state_;
    std::vector<DcState> saved_;
    QTransform logicalToImage_;

    bool inPath_ = false;
    bool figureOpen_ = false;
    QPainterPath path_; // image pixels

    std::optional<HeldFill> held_;
    std::optional<HeldMask> heldMask_;
    int xorRuns_ = 0;
    bool lastWasXor_ = false;
};

} // namespace pictures::metafile
