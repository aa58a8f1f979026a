// WMF records that set up how the later ones draw: the mapping, the modes
// and colours, the clip and saved states.

#include "wmf_records.h"

namespace pictures::metafile::wmf {

// Changes the background colour only when the getter accepts the record; otherwise the earlier
// value stays in force, a pattern the other setters here follow. colorOf packs red lowest: red
// 255, green 128, blue 0 and a zero reserved byte give 0x000080FF.
void WmfPlayer::setBkColor(const Record &r)
{
    U_COLORREF color;
    if (U_WMRSETBKCOLOR_get(r.data, &color))
        dc_.state().bkColor = colorOf(color);
}

void WmfPlayer::setTextColor(const Record &r)
{
    U_COLORREF color;
    if (U_WMRSETTEXTCOLOR_get(r.data, &color))
        dc_.state().textColor = colorOf(color);
}

void WmfPlayer::setBkMode(const Record &r)
{
    uint16_t mode = 0;
    if (U_WMRSETBKMODE_get(r.data, &mode))
        dc_.state().bkMode = mode;
}

// Goes through the context's own setter, as the origins and extents do, while modes such as
// setBkMode are written straight into the state.
void WmfPlayer::setMapMode(const Record &r)
{
    uint16_t mode = 0;
    if (U_WMRSETMAPMODE_get(r.data, &mode))
        dc_.setMapMode(mode);
}

void WmfPlayer::setRop2(const Record &r)
{
    uint16_t mode = 0;
    if (U_WMRSETROP2_get(r.data, &mode))
        dc_.state().rop2 = mode;
}

void WmfPlayer::setPolyFillMode(const Record &r)
{
    uint16_t mode = 0;
    if (U_WMRSETPOLYFILLMODE_get(r.data, &mode))
        dc_.state().polyFillMode = mode;
}

void WmfPlayer::setTextAlign(const Record &r)
{
    uint16_t mode = 0;
    if (U_WMRSETTEXTALIGN_get(r.data, &mode))
        dc_.state().textAlign = mode;
}

void WmfPlayer::setTextCharExtra(const Record &r)
{
    uint16_t mode = 0;
    // The getter yields an unsigned word, so the cast restores the sign: 0xFFFE becomes -2 instead
    // of 65534.
    if (U_WMRSETTEXTCHAREXTRA_get(r.data, &mode))
        dc_.state().textCharExtra = std::int16_t(mode);
}

void WmfPlayer::setWindowOrg(const Record &r)
{
    U_POINT16 a;
    if (U_WMRSETWINDOWORG_get(r.data, &a))
        dc_.setWindowOrg(QPointF(a.x, a.y));
}

// The extents are signed 16-bit values and are handed on with their sign, so either side of the
// QSizeF can be negative.
void WmfPlayer::setWindowExt(const Record &r)
{
    U_POINT16 a;
    if (U_WMRSETWINDOWEXT_get(r.data, &a))
        dc_.setWindowExt(QSizeF(a.x, a.y));
}

void WmfPlayer::setViewportOrg(const Record &r)
{
    U_POINT16 a;
    if (U_WMRSETVIEWPORTORG_get(r.data, &a))
        dc_.setViewportOrg(QPointF(a.x, a.y));
}

void WmfPlayer::setViewportExt(const Record &r)
{
    U_POINT16 a;
    if (U_WMRSETVIEWPORTEXT_get(r.data, &a))
        dc_.setViewportExt(QSizeF(a.x, a.y));
}

// The record holds a displacement from the current origin: (100, 50) moved by (-20, 10) becomes
// (80, 60).
void WmfPlayer::offsetWindowOrg(const Record &r)
{
    U_POINT16 a;
    if (U_WMROFFSETWINDOWORG_get(r.data, &a))
        dc_.setWindowOrg(dc_.state().windowOrg + QPointF(a.x, a.y));
}

void WmfPlayer::offsetViewportOrg(const Record &r)
{
    U_POINT16 a;
    if (U_WMROFFSETVIEWPORTORG_get(r.data, &a))
        dc_.setViewportOrg(dc_.state().viewportOrg + QPointF(a.x, a.y));
}

void WmfPlayer::scaleWindowExt(const Record &r)
{
    U_POINT16 a;
    U_POINT16 b;
    const DcState &s = dc_.state();
    // Here a divides and b multiplies, so a zero in either part of a drops the whole record
    // instead of dividing by zero. The extent is floating point, which keeps fractions: a width of
    // 1000 with b.x 3 and a.x 2 becomes 1500.
    if (U_WMRSCALEWINDOWEXT_get(r.data, &a, &b) && a.x != 0 && a.y != 0)
        dc_.setWindowExt(QSizeF(s.windowExt.width() * b.x / a.x, s.windowExt.height() * b.y / a.y));
}

void WmfPlayer::scaleViewportExt(const Record &r)
{
    U_POINT16 a;
    U_POINT16 b;
    const DcState &s = dc_.state();
    if (U_WMRSCALEVIEWPORTEXT_get(r.data, &a, &b) && a.x != 0 && a.y != 0)
        dc_.setViewportExt(
            QSizeF(s.viewportExt.width() * b.x / a.x, s.viewportExt.height() * b.y / a.y));
}

void WmfPlayer::saveDc(const Record &r)
{
    if (U_WMRSAVEDC_get(r.data))
        dc_.saveState();
}

void WmfPlayer::restoreDc(const Record &r)
{
    // Signed because GDI counts negative numbers back from the current state, -1 being the one
    // saved last.
    int16_t which = 0;
    if (U_WMRRESTOREDC_get(r.data, &which))
        dc_.restoreState(which);
}

void WmfPlayer::moveTo(const Record &r)
{
    U_POINT16 a;
    if (U_WMRMOVETO_get(r.data, &a))
        dc_.moveTo(QPointF(a.x, a.y));
}

void WmfPlayer::excludeClipRect(const Record &r)
{
    U_RECT16 rect;
    if (U_WMREXCLUDECLIPRECT_get(r.data, &rect))
        dc_.excludeClipRect(rectOf(rect));
}

void WmfPlayer::intersectClipRect(const Record &r)
{
    U_RECT16 rect;
    if (U_WMRINTERSECTCLIPRECT_get(r.data, &rect))
        dc_.intersectClipRect(rectOf(rect));
}

void WmfPlayer::offsetClipRgn(const Record &r)
{
    U_POINT16 a;
    if (U_WMROFFSETCLIPRGN_get(r.data, &a))
        dc_.offsetClip(QPointF(a.x, a.y));
}

void WmfPlayer::selectClipRegion(const Record &r)
{
    uint16_t index = 0;
    // Leaves the clip alone on a failed read; otherwise index would still be 0 and could pick a
    // real object.
    if (!U_WMRSELECTCLIPREGION_get(r.data, &index))
        return;
    // regionInImage is asked only for an index that object() finds; any other index replaces the
    // clip with no path at all.
    if (object(index))
        dc_.combineClip(regionInImage(index), gdi::RgnCopy);
    else
        dc_.combineClip(std::nullopt, gdi::RgnCopy);
}

} // namespace pictures::metafile::wmf
