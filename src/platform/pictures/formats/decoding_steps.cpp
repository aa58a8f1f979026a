/*
 * Checks and conversions a decoder runs around QImageReader. The GIF and icon decoders call
 * checkSize and refuseIncomplete before readOrRefuse, so an oversized or cut-off file is refused
 * before its pixels are decoded. The result then passes through shownRasterPicture. A refusal is
 * thrown as a pictureError, so a step that returns has passed.
 */
#include "decoding_steps.h"

#include "imaging/colour_conversion.h"
#include "pictures/picture_error.h"
#include "pictures/picture_limits.h"

#include <QImageReader>

namespace pictures {

void checkSize(QSize size, const QString &displayName)
{
    // A default QSize() is -1 × -1, which gifScreen gives for a short header; its product, 1,
    // would pass the limits below.
    if (!size.isValid() || size.isEmpty())
        throw pictureError(displayName, QStringLiteral("заголовок рисунка повреждён или обрезан"));
    // Widened before multiplying: 65536 × 65536 overflows a 32-bit int.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > maxPicturePixels || size.width() > maxPictureSide
        || size.height() > maxPictureSide) {
        throw pictureError(displayName,
            QStringLiteral("рисунок %1 × %2 пикселей слишком велик (не больше 100 мегапикселей "
                           "и 32767 пикселей по стороне)")
                .arg(size.width())
                .arg(size.height()));
    }
}

// QImage converts in place where the pixel size stays the same (ARGB32 to
// premultiplied).
QImage toPaintFormat(QImage image)
{
    const QImage::Format target
        = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != target)
        image.convertTo(target);
    return image;
}

void refuseIncomplete(
    const PictureFormat &format, const QByteArray &data, const QString &displayName)
{
    // A format without a check of its own passes.
    if (!format.incompleteness)
        return;
    if (const QString problem = format.incompleteness(data); !problem.isEmpty())
        throw pictureError(displayName, problem);
}

bool readerDecides(PictureContent &content, std::span<const char *const> kinds)
{
    const QByteArray kind = content.readerKind();
    for (const char *name : kinds) {
        // Compares the text, not the pointers; case matters.
        if (kind == name)
            return true;
    }
    return false;
}

void refuseDamagedPixels(const QString &displayName)
{
    throw pictureError(displayName, QStringLiteral("данные рисунка повреждены или обрезаны"));
}

QImage readOrRefuse(QImageReader &reader, const QString &displayName)
{
    QImage image;
    if (!reader.read(&image) || image.isNull())
        refuseDamagedPixels(displayName);
    return image;
}

forms::PicturePtr shownRasterPicture(
    QImage image, const QByteArray &profile, const DisplayColours &display)
{
    // Must come first, so the colour conversion meets only the two paint formats.
    image = toPaintFormat(std::move(image));
    convertToDisplayColours(image, profile, display);
    // Read before the move below empties the image.
    const QSize naturalSize = image.size();
    return std::make_shared<const forms::Picture>(std::move(image), naturalSize);
}

} // namespace pictures
