#pragma once

namespace forms {

// The design values were laid out at 15 twips per logical pixel; a picture
// shown at its natural size takes 15 twips for each of its pixels.
inline constexpr double twipsPerPixel = 15.0;

inline float pixelsToTwips(int pixels)
{
    return float(pixels * twipsPerPixel);
}

} // namespace forms
