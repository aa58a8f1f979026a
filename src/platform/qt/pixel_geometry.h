#pragma once

#include "forms/twips.h"

#include <QPointF>
#include <QRect>

#include <cmath>

namespace qtui {

// Twips to whole pixels: floor, the model's only rounding. An element's
// left and top edges are floor(Left / 15) and floor(Top / 15); its right and
// bottom edges are floor((Left + Width) / 15) and floor((Top + Height) / 15),
// so two elements that touch in twips touch on screen.
inline int toPixels(double twips)
{
    return int(std::floor(twips / forms::twipsPerPixel));
}

inline QRect pixelRect(double left, double top, double width, double height)
{
    const int x = toPixels(left);
    const int y = toPixels(top);
    const int right = toPixels(left + std::max(0.0, width));
    const int bottom = toPixels(top + std::max(0.0, height));
    return QRect(x, y, std::max(0, right - x), std::max(0, bottom - y));
}

// A point on screen (pixels of a drawing area) to twips of that area.
inline QPointF toTwips(QPointF pixels)
{
    return pixels * forms::twipsPerPixel;
}

} // namespace qtui
