#pragma once

#include "forms/picture.h"
#include "picture_format.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <span>

class QImageReader;

namespace pictures {

// The steps the formats' decoders share.

// Refuses a picture whose size is empty, or too large to hold.
void checkSize(QSize size, const QString &displayName);

// One conversion into the format QPainter draws fastest: RGB32 when opaque,
// premultiplied ARGB32 with an alpha channel.
QImage toPaintFormat(QImage image);

// Refuses a file that cannot give the whole picture its header describes,
// by the format's own check.
void refuseIncomplete(
    const PictureFormat &format, const QByteArray &data, const QString &displayName);

// Whether Qt's reader decides the content is one of `kinds`.
bool readerDecides(PictureContent &content, std::span<const char *const> kinds);

// Reads the reader's current image; a damaged one is refused.
QImage readOrRefuse(QImageReader &reader, const QString &displayName);
// The refusal of pixel data the reader could not read.
[[noreturn]] void refuseDamagedPixels(const QString &displayName);

// A decoded raster picture as it is shown: in the paint format, in the
// display's colours (from `profile`'s), at its natural size.
forms::PicturePtr shownRasterPicture(
    QImage image, const QByteArray &profile, const DisplayColours &display);

} // namespace pictures
