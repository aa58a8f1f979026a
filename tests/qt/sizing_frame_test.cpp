// The drawn sizing frame as geometry: which edges a press moves, the cursor
// over them, and the resize the window follows itself. No window is shown.

#include "named_case.h"
#include "qt/sizing_frame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using qtui::sizingFrameEdgesAt;
using test_support::PrintTo;

// A window of 400 × 300 pixels with a 4-pixel frame: corners reach 16
// pixels along each edge.
const QSize window(400, 300);
// The points table expects columns 0 to 3 on the left and 396 to 399 on the right to count as
// frame, with column 4 already inside.
constexpr int frame = 4;

struct EdgeCase {
    // Becomes the suffix of the test's name, so it must be unique in its table and hold just
    // letters, digits or underscores.
    const char *name;
    QPoint point;
    Qt::Edges edges;
    // Compared only when the point is on an edge; the arrow in the rows with no edge is a
    // placeholder.
    Qt::CursorShape cursor;
};

class SizingFrameEdges : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(SizingFrameEdges, NameTheEdgesAPressMoves)
{
    const EdgeCase &c = GetParam();
    const Qt::Edges edges = sizingFrameEdgesAt(c.point, window, frame);
    EXPECT_EQ(edges, c.edges);
    if (edges) {
        // Opposite corners share a cursor: SizeFDiagCursor for top left and bottom right,
        // SizeBDiagCursor for the other two.
        EXPECT_EQ(qtui::sizingCursorFor(edges), c.cursor);
    }
}

// Default-constructed flags have no bit set, which is how a point off the frame is reported.
const Qt::Edges none;
const Qt::Edges topLeft = Qt::TopEdge | Qt::LeftEdge;
const Qt::Edges bottomRight = Qt::BottomEdge | Qt::RightEdge;
const Qt::Edges topRight = Qt::TopEdge | Qt::RightEdge;
const Qt::Edges bottomLeft = Qt::BottomEdge | Qt::LeftEdge;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Points, SizingFrameEdges, ::testing::Values(
    EdgeCase{"Inside",                       {200, 150}, none,            Qt::ArrowCursor},
    EdgeCase{"JustInsideTheInnerEdge",       {4, 150},   none,            Qt::ArrowCursor},
    EdgeCase{"LeftEdge",                     {0, 150},   Qt::LeftEdge,    Qt::SizeHorCursor},
    EdgeCase{"LeftEdgeInnermostPixel",       {3, 150},   Qt::LeftEdge,    Qt::SizeHorCursor},
    EdgeCase{"RightEdge",                    {399, 150}, Qt::RightEdge,   Qt::SizeHorCursor},
    EdgeCase{"RightEdgeInnermostPixel",      {396, 150}, Qt::RightEdge,   Qt::SizeHorCursor},
    EdgeCase{"TopEdge",                      {200, 0},   Qt::TopEdge,     Qt::SizeVerCursor},
    EdgeCase{"BottomEdge",                   {200, 299}, Qt::BottomEdge,  Qt::SizeVerCursor},
    EdgeCase{"TopLeftCorner",                {0, 0},     topLeft,         Qt::SizeFDiagCursor},
    EdgeCase{"TopEdgeNearTheLeftCorner",     {15, 1},    topLeft,         Qt::SizeFDiagCursor},
    EdgeCase{"TopEdgePastTheCornerGrip",     {16, 1},    Qt::TopEdge,     Qt::SizeVerCursor},
    EdgeCase{"LeftEdgeNearTheTopCorner",     {1, 15},    topLeft,         Qt::SizeFDiagCursor},
    EdgeCase{"LeftEdgePastTheCornerGrip",    {1, 16},    Qt::LeftEdge,    Qt::SizeHorCursor},
    EdgeCase{"BottomRightCorner",            {399, 299}, bottomRight,     Qt::SizeFDiagCursor},
    EdgeCase{"BottomEdgeNearTheRightCorner", {384, 298}, bottomRight,     Qt::SizeFDiagCursor},
    EdgeCase{"TopRightCorner",               {399, 0},   topRight,        Qt::SizeBDiagCursor},
    EdgeCase{"BottomLeftCorner",             {0, 299},   bottomLeft,      Qt::SizeBDiagCursor},
    EdgeCase{"RightEdgeNearTheBottomCorner", {398, 284}, bottomRight,     Qt::SizeFDiagCursor}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(SizingFrame, AWindowWithoutAFrameHasNoEdges)
{
    // With a 4-pixel frame these same two points give the top left corner and the right edge, so
    // the zero width alone must turn them off.
    EXPECT_EQ(sizingFrameEdgesAt({ 0, 0 }, window, 0), none);
    EXPECT_EQ(sizingFrameEdgesAt({ 399, 150 }, window, 0), none);
}

TEST(SizingFrame, AWideFrameReachesAsFarAsItsCorners)
{
    // With a frame wider than the corner grips the corners are as wide as it.
    EXPECT_EQ(sizingFrameEdgesAt({ 19, 5 }, window, 20), topLeft);
    // Column 20 is the first one past a 20-pixel corner, while row 5 is still within the top
    // frame, so only the top edge is left.
    EXPECT_EQ(sizingFrameEdgesAt({ 20, 5 }, window, 20), Qt::Edges(Qt::TopEdge));
}

// The window at (100, 50), 400 × 300, pressed on an edge at (500, 200) and
// dragged by (dx, dy).
struct ResizeCase {
    const char *name;
    Qt::Edges edges;
    // An offset from the press, not a position. The part along the edge must have no effect: {30,
    // 99} on the right edge widens 400 to 430 and leaves the height at 300.
    QPoint moved;
    // The side opposite the dragged edge stays put, even when the drag goes past it. Dragging the
    // left edge by 1000 stops at a width of 9, so x is 491 and the right side is still at 100 +
    // 400 = 500.
    QRect expected;
};

class ManualResize : public ::testing::TestWithParam<ResizeCase> { };

TEST_P(ManualResize, MovesThePressedEdgesWithThePointer)
{
    const ResizeCase &c = GetParam();
    // The qualifier is needed: unqualified, the name would mean the test fixture.
    qtui::ManualResize resize;
    EXPECT_FALSE(resize.active());
    // Shared by all the cases, even those that drag the top, left or bottom edge, so the result
    // has to depend on the offset from this point and not on where it lies.
    const QPoint pressedAt(500, 200);
    resize.start(c.edges, QRect(100, 50, 400, 300), pressedAt, frame);
    EXPECT_TRUE(resize.active());
    EXPECT_EQ(resize.geometryAt(pressedAt), QRect(100, 50, 400, 300)) << "no move, no change";
    // Asked of the same resize after the call above, so each answer must be worked out from the
    // starting rectangle and the pointer's present position.
    EXPECT_EQ(resize.geometryAt(pressedAt + c.moved), c.expected);
    resize.stop();
    EXPECT_FALSE(resize.active());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Drags, ManualResize, ::testing::Values(
    ResizeCase{"RightEdgeOut",            Qt::RightEdge,  {30, 99},   QRect(100, 50, 430, 300)},
    ResizeCase{"LeftEdgeIn",              Qt::LeftEdge,   {50, -7},   QRect(150, 50, 350, 300)},
    ResizeCase{"TopEdgeUp",               Qt::TopEdge,    {5, -20},   QRect(100, 30, 400, 320)},
    ResizeCase{"BottomEdgeDown",          Qt::BottomEdge, {0, 40},    QRect(100, 50, 400, 340)},
    ResizeCase{"TopLeftCornerOut",        topLeft,        {-10, -20}, QRect(90, 30, 410, 320)},
    ResizeCase{"BottomRightCornerIn",     bottomRight,    {-100, -50}, QRect(100, 50, 300, 250)},
    ResizeCase{"LeftEdgePastTheRight",    Qt::LeftEdge,   {1000, 0},  QRect(491, 50, 9, 300)},
    ResizeCase{"RightEdgePastTheLeft",    Qt::RightEdge,  {-1000, 0}, QRect(100, 50, 9, 300)},
    ResizeCase{"TopEdgePastTheBottom",    Qt::TopEdge,    {0, 1000},  QRect(100, 341, 400, 9)},
    ResizeCase{"BottomEdgePastTheTop",    Qt::BottomEdge, {0, -1000}, QRect(100, 50, 400, 9)}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
