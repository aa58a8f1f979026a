// The EMF+ graphics state: the world and page transforms that take world
// units to the picture's pixels, the clip, and the states saved and
// restored by index.

#include "emfplus_player.h"

#include "path_helpers.h"

#include <cmath>

namespace pictures::metafile::emfplus {

bool finite(const QTransform &t)
{
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21())
        && std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

double EmfPlusPlayer::unitToPixels(int unit) const
{
    const double dpi = (dpiX_ + dpiY_) / 2;
    switch (unit) {
    case 3: // point
        return dpi / 72;
    case 4: // inch
        return dpi;
    case 5: // document, 1/300 inch
        return dpi / 300;
    case 6: // millimetre
        return dpi / 25.4;
    default: // world, display, pixel
        return 1;
    }
}

QTransform EmfPlusPlayer::toImage() const
{
    const double page = unitToPixels(state_.pageUnit) * state_.pageScale;
    const QTransform t = state_.world * QTransform::fromScale(page, page) * dc_.deviceToImage();
    // The picture's pixel centres sit half a pixel into each pixel.
    return state_.wholePixelCentres ? t * QTransform::fromTranslate(0.5, 0.5) : t;
}

void EmfPlusPlayer::setClip(const std::optional<QPainterPath> &image, int combine)
{
    const QPainterPath whole = rectPath(QRectF(QPointF(0, 0), QSizeF(dc_.imageSize())));
    if (image)
        dc_.budget().spendPoints(image->elementCount());
    const QPainterPath current = state_.clip ? *state_.clip : whole;
    const QPainterPath next = image ? *image : whole;
    switch (combine) {
    case 0: // replace
        state_.clip = image;
        break;
    case 1: // intersect
        state_.clip = current.intersected(next);
        break;
    case 2: // union
        if (state_.clip)
            state_.clip = current.united(next);
        break;
    case 3: // xor
        state_.clip = current.united(next).subtracted(current.intersected(next));
        break;
    case 4: // exclude
        state_.clip = current.subtracted(next);
        break;
    case 5: // complement: the new area without the old
        state_.clip = next.subtracted(current);
        break;
    default:
        break;
    }
}

void EmfPlusPlayer::save(std::uint32_t index, bool container)
{
    if (stack_.size() >= std::size_t(kMaxSavedStates))
        refuseTooComplex(QStringLiteral("больше %1 сохранённых состояний").arg(kMaxSavedStates));
    State saved = state_;
    saved.stackIndex = index;
    stack_.push_back(saved);
    Q_UNUSED(container);
}

void EmfPlusPlayer::restore(std::uint32_t index)
{
    for (std::size_t i = stack_.size(); i-- > 0;) {
        if (stack_[i].stackIndex == index) {
            state_ = stack_[i];
            stack_.resize(i);
            return;
        }
    }
}

} // namespace pictures::metafile::emfplus
