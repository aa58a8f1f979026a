/*
 * Finds where entropy-coded data stops, and judges from the totals in JpegScans whether a picture
 * is worth decoding and for how long. The two judgements read only those totals, never the file,
 * so the totals must be gathered first; no state is kept between calls.
 */
#include "jpeg_scans.h"

#include "pictures/loading/decode_deadline.h"

#include <algorithm>
#include <cstring>

namespace pictures {

namespace {

bool isRestart(quint8 marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

} // namespace

qint64 endOfEntropyData(const QByteArray &data, qint64 pos)
{
    const char *bytes = data.constData();
    const qint64 size = data.size();
    while (pos + 1 < size) {
        // The last byte is left out of the search so that bytes[pos + 1] stays inside the data; a
        // lone FF at the very end therefore counts as no marker.
        const void *ff = std::memchr(bytes + pos, 0xFF, size_t(size - pos - 1));
        if (!ff)
            return size;
        pos = static_cast<const char *>(ff) - bytes;
        const auto next = quint8(bytes[pos + 1]);
        if (next != 0x00 && next != 0xFF && !isRestart(next))
            return pos;
        // After a fill FF only one byte is passed, since the second FF may itself begin the
        // marker: in FF FF D9 the result is the second FF.
        pos += next == 0xFF ? 1 : 2;
    }
    return size;
}

QString jpegScanProblem(const JpegScans &scans)
{
    // Tested first, because the walk stopped early and the scan totals below may be partial.
    if (scans.tooManySegments)
        return QStringLiteral("в рисунке JPEG больше %1 сегментов заголовка").arg(maxJpegSegments);
    if (scans.scans > maxJpegScans)
        return QStringLiteral("в рисунке JPEG %1 проходов (не больше %2)")
            .arg(scans.scans)
            .arg(maxJpegScans);
    // Partial blocks are rounded away, which keeps the test lenient: 800 x 600 gives 100 * 75 =
    // 7500 blocks, so 938 bytes pass and 937 do not.
    const qint64 lumaBlocks = qint64(scans.width / 8) * (scans.height / 8);
    if (scans.scans == 0 || scans.entropyBytes == 0
        || (!scans.arithmetic && scans.entropyBytes * 8 < lumaBlocks))
        return QStringLiteral("в файле нет данных рисунка (их слишком мало для его размера)");
    return {};
}

std::chrono::nanoseconds jpegDecodeTimeLimit(const JpegScans &scans)
{
    using namespace std::chrono;
    constexpr duration<double> anyFile = seconds(1);
    constexpr double largestPicture = 100e6; // pixels, given the general bound
    constexpr double pixelsABitCarries = 4 * 64; // four blocks
    // One scan weighs 10/19, ten or more weigh 1.
    constexpr int scansOfAProgressiveFile = 10;
    const double declared = double(scans.width) * double(scans.height);
    // 1000 bytes carry at most 2,048,000 pixels, a share of about 0.02 whatever size is declared.
    const double carried = double(scans.entropyBytes) * 8 * pixelsABitCarries;
    const double share = std::min(declared, carried) / largestPicture;
    // A single scan takes about half the time of a progressive series.
    const double scanWeight = std::min(
        1.0, double(scans.scans + scansOfAProgressiveFile - 1) / (2 * scansOfAProgressiveFile - 1));
    const duration<double> rest = duration<double>(decodeTimeLimit) - anyFile;
    const duration<double> limit
        = (anyFile + rest * std::min(1.0, share) * scanWeight) * decoderSlowdown;
    // Capped again, as the slowdown factor is applied after the share was limited.
    return duration_cast<nanoseconds>(std::min(limit, duration<double>(decodeTimeLimit)));
}

} // namespace pictures
