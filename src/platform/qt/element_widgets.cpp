#include "element_widgets.h"

#include "appearance.h"
#include "pixel_geometry.h"
#include "scaled_part.h"
#include "waiting_picture_loader.h"
#include "window_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace qtui {

// --- ContainerWidget --------------------------------------------------------

ContainerWidget::ContainerWidget(WindowView &view, forms::Element *frame, QWidget *parent)
    : QWidget(parent)
    , view_(view)
    , frame_(frame)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void ContainerWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QColor back = palette().color(QPalette::Button);
    if (!frame_) {
        if (forms::Window *window = view_.window())
            back = toQColor(window->BackColor());
    } else if (frame_->hasBackColor()) {
        back = toQColor(frame_->BackColor());
    }
    painter.fillRect(event->rect(), back);
}

void ContainerWidget::mousePressEvent(QMouseEvent *event)
{
    view_.areaMouse(*this, *event);
}
void ContainerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    view_.areaMouse(*this, *event);
}
void ContainerWidget::mouseMoveEvent(QMouseEvent *event)
{
    view_.areaMouse(*this, *event);
}
void ContainerWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    view_.areaMouse(*this, *event);
}

bool ContainerWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        view_.areaToolTip(*this, static_cast<QHelpEvent &>(*event));
        return true;
    }
    return QWidget::event(event);
}

// --- PictureWidget ----------------------------------------------------------

PictureWidget::PictureWidget(forms::PictureBox &box, QWidget *parent)
    : QWidget(parent)
    , box_(box)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void PictureWidget::pictureChanged()
{
    if (cachedPicture_ != box_.Picture()) {
        dropScaledCopy();
        resampler_.forget();
    }
    if (drawn_.picture != box_.Picture())
        drawn_ = DrawingPart();
    update();
}

void PictureWidget::dropScaledCopy()
{
    cachedPicture_.reset();
    cachedScaled_ = QImage();
    cachedPart_ = QRect();
}

// A picture decoded at a reduced scale and shown larger than its reduced
// pixels: the model has it decoded in full through the loader, off this
// thread. Until then (while that decode or the load that replaces the
// picture runs) its reduced pixels stand in, scaled; a paint never decodes.
static bool standsIn(const forms::Picture &picture, const QImage &image, QSize target)
{
    return picture.reduced()
        && (target.width() > image.width() || target.height() > image.height());
}

void PictureWidget::place()
{
    const double d = devicePixelRatioF();
    if (d == 1.0) {
        setGeometry(pixelRect(box_.Left(), box_.Top(), box_.Width(), box_.Height()));
        deviceOrigin_ = QPointF(0, 0);
        deviceSize_ = geometry().size();
        return;
    }
    // The box's edges in device pixels, floored as the model rounds.
    const auto device
        = [d](double twips) { return int(std::floor(twips / forms::twipsPerPixel * d)); };
    const int left = device(box_.Left());
    const int top = device(box_.Top());
    const int right = std::max(left, device(box_.Left() + std::max(0.0f, box_.Width())));
    const int bottom = std::max(top, device(box_.Top() + std::max(0.0f, box_.Height())));
    const QPoint from(int(std::floor(left / d)), int(std::floor(top / d)));
    const QPoint to(int(std::ceil(right / d)), int(std::ceil(bottom / d)));
    setGeometry(QRect(from, QSize(to.x() - from.x(), to.y() - from.y())));
    deviceOrigin_ = QPointF(left - from.x() * d, top - from.y() * d);
    deviceSize_ = QSize(right - left, bottom - top);
}

QRect PictureWidget::toPictureDevice(const QRect &logical) const
{
    const double d = devicePixelRatioF();
    if (d == 1.0)
        return logical;
    const int x0 = int(std::floor(logical.left() * d - deviceOrigin_.x()));
    const int y0 = int(std::floor(logical.top() * d - deviceOrigin_.y()));
    const int x1 = int(std::ceil((logical.right() + 1) * d - deviceOrigin_.x()));
    const int y1 = int(std::ceil((logical.bottom() + 1) * d - deviceOrigin_.y()));
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

// The picture's size on screen in device pixels at its natural size: its
// pixels, one per device pixel where its pixel ratio is the screen's.
static QSize naturalOnScreen(const forms::Picture &picture, double devicePixelRatio)
{
    const QSize natural = picture.naturalSize();
    const double ratio = picture.pixelRatio();
    if (ratio == devicePixelRatio)
        return natural;
    const double scale = devicePixelRatio / ratio;
    return QSize(
        int(std::lround(natural.width() * scale)), int(std::lround(natural.height() * scale)));
}

void PictureWidget::paintEvent(QPaintEvent *event)
{
    const forms::PicturePtr &picture = box_.Picture();
    if (!picture || picture->image().isNull())
        return;
    // Everything below counts device pixels from where the box begins: on a
    // scaled screen the painter is set to draw device pixels one for one.
    const double d = devicePixelRatioF();
    // Without Stretch the box shows the picture at its natural size from the
    // top-left; the box may be larger or smaller than that.
    const QSize target = box_.Stretch() ? deviceSize_ : naturalOnScreen(*picture, d);
    if (target.isEmpty())
        return;
    const QImage &image = picture->image();
    const bool standIn = standsIn(*picture, image, target);
    QPainter painter(this);
    if (d != 1.0)
        painter.setWorldTransform(
            QTransform::fromScale(1 / d, 1 / d).translate(deviceOrigin_.x(), deviceOrigin_.y()));
    const QRect whole(QPoint(0, 0), target);
    const QRect exposed = toPictureDevice(event->rect()) & whole;
    if (exposed.isEmpty())
        return;
    if (picture->drawing() && image.size() != target) {
        paintDrawing(painter, picture, image, target, exposed);
        return;
    }
    if (image.size() == target) {
        painter.drawImage(exposed, image, exposed);
        return;
    }
    const double sx = double(image.width()) / target.width();
    const double sy = double(image.height()) / target.height();
    const QRectF source(
        exposed.x() * sx, exposed.y() * sy, exposed.width() * sx, exposed.height() * sy);
    // From twice the size up every picture pixel covers whole blocks of
    // screen pixels and is shown crisp, as it is; below that the picture is
    // resampled smoothly (shrinking filters out detail finer than the screen
    // holds, enlarging interpolates).
    if (sx <= 0.5 && sy <= 0.5) {
        painter.drawImage(QRectF(exposed), image, source);
        return;
    }
    // Reduced pixels standing in for a moment are never kept as the copy.
    if (standIn) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(exposed), image, source);
        return;
    }

    const bool cached = cachedPicture_ == picture && cachedSize_ == target
        && cachedPart_.contains(exposed) && !cachedScaled_.isNull();
    if (!cached) {
        // The part of the box the window shows (panning or a resize moves
        // it), and whatever else this paint asks for.
        QRect part = toPictureDevice(visibleRegion().boundingRect()) & whole;
        part = part.isEmpty() ? exposed : part | exposed;
        // The old copy goes before the new one is made.
        dropScaledCopy();
        if (qint64(part.width()) * part.height() <= maxCachedPixels) {
            cachedScaled_ = scaledPart(resampler_, image, target, part);
            cachedPicture_ = picture;
            cachedSize_ = target;
            cachedPart_ = part;
        }
    }
    if (!cachedScaled_.isNull()) {
        painter.drawImage(exposed, cachedScaled_, exposed.translated(-cachedPart_.topLeft()));
        return;
    }
    painter.drawImage(exposed.topLeft(), scaledPart(resampler_, image, target, exposed));
}

void PictureWidget::paintDrawing(QPainter &painter, const forms::PicturePtr &picture,
    const QImage &image, QSize target, const QRect &exposed)
{
    drawingShownAt_ = target;
    if (drawn_.picture == picture && drawn_.size == target && drawn_.part.contains(exposed)) {
        painter.drawImage(exposed, drawn_.pixels, exposed.translated(-drawn_.part.topLeft()));
        return;
    }
    // The part of the box the window shows, drawn off the paint. Not while a
    // load is waited for: the picture is about to go, and its decode and
    // this drawing would hold their memory at once.
    QRect part = toPictureDevice(visibleRegion().boundingRect()) & QRect(QPoint(0, 0), target);
    part = part.isEmpty() ? exposed : part | exposed;
    if (qint64(part.width()) * part.height() <= maxCachedPixels
        && !WaitingPictureLoader::waiting()) {
        if (!parts_)
            parts_ = std::make_unique<DrawingParts>(
                [this](DrawingPart p) { partDrawn(std::move(p)); });
        parts_->ask(picture, target, part);
    }
    // Meanwhile: the picture's pixels stretched, and over them the part drawn
    // last, stretched from the size it was drawn at (a zoom step shows what
    // it showed, larger, until the new part comes).
    painter.save();
    painter.setClipRect(exposed);
    const double sx = double(image.width()) / target.width();
    const double sy = double(image.height()) / target.height();
    // Smooth where it enlarges; shrunk, the pixels are sampled, so that the
    // cost is the window's, not the picture's (it stands in for a moment).
    painter.setRenderHint(QPainter::SmoothPixmapTransform, sx < 1 && sy < 1);
    painter.drawImage(QRectF(exposed), image,
        QRectF(exposed.x() * sx, exposed.y() * sy, exposed.width() * sx, exposed.height() * sy));
    if (drawn_.picture == picture && !drawn_.pixels.isNull()) {
        const double kx = double(target.width()) / drawn_.size.width();
        const double ky = double(target.height()) / drawn_.size.height();
        const QRectF at(drawn_.part.x() * kx, drawn_.part.y() * ky, drawn_.part.width() * kx,
            drawn_.part.height() * ky);
        painter.drawImage(at, drawn_.pixels);
    }
    painter.restore();
}

void PictureWidget::partDrawn(DrawingPart part)
{
    // A part of a picture no longer shown, or of a size no longer shown, is
    // dropped; the one shown now is asked for by the repaint.
    if (part.pixels.isNull() || part.picture != box_.Picture())
        return;
    // A part at the size shown is not replaced by one drawn for a size left.
    if (part.size != drawingShownAt_ && drawn_.picture == part.picture
        && drawn_.size == drawingShownAt_)
        return;
    drawn_ = std::move(part);
    update();
}

// --- LabelWidget ------------------------------------------------------------

LabelWidget::LabelWidget(forms::Label &label, QWidget *parent)
    : QWidget(parent)
    , label_(label)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LabelWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!label_.transparent()) {
        const QColor back = label_.hasBackColor() ? toQColor(label_.BackColor())
                                                  : palette().color(QPalette::Button);
        painter.fillRect(event->rect(), back);
    }
    painter.setFont(qtFont(label_.font()));
    painter.setPen(label_.hasForeColor() ? toQColor(label_.ForeColor())
                                         : palette().color(QPalette::WindowText));
    QString text = label_.Caption();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

// --- LineWidget -------------------------------------------------------------

LineWidget::LineWidget(forms::Line &line, QWidget *parent)
    : QWidget(parent)
    , line_(line)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LineWidget::place()
{
    const int pen = std::max(1, line_.BorderWidth());
    const int x1 = toPixels(line_.X1()), y1 = toPixels(line_.Y1());
    const int x2 = toPixels(line_.X2()), y2 = toPixels(line_.Y2());
    const int margin = pen / 2 + 1;
    setGeometry(QRect(
        QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                    .adjusted(-margin, -margin, margin, margin));
}

void LineWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = line_.hasForeColor() ? toQColor(line_.ForeColor())
                                               : palette().color(QPalette::WindowText);
    const int pen = std::max(1, line_.BorderWidth());
    // A one-pixel line is drawn crisp on its pixels; wider ones are centred
    // on the line with round ends, as the system pen draws them.
    painter.setPen(QPen(colour, pen, Qt::SolidLine, pen > 1 ? Qt::RoundCap : Qt::SquareCap));
    if (pen > 1)
        painter.setRenderHint(QPainter::Antialiasing);
    const QPoint origin = pos();
    const QPointF offset = pen % 2 ? QPointF(0.5, 0.5) : QPointF(0, 0);
    const QPointF a
        = QPointF(toPixels(line_.X1()), toPixels(line_.Y1())) - QPointF(origin) + offset;
    const QPointF b
        = QPointF(toPixels(line_.X2()), toPixels(line_.Y2())) - QPointF(origin) + offset;
    painter.drawLine(a, b);
}

} // namespace qtui
