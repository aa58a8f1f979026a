// WMF and EMF: metafiles, kept as their drawing and played by our own player
// at the size they are shown.

#include "decoding_steps.h"
#include "format_rows.h"
#include "pictures/byte_reader.h"
#include "pictures/metafile/metafile.h"
#include "pictures/metafile/playback_limits.h"
#include "pictures/picture_error.h"

#include <algorithm>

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

constexpr qint64 emfRecordHead = 8; // type, size in bytes
constexpr quint32 emfEndOfFile = 14;
constexpr qint64 wmfRecordHead = 6; // size in 16-bit words, function
constexpr quint16 wmfEndOfFile = 0;
constexpr qint64 wmfPlaceableBytes = 22;
constexpr qint64 wmfHeaderBytes = 18;

// A metafile's records up to the end-of-file record (or up to the first
// that cannot be, whose head the player still sees and refuses), a WMF at
// least as many as its header states.
class MetafileRecordWalk : public RecordWalk {
public:
    MetafileRecordWalk(bool emf, qint64 firstRecord, qint64 statedBytes)
        : emf_(emf)
        , nextRecord_(firstRecord)
        , statedBytes_(statedBytes)
    {
    }

    void readUpTo(const QByteArray &data, qint64 &limit) override
    {
        const ByteReader in(data);
        const qint64 recordHead = emf_ ? emfRecordHead : wmfRecordHead;
        while (in.has(nextRecord_, recordHead)) {
            const qint64 bytes
                = emf_ ? qint64(*in.u32le(nextRecord_ + 4)) : 2 * qint64(*in.u32le(nextRecord_));
            const bool ends = emf_ ? *in.u32le(nextRecord_) == emfEndOfFile
                                   : *in.u16le(nextRecord_ + 4) == wmfEndOfFile;
            const bool broken
                = emf_ ? bytes < emfRecordHead || bytes % 4 != 0 : bytes < wmfRecordHead;
            if (broken || ends) {
                ended_ = true;
                const qint64 end = nextRecord_ + (broken ? recordHead : bytes);
                limit = std::min(limit, emf_ ? end : std::max(end, statedBytes_));
                return;
            }
            nextRecord_ += bytes;
        }
    }

    // An EMF whose records end before the length its header states, in a
    // file that holds that length: the header is made to state where its
    // records end, for the player, which refuses a file shorter than its
    // header says (and this one is not, only its tail was left unread).
    void fitStatedLength(QByteArray &data, qint64 fileBytes, qint64 limit) const override
    {
        if (!emf_ || !ended_ || data.size() < limit || statedBytes_ <= data.size()
            || fileBytes < statedBytes_ || data.size() < 52)
            return;
        const quint32 length = quint32(data.size());
        for (int i = 0; i < 4; ++i)
            data[48 + i] = char((length >> (8 * i)) & 0xFF);
    }

private:
    bool emf_;
    qint64 nextRecord_;
    qint64 statedBytes_; // the length by its header
};

std::unique_ptr<RecordWalk> followEmfRecords(const QByteArray &head)
{
    // The header is a record of its own.
    return std::make_unique<MetafileRecordWalk>(true, 0, ByteReader(head).u32le(48).value_or(0));
}

std::unique_ptr<RecordWalk> followWmfRecords(const QByteArray &head)
{
    const ByteReader in(head);
    const qint64 placeable = in.u32le(0) == wmfPlaceableKey ? wmfPlaceableBytes : 0;
    // Some writers count the placeable header in the length, some do not.
    return std::make_unique<MetafileRecordWalk>(false, placeable + wmfHeaderBytes,
        placeable + 2 * qint64(in.u32le(placeable + 6).value_or(0)));
}

// The most a metafile's drawing holds, embedded pictures included.
constexpr qint64 largestDrawingBytes
    = (metafile::kMaxImagePixels + metafile::kMaxImagePixelsPerFile) * 4;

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
    .readerTakesItByHeader = false,
    .readerReadsInOrder = false,
    .followRecords = followWmfRecords,
    .recognises = [](PictureContent &content) { return looksLikeWmf(content.data()); },
    .readHeader = readWmfHeader,
    .mostDrawingBytes = largestDrawingBytes,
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
    .readerTakesItByHeader = false,
    .readerReadsInOrder = false,
    .followRecords = followEmfRecords,
    .recognises = [](PictureContent &content) { return looksLikeEmf(content.data()); },
    .readHeader = readEmfHeader,
    .mostDrawingBytes = largestDrawingBytes,
    .colourProfile = nullptr,
    .incompleteness = nullptr,
    .decode = decodeMetafile,
};

} // namespace pictures
