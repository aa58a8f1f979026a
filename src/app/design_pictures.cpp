#include "app/design_pictures.h"

#include "asset_paths.h"
#include "forms/elements.h"
#include "forms/window.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <vector>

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

// The sizes of an icon file's images from its directory (six bytes, then
// sixteen for each image: width and height first, 0 for 256), without the
// image plugin.
std::vector<QSize> iconSizes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(6);
    if (head.size() < 6 || head[0] != 0 || head[1] != 0)
        return {};
    const int count = quint8(head[4]) | quint8(head[5]) << 8;
    const QByteArray entries = file.read(qint64(count) * 16);
    std::vector<QSize> sizes;
    for (int i = 0; i < count && (i + 1) * 16 <= entries.size(); ++i) {
        const auto side = [&entries, i](int at) {
            const int v = quint8(entries[i * 16 + at]);
            return v ? v : 256;
        };
        sizes.emplace_back(side(0), side(1));
    }
    return sizes;
}

// The size decodeDesignPicture gives, read from the file's header alone;
// invalid where the header does not tell.
QSize designPictureSize(const QString &path, bool icon, int iconSide)
{
    if (!icon)
        return QImageReader(path).size();
    const std::vector<QSize> sizes = iconSizes(path);
    if (std::find(sizes.begin(), sizes.end(), QSize(iconSide, iconSide)) != sizes.end())
        return QSize(iconSide, iconSide);
    return {}; // the decode falls back to the first image: its own size
}

// A design picture decoded when its pixels are first asked for, and laid
// out by the size its header gives: the hidden toolbar's pictures are never
// decoded before the window is painted.
forms::PicturePtr deferredDesignPicture(const QString &path, bool icon, int iconSide, double ratio)
{
    return std::make_shared<const forms::Picture>(std::function<QImage()>([path, icon, iconSide] {
        return decodeDesignPicture(path, icon, iconSide);
    }),
        std::function<QSize()>(
            [path, icon, iconSide] { return designPictureSize(path, icon, iconSide); }),
        ratio);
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
    if (doubled && (icon || QFile::exists(doubledPath)))
        picture = deferredDesignPicture(icon ? path : doubledPath, icon, 32, 2.0);
    else if (QFile::exists(path))
        picture = deferredDesignPicture(path, icon, 16, 1.0);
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
