#include "keyboard_map.h"

#include "wayland_keyboard.h"
#include "xkb_keys.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace qtui {

void XkbStateDeleter::operator()(xkb_state *state) const
{
    xkb_state_unref(state);
}

namespace {

// The kinds of XKB event that bring a new keyboard map (xcb/xkb.h, which
// does not compile as C++).
constexpr uint8_t xkbNewKeyboardNotify = 0;
constexpr uint8_t xkbMapNotify = 1;

struct ContextDeleter {
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};

// The X server's keyboard map, through Qt's own connection. A new keyboard
// or a changed map (setxkbmap) marks it for reading again before the next
// key; the layout of a press is the group in its modifier state.
class X11Keyboard : public KeyboardSource, private QAbstractNativeEventFilter {
public:
    explicit X11Keyboard(xcb_connection_t *connection)
        : connection_(connection)
        , context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
    {
        if (!context_
            || !xkb_x11_setup_xkb_extension(connection_, XKB_X11_MIN_MAJOR_XKB_VERSION,
                XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                nullptr, &xkbEvent_, nullptr))
            return;
        device_ = xkb_x11_get_core_keyboard_device_id(connection_);
        if (device_ < 0)
            return;
        // Qt asks the server for these events on this connection already.
        QCoreApplication::instance()->installNativeEventFilter(this);
        filtering_ = true;
    }
    ~X11Keyboard() override
    {
        if (filtering_ && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    XkbState stateFor(const QKeyEvent &event) override
    {
        if (device_ < 0)
            return nullptr;
        bool fresh = false;
        if (stale_ || !keymap_) {
            read();
            fresh = true;
        }
        XkbState state = stateOf(event);
        // A press that the map would not type the way the server did means
        // a change that came without its notice: read the map again.
        if (state && !fresh
            && xkb_state_key_get_one_sym(state.get(), event.nativeScanCode())
                != event.nativeVirtualKey()) {
            read();
            state = stateOf(event);
        }
        return state;
    }

private:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != xkbEvent_)
            return false;
        // The XKB events carry their own kind in the byte after the type.
        const uint8_t kind = reinterpret_cast<const uint8_t *>(event)[1];
        if (kind == xkbNewKeyboardNotify || kind == xkbMapNotify)
            stale_ = true;
        return false;
    }

    void read()
    {
        stale_ = false;
        keymap_.reset(xkb_x11_keymap_new_from_device(
            context_.get(), connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    XkbState stateOf(const QKeyEvent &event) const
    {
        if (!keymap_)
            return nullptr;
        XkbState state(xkb_state_new(keymap_.get()));
        if (!state)
            return nullptr;
        // The core modifier bits, and the group in bits 13 and 14.
        const quint32 bits = event.nativeModifiers();
        xkb_state_update_mask(state.get(), bits & 0xff, 0, 0, 0, 0, (bits >> 13) & 3);
        return state;
    }

    xcb_connection_t *connection_;
    std::unique_ptr<xkb_context, ContextDeleter> context_;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap_;
    uint8_t xkbEvent_ = 0;
    int32_t device_ = -1;
    bool stale_ = true;
    bool filtering_ = false;
};

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::unique_ptr<KeyboardSource> sourceForPlatform()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->connection())
            return std::make_unique<X11Keyboard>(x11->connection());
    }
    if (onWayland())
        return connectWaylandKeyboard();
    return nullptr;
}

} // namespace

KeyboardMap::KeyboardMap()
    : KeyboardMap(
        sourceForPlatform(), QGuiApplication::platformName() == QLatin1String("xcb") || onWayland())
{
}

KeyboardMap::KeyboardMap(std::unique_ptr<KeyboardSource> source, bool evdevKeycodes)
    : source_(std::move(source))
    , evdevKeycodes_(evdevKeycodes)
{
}

KeyboardMap::~KeyboardMap() = default;

std::optional<int16_t> KeyboardMap::virtualKeyFor(const QKeyEvent &event)
{
    const quint32 keycode = event.nativeScanCode();
    if (keycode == 0)
        return std::nullopt;
    if (source_) {
        if (XkbState state = source_->stateFor(event))
            return virtualKeyOfKey(state.get(), keycode);
    }
    // No map: a letter of another script names its key by the key's place.
    const QList<uint> typed = event.text().toUcs4();
    if (evdevKeycodes_ && typed.size() == 1 && isOtherScriptCharacter(char32_t(typed[0])))
        return virtualKeyByUsPosition(keycode);
    return std::nullopt;
}

} // namespace qtui
