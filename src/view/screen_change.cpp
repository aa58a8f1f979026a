// The main window on a screen of another scale. Pictures from files are shown
// one picture pixel per device pixel at 100 % on every screen, so the picture
// shown takes the new screen's pixel ratio and is sized again as it was: at
// its natural size, at the zoom percentage it was shown at, or shrunk to the
// window. The information line keeps the picture's own pixels, and the
// windows' own pictures come from the set drawn for the new screen.

#include "app/design_pictures.h"
#include "app/form1.h"
#include "view/tags.h"

#include <cmath>

namespace {

// Whether a box of `box` twips shows a picture whose natural size is
// `natural` twips at the zoom box's percentage, as the zoom sizes it (the
// sizes floored to whole twips); not when the zoom box holds no number.
bool zoomedByTheZoomBox(const Form1 &f, QSizeF box, QSizeF natural)
{
    double percent = 0;
    try {
        percent = forms::textToNumber(f.Combo1.Text());
    } catch (const forms::RuntimeError &) {
        return false;
    }
    // Beyond the floor, a twip for the rounding of the natural size.
    const auto near = [percent](double size, double naturalSize) {
        return std::abs(size - percent * naturalSize / 100) < 1.5;
    };
    return near(box.width(), natural.width()) && near(box.height(), natural.height());
}

} // namespace

void Form1::Form_PixelRatioChange(double ratio)
{
    chooseDesignPictures(*this, ratio);
    const forms::PicturePtr shown = Image1.Picture();
    // The icon shown after a folder change is one of the windows' own.
    if (!shown || shown->pixelRatio() == ratio || designPictureFor(shown, ratio))
        return;

    const double was = shown->pixelRatio();
    const bool stretched = Image1.Stretch();
    const QSizeF box(Image1.Width(), Image1.Height());
    Image1.setTop(0);
    Image1.setLeft(0);
    Image1.setStretch(false);
    // The same pixels, not decoded again; the box takes their natural size
    // on the new screen.
    Image1.setPicture(std::make_shared<const forms::Picture>(*shown, ratio));
    const QSizeF naturalBefore(Image1.Width() * ratio / was, Image1.Height() * ratio / was);
    Form_Resize();
    if (stretched && zoomedByTheZoomBox(*this, box, naturalBefore))
        Command6_Click();
    else if (stretched || view::tagValue(fit) == 1)
        ShrinkToScreen();
    Refresh();
}
