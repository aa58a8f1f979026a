// The EMF+ player's walk over a comment's records, the table of the
// handlers each record type is played by, and the header.

#include "emfplus_player.h"

#include "emfplus_reader.h"
#include "emfplus_records.h"

#include <QtEndian>

#include <array>
#include <utility>

namespace pictures::metafile::emfplus {

EmfPlusPlayer::EmfPlusPlayer(DeviceContext &dc, std::size_t fileSize)
    : dc_(dc)
    , fileSize_(fileSize)
{
}

// The walk stops at the first record whose sizes do not fit, and what was played before it stands.
// A tail shorter than a record head is ignored. `started_` and `getDc_` are not reset here, so a
// header met in one comment also lets the records of later comments play.
void EmfPlusPlayer::playComment(const char *data, std::size_t size)
{
    standIns_ = false;
    std::size_t offset = 0;
    // `size - offset` cannot wrap: a record longer than what is left is refused below, so `offset`
    // stops at `size` at the latest.
    while (size - offset >= kRecordHead) {
        const char *record = data + offset;
        const std::uint16_t type = qFromLittleEndian<std::uint16_t>(record);
        const std::uint16_t flags = qFromLittleEndian<std::uint16_t>(record + 2);
        const std::uint64_t recordSize = qFromLittleEndian<std::uint32_t>(record + 4);
        const std::uint64_t dataSize = qFromLittleEndian<std::uint32_t>(record + 8);
        // The test against the head comes first, because `recordSize - kRecordHead` is unsigned
        // and would wrap for a shorter record. It also makes each step move forward, so a size of
        // 0 cannot loop for ever.
        if (recordSize < kRecordHead || recordSize > size - offset
            || dataSize > recordSize - kRecordHead)
            return; // the rest of the comment cannot be framed
        // Runs for records before the header too, though they are not played.
        dc_.budget().checkClock();
        if (type == Header || started_) {
            // `getDc_` lasts until the next played record of another type, and is cleared before
            // that record's handler runs. When GetDC is the last record played, it is still set
            // after the comment ends.
            if (type != GetDC)
                getDc_ = false;
            play(type, flags, record + kRecordHead, std::size_t(dataSize));
        }
        // Steps by the whole record, not by `dataSize`, so padding after the data is passed over.
        offset += std::size_t(recordSize);
    }
}

// Built once, on the first call, and indexed by the type's distance from `kFirstRecordType`.
const std::array<EmfPlusPlayer::Handler, 64> &EmfPlusPlayer::handlers()
{
    static const std::array<Handler, 64> table = [] {
        // Types that share a handler are told apart by the `type` in its Record. A row's type must
        // lie within 64 of `kFirstRecordType`, as the index is not checked when the table is
        // filled.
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
        // The empty braces make every slot null, which is how `play` knows a type without a
        // handler.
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
    // Types 64 or more past the first are dropped here, before the table is read.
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
    // The two resolutions are taken together or not at all: 96 by 0 leaves both as they were, as
    // does a record too short to hold them.
    if (r.ok() && dpiX > 0 && dpiY > 0 && dpiX < 100000 && dpiY < 100000) {
        dpiX_ = dpiX;
        dpiY_ = dpiY;
    }
    // Set even when the resolutions were refused, so a poor header still lets the following
    // records play.
    started_ = true;
    getDc_ = false;
}

void EmfPlusPlayer::onGetDc(const Record &)
{
    getDc_ = true;
}

} // namespace pictures::metafile::emfplus
