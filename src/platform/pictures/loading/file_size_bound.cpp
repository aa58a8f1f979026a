#include "file_size_bound.h"

#include "pictures/byte_reader.h"
#include "pictures/formats/picture_format.h"
#include "pictures/picture_limits.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace pictures {

qint64 plausibleFileBytes(const QByteArray &head)
{
    const PictureFormat *format = formatOfHead(head);
    return format ? format->readHeader(head).mostFileBytes : -1;
}

QSize declaredPictureSize(const QByteArray &data)
{
    const PictureFormat *format = formatOfHead(data);
    return format ? format->readHeader(data).size : QSize();
}

// Even quality 100 without subsampling stays well under 8 bytes a pixel.
qint64 jpegFileBound(int width, int height)
{
    constexpr qint64 trailingRoom = qint64(16) << 20; // appended data, thumbnails, metadata
    return 8 * qint64(width) * height + trailingRoom;
}

namespace {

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
    const PictureFormat *format = formatOfHead(head);
    if (!format) {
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
        jpegWalk_.emplace();
        return;
    }
    const HeaderFacts facts = format->readHeader(head);
    if (facts.readBytes >= 0)
        limit_ = std::min(limit_, facts.readBytes);
    else if (facts.mostFileBytes >= 0)
        limit_ = std::min(limit_, facts.mostFileBytes);
}

// Its segments and scans up to its end-of-image marker; no more than its
// frame header's picture can take; past more segments than a real file
// has, nothing more (the decoder refuses the file for them). A segment the
// decoder refuses ends the walk: the rest is read as far as the bounds go.
void UsefulFileBytes::followJpegSegments(const QByteArray &data)
{
    jpegWalk_->walkOn(data);
    const JpegScans &scans = jpegWalk_->facts().scans;
    if (!sawFrame_ && scans.width > 0 && scans.height > 0) {
        sawFrame_ = true;
        limit_ = std::min(limit_, jpegFileBound(scans.width, scans.height));
    }
    if (!jpegWalk_->ended())
        return;
    recordsEnded_ = true;
    const JpegWalkEnd end = jpegWalk_->facts().end;
    if (end == JpegWalkEnd::EndOfImage || end == JpegWalkEnd::TooManySegments)
        limit_ = std::min(limit_, jpegWalk_->position());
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
