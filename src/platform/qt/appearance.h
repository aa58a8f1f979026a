#pragma once

#include "forms/color.h"
#include "forms/element.h"

#include <QColor>
#include <QFont>
#include <QIcon>

namespace qtui {

inline QColor toQColor(forms::Color c)
{
    return QColor(forms::redOf(c), forms::greenOf(c), forms::blueOf(c));
}

// The sans family that stands in for the design font where it is missing.
inline constexpr const char *fallbackFamily = "DejaVu Sans";

// Registers the fallback for the design font once per application.
void installFontSubstitutions();

// The Qt font for an element's design font: the design family first, then
// the fallback; a point size of 0 is the runtime's default (8.25 pt).
QFont qtFont(const forms::Font &font);

// The program's icon with every image its file holds.
QIcon programIcon();

} // namespace qtui
