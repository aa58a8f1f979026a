#include "icon_file.h"
#include "outputs.h"
#include "palette.h"
#include "window_pictures.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace assetgen {

void saveImage(const QImage &image, const QString &path, const char *format, int quality)
{
    if (!image.save(path, format, quality))
        throw std::runtime_error("cannot write " + path.toStdString());
}

void saveBytes(const QByteArray &bytes, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

namespace {

IconImage iconEntry(QImage (*draw)(int, bool), int size, int bits)
{
    return { flattenAlpha(draw(size, bits == 4), toolbarMatte), bits };
}

} // namespace

void writeMenuIcons(const QString &iconsDir)
{
    const QDir icons(iconsDir);
    for (int size : menuIconSizes)
        saveImage(drawWindowIcon(size, false),
            icons.filePath(QStringLiteral("lumarvo-%1.png").arg(size)), "PNG");
    saveBytes(windowIconSvg(), icons.filePath(QStringLiteral("lumarvo.svg")));
}

void writeWindowAssets(const QString &assetsDir, const QString &pngDir)
{
    const QDir assets(assetsDir), png(pngDir);

    saveBytes(encodeIconFile({ iconEntry(drawWindowIcon, 16, 4), iconEntry(drawWindowIcon, 16, 8),
                                 iconEntry(drawWindowIcon, 32, 4), iconEntry(drawWindowIcon, 32, 8),
                                 iconEntry(drawWindowIcon, 48, 8) },
                  IconFileKind::Icon),
        assets.filePath("window.ico"));
    saveBytes(
        encodeIconFile({ iconEntry(drawMagnifierIcon, 32, 4), iconEntry(drawMagnifierIcon, 48, 8),
                           iconEntry(drawMagnifierIcon, 32, 8), iconEntry(drawMagnifierIcon, 24, 8),
                           iconEntry(drawMagnifierIcon, 16, 8) },
            IconFileKind::Icon),
        assets.filePath("command6.ico"));
    // The design set, then the same pictures drawn at twice the size for
    // screens scaled more than 1x ("name@2x"), which show them in their
    // design size. The window icon has its 32-pixel image for that already.
    for (const double scale : { 1.0, 2.0 }) {
        drawScale = scale;
        const QString suffix = scale == 1.0 ? QString() : QStringLiteral("@2x");
        auto name = [&suffix](const char *base, const char *extension) {
            return QLatin1String(base) + suffix + QLatin1Char('.') + QLatin1String(extension);
        };
        saveImage(drawToolbarStripe(), assets.filePath(name("polosa", "jpg")), "JPEG", 95);

        // Glyphs on the toolbar keep their edges blended with the toolbar's colour; the
        // tab stands on the random backdrop, so its fringe takes its own outline colour.
        saveImage(
            flattenAlpha(drawFitButton(), toolbarMatte), png.filePath(name("fit", "png")), "PNG");
        saveImage(flattenAlpha(drawPercentButton(), toolbarMatte),
            png.filePath(name("proc", "png")), "PNG");
        saveImage(flattenAlpha(drawHelpButton(), toolbarMatte),
            png.filePath(name("spravka", "png")), "PNG");
        saveImage(flattenAlpha(drawCaptionKeys(false), toolbarMatte),
            png.filePath(name("x11", "png")), "PNG");
        saveImage(flattenAlpha(drawCaptionKeys(true), toolbarMatte),
            png.filePath(name("x12", "png")), "PNG");
        saveImage(flattenAlpha(drawToolbarTab(), qRgb(30, 30, 48), 90),
            png.filePath(name("image2", "png")), "PNG");
        saveImage(drawSplash(), png.filePath(name("x13", "png")), "PNG");
        saveImage(drawHelpFooter(), png.filePath(name("help", "png")), "PNG");
    }
    drawScale = 1.0;
}

} // namespace assetgen
