#pragma once

#include <QImage>

namespace assetgen {

// Sample pictures for the picture folder. Every one is drawn from a fixed seed, so a
// regeneration gives the same files.
QImage drawMountainLake(int width, int height);
QImage drawLighthouse(int width, int height);
QImage drawSunset(int width, int height);
QImage drawBalloons(int width, int height);
QImage drawMosaic(int width, int height); // Format_Indexed8, for an 8-bit bitmap
QImage drawPinwheelFrame(int size, int frame, int frames);
QImage drawCompass(int size);
QImage drawPointer(int size);

} // namespace assetgen
