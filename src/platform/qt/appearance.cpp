#include "appearance.h"

#include <QImageReader>
#include <QPixmap>

namespace qtui {

namespace {
constexpr double defaultPointSize = 8.25;
constexpr const char *designFamily = "MS Sans Serif";
} // namespace

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QString::fromLatin1(designFamily), fallbackFamilies());
}

QFont qtFont(const forms::Font &font)
{
    QFont f;
    const QString family = font.family.isEmpty() ? QString::fromLatin1(designFamily) : font.family;
    f.setFamilies(QStringList { family } + fallbackFamilies());
    f.setPointSizeF(font.pointSize > 0 ? font.pointSize : defaultPointSize);
    f.setBold(font.bold);
    return f;
}

QIcon programIcon()
{
    QIcon icon;
    QImageReader reader(QStringLiteral(":/assets/window.ico"));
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
