#pragma once

#include <QImage>
#include <QSize>

#include <memory>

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

    const QImage &image() const { return image_; }
    QSize naturalSize() const { return naturalSize_; }

private:
    QImage image_;
    QSize naturalSize_;
};

using PicturePtr = std::shared_ptr<const Picture>;

} // namespace forms
