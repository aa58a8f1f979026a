#include "picture_decoder.h"

#include "formats/picture_format.h"
#include "imaging/colour_conversion.h"
#include "picture_error.h"

namespace pictures {

forms::PicturePtr decodePicture(QByteArray data, const QString &displayName)
{
    return decodePicture(std::move(data), displayName, QSize());
}

forms::PicturePtr decodePicture(QByteArray data, const QString &displayName, QSize shownWithin)
{
    return decodePicture(std::move(data), displayName, shownWithin, Reread());
}

forms::PicturePtr decodePicture(
    QByteArray data, const QString &displayName, QSize shownWithin, Reread reread)
{
    return decodePicture(
        std::move(data), displayName, shownWithin, std::move(reread), srgbDisplay());
}

forms::PicturePtr decodePicture(QByteArray data, const QString &displayName, QSize shownWithin,
    Reread reread, std::shared_ptr<const DisplayColours> display)
{
    // Nobody else holds the bytes: the caller gave them over.
    const bool givenOver = data.isDetached();
    if (data.isEmpty())
        throw pictureError(displayName, QStringLiteral("файл пуст"));
    PictureContent content(data, givenOver);
    const DecodeRequest request { displayName, shownWithin, std::move(reread), std::move(display) };
    for (const PictureFormat &format : pictureFormats()) {
        if (format.recognises(content))
            return format.decode(content, request);
    }
    // A PNG, a PPM or an XPM is refused even though Qt could show it: the
    // viewer opens only the kinds it lists.
    const QByteArray kind = content.readerKind();
    if (kind.isEmpty())
        throw pictureError(
            displayName, QStringLiteral("это не рисунок или рисунок неизвестного вида"));
    throw pictureError(displayName,
        QStringLiteral("формат %1 не читается").arg(QString::fromLatin1(kind.toUpper())));
}

} // namespace pictures
