#include "file_size_bound.h"

#include "pictures/byte_reader.h"
#include "pictures/icon_directory.h"
#include "pictures/jpeg_scans.h"
#include "pictures/picture_limits.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace pictures {

namespace {

constexpr qint64 trailingRoom = qint64(16) << 20; // appended data, thumbnails, metadata

struct BmpHeader {
    qint64 offset = 0, width = 0, height = 0, bits = 0;
    quint32 compression = 0;
    qint64 profileEnd = 0; // where an embedded profile ends, or 0
};

std::optional<BmpHeader> bmpHeader(const ByteReader &in)
{
    const auto offset = in.u32le(10);
    const auto infoSize = in.u32le(14);
    if (!offset || !infoSize)
        return std::nullopt;
    BmpHeader header;
    header.offset = *offset;
    if (*infoSize == 12) {
        const auto ow = in.u16le(18), oh = in.u16le(20), ob = in.u16le(24);
        if (!ow || !oh || !ob)
            return std::nullopt;
        header.width = *ow, header.height = *oh, header.bits = *ob;
    } else {
        const auto iw = in.s32le(18), ih = in.s32le(22);
        const auto ib = in.u16le(28);
        if (!iw || !ih || !ib)
            return std::nullopt;
        header.width = std::llabs(*iw), header.height = std::llabs(*ih), header.bits = *ib;
        header.compression = in.u32le(30).value_or(0);
        // A V5 header's embedded profile ('MBED'), at an offset from the header.
        constexpr quint32 embedded = 0x4D424544;
        if (*infoSize >= 124 && in.u32le(14 + 56) == embedded) {
            const auto at = in.u32le(14 + 112), size = in.u32le(14 + 116);
            if (at && size)
                header.profileEnd = 14 + qint64(*at) + *size;
        }
    }
    return header;
}

// The bytes an uncompressed BMP's decoder reads, or -1 for a compressed one
// (RLE, JPEG, PNG in a BMP) or a header that does not tell.
qint64 uncompressedBmpBytes(const ByteReader &in)
{
    constexpr quint32 rgb = 0, bitFields = 3, alphaBitFields = 6;
    const std::optional<BmpHeader> header = bmpHeader(in);
    if (!header
        || (header->compression != rgb && header->compression != bitFields
            && header->compression != alphaBitFields))
        return -1;
    const qint64 rowBytes = (header->width * header->bits + 31) / 32 * 4;
    return std::max(header->offset + rowBytes * header->height, header->profileEnd);
}

qint64 bmpBound(const ByteReader &in)
{
    const std::optional<BmpHeader> header = bmpHeader(in);
    if (!header)
        return -1;
    const qint64 rowBytes = (header->width * qMax<qint64>(header->bits, 8) + 31) / 32 * 4;
    // RLE can take a little more than the plain rows: twice them covers it.
    return header->offset + 2 * rowBytes * header->height + trailingRoom;
}

// Even quality 100 without subsampling stays well under 8 bytes a pixel.
qint64 jpegFileBound(int width, int height)
{
    return 8 * qint64(width) * height + trailingRoom;
}

qint64 jpegBound(const QByteArray &head)
{
    const JpegScans scans = summarizeJpegScans(head);
    if (scans.width <= 0 || scans.height <= 0)
        return -1;
    return jpegFileBound(scans.width, scans.height);
}

QSize gifScreen(const ByteReader &in)
{
    const auto w = in.u16le(6), h = in.u16le(8);
    return w && h ? QSize(*w, *h) : QSize();
}

qint64 gifBound(const ByteReader &in)
{
    const QSize screen = gifScreen(in);
    if (!screen.isValid())
        return -1;
    // Only the first frame is shown, but an animation keeps many more.
    return 64 * qint64(screen.width()) * screen.height() + trailingRoom;
}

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

} // namespace

qint64 plausibleFileBytes(const QByteArray &head)
{
    const ByteReader in(head);
    const QByteArrayView start = in.bytes(0, 4);
    if (start.isEmpty())
        return -1;
    if (start.startsWith("BM"))
        return bmpBound(in);
    if (start.startsWith("\xFF\xD8"))
        return jpegBound(head);
    if (start.startsWith("GIF8"))
        return gifBound(in);
    if (head.startsWith(QByteArray("\0\0\1\0", 4)) || head.startsWith(QByteArray("\0\0\2\0", 4)))
        return iconBound(in);
    // An EMF says its size in its header; a WMF in 16-bit words.
    if (in.u32le(0) == 1u && in.u32le(40) == 0x464D4520u) {
        const auto bytes = in.u32le(48);
        return bytes ? qint64(*bytes) + (qint64(1) << 20) : -1;
    }
    const qint64 placeable = in.u32le(0) == 0x9AC6CDD7u ? 22 : 0;
    const auto type = in.u16le(placeable), headerWords = in.u16le(placeable + 2);
    if (type && headerWords && (*type == 1 || *type == 2) && *headerWords == 9) {
        const auto words = in.u32le(placeable + 6);
        return words ? placeable + 2 * qint64(*words) + (qint64(1) << 20) : -1;
    }
    return -1;
}

QSize declaredPictureSize(const QByteArray &data)
{
    const ByteReader in(data);
    if (data.startsWith("BM")) {
        const std::optional<BmpHeader> header = bmpHeader(in);
        return header && header->width <= INT_MAX && header->height <= INT_MAX
            ? QSize(int(header->width), int(header->height))
            : QSize();
    }
    if (data.startsWith("\xFF\xD8")) {
        const JpegScans scans = summarizeJpegScans(data);
        return QSize(scans.width, scans.height);
    }
    if (data.startsWith("GIF8"))
        return gifScreen(in);
    if (data.startsWith(QByteArray("\0\0\1\0", 4)) || data.startsWith(QByteArray("\0\0\2\0", 4)))
        return bestIconImage(data).size;
    return {};
}

namespace {

bool isShownKind(const QByteArray &head)
{
    const ByteReader in(head);
    const bool emf = in.u32le(0) == 1u && in.u32le(40) == 0x464D4520u;
    const bool wmf = in.u32le(0) == 0x9AC6CDD7u
        || ((in.u16le(0) == 1u || in.u16le(0) == 2u) && in.u16le(2) == 9u);
    return head.startsWith("BM") || head.startsWith("\xFF\xD8") || head.startsWith("GIF8")
        || head.startsWith(QByteArray("\0\0\1\0", 4)) || head.startsWith(QByteArray("\0\0\2\0", 4))
        || emf || wmf;
}

constexpr qint64 emfRecordHead = 8; // type, size in bytes
constexpr quint32 emfEndOfFile = 14;
constexpr qint64 wmfRecordHead = 6; // size in 16-bit words, function
constexpr quint16 wmfEndOfFile = 0;
constexpr qint64 wmfPlaceableBytes = 22;
constexpr qint64 wmfHeaderBytes = 18;

} // namespace

UsefulFileBytes::UsefulFileBytes(const QByteArray &head)
    : limit_(maxPictureFileBytes)
{
    const ByteReader in(head);
    if (!isShownKind(head)) {
        limit_ = head.size();
        return;
    }
    if (in.u32le(0) == 1u && in.u32le(40) == 0x464D4520u) {
        records_ = Records::Emf;
        nextRecord_ = 0; // the header is a record of its own
        statedBytes_ = in.u32le(48).value_or(0);
        return;
    }
    const qint64 placeable = in.u32le(0) == 0x9AC6CDD7u ? wmfPlaceableBytes : 0;
    const auto type = in.u16le(placeable);
    if (placeable || ((type == 1u || type == 2u) && in.u16le(2) == 9u)) {
        records_ = Records::Wmf;
        nextRecord_ = placeable + wmfHeaderBytes;
        // Some writers count the placeable header in the length, some do not.
        statedBytes_ = placeable + 2 * qint64(in.u32le(placeable + 6).value_or(0));
        return;
    }
    if (head.startsWith("\xFF\xD8")) {
        // Its segments are followed up to its frame header, which may lie
        // beyond the first bytes (after large profiles and metadata).
        records_ = Records::Jpeg;
        nextRecord_ = 2;
        return;
    }
    const qint64 bound = head.startsWith("BM") ? uncompressedBmpBytes(in) : -1;
    const qint64 plausible = plausibleFileBytes(head);
    if (bound >= 0)
        limit_ = std::min(limit_, bound);
    else if (plausible >= 0)
        limit_ = std::min(limit_, plausible);
}

// Its segments and scans up to its end-of-image marker; no more than its
// frame header's picture can take; past more segments than a real file
// has, nothing more (the decoder refuses the file for them). Stray bytes
// between segments end the walk: the rest is read as far as the bounds go.
void UsefulFileBytes::followJpegSegments(const QByteArray &data)
{
    const ByteReader in(data);
    while (in.has(nextRecord_, 2)) {
        if (inEntropyData_) {
            const qint64 marker = endOfEntropyData(data, nextRecord_);
            if (marker >= data.size()) {
                // Its last byte may be an FF whose follower is still to come.
                nextRecord_ = std::max(nextRecord_, qint64(data.size()) - 1);
                return;
            }
            inEntropyData_ = false;
            nextRecord_ = marker;
            continue;
        }
        const quint8 lead = *in.u8(nextRecord_), marker = *in.u8(nextRecord_ + 1);
        if (lead != 0xFF) {
            recordsEnded_ = true;
            return;
        }
        if (marker == 0xFF) { // a fill byte
            ++nextRecord_;
            continue;
        }
        if (marker == 0xD9) { // the end of the image
            recordsEnded_ = true;
            limit_ = std::min(limit_, nextRecord_ + 2);
            return;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            nextRecord_ += 2;
            continue;
        }
        if (!in.has(nextRecord_, 4))
            return; // its length is still to come
        const qint64 end = nextRecord_ + 2 + *in.u16be(nextRecord_ + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC;
        if (frame && !sawFrame_ && in.has(nextRecord_, 9)) {
            sawFrame_ = true;
            const int height = *in.u16be(nextRecord_ + 5), width = *in.u16be(nextRecord_ + 7);
            if (height > 0 && width > 0)
                limit_ = std::min(limit_, jpegFileBound(width, height));
        } else if (frame && !sawFrame_) {
            return; // its size is still to come
        }
        if (++segments_ > maxJpegSegments) {
            recordsEnded_ = true;
            limit_ = std::min(limit_, end);
            return;
        }
        inEntropyData_ = marker == 0xDA;
        nextRecord_ = end;
    }
}

void UsefulFileBytes::readUpTo(const QByteArray &data)
{
    if (records_ == Records::None || recordsEnded_)
        return;
    if (records_ == Records::Jpeg) {
        followJpegSegments(data);
        return;
    }
    const ByteReader in(data);
    const bool emf = records_ == Records::Emf;
    const qint64 recordHead = emf ? emfRecordHead : wmfRecordHead;
    while (in.has(nextRecord_, recordHead)) {
        const qint64 bytes
            = emf ? qint64(*in.u32le(nextRecord_ + 4)) : 2 * qint64(*in.u32le(nextRecord_));
        const bool ends = emf ? *in.u32le(nextRecord_) == emfEndOfFile
                              : *in.u16le(nextRecord_ + 4) == wmfEndOfFile;
        const bool broken = emf ? bytes < emfRecordHead || bytes % 4 != 0 : bytes < wmfRecordHead;
        if (broken || ends) {
            recordsEnded_ = true;
            const qint64 end = nextRecord_ + (broken ? recordHead : bytes);
            limit_ = std::min(limit_, emf ? end : std::max(end, statedBytes_));
            return;
        }
        nextRecord_ += bytes;
    }
}

void UsefulFileBytes::fitStatedLength(QByteArray &data, qint64 fileBytes) const
{
    if (records_ != Records::Emf || !recordsEnded_ || data.size() < limit_
        || statedBytes_ <= data.size() || fileBytes < statedBytes_ || data.size() < 52)
        return;
    const quint32 length = quint32(data.size());
    for (int i = 0; i < 4; ++i)
        data[48 + i] = char((length >> (8 * i)) & 0xFF);
}

} // namespace pictures
