/*
 * Builds Qt fonts from the runtime's font descriptions and collects the images of the icon file
 * into one icon.
 */
#include "appearance.h"

#include "asset_paths.h"

#include <QImageReader>
#include <QPixmap>

namespace qtui {

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QString::fromUtf16(forms::designFontFamily), fallbackFamilies());
}

QFont qtFont(const forms::Font &font)
{
    QFont f;
    const QString family
        = font.family.isEmpty() ? QString::fromUtf16(forms::designFontFamily) : font.family;
    // The fallbacks are listed here too, since the registered substitution covers only the design
    // family and an element may name another.
    f.setFamilies(QStringList { family } + fallbackFamilies());
    f.setPointSizeF(font.pointSize > 0 ? font.pointSize : forms::defaultFontPointSize);
    f.setBold(font.bold);
    return f;
}

QIcon programIcon()
{
    QIcon icon;
    QImageReader reader(assets::resourcePath(QString::fromLatin1(assets::windowIconFile)));
    // With a count of 0 nothing is read and the icon stays null.
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace qtui
