#pragma once

#include "forms/picture.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace pictures {

class DisplayColours;

// Decodes a picture file's content: BMP and DIB, GIF (its first frame), JPEG
// (shown upright by its EXIF orientation), ICO and CUR (the largest image with
// the most colours), WMF and EMF. The kind is decided from the content, never
// from the name. The image comes back in one fast paint format: RGB32 when
// opaque, premultiplied ARGB32 when it has an alpha channel.
//
// Anything else — empty, truncated or damaged data, another picture kind, a
// picture too large to hold — is a forms::RuntimeError naming displayName.
//
// Bytes given over (moved in, or a temporary, that nobody else holds) may
// be given back to the system part by part as the decoder is done with
// them: they then read as zero.
forms::PicturePtr decodePicture(QByteArray data, const QString &displayName);

// The same for a picture that will be shown shrunk to fit within shownWithin
// pixels: a JPEG much larger than that is decoded at the reduced DCT scale
// that still covers it, its natural size staying the full one, and decodes
// at full scale when a view first needs more pixels.
forms::PicturePtr decodePicture(QByteArray data, const QString &displayName, QSize shownWithin);

// Gives the file's bytes again (empty where the file is gone or changed).
using Reread = std::function<QByteArray()>;

// The same, for a file that can be read again: a picture decoded reduced
// keeps no bytes of its file, and its full decode reads the file afresh.
forms::PicturePtr decodePicture(
    QByteArray data, const QString &displayName, QSize shownWithin, Reread reread);

// The same, converting a picture that carries a colour profile into
// `display`'s colours (the forms above convert it into sRGB); a picture
// decoded reduced keeps `display` for its full decode. An invalid
// `shownWithin` decodes at full scale; an empty `reread` keeps the bytes
// for the full decode.
forms::PicturePtr decodePicture(QByteArray data, const QString &displayName, QSize shownWithin,
    Reread reread, std::shared_ptr<const DisplayColours> display);

} // namespace pictures
