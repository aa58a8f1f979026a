#pragma once

#include <QByteArray>
#include <QImage>

namespace pictures {

// The ICC colour profile a picture file carries, as its bytes; empty where
// it carries none. Read from a JPEG's APP2 "ICC_PROFILE" segments (all of
// them, in order), a BMP's V5 header (an embedded profile; a linked one
// names a file and is never opened), and a GIF's "ICCRGBG1" application
// extension. `kind` is the reader's name of the format ("jpeg", "bmp",
// "gif"); other kinds give an empty profile. Damaged or incomplete profile
// data gives an empty profile too: the picture is then shown as sRGB.
QByteArray embeddedColourProfile(const QByteArray &data, const QByteArray &kind);

// The colours pictures are shown in: the display's own ICC profile, or sRGB
// where it is empty or cannot be read. Set once at start-up, before
// pictures load (a later change applies to pictures decoded after it).
void setDisplayColourProfile(const QByteArray &icc);

// Converts an RGB32 or premultiplied ARGB32 picture whose pixels are in the
// colours of `profile` to the display's colours, in place. A grey profile
// converts a grey picture (its three colour bytes alike, as a grey file
// decodes) through its one channel. Nothing happens, at no cost, for an
// empty profile, one that cannot be read, is neither RGB nor grey or does
// not fit the picture (grey on colours), or one that gives the display's
// colours already. Returns whether the pixels changed.
bool convertToDisplayColours(QImage &image, const QByteArray &profile);

// Whether `profile` is a CMYK profile that a CMYK picture can be shown
// through.
bool isCmykColourProfile(const QByteArray &profile);

// Turns a picture whose 4-byte pixels hold a CMYK JPEG's samples C, M, Y, K
// into an RGB32 picture in the display's colours, in place, through the
// picture's CMYK profile. The samples are taken as inverted (255 is no
// ink), as Adobe's files keep them and as Qt's JPEG reader takes every CMYK
// JPEG. Where the profile cannot convert them, each channel becomes
// K × C / 255 (and so on), as Qt's reader makes it without a profile.
void convertCmykToDisplayColours(QImage &image, const QByteArray &profile);

} // namespace pictures
