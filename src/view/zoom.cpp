// Zoom to a percentage of the natural size, shrink to the window, and the two
// fixation modes whose only record is the Tag of their toggle images: fit
// mode ("1" when on) and percent mode (the recorded zoom text when on).

#include "app/form1.h"
#include "view/panning.h"
#include "view/tags.h"

#include <cmath>

namespace {

// A zoom percentage must lie strictly between 0 and this.
constexpr int zoomCeiling = 426;

const QString zoomFailureText = QStringLiteral("Допущена ошибка при масштабировании изображения\r\n"
                                               "Допустимые параметры масштабирования: от 1 до %1 %")
                                    .arg(zoomCeiling);
const QString zoomFailureTitle
    = QStringLiteral("Супер Критическая Ошибка - можно идти и топиться !");

// A toggle shows its mode by size: half as large again while on.
constexpr double toggleGrowth = 1.5;

void growToggle(forms::Element &toggle)
{
    toggle.setWidth(toggle.Width() * toggleGrowth);
    toggle.setHeight(toggle.Height() * toggleGrowth);
}

void shrinkToggle(forms::Element &toggle)
{
    toggle.setWidth(toggle.Width() / toggleGrowth);
    toggle.setHeight(toggle.Height() / toggleGrowth);
}

} // namespace

// Applies the zoom text as a percentage of the picture's natural size; a
// percentage outside (0, zoomCeiling) or any failure on the way ends in one message.
void Form1::Command6_Click()
{
    try {
        const double a = forms::textToNumber(Combo1.Text());
        const double b = forms::textToNumber(Combo1.Text());
        if (!(a < zoomCeiling && b > 0)) {
            runtime().messages->exclamation(zoomFailureText, zoomFailureTitle);
            return;
        }
        Image1.setTop(0);
        Image1.setLeft(0);
        // Back to the natural size first, so that zooms never accumulate.
        Image1.setStretch(false);
        Image1.Refresh();
        Image1.setStretch(true);
        const double percent = forms::textToNumber(Combo1.Text());
        Image1.setHeight(std::floor(percent * Image1.Height() / 100));
        Image1.setWidth(std::floor(percent * Image1.Width() / 100));
        Form_Resize();
        decodeInFullWhereShownLarger();
    } catch (const forms::RuntimeError &) {
        runtime().messages->exclamation(zoomFailureText, zoomFailureTitle);
    }
}

// Scales a picture that does not fit the window down by one factor on both
// axes, so that it keeps its proportions and fits both ways. The picture is
// shown inside the sizing frame, so it is fitted to the area within it.
void Form1::ShrinkToScreen()
{
    Image1.setTop(0);
    Image1.setLeft(0);
    const QSizeF inside = clientSize();
    const double W = inside.width();
    const double H = inside.height();
    const double width = Image1.Width();
    const double height = Image1.Height();
    if (width <= W && height <= H)
        return;

    // The scale is W / width or H / height, whichever is smaller; the
    // product is formed before the division so that the axis that meets
    // the frame comes out exactly at the size inside it.
    const bool widthLimits = W * height <= H * width;
    const double scaleNumerator = widthLimits ? W : H;
    const double scaleDenominator = widthLimits ? width : height;
    Image1.setWidth(std::floor(width * scaleNumerator / scaleDenominator));
    Image1.setHeight(std::floor(height * scaleNumerator / scaleDenominator));
    // The shrunk picture fits both ways: nothing is left to pan.
    view::holdStillVertically(*this);
    view::holdStillHorizontally(*this);

    Image1.setStretch(true);
    decodeInFullWhereShownLarger();
    Refresh();
}

void Form1::fit_Click()
{
    if (view::tagValue(fit) == 0) {
        fit.setTag(QStringLiteral("1"));
        growToggle(fit);
        // The two modes exclude each other.
        if (view::tagValue(proc) != 0) {
            proc.setTag(QStringLiteral("0"));
            shrinkToggle(proc);
        }
        ShrinkToScreen();
    } else {
        fit.setTag(QStringLiteral("0"));
        shrinkToggle(fit);
        // The picture returns to its natural size; the layout gives the
        // bars the ranges of that size, so the arrows pan it again.
        Image1.setStretch(false);
        decodeInFullWhereShownLarger();
        Image1.Refresh();
        Form_Resize();
    }
}

// Percent mode records the zoom text now and applies it to the next picture
// loaded; switching it on does not zoom the present one.
void Form1::proc_Click()
{
    if (view::tagValue(proc) == 0) {
        proc.setTag(Combo1.Text());
        growToggle(proc);
        if (view::tagValue(fit) == 1) {
            fit.setTag(QStringLiteral("0"));
            shrinkToggle(fit);
            Image1.setStretch(false);
            decodeInFullWhereShownLarger();
            Image1.Refresh();
            Form_Resize();
        }
    } else {
        proc.setTag(QStringLiteral("0"));
        shrinkToggle(proc);
    }
}
