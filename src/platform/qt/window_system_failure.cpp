/*
 * Picks the window system setting before Qt starts and turns a failed start into one bilingual
 * line. A setting is gathered from the Qt arguments, the environment and the plugin directory;
 * pure functions over it decide whether Wayland is wanted, whether to switch to X11 and which
 * failure line fits. The guard keeps its state in file-level variables because the Qt message
 * handler is a plain function. The X11 switch has to run before the guard is constructed, since
 * the guard takes its own snapshot of the setting.
 */
#include "window_system_failure.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qtui {

namespace {

// The guard's state; there is one QApplication, so one guard at a time.
int savedStderr = -1;
// While this is not -1, descriptor 2 points at the memory file and savedStderr holds the real one.
int heldStderr = -1;
QtMessageHandler previousHandler = nullptr;
WindowSystemSetting setting;

// A write may take only part of the data: if 10 of 25 bytes go out, the next round sends the
// remaining 15. An interrupted call is repeated; on another error the rest is dropped.
void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

// Qt gives up on the window system with a fatal message and would abort:
// the one line goes to the real stderr and the program ends at once (the
// half-built application must not be torn down).
void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        // The setting was filled before this handler was installed, so it can be used here. The
        // held text vanishes with the process, as _exit runs no destructors and nothing copies it
        // out.
        const QByteArray line = (windowSystemFailureLine(setting) + u'\n').toUtf8();
        writeAll(
            savedStderr >= 0 ? savedStderr : STDERR_FILENO, line.constData(), size_t(line.size()));
        ::_exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

// Takes one or two dashes and both spellings: "-platform xcb" and "--platform=xcb" each give
// "xcb". The first match wins; an option at the very end without a value yields an empty string.
QString valueOf(const QByteArrayList &qtArguments, const char *option)
{
    for (qsizetype i = 0; i < qtArguments.size(); ++i) {
        const QByteArray &argument = qtArguments[i];
        if (!argument.startsWith('-'))
            continue;
        const QByteArray body = argument.mid(argument.startsWith("--") ? 2 : 1);
        if (body == option && i + 1 < qtArguments.size())
            return QString::fromLocal8Bit(qtArguments[i + 1]);
        if (body.startsWith(QByteArray(option) + '='))
            return QString::fromLocal8Bit(body.mid(qsizetype(qstrlen(option)) + 1));
    }
    return {};
}

bool waylandPluginInstalled()
{
    const QString platforms
        = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/");
    // Either library is enough to count as installed.
    return QFileInfo::exists(platforms + QStringLiteral("libqwayland-generic.so"))
        || QFileInfo::exists(platforms + QStringLiteral("libqwayland-egl.so"));
}

// Qt's choice: the platform asked for, else Wayland where a compositor is
// named or the session is Wayland's.
bool wantsWayland(const WindowSystemSetting &s)
{
    // Options may follow the platform name after a colon; only the part before it is compared.
    const QString platform = s.platform.section(u':', 0, 0);
    return platform.isEmpty() ? !s.waylandDisplay.isEmpty() || s.waylandSession
                              : platform.startsWith(u"wayland");
}

} // namespace

QString windowSystemFailureLine(const WindowSystemSetting &s)
{
    const QString platform = s.platform.section(u':', 0, 0);
    const bool chosen = !platform.isEmpty();
    const bool wayland = wantsWayland(s);
    // With a platform chosen, DISPLAY has no say; without one, a non-empty DISPLAY is enough.
    const bool x11 = chosen ? platform == u"xcb" : !s.x11Display.isEmpty();
    // The order of the tests matters: a missing plugin is reported first, because no display could
    // be reached through Wayland without it.
    if (wayland && !s.waylandPluginInstalled) {
        return QStringLiteral("lumarvo: нет модуля Qt для Wayland (пакет qt6-wayland) / "
                              "no Qt platform plugin for Wayland (package qt6-wayland)");
    }
    // An unforced Wayland start with an X display set skips this branch. With
    // WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0, the line below names ":0".
    if (wayland && (chosen || s.x11Display.isEmpty())) {
        const QString display
            = s.waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : s.waylandDisplay;
        return QStringLiteral("lumarvo: не удалось подключиться к дисплею Wayland «%1» / "
                              "cannot connect to the Wayland display '%1'")
            .arg(display);
    }
    if (x11 || wayland) {
        return QStringLiteral("lumarvo: не удалось подключиться к дисплею «%1» / "
                              "cannot connect to display '%1'")
            .arg(s.x11Display);
    }
    return QStringLiteral("lumarvo: не удалось запустить вывод на экран через модуль Qt «%1» / "
                          "the Qt platform plugin '%1' could not be started")
        .arg(chosen ? platform : QStringLiteral("xcb"));
}

WindowSystemSetting windowSystemSettingOf(const QByteArrayList &qtArguments)
{
    WindowSystemSetting s;
    s.platform = valueOf(qtArguments, "platform");
    // The command line goes before the environment; an empty option value falls through to the
    // variable as well.
    if (s.platform.isEmpty())
        s.platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    s.x11Display = valueOf(qtArguments, "display");
    if (s.x11Display.isEmpty())
        s.x11Display = qEnvironmentVariable("DISPLAY");
    s.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    s.waylandSession = qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland";
    s.waylandPluginInstalled = waylandPluginInstalled();
    return s;
}

bool x11InsteadOfWayland(const WindowSystemSetting &s)
{
    // This holds for an explicitly requested Wayland platform too, not only for one derived from
    // the session.
    return wantsWayland(s) && !s.waylandPluginInstalled && !s.x11Display.isEmpty();
}

QString x11InsteadOfWaylandNotice()
{
    return QStringLiteral("lumarvo: нет модуля Qt для Wayland (пакет qt6-wayland), окно "
                          "открывается через X11 / no Qt platform plugin for Wayland (package "
                          "qt6-wayland); the window opens through X11");
}

bool openThroughX11WithoutWaylandPlugin(QByteArrayList &qtArguments)
{
    if (!x11InsteadOfWayland(windowSystemSettingOf(qtArguments)))
        return false;
    // A setting gathered after this reads xcb, so a later failure names the X display.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt takes -platform before the environment.
    for (qsizetype i = 0; i < qtArguments.size();) {
        const QByteArray &argument = qtArguments[i];
        const QByteArray body = argument.mid(argument.startsWith("--") ? 2 : 1);
        // Removal leaves i in place, since the next argument has moved into it. The count is
        // capped because a trailing "-platform" has no value to take with it.
        if (argument.startsWith('-') && body == "platform")
            qtArguments.remove(i, std::min<qsizetype>(2, qtArguments.size() - i));
        else if (argument.startsWith('-') && body.startsWith("platform="))
            qtArguments.remove(i);
        else
            ++i;
    }
    const QByteArray line = (x11InsteadOfWaylandNotice() + u'\n').toUtf8();
    writeAll(STDERR_FILENO, line.constData(), size_t(line.size()));
    return true;
}

WindowSystemFailureGuard::WindowSystemFailureGuard(const QByteArrayList &qtArguments)
{
    setting = windowSystemSettingOf(qtArguments);

    previousHandler = qInstallMessageHandler(handleMessage);
    // Held in memory, not a pipe, so nothing written can block.
    heldStderr = ::memfd_create("lumarvo-startup-stderr", MFD_CLOEXEC);
    // Without the memory file stderr stays as it is, but the handler remains installed and still
    // replaces a fatal message.
    if (heldStderr < 0)
        return;
    // Text already buffered belongs to the real stderr and must leave before the descriptor is
    // switched.
    std::fflush(stderr);
    savedStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (savedStderr < 0 || ::dup2(heldStderr, STDERR_FILENO) < 0) {
        ::close(heldStderr);
        // Marks that nothing is held; a savedStderr that was opened is still closed by
        // connected().
        heldStderr = -1;
    }
}

void WindowSystemFailureGuard::connected()
{
    if (heldStderr >= 0) {
        // Buffered text must reach the memory file before descriptor 2 is switched back, or it
        // would come out ahead of the older held text.
        std::fflush(stderr);
        ::dup2(savedStderr, STDERR_FILENO);
        // What Qt said on the way (a plugin it fell back from) still counts.
        char buffer[4096];
        ::lseek(heldStderr, 0, SEEK_SET);
        // The rewind is needed because the duplicated descriptors share one file offset, which the
        // writes left at the end.
        for (;;) {
            const ssize_t got = ::read(heldStderr, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            writeAll(STDERR_FILENO, buffer, size_t(got));
        }
        ::close(heldStderr);
        heldStderr = -1;
    }
    if (savedStderr >= 0) {
        ::close(savedStderr);
        // The -1 marks let the destructor run through here again without touching closed
        // descriptors.
        savedStderr = -1;
    }
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

WindowSystemFailureGuard::~WindowSystemFailureGuard()
{
    connected();
}

} // namespace qtui
