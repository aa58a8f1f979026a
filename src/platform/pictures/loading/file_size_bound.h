#pragma once

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <memory>

namespace pictures {

class RecordWalk;

// The most bytes a file of this kind could take for the picture its header
// describes, from the file's first bytes (its header), with room for
// trailing data real files carry; -1 where the header does not tell (an
// unknown kind is refused by the decoder, and is read only up to the
// general cap). A file far larger than this is refused before it is read:
// a tail of a gigabyte (a sparse file that takes no disk) would otherwise be
// read into memory for nothing.
qint64 plausibleFileBytes(const QByteArray &head);

// The size of the picture a raster file's header declares (a GIF's logical
// screen, an icon's largest image), read by our own walk of the header, with
// no decoder; invalid where the header does not tell.
QSize declaredPictureSize(const QByteArray &data);

// How many of a file's first bytes plausibleFileBytes needs.
inline constexpr qint64 fileHeadBytes = 64 * 1024;

// How many of a file's bytes its decoder can use, from its first bytes and
// then from what is read of it:
// - a kind the viewer does not show, none beyond its first bytes (by which
//   the decoder refuses it);
// - an EMF or a WMF, its records up to the end-of-file record (or up to the
//   first that cannot be, whose head the player still sees and refuses), a
//   WMF at least as many as its header states;
// - an uncompressed BMP, its header, its rows and its embedded profile;
// - a JPEG, its segments and scans up to its end-of-image marker, at most
//   as much as its frame header's picture can take, and none past more
//   segments than a real file has;
// - any other, at most plausibleFileBytes.
// Never more than maxPictureFileBytes.
class UsefulFileBytes {
public:
    explicit UsefulFileBytes(const QByteArray &head);
    ~UsefulFileBytes();
    UsefulFileBytes(const UsefulFileBytes &) = delete;
    UsefulFileBytes &operator=(const UsefulFileBytes &) = delete;
    // The most bytes worth reading, as far as is known so far.
    qint64 limit() const { return limit_; }
    // Follows a metafile's records or a JPEG's segments through the bytes
    // read so far (the file's first data.size() bytes).
    void readUpTo(const QByteArray &data);
    // An EMF whose records end before the length its header states, in a
    // file that holds that length: the header is made to state where its
    // records end, for the player, which refuses a file shorter than its
    // header says (and this one is not, only its tail was left unread).
    void fitStatedLength(QByteArray &data, qint64 fileBytes) const;

private:
    qint64 limit_;
    std::unique_ptr<RecordWalk> records_; // the kind's, where it follows its records
};

} // namespace pictures
