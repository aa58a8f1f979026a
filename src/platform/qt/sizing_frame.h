#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

namespace qtui {

// The drawn sizing frame of a borderless window, as geometry alone: which
// edges a press moves, the cursor that says so, and the resize that follows
// the pointer where the window manager offers no system resize. Like the
// move loop (move_loop.h) it moves the real window; unlike it, it needs no
// display to be tested.

// The edges a point of the window (in its own pixels) lies on: none inside
// the frame's inner edge; corners reach along the edges as a system frame's
// grips do.
Qt::Edges sizingFrameEdgesAt(QPoint point, QSize window, int framePixels);

// The resize cursor for the edges (Qt::ArrowCursor for none).
Qt::CursorShape sizingCursorFor(Qt::Edges edges);

// The resize the window follows itself: the edges pressed move with the
// pointer; the window never shrinks below its frame on both sides.
class ManualResize {
public:
    void start(Qt::Edges edges, QRect geometry, QPoint pointer, int framePixels)
    {
        edges_ = edges;
        start_ = geometry;
        pointer_ = pointer;
        framePixels_ = framePixels;
    }
    bool active() const { return bool(edges_); }
    void stop() { edges_ = {}; }
    // The window's geometry with the pointer at pointer (global pixels).
    QRect geometryAt(QPoint pointer) const;

private:
    Qt::Edges edges_;
    QRect start_;
    QPoint pointer_;
    int framePixels_ = 0;
};

} // namespace qtui
