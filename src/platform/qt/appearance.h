#pragma once

#include "forms/color.h"
#include "forms/element.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QStringList>

namespace qtui {

inline QColor toQColor(forms::Color c)
{
    return QColor(forms::redOf(c), forms::greenOf(c), forms::blueOf(c));
}

// The sans families that stand in for the design font where it is missing:
// Liberation Sans keeps to Arial's narrow widths, close to the design font's,
// so the help window's lines fit as laid out; DejaVu Sans is on every
// machine.
inline const QStringList &fallbackFamilies()
{
    static const QStringList families { QStringLiteral("Liberation Sans"),
        QStringLiteral("DejaVu Sans") };
    return families;
}

// Registers the fallback for the design font once per application.
void installFontSubstitutions();

// The Qt font for an element's design font: the design family first, then
// the fallback; a point size of 0 is the runtime's default (8.25 pt).
QFont qtFont(const forms::Font &font);

// The program's icon with every image its file holds.
QIcon programIcon();

} // namespace qtui
