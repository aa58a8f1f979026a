#pragma once

// Path-gradient brushes of EMF+: the colour runs from a centre point to each
// point of a boundary, the boundary given as points or as a path. Painted as
// a fan of triangles from the centre, one to each edge of the boundary, the
// colour inside each triangle interpolated between the centre's and the two
// boundary points'; blend factors or preset colours bend the way from the
// boundary (0) to the centre (1), focus scales widen the centre's colour to
// a copy of the boundary scaled about the centre.
//
// The fan is drawn into a picture of at most kMaxGradientPixels, no finer
// than the picture it lands on; a boundary of more than kMaxGradientEdges
// edges is thinned to that many.

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace pictures::metafile {
class WorkBudget;
}

namespace pictures::metafile::emfplus {

class Reader;

inline constexpr int kMaxGradientEdges = 4096;
inline constexpr std::int64_t kMaxGradientPixels = 1 << 20;

// The points of an EMF+ path as stored, with each point's type byte.
struct PathPoints {
    QPolygonF points;
    std::vector<std::uint8_t> types;
};

struct PathGradient {
    // The boundary: closed figures of straight edges in brush space (curves
    // flattened), each point with its colour.
    std::vector<QPolygonF> figures;
    std::vector<std::vector<QColor>> colours;
    QPointF centre;
    QColor centreColour;
    // The centre's colour fills the boundary scaled by these about the centre.
    double focusX = 0;
    double focusY = 0;
    // From the boundary (0) to the centre (1): the centre colour's share at
    // each position, or colours that take the place of centre and boundary.
    std::vector<std::pair<double, double>> blend;
    std::vector<std::pair<double, QColor>> preset;
    int wrap = 4; // tile, flip x, flip y, flip both, clamp (nothing outside the boundary)
    QTransform transform; // brush space to world
    QRectF bounds; // of the boundary, brush space
};

// A tile followed by its mirror images across, down or both, as the
// flipping wrap modes repeat it; the tile itself when neither.
QImage flippedTile(const QImage &tile, bool acrossFlipped, bool downFlipped);

// Reads a path-gradient brush's data after its type field. `readPath` reads
// a boundary path's points.
std::optional<PathGradient> readPathGradient(
    Reader &r, const std::function<std::optional<PathPoints>(const char *, std::size_t)> &readPath);

// The gradient as an ordinary brush in world units, drawn once at a
// resolution of its own (at most 512 pixels a side), for the lines and text
// drawn with it; clamped, it repeats only past half its size beyond the
// boundary.
QBrush pathGradientBrush(const PathGradient &gradient, WorkBudget &budget);

// Fills `image` (picture pixels) with the gradient, whose brush space lands
// on the picture through `brushToImage`; `area` is the part of the picture
// that can be drawn on.
void fillPathGradient(QPainter &painter, const QPainterPath &image, const PathGradient &gradient,
    const QTransform &brushToImage, const QRect &area, WorkBudget &budget);

} // namespace pictures::metafile::emfplus
