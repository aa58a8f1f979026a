// ICO and CUR: icons and cursors, the largest image with the most colours,
// read by Qt's reader.

#include "decoding_steps.h"
#include "format_rows.h"
#include "icon_directory.h"
#include "pictures/byte_reader.h"
#include "pictures/picture_error.h"

#include <QColorSpace>
#include <QImageReader>

namespace pictures {

namespace {

bool startsLikeIcon(const QByteArray &head)
{
    return head.startsWith(QByteArray("\0\0\1\0", 4)) || head.startsWith(QByteArray("\0\0\2\0", 4));
}

// The end of the last image the directory lists, with room.
qint64 iconBound(const ByteReader &in)
{
    const auto count = in.u16le(4);
    if (!count)
        return -1;
    qint64 end = 6 + 16 * qint64(*count);
    for (int i = 0; i < *count; ++i) {
        const auto bytes = in.u32le(6 + 16 * i + 8), offset = in.u32le(6 + 16 * i + 12);
        if (!bytes || !offset)
            return -1;
        end = qMax(end, qint64(*bytes) + *offset);
    }
    return end + (qint64(1) << 20);
}

HeaderFacts readIconHeader(const QByteArray &head)
{
    HeaderFacts facts;
    facts.size = bestIconImage(head).size;
    facts.mostFileBytes = iconBound(ByteReader(head));
    return facts;
}

// True when the data of every image the directory lists lies inside the
// file. Qt shows another image of a cut-off icon file without an error.
bool iconIsComplete(const QByteArray &data)
{
    constexpr qint64 directoryHeaderSize = 6;
    constexpr qint64 directoryEntrySize = 16;
    const ByteReader in(data);
    const auto count = in.u16le(4);
    if (!count || !in.has(directoryHeaderSize, *count * directoryEntrySize))
        return false;
    for (int i = 0; i < *count; ++i) {
        const qint64 entry = directoryHeaderSize + i * directoryEntrySize;
        const quint32 bytes = *in.u32le(entry + 8);
        const quint32 offset = *in.u32le(entry + 12);
        if (!in.has(offset, bytes))
            return false;
    }
    return true;
}

QString iconIncompleteness(const QByteArray &data)
{
    return iconIsComplete(data) ? QString() : QStringLiteral("файл обрезан, рисунок не полон");
}

forms::PicturePtr decodeIcon(PictureContent &content, const DecodeRequest &request)
{
    QImageReader &reader = content.reader();
    const QByteArray &data = content.data();
    const IconImageInfo best = bestIconImage(data);
    if (best.index < 0)
        throw pictureError(request.displayName, QStringLiteral("в значке нет ни одного рисунка"));
    checkSize(best.size, request.displayName);
    reader.jumpToImage(best.index);
    refuseIncomplete(iconFormat, data, request.displayName);
    QImage image = readOrRefuse(reader, request.displayName);
    // An icon's PNG image brings its profile through Qt's reader.
    QByteArray profile;
    if (image.colorSpace().isValid())
        profile = image.colorSpace().iccProfile();
    return shownRasterPicture(std::move(image), profile, *request.display);
}

constexpr const char *names[] = { "ICO", "CUR" };
constexpr const char *extensions[] = { "ico", "cur" };
constexpr const char *mimeTypes[]
    = { "image/vnd.microsoft.icon", "image/x-icon", "image/x-win-bitmap" };
constexpr const char *readerKinds[] = { "ico", "cur" };

} // namespace

const PictureFormat iconFormat = {
    .names = names,
    .extensions = extensions,
    .mimeTypes = mimeTypes,
    .readerKinds = readerKinds,
    .startsLikeIt = startsLikeIcon,
    .readerTakesItByHeader = false,
    .readerReadsInOrder = false,
    .followRecords = nullptr,
    .recognises = [](PictureContent &content) { return readerDecides(content, readerKinds); },
    .readHeader = readIconHeader,
    .mostDrawingBytes = 0,
    .colourProfile = nullptr,
    .incompleteness = iconIncompleteness,
    .decode = decodeIcon,
};

} // namespace pictures
