/*
 * Finds the format row for a reader kind and calls its profile function, if it has one.
 */
#include "colour_profile.h"

#include "formats/picture_format.h"

namespace pictures {

QByteArray embeddedColourProfile(const QByteArray &data, const QByteArray &kind)
{
    const PictureFormat *format = formatOfReaderKind(kind);
    return format && format->colourProfile ? format->colourProfile(data) : QByteArray();
}

} // namespace pictures
