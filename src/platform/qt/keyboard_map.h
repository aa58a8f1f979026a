#pragma once

// The keyboard map of the display the program runs on, through xkbcommon:
// read from the X server on X11 and read again when it changes there
// (setxkbmap), or as the Wayland compositor sends it; the layout of each key
// press is taken from the press itself.

#include <cstdint>
#include <memory>
#include <optional>

class QKeyEvent;
struct xkb_state;

namespace qtui {

// A keyboard map's state (layout and modifiers) for one key press.
struct XkbStateDeleter {
    void operator()(xkb_state *state) const;
};
using XkbState = std::unique_ptr<xkb_state, XkbStateDeleter>;

// Where the keyboard map comes from on one kind of display.
class KeyboardSource {
public:
    virtual ~KeyboardSource() = default;
    // The state in which the event's key was pressed; null when the map
    // cannot be read.
    virtual XkbState stateFor(const QKeyEvent &event) = 0;
};

class KeyboardMap {
public:
    // The source for the running platform (X11 or Wayland); none elsewhere.
    KeyboardMap();
    // A given source (or none); evdevKeycodes: the events' scan codes are
    // X11 keycodes, as on X11 and Wayland.
    KeyboardMap(std::unique_ptr<KeyboardSource> source, bool evdevKeycodes);
    ~KeyboardMap();
    KeyboardMap(const KeyboardMap &) = delete;
    KeyboardMap &operator=(const KeyboardMap &) = delete;

    // The virtual-key code of the letter, digit, keypad, =/+, -/_ or * key
    // that the event came from, by the key itself (see virtualKeyOfKey).
    // Without a map, a key that types a letter of another script is named
    // by its place on a US keyboard. Nothing for every other key: those go
    // by the key Qt reports.
    std::optional<int16_t> virtualKeyFor(const QKeyEvent &event);

private:
    std::unique_ptr<KeyboardSource> source_;
    bool evdevKeycodes_ = false;
};

} // namespace qtui
