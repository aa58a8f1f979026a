#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

namespace assetgen {

// The sixteen colours every 4-bit icon entry uses: the standard Windows VGA palette.
QList<QRgb> vgaPalette();

// An adaptive palette of at most `colours` entries for the opaque pixels of `image`
// (median cut, boxes split at the pixel-weighted median of their longest axis).
QList<QRgb> medianCutPalette(const QImage &image, int colours);

// Index of the palette entry nearest to `colour` (squared RGB distance).
int nearestIndex(const QList<QRgb> &palette, QRgb colour);

// Opaque pixels are composited over `matte` once their alpha reaches `threshold`; fainter
// pixels become fully transparent. GIF and palettized icon entries know only on/off alpha,
// so the soft edge is blended with the colour the picture will usually stand on.
QImage flattenAlpha(const QImage &image, QRgb matte, int threshold = 110);

// Floyd-Steinberg error diffusion of the opaque pixels onto `palette`.
QImage ditherToPalette(const QImage &image, const QList<QRgb> &palette);

} // namespace assetgen
