// The two panels that come and go with the pointer: the file panel X2 at the
// left edge and the toolbar Frame2 at the top. None of these procedures looks
// at the pointer position or the buttons; the element under the pointer says
// it all.

#include "app/form1.h"

// The pointer reached the hot strip at the left edge.
void Form1::Image3_MouseMove(const forms::MouseArgs &)
{
    X2.setVisible(true);
}

// A click on the strip also stops a pending close, so a panel opened this way
// stays open.
void Form1::Image3_Click()
{
    X2.setVisible(true);
    Timer2.setEnabled(false);
}

// Passing over "Открыть папку" puts the drive and folder lists in its place.
void Form1::Command1_MouseMove(const forms::MouseArgs &)
{
    Frame1.setVisible(true);
    X2.setVisible(true);
    Command1.setVisible(false);
}

// On the file list the lists fold back into the button, and the hint arrow
// has done its job: it goes for good.
void Form1::file1_MouseMove(const forms::MouseArgs &)
{
    Line1.setVisible(false);
    Line2.setVisible(false);
    Line3.setVisible(false);
    Frame1.setVisible(false);
    Command1.setVisible(true);
}

// Onto the picture: both panels go at once.
void Form1::Image1_MouseMove(const forms::MouseArgs &)
{
    Frame2.setVisible(false);
    Image2.setVisible(true);
    X2.setVisible(false);
}

// The tab at the top right brings the toolbar.
void Form1::Image2_MouseMove(const forms::MouseArgs &)
{
    Frame2.setVisible(true);
}

// Over the bare window the toolbar goes at once and the file panel one timer
// interval later. Enabling a timer that is already running does not restart
// its count, so the panel closes one second after the first of such moves.
void Form1::Form_MouseMove(const forms::MouseArgs &)
{
    Frame2.setVisible(false);
    Timer2.setEnabled(true);
}

// The timer fires once per start.
void Form1::Timer2_Timer()
{
    X2.setVisible(false);
    Timer2.setEnabled(false);
}
