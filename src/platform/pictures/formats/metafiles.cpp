// WMF and EMF: metafiles, kept as their drawing and played by our own player
// at the size they are shown.

#include "decoding_steps.h"
#include "format_rows.h"
#include "pictures/byte_reader.h"
#include "pictures/metafile/metafile.h"
#include "pictures/metafile/playback_limits.h"
#include "pictures/picture_error.h"

namespace pictures {

namespace {

constexpr quint32 emfSignature = 0x464D4520u; // " EMF"
constexpr quint32 wmfPlaceableKey = 0x9AC6CDD7u;

bool startsLikeEmf(const QByteArray &head)
{
    const ByteReader in(head);
    return in.u32le(0) == 1u && in.u32le(40) == emfSignature;
}

bool startsLikeWmf(const QByteArray &head)
{
    const ByteReader in(head);
    return in.u32le(0) == wmfPlaceableKey
        || ((in.u16le(0) == 1u || in.u16le(0) == 2u) && in.u16le(2) == 9u);
}

// An EMF says its size in its header.
HeaderFacts readEmfHeader(const QByteArray &head)
{
    const auto bytes = ByteReader(head).u32le(48);
    HeaderFacts facts;
    facts.mostFileBytes = bytes ? qint64(*bytes) + (qint64(1) << 20) : -1;
    return facts;
}

// A WMF says its size in 16-bit words.
HeaderFacts readWmfHeader(const QByteArray &head)
{
    const ByteReader in(head);
    const qint64 placeable = in.u32le(0) == wmfPlaceableKey ? 22 : 0;
    const auto type = in.u16le(placeable), headerWords = in.u16le(placeable + 2);
    HeaderFacts facts;
    if (type && headerWords && (*type == 1 || *type == 2) && *headerWords == 9) {
        const auto words = in.u32le(placeable + 6);
        facts.mostFileBytes = words ? placeable + 2 * qint64(*words) + (qint64(1) << 20) : -1;
    }
    return facts;
}

// The longest side of the picture that stands in for a page too large to
// hold whole, while the parts of it that are seen are drawn.
constexpr int kStandInSide = 2048;

// A metafile is kept as its drawing, with its pixels at the natural size (a
// page too large for that: reduced), so a view can draw it again at the size
// it shows it.
forms::PicturePtr decodeMetafile(PictureContent &content, const DecodeRequest &request)
{
    const QByteArray &data = content.data();
    const QString &displayName = request.displayName;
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

constexpr const char *wmfNames[] = { "WMF" };
constexpr const char *wmfExtensions[] = { "wmf" };
constexpr const char *wmfMimeTypes[] = { "image/wmf", "image/x-wmf" };
constexpr const char *emfNames[] = { "EMF" };
constexpr const char *emfExtensions[] = { "emf" };
constexpr const char *emfMimeTypes[] = { "image/emf", "image/x-emf" };

} // namespace

const PictureFormat wmfFormat = {
    .names = wmfNames,
    .extensions = wmfExtensions,
    .mimeTypes = wmfMimeTypes,
    .readerKinds = {},
    .startsLikeIt = startsLikeWmf,
    .recognises = [](PictureContent &content) { return looksLikeWmf(content.data()); },
    .readHeader = readWmfHeader,
    .colourProfile = nullptr,
    .incompleteness = nullptr,
    .decode = decodeMetafile,
};

const PictureFormat emfFormat = {
    .names = emfNames,
    .extensions = emfExtensions,
    .mimeTypes = emfMimeTypes,
    .readerKinds = {},
    .startsLikeIt = startsLikeEmf,
    .recognises = [](PictureContent &content) { return looksLikeEmf(content.data()); },
    .readHeader = readEmfHeader,
    .colourProfile = nullptr,
    .incompleteness = nullptr,
    .decode = decodeMetafile,
};

} // namespace pictures
