#include "picture_decoder.h"

#include "byte_reader.h"
#include "colour_profile.h"
#include "icon_directory.h"
#include "imaging/colour_conversion.h"
#include "indexed_bitmap.h"
#include "jpeg_decoder.h"
#include "jpeg_scans.h"
#include "picture_data.h"
#include "picture_error.h"
#include "picture_limits.h"
#include "pictures/loading/read_once_buffer.h"
#include "pictures/metafile/metafile.h"
#include "pictures/metafile/playback_limits.h"
#include "truncation.h"

#include <QColorSpace>
#include <QImageReader>

namespace pictures {

namespace {

// The raster kinds the file list offers that Qt's readers decode, as
// QImageReader names them when it decides from the content (a JPEG never
// comes to Qt's reader). A PNG, a PPM or an XPM is refused even though Qt
// could show it: the viewer opens only the kinds it lists.
bool isAcceptedRasterKind(const QByteArray &kind)
{
    return kind == "bmp" || kind == "gif" || kind == "ico" || kind == "cur";
}

void checkSize(QSize size, const QString &displayName)
{
    if (!size.isValid() || size.isEmpty())
        throw pictureError(displayName, QStringLiteral("заголовок рисунка повреждён или обрезан"));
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

// One conversion into the format QPainter draws fastest; QImage converts in
// place where the pixel size stays the same (ARGB32 to premultiplied).
QImage toPaintFormat(QImage image)
{
    const QImage::Format target
        = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != target)
        image.convertTo(target);
    return image;
}

// The longest side of the picture that stands in for a page too large to
// hold whole, while the parts of it that are seen are drawn.
constexpr int kStandInSide = 2048;

// A metafile is kept as its drawing, with its pixels at the natural size (a
// page too large for that: reduced), so a view can draw it again at the size
// it shows it.
forms::PicturePtr decodeMetafile(const QByteArray &data, const QString &displayName)
{
    QImage image;
    std::shared_ptr<const MetafileDrawing> drawing;
    try {
        drawing = std::make_shared<const MetafileDrawing>(data);
        const QSize natural = drawing->naturalSize();
        const QSize held = natural.width() <= metafile::kMaxImageSide
                && natural.height() <= metafile::kMaxImageSide
                && qint64(natural.width()) * natural.height() <= metafile::kMaxImagePixels
            ? natural
            : natural.scaled(kStandInSide, kStandInSide, Qt::KeepAspectRatio)
                  .expandedTo(QSize(1, 1));
        image = drawing->render(held, QRect(QPoint(0, 0), held));
    } catch (const forms::RuntimeError &error) {
        throw pictureError(displayName, error.message());
    }
    if (image.isNull())
        throw pictureError(displayName, QStringLiteral("метафайл не удалось воспроизвести"));
    image = toPaintFormat(std::move(image));
    return std::make_shared<const forms::Picture>(
        std::move(image), drawing->naturalSize(), std::move(drawing));
}

QSize gifScreenSize(const QByteArray &data)
{
    const ByteReader in(data);
    const auto width = in.u16le(6);
    const auto height = in.u16le(8);
    return width && height ? QSize(*width, *height) : QSize();
}

bool isComplete(const QByteArray &kind, const QByteArray &data)
{
    if (kind == "bmp")
        return bmpIsComplete(data);
    if (kind == "gif")
        return gifIsComplete(data);
    return iconIsComplete(data); // ico and cur
}

// A decoded JPEG in the display's colours: a CMYK picture's samples through
// its CMYK profile (or, without one, as Qt's reader turns them into RGB),
// any other through its profile.
void toDisplayColours(QImage &image, const QByteArray &profile, const JpegCmykSamples &cmyk)
{
    if (cmyk.given)
        convertCmykToDisplayColours(image, isCmykColourProfile(profile) ? profile : QByteArray());
    else
        convertToDisplayColours(image, profile);
}

// A JPEG straight into the paint format, upright; shown shrunk, at the
// smallest DCT scale that still covers the view. Its headers are read by
// our own walk of its markers, never by Qt's reader: that one keeps every
// comment and APP1/APP2 segment, at a cost that grows with the square of
// their number. A CMYK or YCCK picture is decoded as its samples.
forms::PicturePtr decodeJpeg(const QByteArray &data, const QString &displayName, QSize shownWithin,
    const Reread &reread, bool givenOver)
{
    const JpegScans scans = summarizeJpegScans(data);
    if (scans.tooManySegments)
        throw pictureError(displayName, jpegScanProblem(scans));
    checkSize(QSize(scans.width, scans.height), displayName);
    if (!jpegIsComplete(data))
        throw pictureError(displayName, QStringLiteral("файл обрезан, рисунок не полон"));
    if (const QString problem = jpegScanProblem(scans); !problem.isEmpty())
        throw pictureError(displayName, problem);
    JpegRefusal refusal;
    const QByteArray profile = embeddedColourProfile(data, "jpeg");
    JpegCmykSamples cmyk;
    if (shownWithin.isValid()) {
        // Kept for the full decode unless the file can be read again.
        ReducedJpeg reduced
            = decodeJpegReduced(data, shownWithin, &refusal, &cmyk, givenOver && bool(reread));
        if (!reduced.image.isNull()) {
            toDisplayColours(reduced.image, profile, cmyk);
            // The full decode reads the file again where it can, so that
            // no bytes of it are kept meanwhile. The loader runs it on a
            // worker, under the decode-time bound.
            Reread source = reread ? reread : Reread([data] { return data; });
            return std::make_shared<const forms::Picture>(
                std::move(reduced.image), reduced.fullSize, [source, profile, displayName] {
                    const QByteArray bytes = source();
                    if (bytes.isEmpty())
                        throw pictureError(
                            displayName, QStringLiteral("файл изменился или его больше нет"));
                    JpegRefusal fullRefusal;
                    JpegCmykSamples fullCmyk;
                    QImage full = decodeJpegUpright(bytes, &fullRefusal, &fullCmyk);
                    if (full.isNull())
                        throw pictureError(displayName,
                            fullRefusal.cause.isEmpty()
                                ? QStringLiteral("данные рисунка повреждены")
                                : fullRefusal.cause);
                    toDisplayColours(full, profile, fullCmyk);
                    return full;
                });
        }
    }
    if (refusal.cause.isEmpty()) {
        QImage image = decodeJpegUpright(data, &refusal, &cmyk, givenOver);
        if (!image.isNull()) {
            toDisplayColours(image, profile, cmyk);
            const QSize size = image.size();
            return std::make_shared<const forms::Picture>(std::move(image), size);
        }
    }
    throw pictureError(displayName,
        refusal.cause.isEmpty() ? QStringLiteral("данные рисунка повреждены") : refusal.cause);
}

// With the file's bytes given over, a BMP's go back to the system as Qt's
// reader reads past them.
forms::PicturePtr decodeRaster(const QByteArray &data, const QString &displayName, bool givenOver)
{
    const bool bitmap = data.startsWith("BM");
    ReadOnceBuffer buffer(data, givenOver && bitmap);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(readerAllocationLimitMiB);

    const QByteArray kind = reader.format();
    if (kind.isEmpty())
        throw pictureError(
            displayName, QStringLiteral("это не рисунок или рисунок неизвестного вида"));
    if (!isAcceptedRasterKind(kind)) {
        throw pictureError(displayName,
            QStringLiteral("формат %1 не читается").arg(QString::fromLatin1(kind.toUpper())));
    }

    if (kind == "ico" || kind == "cur") {
        const IconImageInfo best = bestIconImage(data);
        if (best.index < 0)
            throw pictureError(displayName, QStringLiteral("в значке нет ни одного рисунка"));
        checkSize(best.size, displayName);
        reader.jumpToImage(best.index);
    } else {
        checkSize(reader.size(), displayName);
        // Qt reports the first frame's size but paints every frame onto a
        // canvas of the logical screen's size, so that size is checked too.
        if (kind == "gif")
            checkSize(gifScreenSize(data), displayName);
    }

    if (!isComplete(kind, data))
        throw pictureError(displayName, QStringLiteral("файл обрезан, рисунок не полон"));
    if ((kind == "gif" && !gifFirstImageHasItsData(data))
        || (kind == "bmp" && !rleBitmapHasItsData(data)))
        throw pictureError(displayName,
            QStringLiteral("в файле нет данных рисунка (их слишком мало для его размера)"));

    // The profile is read before the pixels, which may take the file's
    // bytes away as they come.
    QByteArray profile
        = kind == "ico" || kind == "cur" ? QByteArray() : embeddedColourProfile(data, kind);
    QImage image;
    bool failed = false;
    if (kind == "bmp")
        image = readIndexedBitmapInPlace(reader, data, &failed);
    if (failed || (image.isNull() && (!reader.read(&image) || image.isNull())))
        throw pictureError(displayName, QStringLiteral("данные рисунка повреждены или обрезаны"));
    // An icon's PNG image brings its profile through Qt's reader.
    if ((kind == "ico" || kind == "cur") && image.colorSpace().isValid())
        profile = image.colorSpace().iccProfile();
    image = toPaintFormat(std::move(image));
    convertToDisplayColours(image, profile);
    const QSize naturalSize = image.size();
    return std::make_shared<const forms::Picture>(std::move(image), naturalSize);
}

} // namespace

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
    // Nobody else holds the bytes: the caller gave them over.
    const bool givenOver = data.isDetached();
    if (data.isEmpty())
        throw pictureError(displayName, QStringLiteral("файл пуст"));
    if (looksLikeWmf(data) || looksLikeEmf(data))
        return decodeMetafile(data, displayName);
    if (looksLikeJpeg(data))
        return decodeJpeg(data, displayName, shownWithin, reread, givenOver);
    return decodeRaster(data, displayName, givenOver);
}

} // namespace pictures
