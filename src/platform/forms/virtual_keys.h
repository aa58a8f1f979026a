#pragma once

#include <cstdint>

// Windows virtual-key codes: the 16-bit key codes KeyDown and the hot keys
// speak. The presenter's key tables produce them; the procedures and the
// tests name them from here, never as bare numbers.
namespace vk {

// clang-format off
inline constexpr int16_t BackSpace      = 8;    // VK_BACK
inline constexpr int16_t Tab            = 9;
inline constexpr int16_t Clear          = 12;   // the keypad's 5 with NumLock off
inline constexpr int16_t Enter          = 13;   // VK_RETURN, both Enter keys
inline constexpr int16_t Shift          = 16;
inline constexpr int16_t Control        = 17;
inline constexpr int16_t Alt            = 18;   // VK_MENU
inline constexpr int16_t Escape         = 27;
inline constexpr int16_t Space          = 32;
inline constexpr int16_t PageUp         = 33;   // VK_PRIOR
inline constexpr int16_t PageDown       = 34;   // VK_NEXT
inline constexpr int16_t End            = 35;
inline constexpr int16_t Home           = 36;
inline constexpr int16_t Left           = 37;
inline constexpr int16_t Up             = 38;
inline constexpr int16_t Right          = 39;
inline constexpr int16_t Down           = 40;
inline constexpr int16_t Insert         = 45;
inline constexpr int16_t Delete         = 46;
inline constexpr int16_t Digit0         = 48;   // '0'; the digits follow in order
inline constexpr int16_t Digit8         = 56;   // the 8 key, which carries * on a US keyboard
inline constexpr int16_t LetterA        = 65;   // 'A'; the letters follow in order
inline constexpr int16_t C              = 67;
inline constexpr int16_t F              = 70;
inline constexpr int16_t P              = 80;
inline constexpr int16_t Keypad0        = 96;   // VK_NUMPAD0; the keypad digits follow
inline constexpr int16_t KeypadMultiply = 106;  // VK_MULTIPLY
inline constexpr int16_t KeypadAdd      = 107;  // VK_ADD
inline constexpr int16_t KeypadSubtract = 109;  // VK_SUBTRACT
inline constexpr int16_t KeypadDecimal  = 110;  // VK_DECIMAL
inline constexpr int16_t KeypadDivide   = 111;  // VK_DIVIDE
inline constexpr int16_t F1             = 112;  // the function keys follow in order
inline constexpr int16_t F4             = 115;
inline constexpr int16_t F5             = 116;
inline constexpr int16_t F12            = 123;
inline constexpr int16_t Plus           = 187;  // VK_OEM_PLUS: the =/+ key
inline constexpr int16_t Comma          = 188;  // VK_OEM_COMMA
inline constexpr int16_t Minus          = 189;  // VK_OEM_MINUS: the -/_ key
inline constexpr int16_t Period         = 190;  // VK_OEM_PERIOD
inline constexpr int16_t Slash          = 191;  // VK_OEM_2: the //? key
// clang-format on

// The main keyboard's digit d (0..9), the keypad's, the letter c ('A'..'Z')
// and the function key Fn (1..12).
constexpr int16_t digit(int d)
{
    return int16_t(Digit0 + d);
}
constexpr int16_t keypadDigit(int d)
{
    return int16_t(Keypad0 + d);
}
constexpr int16_t letter(char c)
{
    return int16_t(LetterA + (c - 'A'));
}
constexpr int16_t function(int n)
{
    return int16_t(F1 + n - 1);
}

} // namespace vk
