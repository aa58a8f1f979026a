#include "app/design_pictures.h"

#include "asset_paths.h"
#include "forms/elements.h"
#include "forms/window.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QString>

namespace {

// An icon file shows as its 16 × 16 image with the most colours: the toolbar
// is laid out for it (the icon box is 255 twips square). At pixel ratio 2 the
// 32 × 32 image takes that place.
QImage readIconOfSide(QImageReader &reader, int side)
{
    QImage best;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i))
            break;
        QImage image = reader.read();
        if (image.size() != QSize(side, side))
            continue;
        if (best.isNull() || image.depth() > best.depth())
            best = image;
    }
    return best;
}

QImage decodeDesignPicture(const QString &path, bool icon, int iconSide)
{
    QImageReader reader(path);
    QImage image;
    if (icon)
        image = readIconOfSide(reader, iconSide);
    if (image.isNull()) {
        reader.setFileName(path);
        image = reader.read();
    }
    return image;
}

} // namespace

forms::PicturePtr designPicture(const char *name)
{
    return designPicture(name, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

namespace {

// Every design picture made so far, by file name ("@2x/" before it for the
// doubled set).
QHash<QString, forms::PicturePtr> &designPictures()
{
    static QHash<QString, forms::PicturePtr> cache;
    return cache;
}

const QString doubledKey = QStringLiteral("@2x/");

} // namespace

forms::PicturePtr designPicture(const char *name, double screenPixelRatio)
{
    QHash<QString, forms::PicturePtr> &cache = designPictures();
    const bool doubled = screenPixelRatio > 1.0;
    const QString file = QString::fromLatin1(name);
    const QString key = doubled ? doubledKey + file : file;
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    // Decoded when first shown or measured: most of these pictures sit on
    // the hidden toolbar, and one of them alone would load the JPEG decoder
    // before the window could map.
    const QString path = assets::resourcePath(file);
    forms::PicturePtr picture;
    const bool icon = file == QLatin1String(assets::windowIconFile);
    QString doubledPath;
    if (doubled && !icon) {
        const qsizetype dot = file.lastIndexOf(u'.');
        doubledPath
            = assets::resourcePath(QString(file.left(dot) + QStringLiteral("@2x") + file.mid(dot)));
    }
    if (doubled && (icon || QFile::exists(doubledPath))) {
        const QString from = icon ? path : doubledPath;
        picture = std::make_shared<const forms::Picture>(
            std::function<QImage()>([from, icon] { return decodeDesignPicture(from, icon, 32); }),
            2.0);
    } else if (QFile::exists(path)) {
        picture = std::make_shared<const forms::Picture>(
            std::function<QImage()>([path, icon] { return decodeDesignPicture(path, icon, 16); }));
    }
    cache.insert(key, picture);
    return picture;
}

forms::PicturePtr designPictureFor(const forms::PicturePtr &picture, double screenPixelRatio)
{
    if (!picture)
        return nullptr;
    const QHash<QString, forms::PicturePtr> &cache = designPictures();
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) {
        if (it.value() != picture)
            continue;
        QString file = it.key();
        if (file.startsWith(doubledKey))
            file.remove(0, doubledKey.size());
        return designPicture(file.toLatin1().constData(), screenPixelRatio);
    }
    return nullptr;
}

void chooseDesignPictures(forms::Window &window, double screenPixelRatio)
{
    if (forms::PicturePtr icon = designPictureFor(window.Icon(), screenPixelRatio);
        icon && icon != window.Icon())
        window.setIcon(icon);
    for (forms::Element *element : window.elements()) {
        auto *box = dynamic_cast<forms::PictureBox *>(element);
        if (!box)
            continue;
        if (forms::PicturePtr picture = designPictureFor(box->Picture(), screenPixelRatio);
            picture && picture != box->Picture())
            box->setPicture(picture);
    }
}
