// The EMF+ graphics state: the world and page transforms that take world
// units to the picture's pixels, the clip, the states saved and restored
// by index, the drawing modes, and the records that set them.

#include "emfplus_player.h"

#include "emfplus_reader.h"
#include "emfplus_records.h"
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

void EmfPlusPlayer::onTextRenderingHint(const Record &record)
{
    // One bit per pixel, grid-fitted or not; the others smooth.
    state_.aliasedText = (record.flags & kSetting) == 1 || (record.flags & kSetting) == 2;
}

void EmfPlusPlayer::onPixelOffsetMode(const Record &record)
{
    // High speed and none: pixel centres on whole coordinates. Default
    // is drawn as half (and high quality), with the centres between
    // them, as office suites show the files that ask for it.
    state_.wholePixelCentres = (record.flags & kSetting) == 1 || (record.flags & kSetting) == 3;
}

void EmfPlusPlayer::onAntiAliasMode(const Record &record)
{
    state_.antialias = record.flags & kAntialiased;
}

void EmfPlusPlayer::onCompositingMode(const Record &record)
{
    state_.sourceCopy = (record.flags & kSetting) == 1;
}

// Save and BeginContainerNoParams.
void EmfPlusPlayer::onSave(const Record &record)
{
    Reader r(record.data, record.size);
    const std::uint32_t index = r.u32();
    if (r.ok())
        save(index, record.type == BeginContainerNoParams);
}

void EmfPlusPlayer::onBeginContainer(const Record &record)
{
    Reader r(record.data, record.size);
    const QRectF dest = r.rectF();
    const QRectF source = r.rectF();
    const std::uint32_t index = r.u32();
    if (!r.ok())
        return;
    save(index, true);
    if (source.width() != 0 && source.height() != 0) {
        // Inside the container the source rectangle covers the destination.
        const QTransform fit = QTransform::fromTranslate(-source.left(), -source.top())
            * QTransform::fromScale(dest.width() / source.width(), dest.height() / source.height())
            * QTransform::fromTranslate(dest.left(), dest.top());
        if (finite(fit) && fit.isInvertible())
            state_.world = fit * state_.world;
    }
}

// Restore and EndContainer.
void EmfPlusPlayer::onRestore(const Record &record)
{
    Reader r(record.data, record.size);
    const std::uint32_t index = r.u32();
    if (r.ok())
        restore(index);
}

void EmfPlusPlayer::onSetWorldTransform(const Record &record)
{
    Reader r(record.data, record.size);
    const QTransform m = r.matrix();
    if (r.ok() && m.isInvertible())
        state_.world = m;
}

void EmfPlusPlayer::onResetWorldTransform(const Record &)
{
    state_.world = QTransform();
}

// MultiplyWorldTransform, TranslateWorldTransform, ScaleWorldTransform and
// RotateWorldTransform.
void EmfPlusPlayer::onChangeWorldTransform(const Record &record)
{
    Reader r(record.data, record.size);
    const std::uint16_t type = record.type;
    QTransform m;
    if (type == MultiplyWorldTransform) {
        m = r.matrix();
    } else if (type == TranslateWorldTransform) {
        const double dx = r.f32();
        m = QTransform::fromTranslate(dx, r.f32());
    } else if (type == ScaleWorldTransform) {
        const double sx = r.f32();
        m = QTransform::fromScale(sx, r.f32());
    } else {
        m.rotate(r.f32());
    }
    if (!r.ok() || !m.isInvertible())
        return;
    const QTransform next = (record.flags & kAppend) ? state_.world * m : m * state_.world;
    if (finite(next) && next.isInvertible())
        state_.world = next;
}

void EmfPlusPlayer::onSetPageTransform(const Record &record)
{
    Reader r(record.data, record.size);
    const double scale = r.f32();
    if (r.ok() && scale > 0) {
        state_.pageUnit = record.flags & kSetting;
        state_.pageScale = scale;
    }
}

void EmfPlusPlayer::onResetClip(const Record &)
{
    state_.clip.reset();
}

void EmfPlusPlayer::onSetClipRect(const Record &record)
{
    Reader r(record.data, record.size);
    const QRectF rect = r.rectF();
    if (r.ok())
        setClip(toImage().map(rectPath(rect.normalized())), (record.flags & kCombineMode) >> 8);
}

// SetClipPath and SetClipRegion.
void EmfPlusPlayer::onSetClipPath(const Record &record)
{
    const QPainterPath *path = objectOf<QPainterPath>(record.flags & kObjectId);
    if (path)
        setClip(toImage().map(*path), (record.flags & kCombineMode) >> 8);
}

void EmfPlusPlayer::onOffsetClip(const Record &record)
{
    Reader r(record.data, record.size);
    const double dx = r.f32();
    const double dy = r.f32();
    if (r.ok() && state_.clip) {
        const QTransform t = toImage();
        state_.clip->translate(t.map(QPointF(dx, dy)) - t.map(QPointF(0, 0)));
    }
}

} // namespace pictures::metafile::emfplus
