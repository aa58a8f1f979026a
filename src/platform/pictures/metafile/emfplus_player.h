#pragma once

// EMF+ records: the drawing that GDI+ and office suites put into the
// comments of an EMF. Each comment carries whole EMF+ records; they draw with
// their own world and page transforms, clip and object table straight onto
// the picture, in the reference device's pixels.
//
// Every count, size and offset in a record is checked against the record's
// own data before it is read; a record that does not fit is skipped. An
// object split over several records is gathered up to the total it
// announces, which may not exceed the file.

#include "device_context.h"
#include "emfplus_objects.h"
#include "emfplus_path_gradient.h"
#include "nested_metafile.h"

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pictures::metafile::emfplus {

// Whether all six numbers of a transform are finite (emfplus_state.cpp).
bool finite(const QTransform &t);

class EmfPlusPlayer {
public:
    // The file's EMF+ header gives the resolution its page units count in.
    EmfPlusPlayer(DeviceContext &dc, std::size_t fileSize);

    // Plays the EMF+ records of one comment (its data after "EMF+").
    void playComment(const char *data, std::size_t size);

    // Whether the EMF records that follow are drawn: before the EMF+ header
    // and after a GetDC record, until the next EMF+ record; and after a
    // comment with an image the player could not draw, until the next
    // comment, so that the GDI records standing in for it draw it.
    bool gdiEnabled() const { return !started_ || getDc_ || standIns_; }
    bool started() const { return started_; }
    int drawingRecords() const { return drawing_; }

private:
    struct State {
        QTransform world;
        int pageUnit = 1; // UnitDisplay: pixels of the reference device
        double pageScale = 1;
        std::optional<QPainterPath> clip; // image pixels; none: everything
        bool antialias = false;
        bool sourceCopy = false;
        // Pixel centres on whole coordinates instead of between them.
        bool wholePixelCentres = false;
        bool aliasedText = false; // glyphs in one bit per pixel
        std::uint32_t stackIndex = 0;
    };

    // One record: its type, its flags and its data after the record's head.
    struct Record {
        std::uint16_t type;
        std::uint16_t flags;
        const char *data;
        std::size_t size;
    };
    using Handler = void (EmfPlusPlayer::*)(const Record &);

    // The walk over the records (emfplus_player.cpp).
    // The handler of each record type, by its distance from the first.
    static const std::array<Handler, 64> &handlers();
    void play(std::uint16_t type, std::uint16_t flags, const char *data, std::size_t size);
    void onHeader(const Record &record);
    void onGetDc(const Record &record);

    // The object table (emfplus_objects.cpp).
    void object(const Record &record);
    PlusObject parseObject(int type, const char *data, std::size_t size, int depth) const;
    std::optional<PlusBrush> parseBrush(const char *data, std::size_t size) const;
    std::optional<PathPoints> parsePathPoints(const char *data, std::size_t size) const;
    std::optional<QPainterPath> parsePath(const char *data, std::size_t size) const;
    std::optional<QPainterPath> parseRegion(const char *data, std::size_t size) const;
    const PlusObject *objectAt(int id) const;
    // Object `id` when it is a T; null when there is none or it is of another kind.
    template <typename T> const T *objectOf(int id) const
    {
        const PlusObject *o = objectAt(id);
        return o ? std::get_if<T>(o) : nullptr;
    }
    std::optional<PlusBrush> brushFor(std::uint16_t flags, std::uint32_t value) const;

    // The graphics state and the records that set it (emfplus_state.cpp).
    QTransform toImage() const; // world units to image pixels
    double unitToPixels(int unit) const;
    void setClip(const std::optional<QPainterPath> &image, int combine);
    void save(std::uint32_t index, bool container);
    void restore(std::uint32_t index);
    void onTextRenderingHint(const Record &record);
    void onPixelOffsetMode(const Record &record);
    void onAntiAliasMode(const Record &record);
    void onCompositingMode(const Record &record);
    void onSave(const Record &record); // Save and BeginContainerNoParams
    void onBeginContainer(const Record &record);
    void onRestore(const Record &record); // Restore and EndContainer
    void onSetWorldTransform(const Record &record);
    void onResetWorldTransform(const Record &record);
    void onChangeWorldTransform(const Record &record); // multiply, translate, scale, rotate
    void onSetPageTransform(const Record &record);
    void onResetClip(const Record &record);
    void onSetClipRect(const Record &record);
    void onSetClipPath(const Record &record); // SetClipPath and SetClipRegion
    void onOffsetClip(const Record &record);

    // Filling, and the records that fill and draw shapes (emfplus_drawing.cpp).
    // The painter saved, with the EMF+ clip and compositing; the caller restores it.
    QPainter &beginDrawing();
    void clearUnder(QPainter &painter, const QPainterPath &image) const;
    void fill(const QPainterPath &world, const PlusBrush &brush);
    void onClear(const Record &record);
    void onRects(const Record &record); // FillRects and DrawRects
    void onPoints(const Record &record); // polygons, lines, Beziers and curves
    void onFillEllipse(const Record &record); // FillEllipse and FillPie
    void onDrawEllipse(const Record &record); // DrawEllipse, DrawPie and DrawArc
    void onFillPath(const Record &record); // FillPath and FillRegion
    void onDrawPath(const Record &record);
    void onStrokeFillPath(const Record &record);

    // Pens: read, and the lines they draw (emfplus_pens.cpp).
    std::optional<PlusPen> parsePen(const char *data, std::size_t size) const;
    std::shared_ptr<const PlusCustomCap> parseCustomCap(const char *data, std::size_t size) const;
    void stroke(const QPainterPath &world, const PlusPen &pen);
    void fillPieces(const std::vector<QPainterPath> &image, const QBrush &brush);

    // Images (emfplus_images.cpp).
    // A picture file is kept to be decoded when drawn, or decoded at once
    // at its own size with `decodeNow` (a texture's tile).
    std::optional<PlusImage> parseImage(
        const char *data, std::size_t size, bool decodeNow = false) const;
    // A picture file decoded within `within`; the last one decoded is kept.
    const QImage &decodedPicture(const PlusImage &image, QSize within);
    void spendImagePixels(std::int64_t pixels) const; // refuses a file past its share
    void drawImage(const Record &record); // DrawImage and DrawImagePoints
    // The part `source` of a metafile image, whose units land on the picture
    // through `sourceToImage`.
    void drawMetafile(
        const NestedMetafile &metafile, QRectF source, const QTransform &sourceToImage);

    // Text (emfplus_text.cpp).
    void setTextHint(QPainter &painter) const;
    void drawString(const Record &record);
    void drawDriverString(const Record &record);

    DeviceContext &dc_;
    std::size_t fileSize_;
    double dpiX_ = 96;
    double dpiY_ = 96;
    bool started_ = false;
    bool getDc_ = false;
    bool standIns_ = false;
    struct DecodedPicture {
        std::shared_ptr<const QByteArray> picture;
        QSize within;
        QImage image;
    } lastPicture_;
    int drawing_ = 0;
    State state_;
    std::vector<State> stack_;
    std::array<PlusObject, 64> objects_;
    // An object arriving in pieces: its id, the size it announced, what came so far.
    int pendingId_ = -1;
    std::size_t pendingTotal_ = 0;
    std::vector<char> pending_;
};

} // namespace pictures::metafile::emfplus
