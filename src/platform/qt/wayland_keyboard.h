#pragma once

// The keyboard map under Wayland: the compositor hands every keyboard of a
// seat its map as text, so a connection of our own to the same compositor
// receives the map that Qt's receives, and a new one whenever it changes.

#include "keyboard_map.h"

#include <memory>

namespace qtui {

// Null when no compositor answers or it offers no keyboard.
std::unique_ptr<KeyboardSource> connectWaylandKeyboard();

} // namespace qtui
