// EMF+ record types, each played through its handler: one case a type (or a
// pair that works together), against what two pixels of the picture show.

#include "emfplus_test_support.h"
#include "named_case.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace metafile_test;
using test_support::PrintTo;

// Plays EMF+ records into a small picture and reads two of its pixels back. Each case appends
// records to an EmfPlusRecords behind a header; renderPlus wraps them in an EMF comment and draws
// 100 x 100 pixels, and the test wants an exact colour at one point and white at the other. The
// helpers build the data of single records and objects. Objects live in numbered slots, so the
// record that stores a pen, path or region has to come before the one that names its slot.
constexpr std::uint16_t kEndOfFile = 0x4002;
constexpr std::uint16_t kClear = 0x4009;
constexpr std::uint16_t kDrawRects = 0x400B;
constexpr std::uint16_t kDrawEllipse = 0x400F;
constexpr std::uint16_t kFillPie = 0x4010;
constexpr std::uint16_t kDrawPie = 0x4011;
constexpr std::uint16_t kDrawArc = 0x4012;
constexpr std::uint16_t kFillRegion = 0x4013;
constexpr std::uint16_t kDrawPath = 0x4015;
constexpr std::uint16_t kFillClosedCurve = 0x4016;
constexpr std::uint16_t kDrawClosedCurve = 0x4017;
constexpr std::uint16_t kDrawCurve = 0x4018;
constexpr std::uint16_t kDrawBeziers = 0x4019;
constexpr std::uint16_t kBeginContainer = 0x4027;
constexpr std::uint16_t kBeginContainerNoParams = 0x4028;
constexpr std::uint16_t kEndContainer = 0x4029;
constexpr std::uint16_t kSetWorldTransform = 0x402A;
constexpr std::uint16_t kResetWorldTransform = 0x402B;
constexpr std::uint16_t kMultiplyWorldTransform = 0x402C;
constexpr std::uint16_t kScaleWorldTransform = 0x402E;
constexpr std::uint16_t kRotateWorldTransform = 0x402F;
constexpr std::uint16_t kResetClip = 0x4031;
constexpr std::uint16_t kSetClipRect = 0x4032;
constexpr std::uint16_t kSetClipPath = 0x4033;
constexpr std::uint16_t kSetClipRegion = 0x4034;
constexpr std::uint16_t kOffsetClip = 0x4035;

// An object record's flags hold the type from bit 8 and the slot in the low byte: a pen in slot 1
// is written with 0x0201.
constexpr std::uint16_t kPenObject = 0x0200;
constexpr std::uint16_t kPathObject = 0x0300;
constexpr std::uint16_t kRegionObject = 0x0400;
constexpr std::uint16_t kReplace = 0x0000; // the clip's combine mode, from bit 8
constexpr std::uint16_t kIntersect = 0x0100;

// No alpha byte here, because the test masks it off the pixel; 0xFFFF0000 would never match.
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;

struct RecordCase {
    // Doubles as the name of the gtest case, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char *name;
    std::function<void(EmfPlusRecords &)> records;
    QPoint inside;
    QRgb insideColour;
    QPoint outside; // stays white
};

QByteArray fill(float x, float y, float w, float h)
{
    // The first value counts as a colour only when the record's flags carry kSolid; without that
    // bit it would be taken as a brush slot.
    return PlusData().u32(0xFFFF0000u).u32(1).rect(x, y, w, h);
}

// A pen of `width` world units in blue, as object `id`.
void bluePen(EmfPlusRecords &p, std::uint16_t id, float width = 4)
{
    // The zero pen flags say that no optional fields follow, so the brush comes straight after the
    // width. The brush is an object of its own, with its own version and type 0 for a solid
    // colour.
    p.record(kObject, kPenObject | id,
        PlusData().u32(kVersion).u32(0).u32(0).u32(0).f32(width).bytes(
            PlusData().u32(kVersion).u32(0).u32(0xFF0000FFu)));
}

// A closed rectangle as a path object.
QByteArray rectanglePath(float x, float y, float w, float h)
{
    PlusData d;
    d.u32(kVersion).u32(4).u32(0);
    d.f32(x).f32(y).f32(x + w).f32(y).f32(x + w).f32(y + h).f32(x).f32(y + h);
    // Start, line, line, and 0x81: a line that also closes the figure. The closing edge runs up
    // the left side, where draw_path looks; without the 0x80 bit it would not be stroked.
    d.u8(0).u8(1).u8(1).u8(0x81);
    return d;
}

// A region of one rectangle.
QByteArray rectangleRegion(float x, float y, float w, float h)
{
    // The zero counts child nodes: the region is one root node of the rectangle type.
    return PlusData().u32(kVersion).u32(0).u32(0x10000000u).rect(x, y, w, h);
}

PlusData points(std::initializer_list<QPointF> list)
{
    PlusData d;
    // The count is written here, so a caller puts only the fields that precede it in front.
    d.u32(std::uint32_t(list.size()));
    for (QPointF p : list)
        d.f32(float(p.x())).f32(float(p.y()));
    return d;
}

QByteArray translation(float dx, float dy)
{
    // In the order m11, m12, m21, m22, dx, dy this is the identity with an offset: (x, y) goes to
    // (x + dx, y + dy).
    return PlusData().f32(1).f32(0).f32(0).f32(1).f32(dx).f32(dy);
}

class PlusRecordType : public ::testing::TestWithParam<RecordCase> { };

TEST_P(PlusRecordType, IsPlayedByItsHandler)
{
    const RecordCase &c = GetParam();
    EmfPlusRecords plus;
    plus.header(0);
    c.records(plus);

    const QImage image = renderPlus(plus);

    // The comparison is exact, so a probe has to sit clear of the blended edge of a shape.
    EXPECT_EQ(image.pixel(c.inside) & 0xFFFFFF, c.insideColour) << "inside";
    EXPECT_EQ(image.pixel(c.outside) & 0xFFFFFF, 0xFFFFFFu) << "outside";
}

INSTANTIATE_TEST_SUITE_P(EachType, PlusRecordType,
    ::testing::Values(
        // The pie from 0 to 90 degrees, clockwise: its radius to the right is drawn.
        RecordCase { "draw_pie_draws_its_radii",
            [](EmfPlusRecords &p) {
                bluePen(p, 1);
                // The circle has its centre at (50, 50) and a radius of 40. A sweep run the wrong
                // way would lay its second radius over (50, 30), which must stay white.
                p.record(kDrawPie, 1, PlusData().f32(0).f32(90).rect(10, 10, 80, 80));
            },
            { 70, 50 }, kBlue, { 50, 30 } },
        RecordCase { "draw_arc_draws_no_radii",
            [](EmfPlusRecords &p) {
                bluePen(p, 1);
                // Halfway round, the arc passes 50 + 40 * cos 45 = 78.3 in x and y. The white
                // point is on the radius that the pie case finds blue.
                p.record(kDrawArc, 1, PlusData().f32(0).f32(90).rect(10, 10, 80, 80));
            },
            { 78, 78 }, kBlue, { 70, 50 } },
        RecordCase { "draw_ellipse",
            [](EmfPlusRecords &p) {
                bluePen(p, 1);
                // The pen reaches 2 units to either side of the outline, x 8 to 12 at the left; a
                // filled ellipse would colour the centre.
                p.record(kDrawEllipse, 1, PlusData().rect(10, 10, 80, 80));
            },
            { 10, 50 }, kBlue, { 50, 50 } },
        RecordCase { "fill_pie",
            [](EmfPlusRecords &p) {
                // (30, 30) is inside the full ellipse but in the opposite quarter, so ignoring the
                // angles would paint it.
                p.record(kFillPie, kSolid,
                    PlusData().u32(0xFFFF0000u).f32(0).f32(90).rect(0, 0, 100, 100));
            },
            { 70, 70 }, kRed, { 30, 30 } },
        RecordCase { "draw_rects",
            [](EmfPlusRecords &p) {
                bluePen(p, 1);
                p.record(kDrawRects, 1, PlusData().u32(1).rect(20, 20, 60, 60));
            },
            { 20, 50 }, kBlue, { 50, 50 } },
        // Tension 0: the curve runs straight from point to point.
        RecordCase { "fill_closed_curve",
            [](EmfPlusRecords &p) {
                PlusData d;
                d.u32(0xFFFF0000u).f32(0);
                p.record(kFillClosedCurve, kSolid,
                    d.bytes(points({ { 10, 10 }, { 90, 10 }, { 90, 90 }, { 10, 90 } })));
            },
            { 50, 50 }, kRed, { 5, 5 } },
        RecordCase { "draw_closed_curve",
            [](EmfPlusRecords &p) {
                bluePen(p, 1);
                // (10, 50) is on the segment from the last point back to the first, which an open
                // curve would lack.
                p.record(kDrawClosedCurve, 1,
                    PlusData().f32(0).bytes(
                        points({ { 10, 10 }, { 90, 10 }, { 90, 90 }, { 10, 90 } })));
            },
            { 10, 50 }, kBlue, { 50, 50 } },
        // One segment from the first point: the second half is not drawn.
        RecordCase { "draw_curve_draws_its_segments",
            [](EmfPlusRecords &p) {
                bluePen(p, 1);
                // Tension, offset and number of segments come before the counted points.
                p.record(kDrawCurve, 1,
                    PlusData().f32(0).u32(0).u32(1).bytes(
                        points({ { 10, 50 }, { 50, 50 }, { 90, 50 } })));
            },
            { 30, 50 }, kBlue, { 70, 50 } },
        RecordCase { "draw_beziers",
            [](EmfPlusRecords &p) {
                bluePen(p, 1);
                // A start, two control points and an end, all at y = 50, so the curve is a
                // straight line through the probe.
                p.record(
                    kDrawBeziers, 1, points({ { 10, 50 }, { 40, 50 }, { 60, 50 }, { 90, 50 } }));
            },
            { 50, 50 }, kBlue, { 50, 30 } },
        RecordCase { "fill_region",
            [](EmfPlusRecords &p) {
                p.record(kObject, kRegionObject | 3, rectangleRegion(20, 20, 40, 40));
                // 0x8003: the low byte names the region, the top bit makes the data a colour.
                p.record(kFillRegion, kSolid | 3, PlusData().u32(0xFFFF0000u));
            },
            { 40, 40 }, kRed, { 80, 80 } },
        RecordCase { "draw_path",
            [](EmfPlusRecords &p) {
                bluePen(p, 1);
                p.record(kObject, kPathObject | 5, rectanglePath(20, 20, 60, 60));
                // The flags name the path and the data names the pen, unlike kDrawRects, whose
                // flags name the pen.
                p.record(kDrawPath, 5, PlusData().u32(1));
            },
            { 20, 50 }, kBlue, { 50, 50 } },
        // Clear keeps within the clip.
        RecordCase { "clear",
            [](EmfPlusRecords &p) {
                p.record(kSetClipRect, kReplace, PlusData().rect(0, 0, 50, 100));
                p.record(kClear, 0, PlusData().u32(0xFF0000FFu));
            },
            { 25, 50 }, kBlue, { 75, 50 } },
        RecordCase { "set_clip_path",
            [](EmfPlusRecords &p) {
                p.record(kObject, kPathObject | 5, rectanglePath(0, 0, 50, 100));
                // 0x0105 joins the combine mode and the path's slot. No clip was set before, so
                // the intersection is the path itself.
                p.record(kSetClipPath, kIntersect | 5, {});
                p.record(kFillRects, kSolid, fill(0, 0, 100, 100));
            },
            { 25, 50 }, kRed, { 75, 50 } },
        RecordCase { "set_clip_region",
            [](EmfPlusRecords &p) {
                p.record(kObject, kRegionObject | 3, rectangleRegion(50, 0, 50, 100));
                p.record(kSetClipRegion, kIntersect | 3, {});
                p.record(kFillRects, kSolid, fill(0, 0, 100, 100));
            },
            { 75, 50 }, kRed, { 25, 50 } },
        RecordCase { "offset_clip",
            [](EmfPlusRecords &p) {
                p.record(kSetClipRect, kReplace, PlusData().rect(0, 0, 50, 100));
                // The clip moves from x 0 to 50 to x 50 to 100. The fill covers the whole picture,
                // so the clip alone decides what shows.
                p.record(kOffsetClip, 0, PlusData().f32(50).f32(0));
                p.record(kFillRects, kSolid, fill(0, 0, 100, 100));
            },
            { 75, 50 }, kRed, { 25, 50 } },
        RecordCase { "reset_clip",
            [](EmfPlusRecords &p) {
                p.record(kSetClipRect, kReplace, PlusData().rect(0, 0, 10, 10));
                // The fill lies wholly outside the 10 x 10 clip and would vanish if the clip
                // stayed.
                p.record(kResetClip, 0, {});
                p.record(kFillRects, kSolid, fill(50, 50, 40, 40));
            },
            { 70, 70 }, kRed, { 20, 20 } },
        RecordCase { "scale_world_transform",
            [](EmfPlusRecords &p) {
                // The square from 10 to 30 becomes 20 to 60. Unscaled it would cover (15, 15) and
                // miss (50, 50).
                p.record(kScaleWorldTransform, 0, PlusData().f32(2).f32(2));
                p.record(kFillRects, kSolid, fill(10, 10, 20, 20));
            },
            { 50, 50 }, kRed, { 15, 15 } },
        // Rotated by 90 degrees after moving 100 to the right: (x, y) lands on (100 - y, x).
        RecordCase { "rotate_world_transform",
            [](EmfPlusRecords &p) {
                p.record(kSetWorldTransform, 0, translation(100, 0));
                // Flags of 0 put the rotation before the move, so the rectangle lands on x 60 to
                // 100, y 0 to 20. Applied after the move, it would turn the rectangle off the left
                // of the picture.
                p.record(kRotateWorldTransform, 0, PlusData().f32(90));
                p.record(kFillRects, kSolid, fill(0, 0, 20, 40));
            },
            { 80, 10 }, kRed, { 10, 10 } },
        RecordCase { "multiply_world_transform",
            [](EmfPlusRecords &p) {
                p.record(kMultiplyWorldTransform, 0, translation(50, 50));
                p.record(kFillRects, kSolid, fill(0, 0, 20, 20));
            },
            { 60, 60 }, kRed, { 10, 10 } },
        RecordCase { "reset_world_transform",
            [](EmfPlusRecords &p) {
                p.record(kSetWorldTransform, 0, translation(60, 60));
                // Without the reset the square would be drawn from 60 to 80, over the point that
                // must stay white.
                p.record(kResetWorldTransform, 0, {});
                p.record(kFillRects, kSolid, fill(0, 0, 20, 20));
            },
            { 10, 10 }, kRed, { 70, 70 } },
        // Inside the container its source rectangle covers its destination.
        RecordCase { "begin_container_maps_source_onto_destination",
            [](EmfPlusRecords &p) {
                // Destination first, then source, then the container's number: x goes to 50 + x /
                // 2, so the fill of 0 to 100 lands on 50 to 100.
                p.record(kBeginContainer, 0,
                    PlusData().rect(50, 50, 50, 50).rect(0, 0, 100, 100).u32(3));
                p.record(kFillRects, kSolid, fill(0, 0, 100, 100));
            },
            { 75, 75 }, kRed, { 25, 25 } },
        RecordCase { "end_container_restores_what_began",
            [](EmfPlusRecords &p) {
                p.record(kBeginContainerNoParams, 0, PlusData().u32(4));
                p.record(kSetWorldTransform, 0, translation(60, 60));
                // The number matches the one given at the beginning. If the inner transform
                // outlived the container, the fill would land on 60 to 90 and cover (75, 75).
                p.record(kEndContainer, 0, PlusData().u32(4));
                p.record(kFillRects, kSolid, fill(0, 0, 30, 30));
            },
            { 15, 15 }, kRed, { 75, 75 } },
        // Types without a handler, known or not, are passed over.
        RecordCase { "types_without_a_handler_change_nothing",
            [](EmfPlusRecords &p) {
                p.record(kEndOfFile, 0, {});
                p.record(0x403A, 0x00FF, PlusData().u32(1).u32(2)); // beyond the last handled
                // This record and the next carry the data of a blue fill over the whole picture,
                // so taking either for a fill would colour (75, 75).
                p.record(0x4040, 0, PlusData().u32(0xFF0000FFu).u32(1).rect(0, 0, 100, 100));
                p.record(0x7001, kSolid, PlusData().u32(0xFF0000FFu).u32(1).rect(0, 0, 100, 100));
                // Shows that the records after an unhandled one, even after kEndOfFile, are still
                // found and played.
                p.record(kFillRects, kSolid, fill(0, 0, 50, 50));
            },
            { 25, 25 }, kRed, { 75, 75 } }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
