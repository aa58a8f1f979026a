#pragma once

// The types of EMF+ records and objects, and the bits of the records' flags
// that more than one part of the player reads.

#include <cstddef>
#include <cstdint>

namespace pictures::metafile::emfplus {

// Record types.
enum : std::uint16_t {
    Header = 0x4001,
    EndOfFile = 0x4002,
    GetDC = 0x4004,
    Object = 0x4008,
    Clear = 0x4009,
    FillRects = 0x400A,
    DrawRects = 0x400B,
    FillPolygon = 0x400C,
    DrawLines = 0x400D,
    FillEllipse = 0x400E,
    DrawEllipse = 0x400F,
    FillPie = 0x4010,
    DrawPie = 0x4011,
    DrawArc = 0x4012,
    FillRegion = 0x4013,
    FillPath = 0x4014,
    DrawPath = 0x4015,
    FillClosedCurve = 0x4016,
    DrawClosedCurve = 0x4017,
    DrawCurve = 0x4018,
    DrawBeziers = 0x4019,
    DrawImage = 0x401A,
    DrawImagePoints = 0x401B,
    DrawString = 0x401C,
    SetAntiAliasMode = 0x401E,
    SetTextRenderingHint = 0x401F,
    SetPixelOffsetMode = 0x4022,
    SetCompositingMode = 0x4023,
    Save = 0x4025,
    Restore = 0x4026,
    BeginContainer = 0x4027,
    BeginContainerNoParams = 0x4028,
    EndContainer = 0x4029,
    SetWorldTransform = 0x402A,
    ResetWorldTransform = 0x402B,
    MultiplyWorldTransform = 0x402C,
    TranslateWorldTransform = 0x402D,
    ScaleWorldTransform = 0x402E,
    RotateWorldTransform = 0x402F,
    SetPageTransform = 0x4030,
    ResetClip = 0x4031,
    SetClipRect = 0x4032,
    SetClipPath = 0x4033,
    SetClipRegion = 0x4034,
    OffsetClip = 0x4035,
    DrawDriverString = 0x4036,
    StrokeFillPath = 0x4037,
};

enum : int { ObjBrush = 1, ObjPen, ObjPath, ObjRegion, ObjImage, ObjFont, ObjStringFormat };

constexpr std::uint16_t kSolidColour = 0x8000; // S: the brush is a colour, not an object
constexpr std::uint16_t kCompressed = 0x4000; // C: 16-bit integer coordinates
constexpr std::uint16_t kRelative = 0x0800; // P: relative points (not drawn)
constexpr std::uint16_t kAppend = 0x2000; // A: the transform applies after the current one
constexpr std::uint16_t kClosed = 0x2000; // L: DrawLines closes the figure
constexpr std::size_t kRecordHead = 12;

} // namespace pictures::metafile::emfplus
