#include "app/design_pictures.h"

#include <QHash>
#include <QImageReader>
#include <QString>

namespace {

// An icon file shows as its 16 × 16 image with the most colours: the toolbar
// is laid out for it (the icon box is 255 twips square).
QImage readIcon16(QImageReader &reader)
{
    QImage best;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (image.size() != QSize(16, 16))
            continue;
        if (best.isNull() || image.depth() > best.depth())
            best = image;
    }
    return best;
}

} // namespace

forms::PicturePtr designPicture(const char *name)
{
    static QHash<QString, forms::PicturePtr> cache;
    const QString key = QString::fromLatin1(name);
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    QImageReader reader(QStringLiteral(":/assets/") + key);
    QImage image;
    if (key == QLatin1String("window.ico"))
        image = readIcon16(reader);
    if (image.isNull()) {
        reader.setFileName(QStringLiteral(":/assets/") + key);
        image = reader.read();
    }
    forms::PicturePtr picture;
    if (!image.isNull())
        picture = std::make_shared<const forms::Picture>(std::move(image));
    cache.insert(key, picture);
    return picture;
}
