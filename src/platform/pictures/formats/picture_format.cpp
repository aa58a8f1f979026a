#include "picture_format.h"

#include "format_rows.h"
#include "pictures/loading/read_once_buffer.h"
#include "pictures/picture_limits.h"

#include <QImageReader>

#include <algorithm>

namespace pictures {

PictureContent::PictureContent(const QByteArray &data, bool givenOver)
    : data_(data)
    , givenOver_(givenOver)
{
}

PictureContent::~PictureContent() = default;

QImageReader &PictureContent::reader()
{
    if (!reader_) {
        const PictureFormat *byHead = formatOfHead(data_);
        buffer_ = std::make_unique<ReadOnceBuffer>(
            data_, givenOver_ && byHead && byHead->readerReadsInOrder);
        reader_ = std::make_unique<QImageReader>(buffer_.get());
        if (byHead && byHead->readerTakesItByHeader)
            reader_->setFormat(byHead->readerKinds.front());
        else
            reader_->setDecideFormatFromContent(true);
        reader_->setAutoTransform(true);
        reader_->setAllocationLimit(readerAllocationLimitMiB);
    }
    return *reader_;
}

QByteArray PictureContent::readerKind()
{
    // Asked once: the reader's handler looks at the content again each time.
    if (!readerKind_)
        readerKind_ = reader().format();
    return *readerKind_;
}

std::span<const PictureFormat> pictureFormats()
{
    // The metafiles and JPEG are told by their own look at the content
    // first; the kinds Qt's reader decodes, as it decides them from the
    // content, after them.
    static const PictureFormat table[]
        = { wmfFormat, emfFormat, jpegFormat, bmpFormat, gifFormat, iconFormat };
    return table;
}

const PictureFormat *formatOfHead(const QByteArray &head)
{
    const std::span<const PictureFormat> formats = pictureFormats();
    const auto found = std::find_if(formats.begin(), formats.end(),
        [&](const PictureFormat &format) { return format.startsLikeIt(head); });
    return found == formats.end() ? nullptr : &*found;
}

qint64 mostDrawingBytesOf(const QByteArray &data)
{
    // Only a drawing's row is asked: the raster kinds' would make a reader.
    PictureContent content(data, false);
    for (const PictureFormat &format : pictureFormats()) {
        if (format.mostDrawingBytes > 0 && format.recognises(content))
            return format.mostDrawingBytes;
    }
    return 0;
}

const PictureFormat *formatOfReaderKind(const QByteArray &kind)
{
    for (const PictureFormat &format : pictureFormats()) {
        for (const char *name : format.readerKinds) {
            if (kind == name)
                return &format;
        }
    }
    return nullptr;
}

} // namespace pictures
