// JPEG: decoded by libjpeg straight into the paint format, upright by its
// EXIF orientation, its headers read by one walk of its markers.

#include "decoding_steps.h"
#include "format_rows.h"
#include "imaging/colour_conversion.h"
#include "jpeg_decoder.h"
#include "jpeg_markers.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_error.h"

#include <algorithm>

namespace pictures {

namespace {

// A decoded JPEG in the display's colours: a CMYK picture's samples through
// its CMYK profile (or, without one, as Qt's reader turns them into RGB),
// any other through its profile.
void toDisplayColours(QImage &image, const QByteArray &profile, const JpegCmykSamples &cmyk,
    const DisplayColours &display)
{
    if (cmyk.given)
        convertCmykToDisplayColours(
            image, isCmykColourProfile(profile) ? profile : QByteArray(), display);
    else
        convertToDisplayColours(image, profile, display);
}

// Cut off (its first scan and an end-of-image marker after it not both
// there), or too many scans or far too little scan data for its size.
QString jpegIncompleteness(const JpegMarkers &markers)
{
    if (!jpegIsComplete(markers))
        return QStringLiteral("файл обрезан, рисунок не полон");
    return jpegScanProblem(markers.scans);
}

// A JPEG straight into the paint format, upright; shown shrunk, at the
// smallest DCT scale that still covers the view. Its headers are read by
// our own walk of its markers, never by Qt's reader: that one keeps every
// comment and APP1/APP2 segment, at a cost that grows with the square of
// their number. A CMYK or YCCK picture is decoded as its samples.
forms::PicturePtr decodeJpeg(const QByteArray &data, const QString &displayName, QSize shownWithin,
    const Reread &reread, bool givenOver, const std::shared_ptr<const DisplayColours> &display)
{
    const JpegMarkers markers = walkJpegMarkers(data);
    const JpegScans &scans = markers.scans;
    if (scans.tooManySegments)
        throw pictureError(displayName, jpegScanProblem(scans));
    checkSize(QSize(scans.width, scans.height), displayName);
    if (const QString problem = jpegIncompleteness(markers); !problem.isEmpty())
        throw pictureError(displayName, problem);
    JpegRefusal refusal;
    const QByteArray profile = jpegIccProfile(data, markers);
    JpegCmykSamples cmyk;
    if (shownWithin.isValid()) {
        // Kept for the full decode unless the file can be read again.
        ReducedJpeg reduced = decodeJpegReduced(
            data, shownWithin, &refusal, &cmyk, givenOver && bool(reread), &markers);
        if (!reduced.image.isNull()) {
            toDisplayColours(reduced.image, profile, cmyk, *display);
            // The full decode reads the file again where it can, so that
            // no bytes of it are kept meanwhile. The loader runs it on a
            // worker, under the decode-time bound.
            Reread source = reread ? reread : Reread([data] { return data; });
            return std::make_shared<const forms::Picture>(std::move(reduced.image),
                reduced.fullSize, [source, profile, displayName, display] {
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
                    toDisplayColours(full, profile, fullCmyk, *display);
                    return full;
                });
        }
    }
    if (refusal.cause.isEmpty()) {
        QImage image = decodeJpegUpright(data, &refusal, &cmyk, givenOver, &markers);
        if (!image.isNull()) {
            toDisplayColours(image, profile, cmyk, *display);
            const QSize size = image.size();
            return std::make_shared<const forms::Picture>(std::move(image), size);
        }
    }
    throw pictureError(displayName,
        refusal.cause.isEmpty() ? QStringLiteral("данные рисунка повреждены") : refusal.cause);
}

// Even quality 100 without subsampling stays well under 8 bytes a pixel.
qint64 jpegFileBound(int width, int height)
{
    constexpr qint64 trailingRoom = qint64(16) << 20; // appended data, thumbnails, metadata
    return 8 * qint64(width) * height + trailingRoom;
}

// Its segments and scans up to its end-of-image marker; no more than its
// frame header's picture can take; past more segments than a real file
// has, nothing more (the decoder refuses the file for them). A segment the
// decoder refuses ends the walk: the rest is read as far as the bounds go.
// Its frame header may lie beyond the first bytes (after large profiles and
// metadata).
class JpegSegmentWalk : public RecordWalk {
public:
    void readUpTo(const QByteArray &data, qint64 &limit) override
    {
        walk_.walkOn(data);
        const JpegScans &scans = walk_.facts().scans;
        if (!sawFrame_ && scans.width > 0 && scans.height > 0) {
            sawFrame_ = true;
            limit = std::min(limit, jpegFileBound(scans.width, scans.height));
        }
        if (!walk_.ended())
            return;
        ended_ = true;
        const JpegWalkEnd end = walk_.facts().end;
        if (end == JpegWalkEnd::EndOfImage || end == JpegWalkEnd::TooManySegments)
            limit = std::min(limit, walk_.position());
    }

private:
    JpegMarkerWalk walk_; // as far as the file is read
    bool sawFrame_ = false;
};

HeaderFacts readJpegHeader(const QByteArray &head)
{
    const JpegScans scans = walkJpegMarkers(head).scans;
    HeaderFacts facts;
    facts.size = QSize(scans.width, scans.height);
    if (scans.width > 0 && scans.height > 0)
        facts.mostFileBytes = jpegFileBound(scans.width, scans.height);
    return facts;
}

QByteArray jpegColourProfile(const QByteArray &data)
{
    return jpegIccProfile(data, walkJpegMarkers(data));
}

constexpr const char *jpegNames[] = { "JPEG" };
constexpr const char *jpegExtensions[] = { "jpg", "jpeg" };
constexpr const char *jpegMimeTypes[] = { "image/jpeg" };
constexpr const char *jpegReaderKinds[] = { "jpeg" };

} // namespace

const PictureFormat jpegFormat = {
    .names = jpegNames,
    .extensions = jpegExtensions,
    .mimeTypes = jpegMimeTypes,
    .readerKinds = jpegReaderKinds,
    .startsLikeIt = [](const QByteArray &head) { return head.startsWith("\xFF\xD8"); },
    .readerTakesItByHeader = false,
    .readerReadsInOrder = false,
    .followRecords = [](const QByteArray &) -> std::unique_ptr<RecordWalk> {
        return std::make_unique<JpegSegmentWalk>();
    },
    .recognises = [](PictureContent &content) { return looksLikeJpeg(content.data()); },
    .readHeader = readJpegHeader,
    .mostDrawingBytes = 0,
    .colourProfile = jpegColourProfile,
    .incompleteness
    = [](const QByteArray &data) { return jpegIncompleteness(walkJpegMarkers(data)); },
    .decode =
        [](PictureContent &content, const DecodeRequest &request) {
            return decodeJpeg(content.data(), request.displayName, request.shownWithin,
                request.reread, content.givenOver(), request.display);
        },
};

} // namespace pictures
