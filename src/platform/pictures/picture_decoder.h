#pragma once

#include "forms/picture.h"

#include <QByteArray>
#include <QString>

namespace pictures {

// Decodes a picture file's content: BMP and DIB, GIF (its first frame), JPEG
// (shown upright by its EXIF orientation), ICO and CUR (the largest image with
// the most colours), WMF and EMF. The kind is decided from the content, never
// from the name. The image comes back in one fast paint format: RGB32 when
// opaque, premultiplied ARGB32 when it has an alpha channel.
//
// Anything else — empty, truncated or damaged data, another picture kind, a
// picture too large to hold — is a forms::RuntimeError naming displayName.
forms::PicturePtr decodePicture(const QByteArray &data, const QString &displayName);

} // namespace pictures
