// The hot keys: one table of Windows virtual-key codes, each with the state
// it needs and the command it runs. Modifiers are never looked at, so Shift+8
// acts as 8 and Ctrl+F as F; the keypad and main-keyboard codes both act.

#include "app/form1.h"
#include "forms/virtual_keys.h"
#include "view/tags.h"

#include <cstdint>

namespace {

bool fitModeOff(const Form1 &f)
{
    return view::tagValue(f.fit) == 0;
}

// The zoom list's last position (its largest percentage).
int16_t lastZoomEntry(const Form1 &f)
{
    return int16_t(f.Combo1.ListCount() - 1);
}

bool pictureFitsOneWay(const Form1 &f)
{
    return f.Image1.Width() <= f.Width() || f.Image1.Height() <= f.Height();
}

bool pictureOverflowsOneWay(const Form1 &f)
{
    return f.Image1.Width() > f.Width() || f.Image1.Height() > f.Height();
}

void stepBar(forms::ScrollBar &bar, bool forward)
{
    bar.setValue(forward ? forms::add16(bar.Value(), bar.LargeChange())
                         : forms::sub16(bar.Value(), bar.LargeChange()));
}

void stepZoom(Form1 &f, bool in)
{
    const int16_t position = f.Combo1.ListIndex();
    f.Combo1.setListIndex(in ? forms::add16(position, 1) : forms::sub16(position, 1));
    f.Command6_Click();
    f.Refresh();
}

void stepFile(Form1 &f, bool next)
{
    const int16_t position = f.File1.ListIndex();
    f.File1.setListIndex(next ? forms::add16(position, 1) : forms::sub16(position, 1));
    f.ShowSelectedPicture();
    // The user who pressed Space once will most likely press it again.
    f.prefetchNeighbour(next ? 1 : -1);
}

// The picture at its natural size (decoded in full where it was reduced),
// laid out for panning.
void naturalSize(Form1 &f)
{
    f.Image1.setStretch(false);
    f.decodeInFullWhereShownLarger();
    f.Form_Resize();
    f.Refresh();
}

bool always(const Form1 &)
{
    return true;
}

struct HotKey {
    int16_t key;
    int16_t otherKey; // a second code for the same command, or 0
    bool (*condition)(const Form1 &);
    void (*command)(Form1 &);
};

// clang-format off
const HotKey hotKeys[] = {
//   key                  other               condition                                                           command
    {vk::Up,              0,                  [](const Form1 &f) { return fitModeOff(f) && f.S1.Value() > f.S1.Min(); },  [](Form1 &f) { stepBar(f.S1, false); }},
    {vk::Down,            0,                  [](const Form1 &f) { return fitModeOff(f) && f.S1.Value() < f.S1.Max(); },  [](Form1 &f) { stepBar(f.S1, true); }},
    {vk::Left,            0,                  [](const Form1 &f) { return fitModeOff(f) && f.S2.Value() > f.S2.Min(); },  [](Form1 &f) { stepBar(f.S2, false); }},
    {vk::Right,           0,                  [](const Form1 &f) { return fitModeOff(f) && f.S2.Value() < f.S2.Max(); },  [](Form1 &f) { stepBar(f.S2, true); }},
    {vk::KeypadMultiply,  vk::Digit8,         always,                                                                     [](Form1 &f) { f.ShrinkToScreen(); }},
    {vk::F5,              0,                  always,                                                                     [](Form1 &f) { naturalSize(f); }},
    {vk::C,               0,                  always,                                                                     [](Form1 &f) { f.X13_Click(); }},        // a new backdrop colour
    {vk::F,               0,                  always,                                                                     [](Form1 &f) { f.fit_Click(); }},
    {vk::P,               0,                  always,                                                                     [](Form1 &f) { f.proc_Click(); }},
    {vk::Plus,            vk::KeypadAdd,      [](const Form1 &f) { return pictureFitsOneWay(f) && f.Combo1.ListIndex() < lastZoomEntry(f); },
                                                                                                                          [](Form1 &f) { stepZoom(f, true); }},
    {vk::Minus,           vk::KeypadSubtract, [](const Form1 &f) { return pictureOverflowsOneWay(f) && f.Combo1.ListIndex() > 0; },
                                                                                                                          [](Form1 &f) { stepZoom(f, false); }},
    {vk::Escape,          0,                  always,                                                                     [](Form1 &f) { f.Sver_Click(); }},       // minimize
    {vk::Enter,           0,                  always,                                                                     [](Form1 &f) { f.Command4_Click(); }},   // maximize/restore
    {vk::Space,           0,                  [](const Form1 &f) { return f.File1.ListCount() > 1 && forms::add16(f.File1.ListIndex(), 1) < f.File1.ListCount(); },
                                                                                                                          [](Form1 &f) { stepFile(f, true); }},    // the next file
    {vk::F1,              0,                  always,                                                                     [](Form1 &f) { f.Spravka_Click(); }},    // help
    {vk::F4,              0,                  always,                                                                     [](Form1 &f) { f.CloseX_Click(); }},     // close
    {vk::BackSpace,       0,                  [](const Form1 &f) { return f.File1.ListCount() > 1 && f.File1.ListIndex() > 0; },
                                                                                                                          [](Form1 &f) { stepFile(f, false); }},   // the previous file
};
// clang-format on

} // namespace

void Form1::HandleHotKey(int16_t keyCode)
{
    for (const HotKey &row : hotKeys) {
        if (keyCode != row.key && (row.otherKey == 0 || keyCode != row.otherKey))
            continue;
        if (row.condition(*this))
            row.command(*this);
        return;
    }
}

// The window and the hidden elements that could hold the focus pass the key
// code on alone; the element's own handling of the key is left as it is.
void Form1::Form_KeyDown(int16_t &keyCode, int16_t)
{
    HandleHotKey(keyCode);
}
void Form1::Combo1_KeyDown(int16_t &keyCode, int16_t)
{
    HandleHotKey(keyCode);
}
void Form1::S1_KeyDown(int16_t &keyCode, int16_t)
{
    HandleHotKey(keyCode);
}
void Form1::S2_KeyDown(int16_t &keyCode, int16_t)
{
    HandleHotKey(keyCode);
}
