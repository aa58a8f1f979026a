#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

namespace pictures {

// Resamples a picture to another size with a separable filter: each axis
// that shrinks is filtered with a three-lobed Lanczos window stretched over
// the source pixels one target pixel covers, so fine detail turns to an even
// grey instead of folding back as false patterns; an axis that grows is
// interpolated linearly, which enlarges smoothly.
//
// The filter works on the stored (gamma-encoded) 8-bit values, as the
// picture's own pixels are encoded; transparent pictures are filtered
// premultiplied, so no colour bleeds out of transparent pixels.
//
// The result is RGB32 for an opaque source and premultiplied ARGB32 for one
// with an alpha channel. A null source or an empty target gives a null image.
QImage resampled(const QImage &source, QSize target);

// The part sourceRect of the source (in source pixels; it may be fractional
// and may reach past the edges, which repeat) resampled to target pixels.
// Pixels beyond sourceRect but inside the source feed the filter, so tiles
// made from neighbouring parts join without seams.
QImage resampled(const QImage &source, const QRectF &sourceRect, QSize target);

// Parts of one picture resampled again and again, as a view zooming and
// panning a picture asks for them. A large reduction reads much of the
// picture for every part; from the second one on, parts are taken from a
// copy of the picture reduced to a quarter each way (a sixteenth of its
// memory), made once with the same filter, wherever that leaves the filter
// a scale at which the copy's finest detail cannot fold back. The parts are
// those resampled() gives, or as good by the same measure.
class PartResampler {
public:
    QImage resampled(const QImage &source, const QRectF &sourceRect, QSize target);
    // Lets the reduced copy go.
    void forget();
    bool holdsReducedCopy() const { return !quarter_.isNull(); }

private:
    qint64 key_ = 0; // the picture the copy and the count are of
    int largeReductions_ = 0;
    QImage quarter_;
};

} // namespace pictures
