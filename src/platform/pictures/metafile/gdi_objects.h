#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QVector>

#include <cstdint>
#include <variant>

namespace pictures::metafile {

// A colour as the file gives it (COLORREF): either plain RGB or an index
// into the palette selected when it is used.
struct GdiColor {
    std::uint32_t ref = 0;

    static GdiColor rgb(int r, int g, int b) { return { std::uint32_t(r | (g << 8) | (b << 16)) }; }
};

struct GdiPen {
    std::uint32_t style = 0; // PS_* style, end cap, join and type bits
    double width = 0; // logical units; 0 is one device pixel
    GdiColor color;
    QVector<double> userDashes; // PS_USERSTYLE lengths, logical units
};

struct GdiBrush {
    std::uint32_t style = 0; // BS_*
    GdiColor color;
    std::uint32_t hatch = 0; // HS_*
    QImage pattern; // BS_PATTERN and BS_DIBPATTERN
};

struct GdiFont {
    int height = 0; // logical units; negative is the em size, positive the cell height
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise: the baseline's angle
    int orientation = 0; // the glyphs' own angle, apart from the baseline's in GM_ADVANCED
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 1;
    QString face;
};

struct GdiPalette {
    QVector<QColor> entries;
};

// A region as a path: WMF regions in logical units, EMF regions in device units.
struct GdiRegion {
    QPainterPath path;
};

using GdiObject = std::variant<std::monostate, GdiPen, GdiBrush, GdiFont, GdiPalette, GdiRegion>;

} // namespace pictures::metafile
