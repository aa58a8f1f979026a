#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>

namespace assetgen {

// One image of an icon or cursor file, stored the classic way: a BMP without file
// header, twice the height (colour bitmap, then the 1-bit transparency mask).
struct IconImage {
    QImage image; // ARGB32; for 4 and 8 bits every pixel is either opaque or clear
    int bitsPerPixel; // 4 (VGA palette), 8 (adaptive palette) or 32 (BGRA)
    QPoint hotspot {}; // cursor files only
};

enum class IconFileKind { Icon = 1, Cursor = 2 };

QByteArray encodeIconFile(const QList<IconImage> &images, IconFileKind kind);

} // namespace assetgen
