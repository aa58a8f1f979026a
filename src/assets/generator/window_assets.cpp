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
        saveImage(drawWindowIcon(size, false), icons.filePath(QStringLiteral("lumarvo-%1.png").arg(size)),
            "PNG");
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
    saveImage(drawToolbarStripe(), assets.filePath("polosa.jpg"), "JPEG", 95);

    // Glyphs on the toolbar keep their edges blended with the toolbar's colour; the tab
    // stands on the random backdrop, so its fringe takes its own outline colour.
    saveImage(flattenAlpha(drawFitButton(), toolbarMatte), png.filePath("fit.png"), "PNG");
    saveImage(flattenAlpha(drawPercentButton(), toolbarMatte), png.filePath("proc.png"), "PNG");
    saveImage(flattenAlpha(drawHelpButton(), toolbarMatte), png.filePath("spravka.png"), "PNG");
    saveImage(flattenAlpha(drawCaptionKeys(false), toolbarMatte), png.filePath("x11.png"), "PNG");
    saveImage(flattenAlpha(drawCaptionKeys(true), toolbarMatte), png.filePath("x12.png"), "PNG");
    saveImage(
        flattenAlpha(drawToolbarTab(), qRgb(30, 30, 48), 90), png.filePath("image2.png"), "PNG");
    saveImage(drawSplash(), png.filePath("x13.png"), "PNG");
    saveImage(drawHelpFooter(), png.filePath("help.png"), "PNG");
}

} // namespace assetgen
