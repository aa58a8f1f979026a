#include "metafile.h"

#include "device_context.h"
#include "emf_player.h"
#include "nested_metafile.h"
#include "playback_limits.h"
#include "wmf_player.h"

#include "forms/runtime_error.h"

#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <optional>

namespace pictures {

bool looksLikeWmf(const QByteArray &data)
{
    if (data.size() < 18)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    if (qFromLittleEndian<quint32>(p) == 0x9AC6CDD7u) // placeable header
        return true;
    const quint16 type = qFromLittleEndian<quint16>(p);
    const quint16 headerWords = qFromLittleEndian<quint16>(p + 2);
    return (type == 1 || type == 2) && headerWords == 9;
}

bool looksLikeEmf(const QByteArray &data)
{
    if (data.size() < 88)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    return qFromLittleEndian<quint32>(p) == 1 && qFromLittleEndian<quint32>(p + 40) == 0x464D4520u;
}

namespace {

using namespace metafile;

QSize checkedNaturalSize(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height))
        refuseCorrupt(QStringLiteral("размер рисунка не число"));
    const double w = std::round(std::abs(width));
    const double h = std::round(std::abs(height));
    if (w < 1 || h < 1)
        throw forms::RuntimeError(QStringLiteral("у метафайла нулевой размер"));
    // Only the part of a page that is seen is ever drawn at its size, so a
    // page may be larger than a picture held whole.
    if (w > kMaxPageSide || h > kMaxPageSide)
        throw forms::RuntimeError(
            QStringLiteral("метафайл слишком большой: %1 × %2 точек").arg(w).arg(h));
    return QSize(int(w), int(h));
}

bool canBeHeldWhole(QSize size)
{
    return size.width() <= kMaxImageSide && size.height() <= kMaxImageSide
        && qint64(size.width()) * size.height() <= kMaxImagePixels;
}

// What a play draws: the drawing stretched over `size` pixels, of which
// only `part` is drawn (into an image of the part's size).
struct Canvas {
    QSize size;
    QRect part;
};

Canvas wholeCanvas(QSize size)
{
    return Canvas { size, QRect(QPoint(0, 0), size) };
}

// The picture: white and opaque, as office suites show metafiles; a
// metafile inside another is drawn onto a transparent one.
QImage blankCanvas(QSize size, bool transparent = false)
{
    QImage image(size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        throw forms::RuntimeError(QStringLiteral("не хватает памяти для метафайла"));
    image.fill(transparent ? Qt::transparent : Qt::white);
    return image;
}

// Where a metafile inside another goes: the part of its frame drawn (in the
// units of NestedMetafile::frame) and the enclosing file's budget.
struct Nested {
    QRectF source;
    WorkBudget &budget;
};

// Maps a rectangle of the file's device space onto the whole picture.
QTransform frameToImage(const QRectF &frame, QSize size)
{
    return QTransform::fromTranslate(-frame.left(), -frame.top())
        * QTransform::fromScale(size.width() / frame.width(), size.height() / frame.height());
}

// The painter draws in pixels of the whole canvas; its window puts the
// part at the image's origin (the player sets only the world transform).
void setUpPainter(QPainter &painter, const Canvas &canvas)
{
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    if (canvas.part.topLeft() != QPoint(0, 0)) {
        painter.setWindow(canvas.part);
        painter.setViewport(QRect(QPoint(0, 0), canvas.part.size()));
    }
}

// An EMF stretched over its canvas: its natural size, the size a WMF that
// carries it is drawn at, or where it lies inside another metafile.
QImage renderEmf(const char *bytes, std::size_t size, const EmfLayout &layout, const Canvas &canvas,
    const Nested *nested = nullptr)
{
    if (layout.frameInDevice.width() <= 0 || layout.frameInDevice.height() <= 0)
        throw forms::RuntimeError(QStringLiteral("у метафайла нулевой размер"));
    const QRectF shown = nested ? nested->source : layout.frameInDevice;
    // A file whose EMF+ part draws nothing while its GDI records stand in for
    // it is drawn again from the GDI records alone, within the same budget.
    WorkBudget own;
    WorkBudget &budget = nested ? nested->budget : own;
    for (bool ignoreEmfPlus : { false, true }) {
        QImage image = blankCanvas(canvas.part.size(), nested);
        QPainter painter(&image);
        setUpPainter(painter, canvas);
        DeviceContext dc(painter, canvas.size, frameToImage(shown, canvas.size),
            layout.deviceUnitsPerMm, budget, canvas.part);
        const bool complete = playEmf(bytes, size, layout, dc, ignoreEmfPlus);
        dc.finish();
        painter.end();
        if (complete || ignoreEmfPlus)
            return image;
    }
    return QImage();
}

QImage renderWmf(const char *bytes, std::size_t size, const WmfLayout &layout, const Canvas &canvas,
    const Nested *nested = nullptr)
{
    // The EMF an office suite keeps beside the WMF records draws what they
    // cannot (transparency among it); a broken one leaves the WMF records.
    // (Inside another metafile the WMF records are drawn.)
    const QByteArray emf = nested ? QByteArray() : embeddedEmf(bytes, size, layout);
    if (!emf.isEmpty() && looksLikeEmf(emf)) {
        try {
            const std::size_t emfSize = std::size_t(emf.size()) - kReadPadding;
            return renderEmf(
                emf.constData(), emfSize, readEmfLayout(emf.constData(), emfSize), canvas);
        } catch (const forms::RuntimeError &) {
        }
    }
    QImage image = blankCanvas(canvas.part.size(), nested);
    QPainter painter(&image);
    setUpPainter(painter, canvas);
    WorkBudget own;
    WorkBudget &budget = nested ? nested->budget : own;
    // A part of the frame, in pixels at 96 an inch, in the file's own units.
    const double unitsPerPixel = layout.unitsPerInch / 96.0;
    const QRectF shown = nested
        ? QRectF(nested->source.topLeft() * unitsPerPixel, nested->source.size() * unitsPerPixel)
        : layout.frame;
    // The frame is both window and viewport at first, so a file that sets only
    // its window stretches that window over the whole picture.
    DeviceContext dc(painter, canvas.size, frameToImage(shown, canvas.size),
        layout.unitsPerInch / 25.4, budget, canvas.part);
    dc.setMapMode(gdi::MmAnisotropic);
    dc.setWindowOrg(layout.frame.topLeft());
    dc.setWindowExt(layout.frame.size());
    dc.setViewportOrg(layout.frame.topLeft());
    dc.setViewportExt(layout.frame.size());
    playWmf(bytes, size, layout, dc);
    dc.finish();
    return image;
}

QSize emfNaturalSize(const EmfLayout &layout)
{
    return checkedNaturalSize(
        layout.frameSizeMm.width() * 96.0 / 25.4, layout.frameSizeMm.height() * 96.0 / 25.4);
}

WmfLayout checkedWmfLayout(const char *bytes, std::size_t size)
{
    const WmfLayout layout = readWmfLayout(bytes, size);
    if (layout.unitsPerInch <= 0)
        refuseCorrupt(QStringLiteral("в заголовке ноль единиц на дюйм"));
    return layout;
}

QSize wmfNaturalSize(const WmfLayout &layout)
{
    return checkedNaturalSize(layout.frame.width() * 96.0 / layout.unitsPerInch,
        layout.frame.height() * 96.0 / layout.unitsPerInch);
}

} // namespace

namespace metafile {

std::optional<NestedMetafile> readNestedMetafile(const char *data, std::size_t size)
{
    NestedMetafile out;
    out.data = QByteArray(data, qsizetype(size));
    out.data.append(QByteArray(qsizetype(kReadPadding), '\0'));
    out.size = size;
    const char *bytes = out.data.constData();
    try {
        if (looksLikeEmf(out.data)) {
            const EmfLayout layout = readEmfLayout(bytes, size);
            out.frame = layout.frameInDevice;
        } else if (looksLikeWmf(out.data)) {
            const WmfLayout layout = readWmfLayout(bytes, size);
            if (layout.unitsPerInch <= 0)
                return std::nullopt;
            const double k = 96.0 / layout.unitsPerInch;
            out.frame = QRectF(layout.frame.topLeft() * k, layout.frame.size() * k);
        } else {
            return std::nullopt;
        }
    } catch (const forms::RuntimeError &) {
        return std::nullopt;
    }
    if (!(out.frame.width() > 0) || !(out.frame.height() > 0) || !std::isfinite(out.frame.width())
        || !std::isfinite(out.frame.height()))
        return std::nullopt;
    return out;
}

QImage renderNestedMetafile(
    const NestedMetafile &metafile, const QRectF &source, QSize canvas, WorkBudget &budget)
{
    if (canvas.isEmpty() || canvas.width() > kMaxImageSide || canvas.height() > kMaxImageSide
        || !(source.width() > 0) || !(source.height() > 0))
        return QImage();
    if (!budget.enterNested())
        return QImage();
    struct Leave {
        WorkBudget &budget;
        ~Leave() { budget.leaveNested(); }
    } leave { budget };
    budget.spendImagePixels(std::int64_t(canvas.width()) * canvas.height());
    const Nested nested { source, budget };
    try {
        const char *bytes = metafile.data.constData();
        if (looksLikeEmf(metafile.data))
            return renderEmf(bytes, metafile.size, readEmfLayout(bytes, metafile.size),
                wholeCanvas(canvas), &nested);
        return renderWmf(bytes, metafile.size, checkedWmfLayout(bytes, metafile.size),
            wholeCanvas(canvas), &nested);
    } catch (const forms::RuntimeError &) {
        return QImage();
    }
}

} // namespace metafile

bool hasZeroPadding(const QByteArray &data)
{
    if (data.capacity() - data.size() < qsizetype(kReadPadding))
        return false;
    const char *end = data.constData() + data.size();
    for (std::size_t i = 0; i < kReadPadding; ++i) {
        if (end[i] != 0)
            return false;
    }
    return true;
}

MetafileDrawing::MetafileDrawing(const QByteArray &data)
{
    emf_ = looksLikeEmf(data);
    if (!emf_ && !looksLikeWmf(data))
        throw forms::RuntimeError(QStringLiteral("файл не является метафайлом WMF или EMF"));
    // Zero bytes after the data keep libuemf's fixed-size reads inside the
    // buffer. The file reader leaves them in the spare room of its buffer;
    // only data without them is copied.
    size_ = std::size_t(data.size());
    data_ = data;
    if (!hasZeroPadding(data))
        data_.append(QByteArray(qsizetype(kReadPadding), '\0'));
    const char *bytes = data_.constData();
    natural_ = emf_ ? emfNaturalSize(readEmfLayout(bytes, size_))
                    : wmfNaturalSize(checkedWmfLayout(bytes, size_));
}

QImage MetafileDrawing::render(QSize size, const QRect &part) const
{
    const QRect drawn = part & QRect(QPoint(0, 0), size);
    if (drawn.isEmpty() || !canBeHeldWhole(drawn.size()))
        throw forms::RuntimeError(QStringLiteral("метафайл слишком большой: %1 × %2 точек")
                                      .arg(drawn.width())
                                      .arg(drawn.height()));
    const char *bytes = data_.constData();
    const Canvas canvas { size, drawn };
    if (emf_)
        return renderEmf(bytes, size_, readEmfLayout(bytes, size_), canvas);
    return renderWmf(bytes, size_, checkedWmfLayout(bytes, size_), canvas);
}

QImage MetafileDrawing::drawn(QSize size, const QRect &part) const
{
    try {
        return render(size, part);
    } catch (const forms::RuntimeError &) {
        return QImage();
    }
}

QImage renderMetafile(const QByteArray &data)
{
    const MetafileDrawing drawing(data);
    return drawing.render(drawing.naturalSize(), QRect(QPoint(0, 0), drawing.naturalSize()));
}

} // namespace pictures
