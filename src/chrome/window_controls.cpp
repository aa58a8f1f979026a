// The window's own controls: it has no title bar, so it moves itself by its
// drag handles and draws minimize, maximize/restore and close in the toolbar.

#include "app/form1.h"

namespace {

using forms::mouse::LeftButton;
using forms::mouse::RightButton;

// The taskbar button's text while the window is minimized (five blanks).
const QString minimizedCaption = QStringLiteral("Lumarvo°     by Kestrin");

} // namespace

// Only the left button moves the window. The window system's move loop runs
// until the button is released, so whatever follows in the press procedure
// runs after the move has ended.
void Form1::moveWindowOnLeftPress(int16_t button)
{
    if (button != LeftButton)
        return;
    if (runtime().windows)
        runtime().windows->moveLoop(*this);
}

void Form1::Ico_MouseDown(const forms::MouseArgs &args)
{
    moveWindowOnLeftPress(args.button);
}

void Form1::Label1_MouseDown(const forms::MouseArgs &args)
{
    moveWindowOnLeftPress(args.button);
}

void Form1::Label2_MouseDown(const forms::MouseArgs &args)
{
    moveWindowOnLeftPress(args.button);
}

void Form1::Label3_MouseDown(const forms::MouseArgs &args)
{
    moveWindowOnLeftPress(args.button);
}

void Form1::polosa_MouseDown(const forms::MouseArgs &args)
{
    moveWindowOnLeftPress(args.button);
}

void Form1::Form_MouseDown(const forms::MouseArgs &args)
{
    moveWindowOnLeftPress(args.button);
    if (args.button == RightButton)
        backgroundRightClick();
}

void Form1::Image1_MouseDown(const forms::MouseArgs &args)
{
    moveWindowOnLeftPress(args.button);
    if (args.button == RightButton)
        pictureRightClick();
}

// The caption is set only once the window has gone, so no title bar ever
// shows; it is the taskbar button's text. The layout clears it again when
// the window comes back.
void Form1::Sver_Click()
{
    setWindowState(Minimized);
    setCaption(minimizedCaption);
}

// Maximize or restore by the window's actual state. Both ways exchange the
// two caption-button strips through x10, so the middle key shows restore
// while maximized and maximize otherwise.
void Form1::Command4_Click()
{
    if (WindowState() == Maximized) {
        setWindowState(Normal);
        x10.setPicture(x11.Picture());
        x11.setPicture(x12.Picture());
        x12.setPicture(x10.Picture());
    } else {
        setWindowState(Maximized);
        Image1.setLeft(0);
        Image1.setTop(0);
        x10.setPicture(x12.Picture());
        x12.setPicture(x11.Picture());
        x11.setPicture(x10.Picture());
    }
    // A zoom is dropped: the picture returns to its natural size, and in fit
    // mode it is shrunk to the new window height again.
    Image1.setStretch(false);
    if (forms::textToNumber(fit.Tag()) == 1)
        ShrinkToScreen();
    decodeInFullWhereShownLarger();
    Refresh();
}

void Form1::Razv_Click()
{
    Command4_Click();
}

void Form1::Image1_DblClick()
{
    Command4_Click();
}

// Ends the program at once, the help window with it; nothing is asked.
void Form1::CloseX_Click()
{
    runtime().program->end();
}
