#include "key_map.h"

namespace qtui {

namespace {

struct KeyRow {
    int qtKey;
    bool keypad; // true: only from the keypad; false: only from the main keyboard
    int16_t virtualKey;
};

// clang-format off
constexpr KeyRow keyTable[] = {
//   Qt key                  keypad  VK
    {Qt::Key_Left,           false,  37},
    {Qt::Key_Up,             false,  38},
    {Qt::Key_Right,          false,  39},
    {Qt::Key_Down,           false,  40},
    {Qt::Key_Left,           true,   37},   // keypad arrows with NumLock off
    {Qt::Key_Up,             true,   38},
    {Qt::Key_Right,          true,   39},
    {Qt::Key_Down,           true,   40},
    {Qt::Key_Equal,          false,  187},  // VK_OEM_PLUS: the =/+ key
    {Qt::Key_Plus,           false,  187},  // the same key with Shift
    {Qt::Key_Minus,          false,  189},  // VK_OEM_MINUS
    {Qt::Key_Underscore,     false,  189},  // the same key with Shift
    {Qt::Key_Asterisk,       false,  56},   // Shift+8 is the 8 key
    {Qt::Key_Plus,           true,   107},  // VK_ADD
    {Qt::Key_Minus,          true,   109},  // VK_SUBTRACT
    {Qt::Key_Asterisk,       true,   106},  // VK_MULTIPLY
    {Qt::Key_Slash,          true,   111},  // VK_DIVIDE
    {Qt::Key_Period,         true,   110},  // VK_DECIMAL
    {Qt::Key_Comma,          false,  188},
    {Qt::Key_Period,         false,  190},
    {Qt::Key_Slash,          false,  191},
    {Qt::Key_Return,         false,  13},
    {Qt::Key_Enter,          false,  13},
    {Qt::Key_Enter,          true,   13},
    {Qt::Key_Escape,         false,  27},
    {Qt::Key_Space,          false,  32},
    {Qt::Key_Backspace,      false,  8},
    {Qt::Key_Tab,            false,  9},
    {Qt::Key_PageUp,         false,  33},
    {Qt::Key_PageDown,       false,  34},
    {Qt::Key_End,            false,  35},
    {Qt::Key_Home,           false,  36},
    {Qt::Key_Insert,         false,  45},
    {Qt::Key_Delete,         false,  46},
    {Qt::Key_Shift,          false,  16},
    {Qt::Key_Control,        false,  17},
    {Qt::Key_Alt,            false,  18},
};
// clang-format on

// Shifted digits of the main keyboard as X reports them (US layout): the
// key that was pressed is the digit underneath.
struct ShiftedDigit {
    int qtKey;
    int16_t virtualKey;
};
constexpr ShiftedDigit shiftedDigits[] = {
    { Qt::Key_ParenRight, 48 },
    { Qt::Key_Exclam, 49 },
    { Qt::Key_At, 50 },
    { Qt::Key_NumberSign, 51 },
    { Qt::Key_Dollar, 52 },
    { Qt::Key_Percent, 53 },
    { Qt::Key_AsciiCircum, 54 },
    { Qt::Key_Ampersand, 55 },
    { Qt::Key_ParenLeft, 57 },
};

} // namespace

std::optional<int16_t> virtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    for (const KeyRow &row : keyTable) {
        if (row.qtKey == qtKey && row.keypad == keypad)
            return row.virtualKey;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return int16_t(65 + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return int16_t(keypad ? 96 + (qtKey - Qt::Key_0) : 48 + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return int16_t(112 + (qtKey - Qt::Key_F1));
    if (!keypad) {
        for (const ShiftedDigit &digit : shiftedDigits) {
            if (digit.qtKey == qtKey)
                return digit.virtualKey;
        }
    }
    return std::nullopt;
}

int16_t shiftStateFor(Qt::KeyboardModifiers modifiers)
{
    int16_t state = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        state |= 1;
    if (modifiers.testFlag(Qt::ControlModifier))
        state |= 2;
    if (modifiers.testFlag(Qt::AltModifier))
        state |= 4;
    return state;
}

} // namespace qtui
