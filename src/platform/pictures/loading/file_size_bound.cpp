/*
 * Picks a format from a file's first bytes and derives from its header how much is worth reading;
 * a format that follows records instead gets a walk, fed after each read.
 */
#include "file_size_bound.h"

#include "pictures/formats/picture_format.h"
#include "pictures/picture_limits.h"

#include <algorithm>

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

UsefulFileBytes::UsefulFileBytes(const QByteArray &head)
    : limit_(maxPictureFileBytes)
{
    const PictureFormat *format = formatOfHead(head);
    if (!format) {
        // An unknown kind with a 64 KiB head gets a limit of 65536, so the reading loop stops
        // there.
        limit_ = head.size();
        return;
    }
    if (format->followRecords) {
        records_ = format->followRecords(head);
        return;
    }
    const HeaderFacts facts = format->readHeader(head);
    // An exact count wins over the looser bound; with both negative, the general cap stays.
    if (facts.readBytes >= 0)
        limit_ = std::min(limit_, facts.readBytes);
    else if (facts.mostFileBytes >= 0)
        limit_ = std::min(limit_, facts.mostFileBytes);
}

// Defined here because the header only forward-declares RecordWalk, which unique_ptr must see
// whole to delete.
UsefulFileBytes::~UsefulFileBytes() = default;

void UsefulFileBytes::readUpTo(const QByteArray &data)
{
    if (records_ && !records_->ended())
        records_->readUpTo(data, limit_);
}

void UsefulFileBytes::fitStatedLength(QByteArray &data, qint64 fileBytes) const
{
    if (records_)
        records_->fitStatedLength(data, fileBytes, limit_);
}

} // namespace pictures
