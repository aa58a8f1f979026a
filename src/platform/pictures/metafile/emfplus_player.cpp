#include "emfplus_player.h"

#include "emfplus_reader.h"
#include "emfplus_records.h"
#include "path_helpers.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pictures::metafile::emfplus {

EmfPlusPlayer::EmfPlusPlayer(DeviceContext &dc, std::size_t fileSize)
    : dc_(dc)
    , fileSize_(fileSize)
{
}

void EmfPlusPlayer::playComment(const char *data, std::size_t size)
{
    standIns_ = false;
    std::size_t offset = 0;
    while (size - offset >= kRecordHead) {
        const char *record = data + offset;
        const std::uint16_t type = qFromLittleEndian<std::uint16_t>(record);
        const std::uint16_t flags = qFromLittleEndian<std::uint16_t>(record + 2);
        const std::uint64_t recordSize = qFromLittleEndian<std::uint32_t>(record + 4);
        const std::uint64_t dataSize = qFromLittleEndian<std::uint32_t>(record + 8);
        if (recordSize < kRecordHead || recordSize > size - offset
            || dataSize > recordSize - kRecordHead)
            return; // the rest of the comment cannot be framed
        dc_.budget().checkClock();
        if (type == Header || started_) {
            if (type != GetDC)
                getDc_ = false;
            play(type, flags, record + kRecordHead, std::size_t(dataSize));
        }
        offset += std::size_t(recordSize);
    }
}

const std::array<EmfPlusPlayer::Handler, 64> &EmfPlusPlayer::handlers()
{
    static const std::array<Handler, 64> table = [] {
        const std::pair<std::uint16_t, Handler> rows[] = {
            { Header, &EmfPlusPlayer::onHeader },
            { GetDC, &EmfPlusPlayer::onGetDc },
            { Object, &EmfPlusPlayer::object },
            { Clear, &EmfPlusPlayer::onClear },
            { FillRects, &EmfPlusPlayer::onRects },
            { DrawRects, &EmfPlusPlayer::onRects },
            { FillPolygon, &EmfPlusPlayer::onPoints },
            { DrawLines, &EmfPlusPlayer::onPoints },
            { DrawBeziers, &EmfPlusPlayer::onPoints },
            { FillClosedCurve, &EmfPlusPlayer::onPoints },
            { DrawClosedCurve, &EmfPlusPlayer::onPoints },
            { DrawCurve, &EmfPlusPlayer::onPoints },
            { FillEllipse, &EmfPlusPlayer::onFillEllipse },
            { FillPie, &EmfPlusPlayer::onFillEllipse },
            { DrawEllipse, &EmfPlusPlayer::onDrawEllipse },
            { DrawPie, &EmfPlusPlayer::onDrawEllipse },
            { DrawArc, &EmfPlusPlayer::onDrawEllipse },
            { FillRegion, &EmfPlusPlayer::onFillPath },
            { FillPath, &EmfPlusPlayer::onFillPath },
            { DrawPath, &EmfPlusPlayer::onDrawPath },
            { StrokeFillPath, &EmfPlusPlayer::onStrokeFillPath },
            { DrawImage, &EmfPlusPlayer::drawImage },
            { DrawImagePoints, &EmfPlusPlayer::drawImage },
            { DrawString, &EmfPlusPlayer::drawString },
            { DrawDriverString, &EmfPlusPlayer::drawDriverString },
            { SetTextRenderingHint, &EmfPlusPlayer::onTextRenderingHint },
            { SetPixelOffsetMode, &EmfPlusPlayer::onPixelOffsetMode },
            { SetAntiAliasMode, &EmfPlusPlayer::onAntiAliasMode },
            { SetCompositingMode, &EmfPlusPlayer::onCompositingMode },
            { Save, &EmfPlusPlayer::onSave },
            { BeginContainerNoParams, &EmfPlusPlayer::onSave },
            { BeginContainer, &EmfPlusPlayer::onBeginContainer },
            { Restore, &EmfPlusPlayer::onRestore },
            { EndContainer, &EmfPlusPlayer::onRestore },
            { SetWorldTransform, &EmfPlusPlayer::onSetWorldTransform },
            { ResetWorldTransform, &EmfPlusPlayer::onResetWorldTransform },
            { MultiplyWorldTransform, &EmfPlusPlayer::onChangeWorldTransform },
            { TranslateWorldTransform, &EmfPlusPlayer::onChangeWorldTransform },
            { ScaleWorldTransform, &EmfPlusPlayer::onChangeWorldTransform },
            { RotateWorldTransform, &EmfPlusPlayer::onChangeWorldTransform },
            { SetPageTransform, &EmfPlusPlayer::onSetPageTransform },
            { ResetClip, &EmfPlusPlayer::onResetClip },
            { SetClipRect, &EmfPlusPlayer::onSetClipRect },
            { SetClipPath, &EmfPlusPlayer::onSetClipPath },
            { SetClipRegion, &EmfPlusPlayer::onSetClipPath },
            { OffsetClip, &EmfPlusPlayer::onOffsetClip },
        };
        std::array<Handler, 64> byType {};
        for (const auto &[type, handler] : rows)
            byType[std::size_t(type - kFirstRecordType)] = handler;
        return byType;
    }();
    return table;
}

void EmfPlusPlayer::play(
    std::uint16_t type, std::uint16_t flags, const char *data, std::size_t size)
{
    // EndOfFile, hints, rendering origin, text contrast, interpolation and
    // types the table does not know: nothing to draw.
    if (type < kFirstRecordType)
        return;
    const std::size_t index = std::size_t(type - kFirstRecordType);
    if (index < handlers().size())
        if (const Handler handler = handlers()[index])
            (this->*handler)(Record { type, flags, data, size });
}

void EmfPlusPlayer::onHeader(const Record &record)
{
    Reader r(record.data, record.size);
    r.u32(); // version
    r.u32(); // flags: video or printer
    const double dpiX = r.u32();
    const double dpiY = r.u32();
    if (r.ok() && dpiX > 0 && dpiY > 0 && dpiX < 100000 && dpiY < 100000) {
        dpiX_ = dpiX;
        dpiY_ = dpiY;
    }
    started_ = true;
    getDc_ = false;
}

void EmfPlusPlayer::onGetDc(const Record &)
{
    getDc_ = true;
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
    const PlusObject *o = objectAt(record.flags & kObjectId);
    const QPainterPath *path = o ? std::get_if<QPainterPath>(o) : nullptr;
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
