#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <mutex>

namespace forms {

// A decoded picture as the elements share it: assigning a picture from one
// picture box to another shares this object, it never copies the pixels.
// The natural size is the size the picture is shown at without stretching,
// in pixels; for a picture decoded at a reduced scale it is still the full
// size its file declares.
class Picture {
public:
    Picture(QImage image, QSize naturalSize)
        : image_(std::move(image)), naturalSize_(naturalSize)
    {
    }
    explicit Picture(QImage image) : Picture(image, image.size()) {}
    // A picture decoded, once, when its image or natural size is first
    // asked for; its natural size is the decoded image's. The program's own
    // pictures are made so: the first view shows only a few of them.
    explicit Picture(std::function<QImage()> decode)
        : deferred_(std::make_shared<Deferred>(std::move(decode)))
    {
    }

    const QImage &image() const { return deferred_ ? decoded() : image_; }
    QSize naturalSize() const { return deferred_ ? decoded().size() : naturalSize_; }

private:
    struct Deferred {
        explicit Deferred(std::function<QImage()> d) : decode(std::move(d)) {}
        std::function<QImage()> decode;
        std::once_flag once;
        QImage image;
    };
    const QImage &decoded() const
    {
        Deferred &d = *deferred_;
        std::call_once(d.once, [&d] {
            d.image = d.decode();
            d.decode = nullptr;
        });
        return d.image;
    }

    QImage image_;
    QSize naturalSize_;
    std::shared_ptr<Deferred> deferred_;
};

using PicturePtr = std::shared_ptr<const Picture>;

} // namespace forms
