#pragma once

// The widgets that draw the lightweight elements (picture boxes, labels,
// lines) and the containers (a window's drawing area, frames). Lightweight
// widgets take no mouse input: their container receives it and asks the
// model which element lies under the pointer.

#include "drawing_parts.h"
#include "forms/forms.h"
#include "imaging/picture_resize.h"

#include <QImage>
#include <QWidget>

namespace qtui {

class WindowView;

// A window's drawing area or a frame: paints its back colour and hands every
// mouse event to the window view, which dispatches it by hit-testing.
class ContainerWidget : public QWidget {
public:
    ContainerWidget(WindowView &view, forms::Element *frame, QWidget *parent);

    forms::Element *frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    WindowView &view_;
    forms::Element *frame_; // nullptr: the window's own drawing area
};

// A picture box: its picture at natural size from the top-left, or scaled to
// the box with Stretch on. A scaled picture keeps one scaled copy of the part
// of it that is on screen (at most the window's size, however far it is
// zoomed); a repaint only copies the exposed part of it. A drawing (a
// metafile) shown at another size than its pixels is drawn again at that
// size, the part on screen, off the paint; until that part is drawn the
// pixels there are stand in, stretched.
class PictureWidget : public QWidget {
public:
    PictureWidget(forms::PictureBox &box, QWidget *parent);
    void pictureChanged();
    // The widget's place in its container for the box's place and size. On a
    // scaled screen the box's edges fall on device pixels that may lie inside
    // a logical pixel: the widget covers them, and paints from there.
    void place();
    // The size of the scaled copy kept for repaints (empty when none is).
    QSize scaledCopySize() const { return cachedScaled_.size(); }
    // The part of a stretched drawing drawn at its shown size, the last one
    // (none: no picture).
    const DrawingPart &drawnPart() const { return drawn_; }
    // Whether a part of the drawing is being drawn or waits to be.
    bool drawingPart() const { return parts_ && parts_->drawing(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A part larger than this (a grab of a widget zoomed past the screen) is
    // scaled straight onto the painter instead of into a copy.
    static constexpr qint64 maxCachedPixels = 4096LL * 4096LL;

    void dropScaledCopy();
    // A drawing at `target` device pixels: the part drawn at that size where
    // it covers `exposed`, else what stands in for it while it is drawn.
    void paintDrawing(QPainter &painter, const forms::PicturePtr &picture, const QImage &image,
        QSize target, const QRect &exposed);
    void partDrawn(DrawingPart part);
    // A rectangle of the widget (logical pixels) in device pixels counted
    // from where the box's picture begins, covering every device pixel it
    // touches.
    QRect toPictureDevice(const QRect &logical) const;

    forms::PictureBox &box_;
    // Where the box begins within the widget, and its size, in device pixels.
    QPointF deviceOrigin_;
    QSize deviceSize_;
    forms::PicturePtr cachedPicture_;
    QSize cachedSize_;
    QRect cachedPart_;
    QImage cachedScaled_;
    // Kept for the parts of the picture shown (a reduced copy of it while
    // it is zoomed far out).
    pictures::PartResampler resampler_;
    // Made the first time a drawing is shown stretched.
    std::unique_ptr<DrawingParts> parts_;
    DrawingPart drawn_;
    QSize drawingShownAt_; // device pixels, at the last paint of a drawing
};

// A label: its caption in its font and fore colour, word-wrapped from the
// top-left, on its back colour unless it is transparent.
class LabelWidget : public QWidget {
public:
    LabelWidget(forms::Label &label, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    forms::Label &label_;
};

// A line: drawn by a transparent widget that covers the line and its pen.
class LineWidget : public QWidget {
public:
    LineWidget(forms::Line &line, QWidget *parent);
    // The widget's place in its container for the line's ends and width.
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    forms::Line &line_;
};

} // namespace qtui
