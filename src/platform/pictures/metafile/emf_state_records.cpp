// EMF records that set up how the later ones draw: the mapping, the modes
// and colours, the clip, the world transform, saved states and paths.

#include "emf_records.h"

#include <uemf.h>

#include <cmath>

namespace pictures::metafile::emf {

void EmfPlayer::setWindowExt(const Record &r)
{
    // The fields start after the 8-byte record header. As in the other setters here, a record too
    // short for them leaves the state as it was.
    if (fits(8, 8, r.size))
        dc_.setWindowExt(QSizeF(i32(r.data + 8), i32(r.data + 12)));
}

void EmfPlayer::setWindowOrg(const Record &r)
{
    if (fits(8, 8, r.size))
        dc_.setWindowOrg(pointAt(r.data + 8));
}

void EmfPlayer::setViewportExt(const Record &r)
{
    if (fits(8, 8, r.size))
        dc_.setViewportExt(QSizeF(i32(r.data + 8), i32(r.data + 12)));
}

void EmfPlayer::setViewportOrg(const Record &r)
{
    if (fits(8, 8, r.size))
        dc_.setViewportOrg(pointAt(r.data + 8));
}

// ScaleWindowExtEx and ScaleViewportExtEx: each extent times a fraction.
void EmfPlayer::scaleExt(const Record &r)
{
    if (!fits(8, 16, r.size))
        return;
    const char *p = r.data;
    const double xNum = i32(p + 8), xDen = i32(p + 12), yNum = i32(p + 16), yDen = i32(p + 20);
    // A zero denominator would make the extent infinite or NaN, so the whole record is passed
    // over, even if the other axis is valid.
    if (xDen == 0 || yDen == 0)
        return;
    const DcState &s = dc_.state();
    // Worked out in floating point, so the fraction isn't rounded: a width of 300 scaled by 2/3
    // becomes 200.
    if (r.type == U_EMR_SCALEWINDOWEXTEX)
        dc_.setWindowExt(
            QSizeF(s.windowExt.width() * xNum / xDen, s.windowExt.height() * yNum / yDen));
    else
        dc_.setViewportExt(
            QSizeF(s.viewportExt.width() * xNum / xDen, s.viewportExt.height() * yNum / yDen));
}

void EmfPlayer::setMapMode(const Record &r)
{
    // The test is whether the field is present, not whether it is nonzero, so a stored 0 is still
    // passed on.
    if (auto v = fieldAt(r, 8))
        dc_.setMapMode(int(*v));
}

void EmfPlayer::setBkMode(const Record &r)
{
    if (auto v = fieldAt(r, 8))
        dc_.state().bkMode = int(*v);
}

void EmfPlayer::setPolyFillMode(const Record &r)
{
    if (auto v = fieldAt(r, 8))
        dc_.state().polyFillMode = int(*v);
}

void EmfPlayer::setRop2(const Record &r)
{
    if (auto v = fieldAt(r, 8))
        dc_.state().rop2 = int(*v);
}

void EmfPlayer::setTextAlign(const Record &r)
{
    if (auto v = fieldAt(r, 8))
        dc_.state().textAlign = *v;
}

void EmfPlayer::setTextColor(const Record &r)
{
    if (auto v = fieldAt(r, 8))
        dc_.state().textColor = { *v };
}

void EmfPlayer::setBkColor(const Record &r)
{
    if (auto v = fieldAt(r, 8))
        dc_.state().bkColor = { *v };
}

void EmfPlayer::setArcDirection(const Record &r)
{
    // 2 is AD_CLOCKWISE; any other value means counterclockwise.
    if (auto v = fieldAt(r, 8))
        dc_.state().arcClockwise = *v == 2;
}

void EmfPlayer::setMiterLimit(const Record &r)
{
    if (auto v = fieldAt(r, 8)) {
        // Written as an integer by some programs and as a float by others.
        const double asFloat = f32(r.data + 8);
        // A float of ordinary size has large bits: 10.0 is 0x41200000, far above 1000, so it is
        // read as a float, while the integer 10 is taken as it stands. Bits that form no finite
        // number give 10.
        dc_.state().miterLimit
            = (*v > 0 && *v < 1000) ? double(*v) : (std::isfinite(asFloat) ? asFloat : 10.0);
    }
}

void EmfPlayer::moveTo(const Record &r)
{
    if (fits(8, 8, r.size))
        dc_.moveTo(pointAt(r.data + 8));
}

void EmfPlayer::excludeClipRect(const Record &r)
{
    if (fits(8, 16, r.size))
        dc_.excludeClipRect(rectAt(r.data + 8));
}

void EmfPlayer::intersectClipRect(const Record &r)
{
    if (fits(8, 16, r.size))
        dc_.intersectClipRect(rectAt(r.data + 8));
}

void EmfPlayer::offsetClipRgn(const Record &r)
{
    if (fits(8, 8, r.size))
        dc_.offsetClip(pointAt(r.data + 8));
}

void EmfPlayer::selectClipPath(const Record &r)
{
    if (auto v = fieldAt(r, 8))
        dc_.selectClipPath(int(*v));
}

void EmfPlayer::saveDc(const Record &)
{
    dc_.saveState();
}

void EmfPlayer::restoreDc(const Record &r)
{
    // Read as signed, because a negative number counts back from the current state: -1 is the one
    // saved last.
    if (auto v = fieldAt(r, 8))
        dc_.restoreState(std::int32_t(*v));
}

// SetWorldTransform, and ModifyWorldTransform with its mode.
void EmfPlayer::worldTransform(const Record &r)
{
    if (!fits(8, 24, r.size))
        return;
    const char *p = r.data;
    // The record's six floats are in the order of this constructor: the four matrix entries by
    // rows, then the shift.
    const QTransform x(f32(p + 8), f32(p + 12), f32(p + 16), f32(p + 20), f32(p + 24), f32(p + 28));
    if (r.type == U_EMR_SETWORLDTRANSFORM) {
        dc_.setWorldTransform(x);
        return;
    }
    // Only the modifying record has a mode, so it is read after the plain one has been dealt with;
    // asking for it earlier would reject that shorter record.
    const auto mode = fieldAt(r, 32);
    if (!mode)
        return;
    const DcState &s = dc_.state();
    switch (*mode) {
    case 1: // MWT_IDENTITY
        dc_.setWorldTransform(QTransform());
        break;
    case 2: // MWT_LEFTMULTIPLY
        // Qt applies the left factor first, so here a point goes through x and then the old
        // transform. With x doubling and the old one shifting by 10, 5 becomes 20; in the
        // right-hand case below it becomes 30.
        dc_.setWorldTransform(x * s.world);
        break;
    case 3: // MWT_RIGHTMULTIPLY
        dc_.setWorldTransform(s.world * x);
        break;
    case 4: // MWT_SET
        dc_.setWorldTransform(x);
        break;
    // An unknown mode leaves the transform unchanged.
    default:
        break;
    }
}

void EmfPlayer::beginPath(const Record &)
{
    dc_.beginPath();
}

void EmfPlayer::endPath(const Record &)
{
    dc_.endPath();
}

void EmfPlayer::abortPath(const Record &)
{
    dc_.abortPath();
}

void EmfPlayer::closeFigure(const Record &)
{
    dc_.closeFigure();
}

void EmfPlayer::widenPath(const Record &)
{
    dc_.widenPath();
}

} // namespace pictures::metafile::emf
