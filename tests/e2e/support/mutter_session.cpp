/*
 * Brings up a private session bus, then mutter on it, then a remote-desktop session over D-Bus, in
 * that order because each step needs the one before. The constructor returns at the first failure
 * and leaves the reason in error_, which started() reads. Later key presses go through the same
 * connection and the session path kept from that start. ProtocolLog works apart from the session:
 * it reads a client's log file from the beginning and keeps the state that its lines add up to.
 */
#include "mutter_session.h"

#include "x_session.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace e2e {

namespace {

// Used both as the service's bus name and as its interface name; the session's interface is this
// with ".Session" added.
const QString mutterName = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString socketName = QStringLiteral("lumarvo-mutter");

} // namespace

MutterSession::MutterSession(QSize monitor)
    : monitor_(monitor)
{
    // missing_ is set only here, so a caller can tell a tool that is not installed from a start
    // that failed.
    for (const char *tool : { "mutter", "dbus-daemon" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            missing_ = QString::fromLatin1(tool);
            error_ = QStringLiteral("not installed: ") + missing_;
            return;
        }
    }
    // The runtime folder must belong to us alone, or Wayland refuses it.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    busAddress_ = QStringLiteral("unix:path=") + runtime_.filePath(QStringLiteral("bus"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these two variables the bus and mutter are not pointed at the display the tests
    // themselves run on.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    // mutter keeps its settings (dconf) here, not in the user's home.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    bus_ = std::make_unique<GroupProcess>(QStringLiteral("dbus-daemon"),
        QStringList { QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--address=") + busAddress_ },
        env, runtime_.path(), runtime_.filePath(QStringLiteral("bus.log")));
    // The socket file appears once the bus listens, and mutter is started with this address in its
    // environment.
    if (!waitFor([&] { return QFile::exists(runtime_.filePath(QStringLiteral("bus"))); })) {
        error_ = QStringLiteral("the session bus did not start");
        return;
    }
    mutter_ = std::make_unique<GroupProcess>(QStringLiteral("mutter"),
        QStringList { QStringLiteral("--wayland"), QStringLiteral("--headless"),
            QStringLiteral("--no-x11"),
            QStringLiteral("--virtual-monitor=%1x%2").arg(monitor.width()).arg(monitor.height()),
            QStringLiteral("--wayland-display=") + socketName },
        env, runtime_.path(), runtime_.filePath(QStringLiteral("mutter.log")));

    connection_ = QDBusConnection::connectToBus(busAddress_, QStringLiteral("lumarvo-e2e-mutter"));
    if (!connection_->isConnected()) {
        error_
            = QStringLiteral("cannot reach the session bus: ") + connection_->lastError().message();
        return;
    }
    // Two things must be ready: the socket, for Wayland clients, and the bus name, for the calls
    // below. A mutter that has exited also ends the wait, rather than using up the deadline, so
    // running() is asked again afterwards.
    const bool up = waitFor(
        [&] {
            return !mutter_->running()
                || (QFile::exists(runtime_.filePath(socketName))
                    && connection_->interface()->isServiceRegistered(mutterName).value());
        },
        startDeadlineMs);
    if (!up || !mutter_->running()) {
        QFile log(runtime_.filePath(QStringLiteral("mutter.log")));
        log.open(QIODevice::ReadOnly);
        error_ = QStringLiteral("mutter did not start: ") + QString::fromLocal8Bit(log.readAll());
        return;
    }
    QDBusInterface desktop(
        mutterName, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), mutterName, *connection_);
    const QDBusReply<QDBusObjectPath> session = desktop.call(QStringLiteral("CreateSession"));
    if (!session.isValid()) {
        error_ = QStringLiteral("no remote-desktop session: ") + session.error().message();
        return;
    }
    sessionPath_ = session.value().path();
    QDBusInterface start(
        mutterName, sessionPath_, mutterName + QStringLiteral(".Session"), *connection_);
    const QDBusMessage started = start.call(QStringLiteral("Start"));
    if (started.type() == QDBusMessage::ErrorMessage)
        error_
            = QStringLiteral("the remote-desktop session did not start: ") + started.errorMessage();
}

// Qt keeps a named connection open until it is disconnected by name. The members then go in
// reverse order of declaration: mutter stops while its bus still runs, and the runtime folder is
// removed after both have ended.
MutterSession::~MutterSession()
{
    if (connection_)
        QDBusConnection::disconnectFromBus(connection_->name());
}

QProcessEnvironment MutterSession::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    // A client looks for this socket name inside XDG_RUNTIME_DIR, so the two must be set together.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    return env;
}

bool MutterSession::keys(const std::vector<uint32_t> &keysyms)
{
    if (!connection_ || sessionPath_.isEmpty())
        return false;
    QDBusInterface session(
        mutterName, sessionPath_, mutterName + QStringLiteral(".Session"), *connection_);
    // Each call waits for mutter's reply before the next one is sent, which keeps the keys in
    // order.
    const auto send = [&](uint32_t keysym, bool pressed) {
        return session.call(QStringLiteral("NotifyKeyboardKeysym"), keysym, pressed).type()
            != QDBusMessage::ErrorMessage;
    };
    // send stands before && so that it runs even after a refusal: the remaining keys are still
    // pressed and, above all, released. For Super and Up the calls are Super down, Up down, Up up,
    // Super up.
    bool ok = true;
    for (uint32_t keysym : keysyms)
        ok = send(keysym, true) && ok;
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
        ok = send(*it, false) && ok;
    return ok;
}

// A file that cannot be opened leaves the defaults: no sizes, zero requests, no focus.
ProtocolLog::ProtocolLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // In this log "-> " marks a request the client sends; a line without it is an event from the
    // compositor.
    static const QRegularExpression configure(
        QStringLiteral("xdg_toplevel@\\d+\\.configure\\((-?\\d+), (-?\\d+), "));
    static const QRegularExpression windowGeometry(QStringLiteral(
        "-> xdg_surface@\\d+\\.set_window_geometry\\(-?\\d+, -?\\d+, (\\d+), (\\d+)\\)"));
    static const QRegularExpression capabilities(
        QStringLiteral("wl_seat@\\d+\\.capabilities\\((\\d+)\\)"));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (const QRegularExpressionMatch m = configure.match(line); m.hasMatch()) {
            lastConfigureSize = QSize(m.captured(1).toInt(), m.captured(2).toInt());
            // An ack counts only for the configure before it. After configure 1280, 800, an ack,
            // and configure 640, 480, ackedIt is false until another ack follows.
            ackedIt = false;
        } else if (const QRegularExpressionMatch g = windowGeometry.match(line); g.hasMatch()) {
            // A new configure does not clear this, so the size may date from before the last one.
            geometry = QSize(g.captured(1).toInt(), g.captured(2).toInt());
        } else if (line.contains(QStringLiteral("-> xdg_surface@"))
            && line.contains(QStringLiteral(".ack_configure("))) {
            ackedIt = true;
        } else if (const QRegularExpressionMatch c = capabilities.match(line); c.hasMatch()) {
            // The capabilities are bits: 1 pointer, 2 keyboard, 4 touch. So 3 means a keyboard is
            // there and 1 means it is not.
            keyboard = c.captured(1).toInt() & 2;
        } else if (line.contains(QStringLiteral("wl_keyboard@"))
            && !line.contains(QStringLiteral("->"))
            && (line.contains(QStringLiteral(".enter("))
                || line.contains(QStringLiteral(".leave(")))) {
            // The last enter or leave in the log decides.
            keyboardFocus = line.contains(QStringLiteral(".enter("));
        } else if (line.contains(QStringLiteral(".set_minimized()"))) {
            // Counts from the start of the log, so a new request shows as a rise over an earlier
            // reading.
            ++minimizeRequests;
        } else if (line.contains(QStringLiteral("Protocol error"))
            || line.contains(QStringLiteral("error 4:"))) {
            protocolError = line.trimmed();
        }
    }
}

} // namespace e2e
