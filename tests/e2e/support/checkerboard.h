#pragma once

// A 123 × 77 checkerboard of single pixels in two colours no backdrop takes:
// any scaling blends or doubles its pixels, so a screenshot tells whether a
// picture at 100 % is drawn one picture pixel per device pixel.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace e2e {

constexpr QRgb checkerA = 0xffc90d4d;
constexpr QRgb checkerB = 0xff0dc94d;
constexpr int checkerWidth = 123, checkerHeight = 77;

inline QRgb checkerAt(int x, int y)
{
    return (x + y) % 2 ? checkerA : checkerB;
}

// What differs from the checkerboard drawn one picture pixel per device
// pixel at `origin` (where the drawing area begins) on the screenshot, on a
// screen of this scale: its own pixels (but for the hint arrow over it),
// and the column and row after it, which must not be its colours.
QStringList checkerboardMismatches(const QImage &shot, QPoint origin, double scale);

// The checkerboard as a BMP file in the folder; its path (empty when it
// could not be written).
QString writeCheckerboard(const QTemporaryDir &folder);

} // namespace e2e
