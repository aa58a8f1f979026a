/*
 * Works out the resizing of a borderless window as plain arithmetic on points and rectangles. A
 * position in the window becomes a set of edges, and those edges select a cursor shape or, once
 * given to ManualResize::start, the sides that geometryAt moves. geometryAt depends on the values
 * start stored and changes none of them.
 */
#include "sizing_frame.h"

#include <algorithm>

namespace qtui {

Qt::Edges sizingFrameEdgesAt(QPoint p, QSize window, int framePixels)
{
    if (framePixels <= 0)
        return {};
    const int width = window.width();
    const int height = window.height();
    // Corners reach along the edges, as the grips of a system frame do.
    const int corner = std::max(16, framePixels);
    Qt::Edges edges;
    const bool inFrame = p.x() < framePixels || p.y() < framePixels || p.x() >= width - framePixels
        || p.y() >= height - framePixels;
    if (!inFrame)
        return {};
    // With a 4-pixel frame in a 200x100 window the corner reach is 16: (10, 2) gives left and top,
    // while (100, 2) gives top alone.
    if (p.x() < corner)
        edges |= Qt::LeftEdge;
    if (p.x() >= width - corner)
        edges |= Qt::RightEdge;
    if (p.y() < corner)
        edges |= Qt::TopEdge;
    if (p.y() >= height - corner)
        edges |= Qt::BottomEdge;
    // Along an edge away from the corners only that edge moves.
    if (p.x() >= framePixels && p.x() < width - framePixels
        && (p.y() < framePixels || p.y() >= height - framePixels) && p.x() >= corner
        && p.x() < width - corner)
        edges &= ~(Qt::LeftEdge | Qt::RightEdge);
    if (p.y() >= framePixels && p.y() < height - framePixels
        && (p.x() < framePixels || p.x() >= width - framePixels) && p.y() >= corner
        && p.y() < height - corner)
        edges &= ~(Qt::TopEdge | Qt::BottomEdge);
    return edges;
}

Qt::CursorShape sizingCursorFor(Qt::Edges edges)
{
    if ((edges & Qt::LeftEdge && edges & Qt::TopEdge)
        || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if ((edges & Qt::RightEdge && edges & Qt::TopEdge)
        || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    if (edges & (Qt::TopEdge | Qt::BottomEdge))
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

// Measures from the geometry and pointer stored at the start, not from the last result, so
// repeated calls cannot accumulate error and a pointer moved back restores the original rectangle.
QRect ManualResize::geometryAt(QPoint pointer) const
{
    const QPoint d = pointer - pointer_;
    QRect g = start_;
    // QRect::right() is left + width - 1, and setLeft leaves it in place. For left 100, width 200
    // and a 4-pixel frame, left stops at 299 - 8 = 291, which leaves a width of 9.
    if (edges_ & Qt::LeftEdge)
        g.setLeft(std::min(g.left() + d.x(), g.right() - 2 * framePixels_));
    if (edges_ & Qt::RightEdge)
        g.setRight(std::max(g.right() + d.x(), g.left() + 2 * framePixels_));
    if (edges_ & Qt::TopEdge)
        g.setTop(std::min(g.top() + d.y(), g.bottom() - 2 * framePixels_));
    if (edges_ & Qt::BottomEdge)
        g.setBottom(std::max(g.bottom() + d.y(), g.top() + 2 * framePixels_));
    return g;
}

} // namespace qtui
