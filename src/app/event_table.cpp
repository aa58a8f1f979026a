// Which procedure handles which event. An element or event not listed here
// has no procedure; the runtime's own handling applies.

#include "app/form1.h"

// Connects the window's and its elements' events to the procedures of Form1 by storing a small
// lambda in each handler slot. Each lambda captures this and forwards its arguments unchanged; the
// slots belong to the window or to elements that are its members. The constructor calls this last,
// after applyDesign and startLists, so the changes those two make find no procedure attached.
// startUp then relies on Load being set here.
void Form1::wireEvents()
{
    using forms::MouseArgs;
    // clang-format off
    Load                 = [this] { Form_Load(); };
    Resize               = [this] { Form_Resize(); };
    // The key code travels by reference through the lambda, so a change made by the procedure
    // reaches whoever raised the event. The shift state is a plain copy.
    KeyDown              = [this](int16_t &key, int16_t shift) { Form_KeyDown(key, shift); };
    MouseDown            = [this](const MouseArgs &a) { Form_MouseDown(a); };
    MouseMove            = [this](const MouseArgs &a) { Form_MouseMove(a); };
    Command1.MouseMove   = [this](const MouseArgs &a) { Command1_MouseMove(a); };
    Dir1.Change          = [this] { Dir1_Change(); };
    Drive1.Change        = [this] { Drive1_Change(); };
    File1.MouseDown      = [this](const MouseArgs &a) { File1_MouseDown(a); };
    File1.MouseMove      = [this](const MouseArgs &a) { file1_MouseMove(a); };
    File1.PathChange     = [this] { File1_PathChange(); };
    File1.PatternChange  = [this] { File1_PatternChange(); };
    Combo1.KeyDown       = [this](int16_t &key, int16_t shift) { Combo1_KeyDown(key, shift); };
    Command4.Click       = [this] { Command4_Click(); };
    fit.Click            = [this] { fit_Click(); };
    proc.Click           = [this] { proc_Click(); };
    Spravka.Click        = [this] { Spravka_Click(); };
    Ico.MouseDown        = [this](const MouseArgs &a) { Ico_MouseDown(a); };
    Label3.MouseDown     = [this](const MouseArgs &a) { Label3_MouseDown(a); };
    Label2.MouseDown     = [this](const MouseArgs &a) { Label2_MouseDown(a); };
    Label1.MouseDown     = [this](const MouseArgs &a) { Label1_MouseDown(a); };
    CloseX.Click         = [this] { CloseX_Click(); };
    Razv.Click           = [this] { Razv_Click(); };
    Sver.Click           = [this] { Sver_Click(); };
    Polosa.MouseDown     = [this](const MouseArgs &a) { polosa_MouseDown(a); };
    Command6.Click       = [this] { Command6_Click(); };
    // applyDesign has already enabled this timer; its procedure disables it again, so it acts
    // once.
    Timer1.TimerEvent    = [this] { Timer1_Timer(); };
    S2.Change            = [this] { S2_Change(); };
    S2.KeyDown           = [this](int16_t &key, int16_t shift) { S2_KeyDown(key, shift); };
    S1.Change            = [this] { S1_Change(); };
    S1.KeyDown           = [this](int16_t &key, int16_t shift) { S1_KeyDown(key, shift); };
    Timer2.TimerEvent    = [this] { Timer2_Timer(); };
    Image3.Click         = [this] { Image3_Click(); };
    Image3.MouseMove     = [this](const MouseArgs &a) { Image3_MouseMove(a); };
    Image2.MouseMove     = [this](const MouseArgs &a) { Image2_MouseMove(a); };
    Image1.DblClick      = [this] { Image1_DblClick(); };
    Image1.MouseDown     = [this](const MouseArgs &a) { Image1_MouseDown(a); };
    Image1.MouseMove     = [this](const MouseArgs &a) { Image1_MouseMove(a); };
    // Form_Load calls the same procedure directly, so a click on the splash picture draws another
    // backdrop colour just as start-up does.
    X13.Click            = [this] { X13_Click(); };
    PathDropped          = [this](const QString &path) { openDroppedPath(path); };
    PixelRatioChange     = [this](double ratio) { Form_PixelRatioChange(ratio); };
    // clang-format on
}
