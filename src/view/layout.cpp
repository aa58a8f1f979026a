// Layout of the main window for its outer size, and the panning of a picture
// larger than the window through the hidden scroll bars S1 (vertical) and S2
// (horizontal). One bar unit moves the picture by one pan step, the height of
// the open-folder button.
//
// The picture is shown inside the sizing frame, so whether it is larger than
// the window, its range and where its far edge stops use the area inside the
// frame; the panels, the toolbar and the bars' frames keep the outer size.

#include "app/form1.h"
#include "view/panning.h"

#include <algorithm>
#include <cmath>

namespace view {

int16_t panRange(double pictureSize, double windowSize, double step)
{
    const double steps = std::floor((pictureSize - windowSize) / step);
    // A picture more than 32767 steps larger than the window would overflow
    // the bar's 16-bit Max; its far part is then reached only at the last
    // position, which still puts the far edge at the window's far edge.
    return forms::toInt16(std::clamp(steps, 2.0, 32767.0));
}

void holdStillVertically(Form1 &form)
{
    form.s13.setVisible(false);
    form.S1.setMin(1);
    form.S1.setMax(1);
    form.S1.setValue(1);
    form.Image1.setTop(0);
}

void holdStillHorizontally(Form1 &form)
{
    form.s23.setVisible(false);
    form.S2.setMin(1);
    form.S2.setMax(1);
    form.S2.setValue(1);
    form.Image1.setLeft(0);
}

} // namespace view

namespace {

// The vertical bar's frame at the right edge, and the bar's range over the
// part of the picture below the area inside the frame.
void panVertically(Form1 &f, float W, float H, double insideHeight)
{
    f.s13.setTop(0);
    f.s13.setLeft(W - 1.5 * f.S1.Width());
    f.S1.setHeight(H - 0.5 * f.S1.Width() - f.S2.Height());
    f.s13.setHeight(f.S1.Height());
    f.s13.setVisible(true);
    f.S1.setMax(view::panRange(f.Image1.Height(), insideHeight, f.Command1.Height()));
    f.S1.setMin(1);
    f.Image1.setTop(0);
    f.S1.setValue(1);
}

// The horizontal bar's frame at the bottom edge, and the bar's range over the
// part of the picture right of the area inside the frame.
void panHorizontally(Form1 &f, float W, float H, double insideWidth)
{
    f.s23.setTop(H - 1.5 * f.S2.Height());
    f.s23.setLeft(0);
    f.S2.setWidth(W - 0.5 * f.S2.Height() - f.S1.Width());
    f.s23.setWidth(f.S2.Width());
    f.s23.setVisible(true);
    f.S2.setMax(view::panRange(f.Image1.Width(), insideWidth, f.Command1.Height()));
    f.S2.setMin(1);
    f.Image1.setLeft(0);
    f.S2.setValue(1);
}

// The picture coordinate for a bar value: the first position shows the near
// edge, the last puts the far edge at the inner edge of the sizing frame, and
// the ones between move by whole pan steps.
double panOffset(const forms::ScrollBar &bar, double windowSize, double pictureSize, double step)
{
    const int16_t v = bar.Value();
    if (v == 1)
        return 0;
    if (v == bar.Max())
        return windowSize - pictureSize;
    return std::floor(float(forms::neg16(v)) * step);
}

// Each bar's frame moves further out of sight along its own axis: the
// vertical one to the right by its width, the horizontal one down by its
// height. Moving the horizontal frame by the vertical one's values would put
// it back inside a tall window after a pass that placed only the horizontal
// frame.
void moveBarFramesOutOfSight(Form1 &f)
{
    f.s13.setLeft(3.0 * f.s13.Width() + f.s13.Left());
    f.s23.setTop(3.0 * f.s23.Height() + f.s23.Top());
}

} // namespace

void Form1::Form_Resize()
{
    // Minimizing sets the taskbar caption; nothing moves until the restore.
    if (WindowState() == Minimized)
        return;
    setCaption(QString());

    const float W = Width();
    const float H = Height();
    X13.setLeft(W / 2.0 - X13.Width() / 2.0);
    X13.setTop(H / 2.0 - X13.Height() / 2.0);

    // Below three drive-list heights the panels would get heights of zero or
    // less; only the splash picture follows such a window.
    if (float(3 * Drive1.Height()) >= H)
        return;

    // The file panel runs down the whole left edge.
    X2.setLeft(0);
    X2.setTop(0);
    X2.setHeight(H);
    Frame1.setHeight(std::floor(H * 0.5));
    File1.setHeight(H - File1.Top());
    Frame1.setWidth(File1.Width());
    Dir1.setWidth(File1.Width());
    Dir1.setHeight(Frame1.Height() - Drive1.Height());
    Drive1.setWidth(File1.Width());

    // The toolbar spans the window; the window keys and the tab sit at its
    // right end.
    Frame2.setLeft(1);
    Frame2.setWidth(W);
    x11.setLeft(Frame2.Width() - x11.Width() - x11.Height() / 2.0);
    Polosa.setWidth(W);
    Sver.setLeft(x11.Left());
    Razv.setLeft(Sver.Width() + Sver.Left());
    CloseX.setLeft(Razv.Width() + Razv.Left());
    Image2.setLeft(Frame2.Width() - Image2.Width() - x11.Height());

    // Each axis on its own: a picture larger than the area inside the frame
    // on it starts at its near edge with a range to pan; one that fits is
    // held at 0.
    const QSizeF inside = clientSize();
    if (Image1.Height() > inside.height())
        panVertically(*this, W, H, inside.height());
    else
        view::holdStillVertically(*this);
    if (Image1.Width() > inside.width())
        panHorizontally(*this, W, H, inside.width());
    else
        view::holdStillHorizontally(*this);

    // The bars' frames go further out of sight at every pass.
    moveBarFramesOutOfSight(*this);
}

void Form1::S1_Change()
{
    Image1.setTop(panOffset(S1, clientSize().height(), Image1.Height(), Command1.Height()));
}

void Form1::S2_Change()
{
    Image1.setLeft(panOffset(S2, clientSize().width(), Image1.Width(), Command1.Height()));
}

// A right-click on the background moves the hidden bars further out until
// the vertical one lies beyond the window's width; from then on every such
// click lays the window out again.
void Form1::backgroundRightClick()
{
    if (S1.Left() > Width()) {
        Form_Resize();
        return;
    }
    S1.setLeft(3.0 * S1.Width() + S1.Left());
    S2.setTop(3.0 * S1.Height() + S1.Top());
}

// A right-click on the picture lays the window out when the vertical bar's
// frame lies exactly at the window's width, and otherwise moves the frames
// further out.
void Form1::pictureRightClick()
{
    if (s13.Left() == Width()) {
        Form_Resize();
        return;
    }
    moveBarFramesOutOfSight(*this);
}
