#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>
#include <mutex>

namespace pictures {

// The colours pictures are shown in: those of the display's own ICC
// profile, or sRGB until it is given, where it is empty or where it cannot
// be read or is not an RGB profile. One is made at start-up and shared by
// the loaders and the pictures they decode (a picture first decoded at a
// reduced scale decodes in full into the same colours); the display's
// profile is given once it has been read, and applies to pictures converted
// after that. Any thread may read it while another gives it.
class DisplayColours {
public:
    DisplayColours() = default;
    explicit DisplayColours(QByteArray icc);
    DisplayColours(const DisplayColours &) = delete;
    DisplayColours &operator=(const DisplayColours &) = delete;

    void setProfile(QByteArray icc);
    QByteArray profile() const;

private:
    mutable std::mutex mutex_;
    QByteArray icc_; // empty: sRGB
};

// The colours of a display that has no profile of its own, for pictures
// decoded by a loader that was given no display's colours: sRGB, for good.
std::shared_ptr<const DisplayColours> srgbDisplay();

// Converts an RGB32 or premultiplied ARGB32 picture whose pixels are in the
// colours of `profile` to the display's colours, in place. A grey profile
// converts a grey picture (its three colour bytes alike, as a grey file
// decodes) through its one channel. Nothing happens, at no cost, for an
// empty profile, one that cannot be read, is neither RGB nor grey or does
// not fit the picture (grey on colours), or one that gives the display's
// colours already. Returns whether the pixels changed.
bool convertToDisplayColours(
    QImage &image, const QByteArray &profile, const DisplayColours &display = *srgbDisplay());

// Whether `profile` is a CMYK profile that a CMYK picture can be shown
// through.
bool isCmykColourProfile(const QByteArray &profile);

// Turns a picture whose 4-byte pixels hold a CMYK JPEG's samples C, M, Y, K
// into an RGB32 picture in the display's colours, in place, through the
// picture's CMYK profile. The samples are taken as inverted (255 is no
// ink), as Adobe's files keep them and as Qt's JPEG reader takes every CMYK
// JPEG. Where the profile cannot convert them, each channel becomes
// K × C / 255 (and so on), as Qt's reader makes it without a profile.
void convertCmykToDisplayColours(
    QImage &image, const QByteArray &profile, const DisplayColours &display = *srgbDisplay());

// An RGB space given by the XYZ colours of its full red, green and blue
// (their sum is its white) and a gamma for each channel.
struct CalibratedRgb {
    double endpoints[3][3] = {}; // [red, green, blue][X, Y, Z]
    double gammas[3] = {};
};

// The ICC profile of that space; empty where its primaries span no space
// (an endpoint of no brightness) or the colour engine cannot make one.
QByteArray profileOfCalibratedRgb(const CalibratedRgb &space);

} // namespace pictures
