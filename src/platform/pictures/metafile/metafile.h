#pragma once

#include "forms/picture.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>

namespace pictures {

// Windows metafiles (placeable and plain WMF) and enhanced metafiles (EMF),
// played onto a QPainter at their natural size by the player in this folder:
// libuemf checks and decodes the records, DeviceContext draws them.
//
// The natural size, at 96 pixels an inch:
//   placeable WMF  the header's bounding box × 96 / its units per inch;
//   EMF            rclFrame (0.01 mm, both ends counted): (right − left + 1)
//                  × 96 / 2540, height likewise;
//   plain WMF      its first SetWindowExt, in the units of the mapping mode
//                  set before it (0.01 mm for MM_HIMETRIC, device pixels for
//                  MM_TEXT, ...), or as a placeable file of 1440 units per
//                  inch would be when no fixed mode is set; without a window,
//                  the bounds of what it draws, one logical unit a pixel.
// The picture is opaque white behind the drawing, as office suites show
// metafiles. Text is shaped by Qt's text engine (bidirectional order,
// joining, fallback fonts) and placed cluster by cluster at the file's
// advances; a grey mask ORed in and a picture ANDed over it at the same
// place are drawn as one picture with soft edges. EMF+ records
// (emfplus_player.h) are drawn and the GDI records standing in for them passed
// over; a file of EMF+ alone is drawn, and one whose EMF+ part draws nothing
// is drawn from its GDI records. An EMF+ image that holds a WMF or EMF is
// drawn by the same player, within the file's limits (nested_metafile.h). A WMF that keeps an EMF
// of itself in its comment escapes (as LibreOffice writes them) is drawn from that EMF, at the
// WMF's natural size.

bool looksLikeWmf(const QByteArray &data);
bool looksLikeEmf(const QByteArray &data);

// A WMF or EMF kept to be drawn at any size: a view that stretches it draws
// it again at the size it is shown, only the part it sees, so it stays sharp
// at every zoom and a page too large to hold whole can still be shown. The
// file's bytes are kept (shared, not copied) and read again by every
// drawing; each drawing has the whole budget of playback_limits.h.
class MetafileDrawing final : public forms::Drawing {
public:
    // Reads the header; a file that is not a metafile the player accepts,
    // or whose page is absurdly large, is a forms::RuntimeError.
    explicit MetafileDrawing(const QByteArray &data);

    // At 96 pixels an inch, as below.
    QSize naturalSize() const { return natural_; }
    // The part `part` of the drawing stretched over `size` pixels; a part
    // larger than a picture held whole, or a file that asks for absurd
    // work, is a forms::RuntimeError.
    QImage render(QSize size, const QRect &part) const;
    // The same, null where render() refuses.
    QImage drawn(QSize size, const QRect &part) const override;

private:
    QByteArray data_; // followed by the zero bytes the player may read past its end
    std::size_t size_ = 0;
    bool emf_ = false;
    QSize natural_;
};

// Renders a WMF or EMF at its natural size. A file that is not a metafile
// the player accepts, or that asks for absurd work, is a forms::RuntimeError.
QImage renderMetafile(const QByteArray &data);

// Whether the spare room of the data's own buffer holds the zero bytes the
// player may read past the end (readPictureFile leaves them there), so that
// the data is played without a copy.
bool hasZeroPadding(const QByteArray &data);

} // namespace pictures
