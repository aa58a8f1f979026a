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
    if (w > kMaxImageSide || h > kMaxImageSide || w * h > double(kMaxImagePixels))
        throw forms::RuntimeError(
            QStringLiteral("метафайл слишком большой: %1 × %2 точек").arg(w).arg(h));
    return QSize(int(w), int(h));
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

void setUpPainter(QPainter &painter)
{
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// An EMF at its natural size, or stretched over `canvas` (the EMF a WMF
// carries, or one inside another metafile).
QImage renderEmf(const char *bytes, std::size_t size, std::optional<QSize> canvas = std::nullopt,
    const Nested *nested = nullptr)
{
    const EmfLayout layout = readEmfLayout(bytes, size);
    const QSize natural = canvas ? *canvas
                                 : checkedNaturalSize(layout.frameSizeMm.width() * 96.0 / 25.4,
                                     layout.frameSizeMm.height() * 96.0 / 25.4);
    if (layout.frameInDevice.width() <= 0 || layout.frameInDevice.height() <= 0)
        throw forms::RuntimeError(QStringLiteral("у метафайла нулевой размер"));
    const QRectF shown = nested ? nested->source : layout.frameInDevice;
    // A file whose EMF+ part draws nothing while its GDI records stand in for
    // it is drawn again from the GDI records alone, within the same budget.
    WorkBudget own;
    WorkBudget &budget = nested ? nested->budget : own;
    for (bool ignoreEmfPlus : { false, true }) {
        QImage image = blankCanvas(natural, nested);
        QPainter painter(&image);
        setUpPainter(painter);
        DeviceContext dc(
            painter, natural, frameToImage(shown, natural), layout.deviceUnitsPerMm, budget);
        const bool complete = playEmf(bytes, size, layout, dc, ignoreEmfPlus);
        dc.finish();
        painter.end();
        if (complete || ignoreEmfPlus)
            return image;
    }
    return QImage();
}

QImage renderWmf(const char *bytes, std::size_t size, std::optional<QSize> canvas = std::nullopt,
    const Nested *nested = nullptr)
{
    const WmfLayout layout = readWmfLayout(bytes, size);
    if (layout.unitsPerInch <= 0)
        refuseCorrupt(QStringLiteral("в заголовке ноль единиц на дюйм"));
    const QSize natural = canvas
        ? *canvas
        : checkedNaturalSize(layout.frame.width() * 96.0 / layout.unitsPerInch,
            layout.frame.height() * 96.0 / layout.unitsPerInch);
    // The EMF an office suite keeps beside the WMF records draws what they
    // cannot (transparency among it); a broken one leaves the WMF records.
    // (Inside another metafile the WMF records are drawn.)
    const QByteArray emf = nested ? QByteArray() : embeddedEmf(bytes, size, layout);
    if (!emf.isEmpty() && looksLikeEmf(emf)) {
        try {
            return renderEmf(emf.constData(), std::size_t(emf.size()) - kReadPadding, natural);
        } catch (const forms::RuntimeError &) {
        }
    }
    QImage image = blankCanvas(natural, nested);
    QPainter painter(&image);
    setUpPainter(painter);
    WorkBudget own;
    WorkBudget &budget = nested ? nested->budget : own;
    // A part of the frame, in pixels at 96 an inch, in the file's own units.
    const double unitsPerPixel = layout.unitsPerInch / 96.0;
    const QRectF shown = nested
        ? QRectF(nested->source.topLeft() * unitsPerPixel, nested->source.size() * unitsPerPixel)
        : layout.frame;
    // The frame is both window and viewport at first, so a file that sets only
    // its window stretches that window over the whole picture.
    DeviceContext dc(
        painter, natural, frameToImage(shown, natural), layout.unitsPerInch / 25.4, budget);
    dc.setMapMode(gdi::MmAnisotropic);
    dc.setWindowOrg(layout.frame.topLeft());
    dc.setWindowExt(layout.frame.size());
    dc.setViewportOrg(layout.frame.topLeft());
    dc.setViewportExt(layout.frame.size());
    playWmf(bytes, size, layout, dc);
    dc.finish();
    return image;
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
        return looksLikeEmf(metafile.data) ? renderEmf(bytes, metafile.size, canvas, &nested)
                                           : renderWmf(bytes, metafile.size, canvas, &nested);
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

QImage renderMetafile(const QByteArray &data)
{
    const bool emf = looksLikeEmf(data);
    if (!emf && !looksLikeWmf(data))
        throw forms::RuntimeError(QStringLiteral("файл не является метафайлом WMF или EMF"));
    // Zero bytes after the data keep libuemf's fixed-size reads inside the
    // buffer. The file reader leaves them in the spare room of its buffer;
    // only data without them is copied.
    const std::size_t size = std::size_t(data.size());
    if (hasZeroPadding(data))
        return emf ? renderEmf(data.constData(), size) : renderWmf(data.constData(), size);
    QByteArray padded = data;
    padded.append(QByteArray(qsizetype(kReadPadding), '\0'));
    return emf ? renderEmf(padded.constData(), size) : renderWmf(padded.constData(), size);
}

} // namespace pictures
