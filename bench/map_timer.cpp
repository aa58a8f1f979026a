/*
 * Runs a private Xvfb and measures, as its X client, the time from forking a program to its window
 * being mapped or showing pixels in its centre. The constructor ends with either display_ set or
 * error_ filled, and without a display run gives nullopt at once. The three public measurements
 * differ only in the Sight they pass to run, which starts the program, watches map events on the
 * root window, samples the window if asked, then kills the program. Runs share one X connection,
 * so each begins by emptying its event queue.
 */
#include "map_timer.h"

#include <QByteArray>
#include <QFile>

// Xlib defines Status and Bool: it comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const QString &program, const QStringList &arguments, const QString &folder,
    const QByteArray &display)
{
    const pid_t pid = ::fork();
    // Everything below runs in the child, which leaves only through exec or _exit and so never
    // returns into the benchmark's own code.
    if (pid != 0)
        return pid;
    ::setpgid(0, 0);
    if (!folder.isEmpty() && ::chdir(QFile::encodeName(folder).constData()) != 0)
        ::_exit(127);
    ::setenv("DISPLAY", display.constData(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    // nsxiv aborts without a home folder (a bare environment has none).
    ::setenv("HOME", "/tmp", 0);
    std::vector<QByteArray> args { QFile::encodeName(program) };
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    // argv borrows its pointers from args, so args must be complete before this loop and stay
    // alive until execvp.
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

} // namespace

MapTimer::MapTimer()
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        error_ = QStringLiteral("no pipe for Xvfb");
        return;
    }
    // The child inherits the write end across exec, while the parent closes its copy: otherwise
    // the read end would never see end of file when Xvfb exits.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const QByteArray fd = QByteArray::number(pipeFds[1]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1024x768x24",
            "-nolisten", "tcp", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    xvfbPid_ = pid;
    char buffer[32] = {};
    // Xvfb writes the display number it chose once it accepts connections;
    // the pipe closes without a word when it could not start at all.
    pollfd waitFor { pipeFds[0], POLLIN, 0 };
    if (::poll(&waitFor, 1, deadlineMs) > 0) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer - 1);
        // A hang-up also wakes poll, but then read gives 0 and the name stays empty. Otherwise
        // "7\n" becomes ":7".
        if (n > 0)
            displayName_ = QStringLiteral(":") + QString::fromLatin1(buffer, int(n)).trimmed();
    }
    ::close(pipeFds[0]);
    if (displayName_.isEmpty()) {
        int status = 0;
        // WNOHANG tells a server that ended from one that is merely silent. A reaped pid is
        // cleared so the destructor cannot signal a process that reuses it; a silent server keeps
        // its pid and is stopped there.
        const bool ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (ended)
            xvfbPid_ = 0;
        // 127 is what the child exits with when execlp fails.
        error_ = ended && WIFEXITED(status) && WEXITSTATUS(status) == 127
            ? QStringLiteral("Xvfb is not installed")
            : ended ? QStringLiteral("Xvfb could not start")
                    : QStringLiteral("Xvfb reported no display within %1 s").arg(deadlineMs / 1000);
        return;
    }
    Display *display = XOpenDisplay(displayName_.toLatin1().constData());
    if (!display) {
        error_ = QStringLiteral("cannot connect to Xvfb on ") + displayName_;
        return;
    }
    // This mask on the root reports maps of its direct children, the top-level windows. The XSync
    // makes the server take the selection before a program can start.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    display_ = display;
}

MapTimer::~MapTimer()
{
    // The connection is closed while its server still runs, then the server is ended and reaped.
    if (display_)
        XCloseDisplay(static_cast<Display *>(display_));
    if (xvfbPid_ > 0) {
        ::kill(pid_t(xvfbPid_), SIGTERM);
        ::waitpid(pid_t(xvfbPid_), nullptr, 0);
    }
}

std::optional<double> MapTimer::millisToMap(
    const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    return run(program, arguments, workingFolder, Sight::Map);
}

std::optional<double> MapTimer::millisToPicture(
    const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    return run(program, arguments, workingFolder, Sight::Picture);
}

std::optional<double> MapTimer::millisToDetail(
    const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    return run(program, arguments, workingFolder, Sight::Detail);
}

namespace {

// A window that went away between the map and a look at it is no error here.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

// Whether a 16 × 16 block at the window's centre shows the picture: nearly
// every pixel magenta-ish, and not one flat colour (a window's background);
// or, with anyDetail, only the latter: at least three colours there that
// differ by more than a step of a gradient.
bool showsPicture(Display *display, Window window, bool anyDetail)
{
    XWindowAttributes attributes;
    // The size check keeps the block inside the window: a width of 16 gives an x offset of 0,
    // anything less a negative one.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable
        || attributes.width < 16 || attributes.height < 16)
        return false;
    XImage *image = XGetImage(display, window, attributes.width / 2 - 8, attributes.height / 2 - 8,
        16, 16, AllPlanes, ZPixmap);
    if (!image)
        return false;
    int matching = 0, lowestRed = 255, highestRed = 0;
    std::vector<unsigned long> colours;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF),
                      blue = int(pixel & 0xFF);
            if (red > 140 && blue > 140 && green < 110)
                ++matching;
            lowestRed = std::min(lowestRed, red);
            highestRed = std::max(highestRed, red);
            // Two colours are far apart when at least one channel differs by more than 24:
            // 0x000000 and 0x190000 are (25), 0x000000 and 0x181818 are not.
            const auto far = [pixel](unsigned long other) {
                int apart = 0;
                for (int shift : { 0, 8, 16 })
                    apart = std::max(apart,
                        std::abs(int((pixel >> shift) & 0xFF) - int((other >> shift) & 0xFF)));
                return apart > 24;
            };
            // The first pixel enters because all_of holds for an empty list; later ones must be
            // far from every colour kept, up to three.
            if (colours.size() < 3 && std::all_of(colours.begin(), colours.end(), far))
                colours.push_back(pixel);
        }
    }
    XDestroyImage(image);
    if (anyDetail)
        return colours.size() >= 3;
    // Up to 16 of the 256 pixels may miss. A flat 0xC800C8 matches everywhere but has a red spread
    // of 0, so it is rejected.
    return matching >= 240 && highestRed - lowestRed > 3;
}

} // namespace

std::optional<double> MapTimer::run(
    const QString &program, const QStringList &arguments, const QString &workingFolder, Sight until)
{
    auto *display = static_cast<Display *>(display_);
    if (!display)
        return std::nullopt;
    // Xlib's default handler would end the whole process on an error such as a window that has
    // just vanished.
    XSetErrorHandler(ignoreErrors);
    // Drop what earlier runs left in the queue.
    XSync(display, True);

    // The clock starts before the fork, so process creation and loading count too.
    const auto start = Clock::now();
    // The child leads its own process group, so the kill with -pid after the loop also reaches
    // helpers that stayed in that group.
    const pid_t pid = spawn(program, arguments, workingFolder, displayName_.toLatin1());
    std::optional<double> result;
    Window mapped = 0;
    const int fd = ConnectionNumber(display);
    auto elapsed
        = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    while (!result) {
        if (elapsed() > deadlineMs)
            break;
        // XPending also counts events Xlib has already read from the socket, which the poll below
        // would not see. Reading stops at the first match, so later windows are not considered.
        while (XPending(display) && !mapped) {
            XEvent event;
            XNextEvent(display, &event);
            // Override-redirect windows, such as menus and tooltips, do not count.
            if (event.type == MapNotify && !event.xmap.override_redirect)
                mapped = event.xmap.window;
        }
        if (mapped
            && (until == Sight::Map || showsPicture(display, mapped, until == Sight::Detail))) {
            result = elapsed();
            break;
        }
        if (!mapped) {
            // A map event wakes this early; the 5 ms limit brings the loop back to its deadline
            // check.
            pollfd waitFor { fd, POLLIN, 0 };
            ::poll(&waitFor, 1, 5);
        } else {
            ::usleep(500); // the picture is looked for every half millisecond
        }
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return result;
}
