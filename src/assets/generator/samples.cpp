#include "icon_file.h"
#include "outputs.h"
#include "sample_pictures.h"

#include <QDir>

namespace assetgen {

void writeSamples(const QString &samplesDir, const QString &pngDir)
{
    const QDir samples(samplesDir), png(pngDir);

    // A wide photo-like landscape, a tall one for panning, and an upper-case extension.
    saveImage(drawMountainLake(1600, 1067), samples.filePath("Mountain Lake.jpg"), "JPEG", 82);
    saveImage(drawLighthouse(800, 1600), samples.filePath("Lighthouse.jpg"), "JPEG", 82);
    saveImage(drawSunset(1024, 683), samples.filePath("Sunset.JPEG"), "JPEG", 85);

    // A 24-bit bitmap and an 8-bit one under the .dib extension.
    saveImage(drawBalloons(360, 240), samples.filePath("Balloons.bmp"), "BMP");
    saveImage(drawMosaic(320, 240), samples.filePath("Mosaic.dib"), "BMP");

    // An icon with true-colour images, the largest first (a viewer shows the first).
    QList<IconImage> compass;
    for (int size : { 128, 64, 48, 32, 16 })
        compass.push_back({ drawCompass(size), 32 });
    saveBytes(encodeIconFile(compass, IconFileKind::Icon), samples.filePath("Compass.ico"));
    // A real cursor: type 2, with its hotspot on the arrow's tip.
    saveBytes(encodeIconFile({ { drawPointer(32), 32, QPoint(1, 1) } }, IconFileKind::Cursor),
        samples.filePath("Pointer.cur"));

    // Frames of the animated GIF, assembled by generate.sh.
    const int frames = 12;
    for (int f = 0; f < frames; ++f)
        saveImage(drawPinwheelFrame(200, f, frames),
            png.filePath(QStringLiteral("pinwheel-%1.png").arg(f, 2, 10, QLatin1Char('0'))), "PNG");
}

} // namespace assetgen
