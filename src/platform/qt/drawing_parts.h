#pragma once

// The parts of drawings (metafiles) a picture box shows stretched, drawn at
// the size they are shown on a worker thread, never in a paint.

#include "forms/picture.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

namespace qtui {

// One part of a picture's drawing, stretched over `size` device pixels.
struct DrawingPart {
    forms::PicturePtr picture;
    QSize size;
    QRect part;
    QImage pixels; // null until drawn, or where the drawing refused
};

// Draws the parts one picture box asks for, one at a time on a worker thread;
// each is handed to `done` on this thread when it is drawn. A part asked for
// while another is drawn waits, and a later one takes its place: only the
// latest view matters. Each drawing is bounded by the player's own budget
// (a second of drawing, a part at most the size of a picture held whole).
class DrawingParts : public QObject {
public:
    explicit DrawingParts(std::function<void(DrawingPart)> done);
    // A drawing still running finishes on its own; its part is dropped.
    ~DrawingParts() override;

    // Nothing when that part is being drawn or waits already, or was refused
    // the last time it was asked for.
    void ask(const forms::PicturePtr &picture, QSize size, const QRect &part);
    bool drawing() const { return running_.has_value(); }

    // Drawings running in the process, of every picture box.
    static int running();

    struct Shared;

protected:
    void customEvent(QEvent *event) override;

private:
    static bool same(const DrawingPart &a, const DrawingPart &b);
    void start(DrawingPart part);

    std::function<void(DrawingPart)> done_;
    std::shared_ptr<Shared> shared_;
    std::optional<DrawingPart> running_;
    std::optional<DrawingPart> waiting_;
    // The part refused last, without holding its picture.
    struct Refused {
        std::weak_ptr<const forms::Picture> picture;
        QSize size;
        QRect part;
    };
    std::optional<Refused> refused_;
};

// Ends the process without waiting when drawings still run as it goes out of
// scope: they use Qt's fonts and painting, which must not go away under them,
// and the program keeps nothing to save. Made after the application object,
// so that it goes before it.
class EndWithoutWaitingForDrawings {
public:
    EndWithoutWaitingForDrawings() = default;
    ~EndWithoutWaitingForDrawings();
    EndWithoutWaitingForDrawings(const EndWithoutWaitingForDrawings &) = delete;
    EndWithoutWaitingForDrawings &operator=(const EndWithoutWaitingForDrawings &) = delete;
};

} // namespace qtui
