#include "app/design_pictures.h"

#include <QFile>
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

QImage decodeDesignPicture(const QString &path, bool icon)
{
    QImageReader reader(path);
    QImage image;
    if (icon)
        image = readIcon16(reader);
    if (image.isNull()) {
        reader.setFileName(path);
        image = reader.read();
    }
    return image;
}

} // namespace

forms::PicturePtr designPicture(const char *name)
{
    static QHash<QString, forms::PicturePtr> cache;
    const QString key = QString::fromLatin1(name);
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    // Decoded when first shown or measured: most of these pictures sit on
    // the hidden toolbar, and one of them alone would load the JPEG decoder
    // before the window could map.
    const QString path = QStringLiteral(":/assets/") + key;
    forms::PicturePtr picture;
    if (QFile::exists(path)) {
        const bool icon = key == QLatin1String("window.ico");
        picture = std::make_shared<const forms::Picture>(
            std::function<QImage()>([path, icon] { return decodeDesignPicture(path, icon); }));
    }
    cache.insert(key, picture);
    return picture;
}
