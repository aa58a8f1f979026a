#pragma once

// The objects of an EMF+ file's object table: brushes, pens with the ends of
// their lines (the plain caps, the anchors drawn over the end point, and caps
// of the file's own shape), paths, fonts, string formats and images.

#include "emfplus_path_gradient.h"
#include "nested_metafile.h"

#include <QBrush>
#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVector>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace pictures::metafile::emfplus {

enum class CapKind : std::uint8_t {
    Flat,
    Square,
    Round,
    Triangle,
    SquareAnchor,
    RoundAnchor,
    DiamondAnchor,
    ArrowAnchor,
    Custom,
};

// A cap of the file's own shape. Its paths are in units of the pen's width
// times widthScale, with the end of the line at the origin and the y axis
// pointing out of the line.
struct PlusCustomCap {
    QPainterPath fill;
    QPainterPath line; // stroked with the pen's width
    double baseInset = 0; // the line stops this far short of its end
    double widthScale = 1;
    CapKind strokeStart = CapKind::Flat; // the ends of `line`
    CapKind strokeEnd = CapKind::Flat;
    Qt::PenJoinStyle strokeJoin = Qt::MiterJoin;
    double strokeMiterLimit = 10;
};

struct PlusLineCap {
    CapKind kind = CapKind::Flat;
    std::shared_ptr<const PlusCustomCap> custom; // for CapKind::Custom
};

struct PlusBrush {
    QBrush brush; // in world units: its transform is applied before the picture's
    // A path gradient, which QBrush cannot hold: fills paint it at the
    // picture's resolution, while lines and text draw with `brush`, a
    // texture of it.
    std::shared_ptr<const PathGradient> pathGradient;
    // A texture that is not repeated: nothing outside this, in brush space.
    std::optional<QRectF> clampTo;
    // A hatch: its 8 x 8 pattern in pixels of the picture, whatever the transform.
    bool inPixels = false;
};

struct PlusPen {
    PlusBrush brush;
    double width = 1; // world units; 0: one pixel
    PlusLineCap startCap;
    PlusLineCap endCap;
    CapKind dashCap = CapKind::Flat; // both ends of every dash: flat, round or triangle
    Qt::PenJoinStyle join = Qt::MiterJoin;
    double miterLimit = 10;
    QVector<qreal> dashes; // in widths; empty: solid
    double dashOffset = 0;
    // Bands across the width, as pairs of fractions from one edge; empty: one band.
    QVector<qreal> compound;
    bool inset = false; // closed figures are drawn inside their outline
    QTransform transform;
};

struct PlusFont {
    QString family;
    double emSize = 12; // world units
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct PlusStringFormat {
    int alignment = 0; // near, centre, far
    int lineAlignment = 0;
    bool rightToLeft = false;
    bool noWrap = false;
};

struct PlusImage {
    QImage image;
    // A metafile instead of a bitmap (image is null): drawn at the size it is shown.
    std::shared_ptr<const NestedMetafile> metafile;
    // A picture file (PNG, JPEG and the like) instead of a bitmap (image is
    // null): decoded when it is drawn, within the size it is drawn at.
    std::shared_ptr<const QByteArray> picture;
    QSize pictureSize;
};

using PlusObject = std::variant<std::monostate, PlusBrush, PlusPen, QPainterPath, PlusFont,
    PlusStringFormat, PlusImage>;

} // namespace pictures::metafile::emfplus
