#pragma once

// GNOME's own compositor without a screen: mutter's headless backend with
// one virtual monitor, on a D-Bus session bus of its own. Keys reach it
// through its remote-desktop interface (a virtual keyboard, as a remote
// desktop client has one); what the program does is read from its Wayland
// protocol log (WAYLAND_DEBUG=client): the states mutter configures and the
// window geometry the program answers with.

#include "group_process.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace e2e {

class MutterSession {
public:
    // Starts the bus and mutter and opens a remote-desktop session. Check
    // started() (and error()); missing() names a tool that is not installed.
    explicit MutterSession(QSize monitor = QSize(1280, 800));
    ~MutterSession();
    MutterSession(const MutterSession &) = delete;
    MutterSession &operator=(const MutterSession &) = delete;

    bool started() const { return error_.isEmpty(); }
    const QString &error() const { return error_; }
    const QString &missing() const { return missing_; }
    QSize monitor() const { return monitor_; }

    // For a Wayland client of this mutter; WAYLAND_DEBUG=client writes its
    // protocol log to its stderr.
    QProcessEnvironment clientEnvironment() const;
    QString scratchPath(const QString &name) const { return runtime_.filePath(name); }

    // Presses the keys (X keysyms) in order and releases them in reverse:
    // { XK_Super_L, XK_Up } is Super+Up. False when mutter refused them.
    bool keys(const std::vector<uint32_t> &keysyms);

private:
    QSize monitor_;
    QString error_;
    QString missing_;
    QTemporaryDir runtime_;
    QString busAddress_;
    std::unique_ptr<GroupProcess> bus_;
    std::unique_ptr<GroupProcess> mutter_;
    std::optional<QDBusConnection> connection_;
    QString sessionPath_;
};

// A client's Wayland protocol log (WAYLAND_DEBUG=client), as far as it has
// been written: the last toplevel configure and what the client did after it.
struct ProtocolLog {
    explicit ProtocolLog(const QString &path);
    std::optional<QSize> lastConfigureSize; // (0, 0): the client chooses
    bool ackedIt = false;
    // The window geometry the client set last.
    std::optional<QSize> geometry;
    int minimizeRequests = 0;
    bool keyboard = false; // the seat has one
    bool keyboardFocus = false; // the client's surface has it
    QString protocolError; // the line that says so, if any
};

} // namespace e2e
