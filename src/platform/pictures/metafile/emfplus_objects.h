#pragma once

// The ends of an EMF+ pen's lines: the plain caps, the anchors drawn over
// the end point, and caps of the file's own shape.

#include <QPainterPath>

#include <cstdint>
#include <memory>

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

} // namespace pictures::metafile::emfplus
