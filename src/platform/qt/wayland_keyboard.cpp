/*
 * Finds the xkb state behind a key press by trying the layouts of the compositor's keymap until
 * the key yields the keysym Qt reported. connectWaylandKeyboard opens the connection, and round
 * trips in the constructor drive a chain of callbacks: global binds a seat, capabilities takes its
 * keyboard, keymap compiles the map. Later, stateFor picks up waiting events before its lookup, so
 * a replaced map is already in use. The callbacks reach the object through a raw pointer given to
 * the listeners.
 */
#include "wayland_keyboard.h"

#include <QKeyEvent>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qtui {

namespace {

// The seat's keyboard on a connection of our own. It never holds the
// keyboard focus, so it learns the map but not the active layout: a press
// tells that itself, as the layout in which its key types the symbol Qt
// reported.
class WaylandKeyboard : public KeyboardSource {
public:
    explicit WaylandKeyboard(wl_display *display)
        : display_(display)
        , context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
    {
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &registryListener, this);
        // The seat, then its capabilities and keyboard, then the map.
        for (int round = 0; round < 3 && !keymap_; ++round) {
            // Each round trip blocks until the compositor has handled the requests sent so far and
            // runs the callbacks for its replies. A callback's own requests are answered in a
            // later round, hence up to three.
            if (wl_display_roundtrip(display_) < 0)
                break;
        }
    }
    ~WaylandKeyboard() override
    {
        if (keyboard_) {
            // The release request exists from version 3 of the interface; below that the proxy can
            // only be destroyed on this side.
            if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
                wl_keyboard_release(keyboard_);
            else
                wl_keyboard_destroy(keyboard_);
        }
        if (seat_)
            wl_seat_destroy(seat_);
        if (registry_)
            wl_registry_destroy(registry_);
        if (keymap_)
            xkb_keymap_unref(keymap_);
        if (context_)
            xkb_context_unref(context_);
        // Last, because the proxies destroyed above belong to this connection.
        wl_display_disconnect(display_);
    }

    bool hasKeymap() const { return keymap_ != nullptr; }

    XkbState stateFor(const QKeyEvent &event) override
    {
        // May replace keymap_, so it has to come before the null check and the lookup.
        takeNewEvents();
        if (!keymap_)
            return nullptr;
        const xkb_keycode_t keycode = event.nativeScanCode();
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, keycode);
        // If a key types "a" in layout 0 and Cyrillic "ф" in layout 1, a reported "ф" fails on the
        // first pass and returns the state for layout 1. When several layouts give the same
        // symbol, the lowest index wins.
        for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
            XkbState state(xkb_state_new(keymap_));
            if (!state)
                return nullptr;
            // The event's modifiers go in as depressed and the layout as locked. Without the
            // modifiers, a shifted letter would be compared with its unshifted symbol.
            xkb_state_update_mask(state.get(), event.nativeModifiers(), 0, 0, 0, 0, layout);
            if (xkb_state_key_get_one_sym(state.get(), keycode) == event.nativeVirtualKey())
                return state;
        }
        return nullptr;
    }

private:
    // Reads what the compositor sent since the last press (a new map)
    // without waiting for anything.
    void takeNewEvents()
    {
        // After a connection error no more events can arrive; the last map received stays in use.
        if (wl_display_get_error(display_) != 0)
            return;
        // wl_display_prepare_read refuses while events are still queued, so they are dispatched
        // first. Once it succeeds, the read must be either carried out or cancelled, which the two
        // branches below do.
        while (wl_display_prepare_read(display_) != 0)
            wl_display_dispatch_pending(display_);
        wl_display_flush(display_);
        pollfd ready { wl_display_get_fd(display_), POLLIN, 0 };
        if (::poll(&ready, 1, 0) > 0)
            wl_display_read_events(display_);
        else
            wl_display_cancel_read(display_);
        // Reading only queues the events; this call runs the callbacks, keymap among them.
        wl_display_dispatch_pending(display_);
    }

    static void global(
        void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
    {
        auto *self = static_cast<WaylandKeyboard *>(data);
        // The first seat announced is used and later ones are ignored.
        if (self->seat_ || std::strcmp(interface, wl_seat_interface.name) != 0)
            return;
        // Binding above the offered version is a protocol error, and 5 is the highest version
        // asked for: an offer of 9 binds 5, an offer of 3 binds 3. The keyboard inherits this
        // version, which the destructor checks.
        self->seat_ = static_cast<wl_seat *>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        wl_seat_add_listener(self->seat_, &seatListener, self);
    }
    static void globalRemove(void *, wl_registry *, uint32_t) { }

    static void capabilities(void *data, wl_seat *seat, uint32_t capabilities)
    {
        auto *self = static_cast<WaylandKeyboard *>(data);
        // Capabilities can be announced again, so an existing keyboard is kept rather than
        // requested twice.
        if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) || self->keyboard_)
            return;
        self->keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->keyboard_, &keyboardListener, self);
    }
    static void seatName(void *, wl_seat *, const char *) { }

    // The descriptor belongs to the receiver and is closed on every path, whether or not the map
    // was usable.
    static void keymap(void *data, wl_keyboard *, uint32_t format, int32_t fd, uint32_t size)
    {
        auto *self = static_cast<WaylandKeyboard *>(data);
        if (self->context_ && format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            void *text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                // The size counts a terminating NUL that the parser should not see; strnlen drops
                // it and stays inside the mapping if there is none.
                const auto *chars = static_cast<const char *>(text);
                xkb_keymap *map = xkb_keymap_new_from_buffer(self->context_, chars,
                    ::strnlen(chars, size), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
                ::munmap(text, size);
                // A map that does not compile leaves the previous one in place.
                if (map) {
                    if (self->keymap_)
                        xkb_keymap_unref(self->keymap_);
                    self->keymap_ = map;
                }
            }
        }
        ::close(fd);
    }
    // These handlers stay although they do nothing: libwayland aborts when an event arrives whose
    // listener entry is null.
    static void enter(void *, wl_keyboard *, uint32_t, wl_surface *, wl_array *) { }
    static void leave(void *, wl_keyboard *, uint32_t, wl_surface *) { }
    static void key(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t) { }
    static void modifiers(void *, wl_keyboard *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)
    {
    }
    static void repeatInfo(void *, wl_keyboard *, int32_t, int32_t) { }

    // libwayland keeps the address of a listener, not a copy, so these are static. Their entries
    // follow the order of the events in the protocol.
    static constexpr wl_registry_listener registryListener { global, globalRemove };
    static constexpr wl_seat_listener seatListener { capabilities, seatName };
    static constexpr wl_keyboard_listener keyboardListener { keymap, enter, leave, key, modifiers,
        repeatInfo };

    wl_display *display_;
    xkb_context *context_;
    wl_registry *registry_ = nullptr;
    wl_seat *seat_ = nullptr;
    wl_keyboard *keyboard_ = nullptr;
    xkb_keymap *keymap_ = nullptr;
};

} // namespace

std::unique_ptr<KeyboardSource> connectWaylandKeyboard()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    auto keyboard = std::make_unique<WaylandKeyboard>(display);
    // Returning here destroys the object, whose destructor also closes the display.
    if (!keyboard->hasKeymap())
        return nullptr;
    return keyboard;
}

} // namespace qtui
