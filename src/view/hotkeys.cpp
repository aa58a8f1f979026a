// The hot keys: one table of Windows virtual-key codes, each with the state
// it needs and the command it runs. Modifiers are never looked at, so Shift+8
// acts as 8 and Ctrl+F as F; the keypad and main-keyboard codes both act.

#include "app/form1.h"
#include "view/tags.h"

#include <cstdint>

namespace {

// The zoom list's last position ("400").
constexpr int16_t lastZoomEntry = 23;

bool fitModeOff(const Form1 &f)
{
    return view::tagValue(f.fit) == 0;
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
//   key  other  condition                                                           command
    {38,  0,   [](const Form1 &f) { return fitModeOff(f) && f.S1.Value() > f.S1.Min(); },  [](Form1 &f) { stepBar(f.S1, false); }}, // Up
    {40,  0,   [](const Form1 &f) { return fitModeOff(f) && f.S1.Value() < f.S1.Max(); },  [](Form1 &f) { stepBar(f.S1, true); }},  // Down
    {37,  0,   [](const Form1 &f) { return fitModeOff(f) && f.S2.Value() > f.S2.Min(); },  [](Form1 &f) { stepBar(f.S2, false); }}, // Left
    {39,  0,   [](const Form1 &f) { return fitModeOff(f) && f.S2.Value() < f.S2.Max(); },  [](Form1 &f) { stepBar(f.S2, true); }},  // Right
    {106, 56,  always,                                                                     [](Form1 &f) { f.ShrinkToScreen(); }},   // keypad *, 8
    {116, 0,   always,                                                                     [](Form1 &f) { f.Image1.setStretch(false); f.Form_Resize(); f.Refresh(); }}, // F5: natural size, laid out for panning
    {67,  0,   always,                                                                     [](Form1 &f) { f.X13_Click(); }},        // C: new backdrop colour
    {70,  0,   always,                                                                     [](Form1 &f) { f.fit_Click(); }},        // F
    {80,  0,   always,                                                                     [](Form1 &f) { f.proc_Click(); }},       // P
    {187, 107, [](const Form1 &f) { return pictureFitsOneWay(f) && f.Combo1.ListIndex() < lastZoomEntry; },
                                                                                           [](Form1 &f) { stepZoom(f, true); }},    // = and +, keypad +
    {189, 109, [](const Form1 &f) { return pictureOverflowsOneWay(f) && f.Combo1.ListIndex() > 0; },
                                                                                           [](Form1 &f) { stepZoom(f, false); }},   // -, keypad -
    {27,  0,   always,                                                                     [](Form1 &f) { f.Sver_Click(); }},       // Escape: minimize
    {13,  0,   always,                                                                     [](Form1 &f) { f.Command4_Click(); }},   // Enter: maximize/restore
    {32,  0,   [](const Form1 &f) { return f.File1.ListCount() > 1 && forms::add16(f.File1.ListIndex(), 1) < f.File1.ListCount(); },
                                                                                           [](Form1 &f) { stepFile(f, true); }},    // Space: next file
    {112, 0,   always,                                                                     [](Form1 &f) { f.Spravka_Click(); }},    // F1: help
    {115, 0,   always,                                                                     [](Form1 &f) { f.CloseX_Click(); }},     // F4: close
    {8,   0,   [](const Form1 &f) { return f.File1.ListCount() > 1 && f.File1.ListIndex() > 0; },
                                                                                           [](Form1 &f) { stepFile(f, false); }},   // BackSpace: previous file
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
