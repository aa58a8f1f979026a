#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>

namespace assetgen {

// The colour the toolbar's glyphs usually stand on: the middle of the toolbar stripe.
inline constexpr QRgb toolbarMatte = 0xffd6ddfa;

// Pictures of the main window and the help window, drawn with soft (anti-aliased)
// edges; the caller flattens the alpha for the file format.
QImage drawWindowIcon(int size, bool sixteenColours);
// The window icon as an SVG file, from the same design.
QByteArray windowIconSvg();
QImage drawMagnifierIcon(int size, bool sixteenColours);
QImage drawFitButton();
QImage drawPercentButton();
QImage drawHelpButton();
QImage drawCaptionKeys(bool maximized);
QImage drawToolbarStripe();
QImage drawToolbarTab();
QImage drawSplash();
QImage drawHelpFooter();

} // namespace assetgen
