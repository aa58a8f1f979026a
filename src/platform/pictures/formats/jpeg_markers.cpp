#include "jpeg_markers.h"

#include "pictures/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace pictures {

namespace {

constexpr quint8 markerStartOfScan = 0xDA;
constexpr quint8 markerEndOfImage = 0xD9;
constexpr quint8 markerApp1 = 0xE1;
constexpr quint8 markerApp2 = 0xE2;

bool isFrameHeader(quint8 marker)
{
    // SOF0 to SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// RSTn, TEM and SOI stand alone.
bool hasNoLength(quint8 marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8);
}

// The segments the decoder skips as mere data, whatever their length says:
// APPn, COM and DNL.
bool isSkippedData(quint8 marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDC;
}

// The orientation tag (0x0112) of the first IFD of an APP1 "Exif" segment.
int orientationInExif(const QByteArray &data, qsizetype start, qsizetype length)
{
    const ByteReader in(data);
    if (length < 14 || data.mid(start, 6) != QByteArray("Exif\0\0", 6))
        return 1;
    const qsizetype tiff = start + 6;
    const bool little = data.mid(tiff, 2) == "II";
    if (!little && data.mid(tiff, 2) != "MM")
        return 1;
    auto u16 = [&](qsizetype at) { return little ? in.u16le(at) : in.u16be(at); };
    auto u32 = [&](qsizetype at) { return little ? in.u32le(at) : in.u32be(at); };
    const auto ifd = u32(tiff + 4);
    if (!ifd || *ifd >= quint32(length))
        return 1;
    const qsizetype entries = tiff + qsizetype(*ifd);
    const auto count = u16(entries);
    if (!count)
        return 1;
    for (quint16 i = 0; i < *count && i < 256; ++i) {
        const qsizetype entry = entries + 2 + qsizetype(i) * 12;
        if (entry + 12 > start + length)
            break;
        if (u16(entry) == quint16(0x0112)) {
            const auto value = u16(entry + 8);
            return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
        }
    }
    return 1;
}

// An APP2 segment's data: "ICC_PROFILE\0", its sequence number (from 1),
// the number of chunks, its part of the profile. Taken as libjpeg's
// jpeg_read_icc_profile takes the segments it saved.
void readIccChunk(const QByteArray &data, qsizetype start, qsizetype length, JpegMarkers &facts)
{
    static const QByteArrayView tag("ICC_PROFILE\0", 12);
    constexpr qsizetype overhead = 14;
    const ByteReader in(data);
    if (length < overhead || in.bytes(start, 12) != tag || facts.iccBroken)
        return;
    const int sequence = *in.u8(start + 12);
    const int count = *in.u8(start + 13);
    if (facts.iccChunkCount == 0)
        facts.iccChunkCount = count;
    if (count != facts.iccChunkCount || sequence < 1 || sequence > facts.iccChunkCount
        || facts.iccChunkSeen[size_t(sequence)]) {
        facts.iccBroken = true;
        return;
    }
    facts.iccChunkSeen[size_t(sequence)] = true;
    facts.iccChunks[size_t(sequence)] = { start + overhead, length - overhead };
}

} // namespace

void JpegMarkerWalk::finish(JpegWalkEnd end)
{
    facts_.end = end;
    ended_ = true;
}

// Scan data up to the next marker; at the end of the data read so far, its
// last byte may be an FF whose follower is still to come.
bool JpegMarkerWalk::stepInScanData(const QByteArray &data, bool whole)
{
    const qint64 size = data.size();
    const qint64 marker = endOfEntropyData(data, pos_);
    if (marker >= size && !whole) {
        const qint64 stop = std::max(pos_, size - 1);
        facts_.scans.entropyBytes += stop - pos_;
        pos_ = stop;
        return false;
    }
    facts_.scans.entropyBytes += marker - pos_;
    pos_ = marker;
    inScanData_ = false;
    if (marker >= size) {
        finish(JpegWalkEnd::DataEnded);
        return false;
    }
    return true;
}

void JpegMarkerWalk::readFrame(const QByteArray &data, quint8 marker)
{
    const ByteReader in(data);
    const auto height = in.u16be(pos_ + 5);
    const auto width = in.u16be(pos_ + 7);
    if (height && width) {
        framePos_ = pos_;
        facts_.scans.width = *width;
        facts_.scans.height = *height;
        facts_.scans.arithmetic = marker >= 0xC9;
        facts_.progressive = (marker & 0x03) == 0x02;
        facts_.components = in.u8(pos_ + 9).value_or(0);
    }
}

// A segment with a length at pos_, whose FF and marker are there. It is
// stepped over once it is all there (or the data is), its frame header read
// as soon as the picture's size is.
bool JpegMarkerWalk::stepOverSegment(const QByteArray &data, quint8 marker, bool whole)
{
    const ByteReader in(data);
    const auto length = in.u16be(pos_ + 2);
    if (!length) {
        if (whole)
            finish(JpegWalkEnd::DataEnded);
        return false; // its length is still to come
    }
    if (*length < 2 && !isSkippedData(marker)) {
        finish(JpegWalkEnd::BrokenSegment);
        return false;
    }
    // The first frame header that gives a size, read again as more of it comes.
    const bool frame = isFrameHeader(marker) && (facts_.scans.width == 0 || framePos_ == pos_);
    const qint64 end = pos_ + 2 + std::max<qint64>(*length, 2);
    const bool held = end <= data.size();
    if (!held && !whole) {
        if (frame)
            readFrame(data, marker);
        return false;
    }
    if (++facts_.segments > maxJpegSegments) {
        facts_.scans.tooManySegments = true;
        pos_ = end;
        finish(JpegWalkEnd::TooManySegments);
        return false;
    }
    if (frame)
        readFrame(data, marker);
    // Before the first scan, as the decoder reads its headers: the first
    // APP1 (EXIF) and every APP2 (ICC) segment, where they are all there.
    if (held && *length >= 2 && facts_.scans.scans == 0) {
        if (marker == markerApp1 && !sawApp1_) {
            sawApp1_ = true;
            facts_.orientation = orientationInExif(data, pos_ + 4, qsizetype(*length) - 2);
        } else if (marker == markerApp2) {
            readIccChunk(data, pos_ + 4, qsizetype(*length) - 2, facts_);
        }
    }
    pos_ = end;
    if (marker == markerStartOfScan) {
        ++facts_.scans.scans;
        if (held && facts_.firstScanData < 0)
            facts_.firstScanData = end;
        inScanData_ = true;
    }
    if (!held) {
        finish(JpegWalkEnd::DataEnded);
        return false;
    }
    return true;
}

bool JpegMarkerWalk::step(const QByteArray &data, bool whole)
{
    if (inScanData_)
        return stepInScanData(data, whole);
    const char *bytes = data.constData();
    const qint64 size = data.size();
    if (pos_ < size && quint8(bytes[pos_]) != 0xFF) {
        // Bytes up to the next FF are discarded, as the decoder discards them.
        const void *ff = std::memchr(bytes + pos_, 0xFF, size_t(size - pos_));
        const qint64 next = ff ? static_cast<const char *>(ff) - bytes : size;
        facts_.discardedBytes += next - pos_;
        pos_ = next;
    }
    if (pos_ + 2 > size) {
        if (whole)
            finish(JpegWalkEnd::DataEnded);
        return false;
    }
    const quint8 marker = quint8(bytes[pos_ + 1]);
    if (marker == 0xFF) { // a fill byte
        ++pos_;
        return true;
    }
    if (marker == 0x00) { // FF 00 outside scan data: discarded too
        facts_.discardedBytes += 2;
        pos_ += 2;
        return true;
    }
    if (marker == markerEndOfImage) {
        pos_ += 2;
        facts_.endOfImage = pos_;
        finish(JpegWalkEnd::EndOfImage);
        return false;
    }
    if (hasNoLength(marker)) {
        pos_ += 2;
        return true;
    }
    return stepOverSegment(data, marker, whole);
}

void JpegMarkerWalk::walkOn(const QByteArray &data, bool whole)
{
    while (!ended_ && step(data, whole)) { }
}

JpegMarkers walkJpegMarkers(const QByteArray &data)
{
    JpegMarkerWalk walk;
    walk.walkOn(data, true);
    return walk.facts();
}

QByteArray jpegIccProfile(const QByteArray &data, const JpegMarkers &markers)
{
    if (markers.iccBroken || markers.iccChunkCount == 0)
        return {};
    qsizetype total = 0;
    for (int i = 1; i <= markers.iccChunkCount; ++i) {
        if (!markers.iccChunkSeen[size_t(i)])
            return {};
        total += markers.iccChunks[size_t(i)].length;
    }
    QByteArray profile;
    profile.reserve(total);
    for (int i = 1; i <= markers.iccChunkCount; ++i) {
        const JpegIccChunk &chunk = markers.iccChunks[size_t(i)];
        profile.append(data.constData() + chunk.offset, chunk.length);
    }
    return profile;
}

bool jpegIsComplete(const JpegMarkers &markers)
{
    // A broken segment after the first scan is left to the decoder, which
    // refuses the file with its own reason where it reaches it.
    return markers.firstScanData >= 0
        && (markers.end == JpegWalkEnd::EndOfImage || markers.end == JpegWalkEnd::BrokenSegment);
}

} // namespace pictures
