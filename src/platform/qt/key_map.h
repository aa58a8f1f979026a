#pragma once

#include <Qt>

#include <cstdint>
#include <optional>

namespace qtui {

// Windows virtual-key codes as the procedures expect them in KeyDown.
// A Qt key event is looked up by its key and whether it came from the
// keypad; shifted symbols of the main keyboard fold back onto the physical
// key (Shift+8 reports Key_Asterisk, Shift+= reports Key_Plus).
std::optional<int16_t> virtualKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);

// The shift state of mouse and key events: 1 Shift, 2 Ctrl, 4 Alt.
int16_t shiftStateFor(Qt::KeyboardModifiers modifiers);

} // namespace qtui
