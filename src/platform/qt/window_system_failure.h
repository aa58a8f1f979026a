#pragma once

// Reaching the window system at start-up. When Qt cannot (no X server at
// DISPLAY, no Wayland compositor, no Wayland platform plugin installed), it
// prints several lines of its own and aborts; the program says instead in
// one line what is wrong and ends with exit code 1.

#include <QByteArrayList>
#include <QString>

namespace qtui {

// Lives across the construction of the QApplication. Meanwhile everything
// written to stderr (Qt's messages and those of the libraries it loads) is
// held back: on success it is passed on, on failure it is replaced by one
// line.
class WindowSystemFailureGuard {
public:
    // The Qt options of the command line (-platform, -display).
    explicit WindowSystemFailureGuard(const QByteArrayList &qtArguments);
    ~WindowSystemFailureGuard();
    WindowSystemFailureGuard(const WindowSystemFailureGuard &) = delete;
    WindowSystemFailureGuard &operator=(const WindowSystemFailureGuard &) = delete;

    // The QApplication is up: stderr is given back, with what was held.
    void connected();
};

// The one line (without line break) for a window system that could not be
// reached: which platform Qt was to use and what is missing.
struct WindowSystemSetting {
    QString platform; // -platform or QT_QPA_PLATFORM; empty: Qt's choice
    QString x11Display; // -display or DISPLAY
    QString waylandDisplay; // WAYLAND_DISPLAY
    bool waylandSession = false; // XDG_SESSION_TYPE=wayland
    bool waylandPluginInstalled = false;
};
QString windowSystemFailureLine(const WindowSystemSetting &setting);

// The window system as the command line's Qt options (-platform, -display)
// and the environment give it.
WindowSystemSetting windowSystemSettingOf(const QByteArrayList &qtArguments);

// Qt would open the window on Wayland, but its Wayland platform plugin is
// not installed (it is only recommended), and an X server is at hand: on a
// Wayland desktop that is XWayland, and the window opens through X11.
bool x11InsteadOfWayland(const WindowSystemSetting &setting);

// The line (without line break) that says so.
QString x11InsteadOfWaylandNotice();

// Before the QApplication is made: where x11InsteadOfWayland holds, Qt is
// given the xcb platform (the -platform options go from the Qt options) and
// the notice goes to stderr. Whether it did.
bool openThroughX11WithoutWaylandPlugin(QByteArrayList &qtArguments);

} // namespace qtui
