#pragma once

// The types of EMF+ records and objects, and the bits of the records' flags
// that more than one part of the player reads.

#include <cstddef>
#include <cstdint>

namespace pictures::metafile::emfplus {

// Record types.
constexpr std::uint16_t kFirstRecordType = 0x4000;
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

// Bits of a record's flags; which of them a record has depends on its type.
constexpr std::uint16_t kSolidColour = 0x8000; // S: the brush is a colour, not an object
constexpr std::uint16_t kContinued = 0x8000; // C (Object): the object goes on in the next record
constexpr std::uint16_t kCompressed = 0x4000; // C: 16-bit integer coordinates
constexpr std::uint16_t kAppend = 0x2000; // A: the transform applies after the current one
constexpr std::uint16_t kClosed = 0x2000; // L: DrawLines closes the figure
constexpr std::uint16_t kWindingFill = 0x2000; // W: a closed curve filled by the winding rule
constexpr std::uint16_t kRelative = 0x0800; // P: relative points (not drawn)
constexpr std::uint16_t kAntialiased = 0x0001; // SetAntiAliasMode: shapes are smoothed

// Fields of a record's flags.
constexpr std::uint16_t kObjectId = 0x00FF; // the object a record makes or draws with
constexpr std::uint16_t kSetting = 0x00FF; // the mode, hint or unit a setting record sets
constexpr std::uint16_t kObjectType = 0x7F00; // (Object) the kind of object, from bit 8
constexpr std::uint16_t kCombineMode = 0x0F00; // (SetClip...) how the clips combine, from bit 8

// Bits of a path object's flags, besides kCompressed and kRelative.
constexpr std::uint32_t kRunLengthTypes = 0x1000; // R: the point types are run-length coded

// A path point's type byte.
constexpr std::uint8_t kPointKind = 0x07; // its low bits: what the point is
constexpr int kStartPoint = 0; // starts a figure
constexpr int kBezierPoint = 3; // the first of three: two control points and the end
constexpr std::uint8_t kCloseFigure = 0x80; // the figure is closed after this point

// Bits of a gradient or texture brush's data flags: which optional fields follow.
constexpr std::uint32_t kBoundaryPath = 0x01; // a path gradient's boundary is a path, not points
constexpr std::uint32_t kBrushTransform = 0x02; // a transform of the brush
constexpr std::uint32_t kPresetColours = 0x04; // colours at positions along the gradient
constexpr std::uint32_t kBlendFactors = 0x08; // the end colour's share at positions
constexpr std::uint32_t kFocusScales = 0x40; // a path gradient's centre colour widened

constexpr std::size_t kRecordHead = 12;

} // namespace pictures::metafile::emfplus
