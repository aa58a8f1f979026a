#pragma once

#include "forms/picture.h"
#include "imaging/colour_conversion.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class QImageReader;

namespace pictures {

class ReadOnceBuffer;

// What a kind's header tells before its file is read whole or decoded, from
// one parse of the file's first bytes.
struct HeaderFacts {
    // The size of the picture the header declares (a GIF's logical screen,
    // an icon's largest image); invalid where it does not tell.
    QSize size;
    // The most bytes a file with this header could take for its picture,
    // with room for the trailing data real files carry; -1 where the header
    // does not tell.
    qint64 mostFileBytes = -1;
    // Exactly how many bytes the decoder reads of such a file (an
    // uncompressed BMP's header, rows and profile); -1 where that is not
    // known from the header.
    qint64 readBytes = -1;
};

// How far a file's decoder can use its bytes, followed through its records
// as the file is read (a metafile's up to its end record, a JPEG's segments
// up to its end marker): the loader reads no further.
class RecordWalk {
public:
    virtual ~RecordWalk() = default;
    // Walks on through the bytes read so far (the file's first data.size()
    // bytes), lowering `limit` to where the records say the useful part
    // ends.
    virtual void readUpTo(const QByteArray &data, qint64 &limit) = 0;
    // Once the walk has ended, the read stops at `limit`: a kind whose
    // decoder would refuse a file that ends there while its header says it
    // goes on fits its header to it (read data.size() of fileBytes).
    virtual void fitStatedLength(QByteArray &, qint64 /*fileBytes*/, qint64 /*limit*/) const { }
    // Whether the records have ended: nothing more is learnt from them.
    bool ended() const { return ended_; }

protected:
    bool ended_ = false;
};

// A file's content while the decoder finds its kind and decodes it. Qt's
// image reader, which decides the raster kinds from the content and decodes
// them, is made once, when a format first asks for it.
class PictureContent {
public:
    // `givenOver`: nobody else holds the bytes, which may then be given back
    // to the system part by part as the decoder is done with them.
    PictureContent(const QByteArray &data, bool givenOver);
    ~PictureContent();
    PictureContent(const PictureContent &) = delete;
    PictureContent &operator=(const PictureContent &) = delete;

    const QByteArray &data() const { return data_; }
    bool givenOver() const { return givenOver_; }
    // The kind Qt's image reader decides from the content, as it names it
    // ("bmp", "gif", "ico", "cur", "png" …); empty where it knows none.
    QByteArray readerKind();
    // That reader, reading the bytes; a BMP's are given back to the system
    // as it reads past them when they are given over.
    QImageReader &reader();

private:
    const QByteArray &data_;
    bool givenOver_;
    std::unique_ptr<ReadOnceBuffer> buffer_;
    std::unique_ptr<QImageReader> reader_;
    std::optional<QByteArray> readerKind_;
};

// How a picture is to be decoded.
struct DecodeRequest {
    QString displayName; // names the file in messages
    QSize shownWithin; // shown shrunk to fit within these pixels; invalid: in full
    std::function<QByteArray()> reread; // the file's bytes again, where it can be read again
    // The colours a picture that carries a colour profile is converted into.
    std::shared_ptr<const DisplayColours> display = srgbDisplay();
};

// One kind of picture file the viewer shows, the way Qt keeps one image
// handler per format. The loader and the decoder walk the table of them
// (pictureFormats()); a kind is added by one file and one row.
struct PictureFormat {
    // The names the kind goes by in the manual and the menu entry ("BMP",
    // "DIB"), the extensions the file list offers, its MIME types.
    std::span<const char *const> names;
    std::span<const char *const> extensions;
    std::span<const char *const> mimeTypes;
    // The names Qt's image reader gives the kind, and colour profiles are
    // asked for by ("bmp"); none where the reader never sees it.
    std::span<const char *const> readerKinds;

    // Whether a file's first bytes are this kind's header: the loader bounds
    // its read by it before the rest of the file is there.
    bool (*startsLikeIt)(const QByteArray &head);
    // For a file that starts like this kind: whether Qt's reader is told the
    // kind (its first reader kind) rather than finding it, which would load
    // every image plugin to ask; and whether the reader reads the file in
    // order, past bytes it never goes back to (given over, they go back to
    // the system as it reads).
    bool readerTakesItByHeader;
    bool readerReadsInOrder;
    // The walk of a file's records as it is read, where the kind's decoder
    // uses its bytes only up to some record (nullptr: the file is read as
    // far as its header's facts say).
    std::unique_ptr<RecordWalk> (*followRecords)(const QByteArray &head);
    // Whether the decoder takes the content for this kind, never its name.
    bool (*recognises)(PictureContent &content);
    // The header's facts, from the file's first bytes or all of them.
    HeaderFacts (*readHeader)(const QByteArray &head);
    // For a drawing (a metafile), whose header does not tell what its
    // picture holds, the most memory its drawing may take, embedded pictures
    // included; 0 for a kind whose header tells its size.
    qint64 mostDrawingBytes;
    // The ICC colour profile the file carries; empty where none (nullptr:
    // the kind carries none where the decoder does not find it itself).
    QByteArray (*colourProfile)(const QByteArray &data);
    // Why the file cannot give the whole picture its header describes (cut
    // off, or its pixel data far too small for its size), as the message
    // says it; empty where it can (nullptr: the decoder tells).
    QString (*incompleteness)(const QByteArray &data);
    // Decodes the content (in full, or to be shown within a size), under the
    // loader's decode-time bound and memory budget; a forms::RuntimeError
    // naming the file where it cannot.
    forms::PicturePtr (*decode)(PictureContent &content, const DecodeRequest &request);
};

// Every kind the viewer shows, in the order the decoder tries them.
std::span<const PictureFormat> pictureFormats();

// The kind whose header a file's first bytes are, or nullptr.
const PictureFormat *formatOfHead(const QByteArray &head);

// The most a drawing the content is may take (mostDrawingBytes); 0 where
// it is no drawing.
qint64 mostDrawingBytesOf(const QByteArray &data);

// The kind Qt's reader or a colour-profile request names so ("bmp"), or nullptr.
const PictureFormat *formatOfReaderKind(const QByteArray &kind);

} // namespace pictures
