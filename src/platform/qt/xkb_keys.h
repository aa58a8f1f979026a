#pragma once

// Windows virtual-key codes by the key pressed rather than by the character
// the active keyboard layout types on it, read from an xkbcommon keyboard
// map. Under a Russian layout the F key types а and still is key code 70.

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>

namespace qtui {

// The virtual-key code of the letter, digit, keypad and =/+, -/_ and *
// keys, for `keycode` pressed in `state` (its layout and modifiers):
// - a keypad key by the symbol it gives now (NumLock on: the digits, off:
//   the arrows and Home, End, ...);
// - a key on which the active layout has a Latin letter or digit, unshifted
//   or shifted, by that one (AZERTY keeps its own letters and digits);
//   then a key with =, +, -, _ or * by that symbol, folded onto its key
//   (the =/+ key, the -/_ key, the 8 key);
// - a key that types a letter or digit of another script (Cyrillic, Greek,
//   Hebrew, Arabic) by the Latin letter or digit of the same key in the
//   first other layout of the map that has one, and failing that by the
//   key's place on a US keyboard.
// Nothing for any other key (arrows, function keys, punctuation): those
// keep the code that the key the layout types gives.
std::optional<int16_t> virtualKeyOfKey(xkb_state *state, xkb_keycode_t keycode);

// The virtual-key code of the letter, digit, =/+ or -/_ key at `keycode` on
// a US keyboard, by its X11 keycode (the evdev scan code plus 8, the same
// numbers as Wayland's).
std::optional<int16_t> virtualKeyByUsPosition(uint32_t keycode);

// Whether a character is a letter or digit of a script other than Latin
// (а, α, א, ١).
bool isOtherScriptCharacter(char32_t c);

} // namespace qtui
