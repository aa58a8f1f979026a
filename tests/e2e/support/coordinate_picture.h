#pragma once

// A picture larger than the screen whose every pixel is coloured by its own
// place (red the column's low byte, green the row's, blue the high bits of
// both): on a screenshot it tells exactly which picture pixel lies where,
// so a window whose picture area covers the screen shows the picture's
// pixel x, y at the area's x, y, right up to each edge.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace e2e {

inline QRgb coordinateColour(int x, int y)
{
    return qRgb(x & 0xff, y & 0xff, ((x >> 8) << 4 | (y >> 8)) & 0xff);
}

// The picture (size given) as a BMP file in the folder; its path (empty when
// it could not be written).
QString writeCoordinatePicture(const QTemporaryDir &folder, QSize size);

// Where the screenshot's area does not show the picture one picture pixel per
// device pixel from the area's corner, along a band two pixels wide inside
// each of the area's four edges (the edges a frame would take); empty when
// it does everywhere there. At most a few places are named.
QStringList edgeMismatches(const QImage &shot, QRect area);

} // namespace e2e
