// EMF+ drawing: the painter set up with the clip and compositing of the
// graphics state, and shapes filled with a brush.

#include "emfplus_player.h"

#include "emfplus_path_gradient.h"
#include "path_helpers.h"

#include <QPainter>

namespace pictures::metafile::emfplus {

QPainter &EmfPlusPlayer::beginDrawing()
{
    ++drawing_;
    QPainter &painter = dc_.painterForOwnDrawing();
    painter.save();
    if (state_.clip)
        painter.setClipPath(*state_.clip);
    else
        painter.setClipping(false);
    return painter;
}

// With the copy compositing mode a shape replaces what is under it: on the
// opaque picture, its colours over the white it is shown on.
void EmfPlusPlayer::clearUnder(QPainter &painter, const QPainterPath &image) const
{
    if (state_.sourceCopy)
        painter.fillPath(image, Qt::white);
}

void EmfPlusPlayer::fill(const QPainterPath &world, const PlusBrush &brush)
{
    const QTransform t = toImage();
    dc_.budget().spendPoints(world.elementCount());
    const QPainterPath image = dc_.withinGuard(t.map(world));
    QPainter &painter = beginDrawing();
    painter.setRenderHint(QPainter::Antialiasing, state_.antialias && dc_.admitShape(image, 0));
    clearUnder(painter, image);
    if (brush.pathGradient) {
        fillPathGradient(painter, image, *brush.pathGradient, brush.pathGradient->transform * t,
            dc_.drawnArea(), dc_.budget());
    } else {
        QBrush b = brush.brush;
        b.setTransform(brush.inPixels ? QTransform() : brush.brush.transform() * t);
        if (brush.clampTo)
            painter.setClipPath(b.transform().map(rectPath(*brush.clampTo)),
                state_.clip ? Qt::IntersectClip : Qt::ReplaceClip);
        painter.fillPath(image, b);
    }
    painter.restore();
}

} // namespace pictures::metafile::emfplus
