#pragma once

#include "runtime_error.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <mutex>

namespace forms {

// What a picture that is a drawing (a metafile) can do beside its pixels: be
// drawn again at another size, so that it stays sharp however it is shown.
// It is immutable and may be drawn from any thread.
class Drawing {
public:
    virtual ~Drawing() = default;
    // The part `part` (in pixels of `size`) of the drawing as it looks
    // stretched over `size` pixels, opaque; null where that cannot be drawn
    // (a size past the player's limits, a file too slow to draw).
    virtual QImage drawn(QSize size, const QRect &part) const = 0;
};

// A decoded picture as the elements share it: assigning a picture from one
// picture box to another shares this object, it never copies the pixels.
// The natural size is the size the picture is shown at without stretching,
// in pixels; for a picture decoded at a reduced scale it is still the full
// size its file declares.
class Picture {
public:
    Picture(QImage image, QSize naturalSize)
        : image_(std::move(image))
        , naturalSize_(naturalSize)
    {
    }
    explicit Picture(QImage image)
        : Picture(image, image.size())
    {
    }
    // A drawing with its pixels at the natural size, or, for a page too large
    // to hold whole, at a reduced size that stands in while the parts seen
    // are drawn at the size they are shown.
    Picture(QImage image, QSize naturalSize, std::shared_ptr<const Drawing> drawing)
        : image_(std::move(image))
        , naturalSize_(naturalSize)
        , drawing_(std::move(drawing))
    {
    }
    // A picture decoded, once, when its image or natural size is first
    // asked for; its natural size is the decoded image's. The program's own
    // pictures are made so: the first view shows only a few of them.
    explicit Picture(std::function<QImage()> decode, double pixelRatio = 1.0)
        : pixelRatio_(pixelRatio)
        , deferred_(std::make_shared<Deferred>(std::move(decode)))
    {
    }
    // The same with its natural size read apart, once, when first asked for
    // (from the file's header): laying it out decodes nothing, only showing
    // its pixels does. Where the size read is not valid, the decoded
    // image's size is the natural size.
    Picture(
        std::function<QImage()> decode, std::function<QSize()> readSize, double pixelRatio = 1.0)
        : pixelRatio_(pixelRatio)
        , deferred_(std::make_shared<Deferred>(std::move(decode)))
        , header_(std::make_shared<Header>(std::move(readSize)))
    {
    }
    // The same pixels (shared, not copied) shown at another pixel ratio.
    Picture(const Picture &other, double pixelRatio)
        : Picture(other)
    {
        pixelRatio_ = pixelRatio;
    }

    // A picture decoded at a reduced scale, for a view that shows it shrunk:
    // its natural size is the full one. Its full decode is not made here but
    // by the picture loader (inFull()), on a worker, once a view needs more
    // pixels than the reduced image holds.
    Picture(QImage reduced, QSize naturalSize, std::function<QImage()> decodeFull)
        : image_(std::move(reduced))
        , naturalSize_(naturalSize)
        , decodeFull_(std::make_shared<const std::function<QImage()>>(std::move(decodeFull)))
    {
    }

    // The pixels decoded: for a reduced picture, its reduced image.
    const QImage &image() const { return deferred_ ? decoded(*deferred_) : image_; }
    QSize naturalSize() const
    {
        if (!deferred_)
            return naturalSize_;
        if (header_) {
            std::call_once(header_->once, [this] {
                header_->size = header_->read();
                header_->read = nullptr;
            });
            if (header_->size.isValid())
                return header_->size;
        }
        return decoded(*deferred_).size();
    }
    // How many of the picture's pixels make one logical pixel of the screen
    // at its natural size: 1 on a 1x screen; a picture shown pixel for pixel
    // on a screen scaled 2x, or a design picture drawn at twice its size,
    // has 2. A picture box takes the natural size divided by it.
    double pixelRatio() const { return pixelRatio_; }
    // The drawing the pixels were drawn from; null for a picture of pixels.
    const std::shared_ptr<const Drawing> &drawing() const { return drawing_; }
    // Whether the picture holds fewer pixels than its natural size and can
    // be decoded in full.
    bool reduced() const { return decodeFull_ != nullptr; }
    // The same picture decoded at its full scale, a new picture of the same
    // natural size and pixel ratio. It may take long: the loader calls it on
    // a worker, under the decode bounds. Throws the decoder's RuntimeError
    // where the file is gone, has changed or is refused.
    std::shared_ptr<const Picture> inFull() const
    {
        if (!decodeFull_)
            return std::make_shared<const Picture>(*this);
        QImage image = (*decodeFull_)();
        if (image.isNull())
            throw RuntimeError(QStringLiteral("рисунок не удалось раскодировать полностью"));
        auto full = std::make_shared<Picture>(std::move(image), naturalSize_);
        full->pixelRatio_ = pixelRatio_;
        return full;
    }
    // The reduced pixels standing for the whole picture from now on (its
    // full decode failed): shown scaled, never decoded again.
    std::shared_ptr<const Picture> withoutFullDecode() const
    {
        auto kept = std::make_shared<Picture>(*this);
        kept->decodeFull_.reset();
        return kept;
    }

private:
    struct Deferred {
        explicit Deferred(std::function<QImage()> d)
            : decode(std::move(d))
        {
        }
        std::function<QImage()> decode;
        std::once_flag once;
        QImage image;
    };
    struct Header {
        explicit Header(std::function<QSize()> r)
            : read(std::move(r))
        {
        }
        std::function<QSize()> read;
        std::once_flag once;
        QSize size;
    };
    static const QImage &decoded(Deferred &d)
    {
        std::call_once(d.once, [&d] {
            d.image = d.decode();
            d.decode = nullptr;
        });
        return d.image;
    }

    QImage image_;
    QSize naturalSize_;
    double pixelRatio_ = 1.0;
    std::shared_ptr<Deferred> deferred_;
    // Shared by the copies at other pixel ratios; called on a worker.
    std::shared_ptr<const std::function<QImage()>> decodeFull_;
    std::shared_ptr<const Drawing> drawing_;
    std::shared_ptr<Header> header_;
};

using PicturePtr = std::shared_ptr<const Picture>;

} // namespace forms
