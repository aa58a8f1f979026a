#pragma once

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

namespace pictures {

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

} // namespace pictures
