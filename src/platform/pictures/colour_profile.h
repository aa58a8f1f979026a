#pragma once

#include <QByteArray>

namespace pictures {

// Profiles larger than this are not real colour profiles of a picture.
inline constexpr qsizetype maxProfileBytes = 16 * 1024 * 1024;

// The ICC colour profile a picture file carries, as its bytes; empty where
// it carries none. Read from a JPEG's APP2 "ICC_PROFILE" segments (all of
// them, in order), a BMP's V5 header (an embedded profile; a linked one
// names a file and is never opened), and a GIF's "ICCRGBG1" application
// extension. `kind` is the reader's name of the format ("jpeg", "bmp",
// "gif"), and the profile is read by that format's row (formats/); other
// kinds give an empty profile. Damaged or incomplete profile
// data gives an empty profile too: the picture is then shown as sRGB.
// Converting a picture's pixels by it is imaging's (colour_conversion.h).
QByteArray embeddedColourProfile(const QByteArray &data, const QByteArray &kind);

} // namespace pictures
