#include "x11_properties.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace qtui {

namespace {

xcb_connection_t *x11Connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

// The X window of a top-level widget; it is made when it does not exist yet,
// so that what is set here is in place before the window is mapped.
xcb_window_t nativeWindow(QWidget &window)
{
    return xcb_window_t(window.winId());
}

bool isLatin1(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

} // namespace

void setExactWindowName(QWidget &window, const QString &caption)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window.isWindow())
        return;
    const xcb_window_t id = nativeWindow(window);
    const QByteArray utf8 = caption.toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_NAME"),
        atom(connection, "UTF8_STRING"), 8, uint32_t(utf8.size()), utf8.constData());
    // A name beyond Latin-1 keeps the compound text Qt gave WM_NAME.
    if (isLatin1(caption)) {
        const QByteArray latin1 = caption.toLatin1();
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME,
            XCB_ATOM_STRING, 8, uint32_t(latin1.size()), latin1.constData());
    }
    xcb_flush(connection);
}

void offerCloseOnly(QWidget &window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window.isWindow())
        return;
    const xcb_window_t id = nativeWindow(window);
    const std::vector<xcb_atom_t> types { atom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
        atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY") };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
        atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, uint32_t(types.size()),
        types.data());
    xcb_flush(connection);
}

} // namespace qtui
