/*
 * Supplies the numbers and colour packing the tests need to write WMF and EMF records by hand. The
 * two formats number the same operation differently, so a name such as Polygon exists in both
 * namespaces and only fits files of its own format. Colours start as 0xRRGGBB in both: colorLow
 * and colorHigh split one into two WMF words, colorRef packs it into one EMF value.
 */
#pragma once

// Record numbers the tests write, named as the file formats name them.

#include <cstdint>

namespace metafile_test {

namespace wmf {
constexpr std::uint16_t SetBkMode = 0x0102;
constexpr std::uint16_t SetMapMode = 0x0103;
constexpr std::uint16_t SetRop2 = 0x0104;
constexpr std::uint16_t SetTextColor = 0x0209;
constexpr std::uint16_t SetWindowOrg = 0x020B;
constexpr std::uint16_t SetWindowExt = 0x020C;
constexpr std::uint16_t LineTo = 0x0213;
constexpr std::uint16_t MoveTo = 0x0214;
constexpr std::uint16_t IntersectClipRect = 0x0416;
// The high byte often equals the count of parameter words, four here, but CreateBrushIndirect
// (0x02FC) also takes four, so don't derive lengths from it.
constexpr std::uint16_t Rectangle = 0x041B;
constexpr std::uint16_t SaveDC = 0x001E;
constexpr std::uint16_t RestoreDC = 0x0127;
constexpr std::uint16_t Polygon = 0x0324;
constexpr std::uint16_t PolyPolygon = 0x0538;
constexpr std::uint16_t SelectObject = 0x012D;
constexpr std::uint16_t DeleteObject = 0x01F0;
constexpr std::uint16_t CreatePenIndirect = 0x02FA;
constexpr std::uint16_t CreateFontIndirect = 0x02FB;
constexpr std::uint16_t CreateBrushIndirect = 0x02FC;
constexpr std::uint16_t ExtTextOut = 0x0A32;
constexpr std::uint16_t StretchDib = 0x0F43;
} // namespace wmf

namespace emf {
constexpr std::uint32_t Polygon = 3;
constexpr std::uint32_t SetBkMode = 18;
constexpr std::uint32_t SetRop2 = 20;
constexpr std::uint32_t MoveToEx = 27;
constexpr std::uint32_t LineTo = 54;
constexpr std::uint32_t IntersectClipRect = 30;
constexpr std::uint32_t SaveDC = 33;
constexpr std::uint32_t SetWorldTransform = 35;
constexpr std::uint32_t SelectObject = 37;
constexpr std::uint32_t CreatePen = 38;
constexpr std::uint32_t CreateBrushIndirect = 39;
constexpr std::uint32_t Ellipse = 42;
constexpr std::uint32_t Rectangle = 43;
constexpr std::uint32_t BeginPath = 59;
constexpr std::uint32_t EndPath = 60;
constexpr std::uint32_t StrokeAndFillPath = 63;
constexpr std::uint32_t StrokePath = 64;
constexpr std::uint32_t SelectClipPath = 67;
constexpr std::uint32_t Comment = 70;
constexpr std::uint32_t StretchDIBits = 81;
constexpr std::uint32_t Polygon16 = 86;
// Points are 16-bit pairs, but the bounds and count before them stay 32-bit.
constexpr std::uint32_t PolyBezierTo16 = 88;
} // namespace emf

// The top bit marks a stock object, so it is selected without a create record and uses up no
// handle.
constexpr std::uint32_t kNullPen = 0x80000008u; // stock object NULL_PEN
constexpr std::uint32_t kSrcCopy = 0x00CC0020u;

// A COLORREF as the two 16-bit words a WMF stores.
constexpr int colorLow(std::uint32_t rgb)
{
    // Red ends up in the low byte: 0x123456 gives 0x3412, and colorHigh gives 0x56.
    return int(((rgb >> 16) & 0xFF) | (((rgb >> 8) & 0xFF) << 8)); // red, green
}
constexpr int colorHigh(std::uint32_t rgb)
{
    return int(rgb & 0xFF); // blue
}
// A COLORREF (0x00BBGGRR) from 0xRRGGBB.
constexpr std::uint32_t colorRef(std::uint32_t rgb)
{
    // Green stays in place while red and blue swap: 0x123456 becomes 0x563412. Bits above the low
    // 24 are dropped.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

} // namespace metafile_test
