/*
 * Fetches a property of the first screen's root window over the X connection Qt already holds and
 * returns a copy of its bytes. A step that yields nothing usable ends in an empty array, so a
 * caller tests only for that.
 */
#include "display_profile.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace qtui {

namespace {

// Larger properties are not colour profiles; they are not read.
constexpr uint32_t maxProfileBytes = 16 * 1024 * 1024;

// xcb allocates replies with malloc and leaves them to the caller, so they must go through free,
// not delete.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};

} // namespace

QByteArray displayColourProfile()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    static const char name[] = "_ICC_PROFILE";
    // The 1 asks for an existing atom only, so a server without one answers XCB_ATOM_NONE. The
    // length, 12, leaves out the closing zero.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The length is counted in 32-bit units.
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> property(
        xcb_get_property_reply(connection,
            xcb_get_property(
                connection, 0, root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, maxProfileBytes / 4),
            nullptr));
    // Bytes left over mean the property exceeds the limit, and a cut-off profile is worse than
    // none.
    if (!property || property->format != 8 || property->bytes_after != 0)
        return {};
    const int length = xcb_get_property_value_length(property.get());
    if (length <= 0)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(property.get())), length);
}

} // namespace qtui
