#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>

namespace assetgen {

// The scale the windows' pictures are drawn at: 1 for the design set, 2 for
// the set that screens scaled more than 1x show. A canvas has that many
// pixels per design pixel and is drawn on in design pixels, so one drawing
// serves both sets.
inline double drawScale = 1.0;

inline QImage canvas(int width, int height, QImage::Format format)
{
    QImage image(int(width * drawScale), int(height * drawScale), format);
    image.setDevicePixelRatio(drawScale);
    return image;
}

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
