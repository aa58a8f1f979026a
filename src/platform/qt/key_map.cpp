/*
 * Turns a Qt key and its modifiers into a virtual-key code and shift-state bits. The lookup tries
 * a table of key and keypad pairs first, then the ranges of letters, digits and function keys, and
 * last the shifted digits of the main keyboard. A key that none of these covers yields no value,
 * which the caller must test for.
 */
#include "key_map.h"

#include "forms/virtual_keys.h"

namespace qtui {

namespace {

// The keypad flag is part of the lookup: Key_Minus gives vk::Minus with false and
// vk::KeypadSubtract with true. No pair occurs twice in the table, so the order of its rows does
// not affect the result.
struct KeyRow {
    int qtKey;
    bool keypad; // true: only from the keypad; false: only from the main keyboard
    int16_t virtualKey;
};

// clang-format off
constexpr KeyRow keyTable[] = {
//   Qt key                  keypad  virtual key
    {Qt::Key_Left,           false,  vk::Left},
    {Qt::Key_Up,             false,  vk::Up},
    {Qt::Key_Right,          false,  vk::Right},
    {Qt::Key_Down,           false,  vk::Down},
    {Qt::Key_Left,           true,   vk::Left},    // keypad arrows with NumLock off
    {Qt::Key_Up,             true,   vk::Up},
    {Qt::Key_Right,          true,   vk::Right},
    {Qt::Key_Down,           true,   vk::Down},
    {Qt::Key_Equal,          false,  vk::Plus},    // the =/+ key
    {Qt::Key_Plus,           false,  vk::Plus},    // the same key with Shift
    {Qt::Key_Minus,          false,  vk::Minus},
    {Qt::Key_Underscore,     false,  vk::Minus},   // the same key with Shift
    {Qt::Key_Asterisk,       false,  vk::Digit8},  // Shift+8 is the 8 key
    {Qt::Key_Plus,           true,   vk::KeypadAdd},
    {Qt::Key_Minus,          true,   vk::KeypadSubtract},
    {Qt::Key_Asterisk,       true,   vk::KeypadMultiply},
    {Qt::Key_Slash,          true,   vk::KeypadDivide},
    {Qt::Key_Period,         true,   vk::KeypadDecimal},
    {Qt::Key_Comma,          false,  vk::Comma},
    {Qt::Key_Period,         false,  vk::Period},
    {Qt::Key_Slash,          false,  vk::Slash},
    {Qt::Key_Return,         false,  vk::Enter},
    {Qt::Key_Enter,          false,  vk::Enter},
    {Qt::Key_Enter,          true,   vk::Enter},
    {Qt::Key_Escape,         false,  vk::Escape},
    {Qt::Key_Space,          false,  vk::Space},
    {Qt::Key_Backspace,      false,  vk::BackSpace},
    {Qt::Key_Tab,            false,  vk::Tab},
    {Qt::Key_PageUp,         false,  vk::PageUp},
    {Qt::Key_PageDown,       false,  vk::PageDown},
    {Qt::Key_End,            false,  vk::End},
    {Qt::Key_Home,           false,  vk::Home},
    {Qt::Key_Insert,         false,  vk::Insert},
    {Qt::Key_Delete,         false,  vk::Delete},
    {Qt::Key_Shift,          false,  vk::Shift},
    {Qt::Key_Control,        false,  vk::Control},
    {Qt::Key_Alt,            false,  vk::Alt},
};

// Shifted digits of the main keyboard as X reports them (US layout): the
// key that was pressed is the digit underneath.
struct ShiftedDigit {
    int qtKey;
    int16_t virtualKey;
};
// Key_Asterisk, the shifted 8, is absent because its keyTable row matches first.
constexpr ShiftedDigit shiftedDigits[] = {
    {Qt::Key_ParenRight,  vk::digit(0)},
    {Qt::Key_Exclam,      vk::digit(1)},
    {Qt::Key_At,          vk::digit(2)},
    {Qt::Key_NumberSign,  vk::digit(3)},
    {Qt::Key_Dollar,      vk::digit(4)},
    {Qt::Key_Percent,     vk::digit(5)},
    {Qt::Key_AsciiCircum, vk::digit(6)},
    {Qt::Key_Ampersand,   vk::digit(7)},
    {Qt::Key_ParenLeft,   vk::digit(9)},
};
// clang-format on

} // namespace

std::optional<int16_t> virtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    for (const KeyRow &row : keyTable) {
        if (row.qtKey == qtKey && row.keypad == keypad)
            return row.virtualKey;
    }
    // Qt numbers its letter keys consecutively, so the offset selects the letter: Key_C is 2 past
    // Key_A and gives 'C'. The keypad flag plays no part here.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return vk::letter(char('A' + (qtKey - Qt::Key_A)));
    // Key_7 gives vk::keypadDigit(7) with the keypad flag and vk::digit(7) without it.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? vk::keypadDigit(qtKey - Qt::Key_0) : vk::digit(qtKey - Qt::Key_0);
    // Function keys count from 1, hence the added 1: Key_F5 is 4 past Key_F1 and gives
    // vk::function(5).
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return vk::function(1 + (qtKey - Qt::Key_F1));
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
    // Each modifier has its own bit, so they combine without loss: Ctrl with Alt gives 2 | 4 = 6.
    // Other modifiers leave the state unchanged.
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
