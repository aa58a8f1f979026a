#pragma once

#include <cstdint>

namespace forms {

// A colour as one 24-bit value with red in the low byte: 192,192,255 is
// hexadecimal FFC0C0.
using Color = uint32_t;

constexpr Color rgb(int red, int green, int blue)
{
    return Color(red & 0xFF) | Color(green & 0xFF) << 8 | Color(blue & 0xFF) << 16;
}
constexpr int redOf(Color c)
{
    return int(c & 0xFF);
}
constexpr int greenOf(Color c)
{
    return int(c >> 8 & 0xFF);
}
constexpr int blueOf(Color c)
{
    return int(c >> 16 & 0xFF);
}

} // namespace forms
