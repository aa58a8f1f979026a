// GIF: its first frame, read by Qt's reader.

#include "decoding_steps.h"
#include "format_rows.h"
#include "gif_blocks.h"
#include "pictures/byte_reader.h"
#include "pictures/colour_profile.h"

#include <QImageReader>

namespace pictures {

namespace {

constexpr qint64 trailingRoom = qint64(16) << 20; // appended data, thumbnails, metadata

// The logical screen every frame is painted onto.
QSize gifScreen(const QByteArray &data)
{
    const ByteReader in(data);
    const auto w = in.u16le(6), h = in.u16le(8);
    return w && h ? QSize(*w, *h) : QSize();
}

HeaderFacts readGifHeader(const QByteArray &head)
{
    HeaderFacts facts;
    facts.size = gifScreen(head);
    // Only the first frame is shown, but an animation keeps many more.
    if (facts.size.isValid())
        facts.mostFileBytes = 64 * qint64(facts.size.width()) * facts.size.height() + trailingRoom;
    return facts;
}

// True when every image of the GIF has pixel data and all its data blocks, up
// to the trailer or to the end of the last whole block (some encoders leave
// the trailer out). Only the first image is shown, but a later one cut off
// means the file is. Qt decodes a cut-off GIF without an error and fills the
// missing part transparent.
bool gifIsComplete(const QByteArray &data)
{
    const ByteReader in(data);
    const auto screenFields = in.u8(10);
    if (!screenFields)
        return false;
    qint64 pos = 13 + gifColourTableBytes(*screenFields);
    bool sawImage = false;
    for (;;) {
        const auto introducer = in.u8(pos);
        if (!introducer || *introducer == 0x3B) // the end, or the trailer
            return sawImage;
        if (*introducer == 0x21) { // extension: label, then sub-blocks
            pos += 2;
            if (gifSubBlocks(in, pos) < 0)
                return false;
        } else if (*introducer == 0x2C) { // image: descriptor, table, code size, data
            const auto imageFields = in.u8(pos + 9);
            if (!imageFields)
                return false;
            pos += 10 + gifColourTableBytes(*imageFields) + 1;
            // LZW data always holds at least its end code, so an image whose
            // first block is the terminator has lost its pixels.
            const auto firstBlock = in.u8(pos);
            if (!firstBlock || *firstBlock == 0)
                return false;
            if (gifSubBlocks(in, pos) < 0)
                return false;
            sawImage = true;
        } else { // garbage: before any image the file is no GIF, after one Qt stops there
            return sawImage;
        }
    }
}

// Whether the first image's compressed pixel data could hold the picture
// its header describes. Qt decodes a GIF whose data is missing without an
// error and shows a picture of the background colour at the full size; this
// refuses such a file before anything of that size is allocated. An LZW
// code (at least code size + 1 bits) gives at most 4096 pixels, so its data
// sub-blocks must hold at least width × height / 4096 codes.
bool gifFirstImageHasItsData(const QByteArray &data)
{
    const ByteReader in(data);
    const auto screenFields = in.u8(10);
    if (!screenFields)
        return false;
    qint64 pos = 13 + gifColourTableBytes(*screenFields);
    for (;;) {
        const auto introducer = in.u8(pos);
        if (!introducer)
            return false;
        if (*introducer == 0x21) { // an extension: label, then sub-blocks
            pos += 2;
            if (gifSubBlocks(in, pos) < 0)
                return false;
            continue;
        }
        if (*introducer != 0x2C)
            return false;
        const auto width = in.u16le(pos + 5);
        const auto height = in.u16le(pos + 7);
        const auto fields = in.u8(pos + 9);
        if (!width || !height || !fields)
            return false;
        pos += 10 + gifColourTableBytes(*fields);
        const auto codeSize = in.u8(pos);
        if (!codeSize)
            return false;
        ++pos;
        const qint64 bytes = gifSubBlocks(in, pos);
        if (bytes < 0)
            return true; // cut off: the completeness check says so
        const qint64 bitsPerCode = qBound(qint64(2), qint64(*codeSize) + 1, qint64(12));
        const qint64 codes = bytes * 8 / bitsPerCode;
        return qint64(*width) * *height <= codes * 4096;
    }
}

QString gifIncompleteness(const QByteArray &data)
{
    if (!gifIsComplete(data))
        return QStringLiteral("файл обрезан, рисунок не полон");
    if (!gifFirstImageHasItsData(data))
        return QStringLiteral("в файле нет данных рисунка (их слишком мало для его размера)");
    return {};
}

// Skips a chain of GIF data sub-blocks; returns the offset after its
// terminator, or -1 when the data ends first. `collect`, where given, gets
// the blocks' bytes.
qsizetype skipSubBlocks(const ByteReader &in, qsizetype at, QByteArray *collect)
{
    for (;;) {
        const auto length = in.u8(at);
        if (!length)
            return -1;
        ++at;
        if (*length == 0)
            return at;
        if (!in.has(at, *length))
            return -1;
        if (collect) {
            if (collect->size() + *length > maxProfileBytes)
                return -1;
            collect->append(in.bytes(at, *length));
        }
        at += *length;
    }
}

// The application extension "ICCRGBG1" + "012", whose sub-blocks hold the
// profile; it may stand anywhere among the blocks, usually before the first
// image.
QByteArray gifProfile(const QByteArray &data)
{
    const ByteReader in(data);
    const auto flags = in.u8(10);
    if (!flags)
        return {};
    qsizetype at = 13;
    if (*flags & 0x80)
        at += 3 * (qsizetype(1) << ((*flags & 7) + 1));
    while (in.has(at, 1)) {
        const quint8 block = *in.u8(at);
        if (block == 0x3B) // trailer
            break;
        if (block == 0x21) {
            const auto label = in.u8(at + 1);
            if (!label)
                break;
            if (*label == 0xFF && in.u8(at + 2) == quint8(11)
                && in.bytes(at + 3, 11) == QByteArrayView("ICCRGBG1012")) {
                QByteArray profile;
                if (skipSubBlocks(in, at + 14, &profile) < 0)
                    return {};
                return profile;
            }
            at = skipSubBlocks(in, at + 2, nullptr);
        } else if (block == 0x2C) {
            const auto imageFlags = in.u8(at + 9);
            if (!imageFlags)
                break;
            at += 10;
            if (*imageFlags & 0x80)
                at += 3 * (qsizetype(1) << ((*imageFlags & 7) + 1));
            at = skipSubBlocks(in, at + 1, nullptr); // after the LZW code size
        } else {
            break;
        }
        if (at < 0)
            break;
    }
    return {};
}

forms::PicturePtr decodeGif(PictureContent &content, const DecodeRequest &request)
{
    QImageReader &reader = content.reader();
    const QByteArray &data = content.data();
    checkSize(reader.size(), request.displayName);
    // Qt reports the first frame's size but paints every frame onto a
    // canvas of the logical screen's size, so that size is checked too.
    checkSize(gifScreen(data), request.displayName);
    refuseIncomplete(gifFormat, data, request.displayName);
    const QByteArray profile = gifProfile(data);
    return shownRasterPicture(readOrRefuse(reader, request.displayName), profile, *request.display);
}

constexpr const char *names[] = { "GIF" };
constexpr const char *extensions[] = { "gif" };
constexpr const char *mimeTypes[] = { "image/gif" };
constexpr const char *readerKinds[] = { "gif" };

} // namespace

const PictureFormat gifFormat = {
    .names = names,
    .extensions = extensions,
    .mimeTypes = mimeTypes,
    .readerKinds = readerKinds,
    .startsLikeIt = [](const QByteArray &head) { return head.startsWith("GIF8"); },
    .readerTakesItByHeader = false,
    .readerReadsInOrder = false,
    .followRecords = nullptr,
    .recognises = [](PictureContent &content) { return readerDecides(content, readerKinds); },
    .readHeader = readGifHeader,
    .mostDrawingBytes = 0,
    .colourProfile = gifProfile,
    .incompleteness = gifIncompleteness,
    .decode = decodeGif,
};

} // namespace pictures
