/*
 * Runs a private X server with a window manager, starts the program under test on it and drives it
 * with command-line tools, reading results back from window properties and screenshots.
 * Construction goes in a fixed order: server, own xcb connection, window manager; launch() then
 * finds the program's window, and the input and geometry calls that follow work on that window id.
 * A step that fails stores its message in error_, which is also what started() looks at. Waiting
 * goes through waitFor(), which polls a condition until a deadline. The fixture methods at the end
 * turn the program's twips into screen pixels and recognise its toolbar and splash by colour.
 */
#include "x_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <sys/prctl.h>
#include <unistd.h>

namespace e2e {

namespace {

// missingTool() reports the first absent one in this order. xrandr and setxkbmap are not listed
// because just setMonitors() and setKeyboardLayout() need them, and those two report the failure
// themselves.
const QStringList requiredTools = {
    QStringLiteral("Xvfb"),
    QStringLiteral("openbox"),
    QStringLiteral("xdotool"),
    QStringLiteral("wmctrl"),
    QStringLiteral("import"),
};

void sleepMs(int ms)
{
    QThread::msleep(ulong(ms));
}

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    // The 0 is only_if_exists, so the server creates an atom it does not know yet. The reply is
    // allocated by xcb and has to be freed here; a failed request gives no reply and yields
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Each helper process leads its own process group, so the whole tree it
// starts can be killed at once; it also dies with the test process.
void becomeGroupLeader()
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Relies on becomeGroupLeader() having made the process its group's leader, so that the negated
// pid addresses the group. The group gets two seconds to end on SIGTERM before SIGKILL. The
// pointer is empty afterwards, so a second call does nothing.
void killGroup(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    const qint64 pid = process->processId();
    // The pid is 0 when nothing runs, and kill() with 0 would signal the test's own process group.
    if (pid > 0 && process->state() != QProcess::NotRunning) {
        ::kill(-pid_t(pid), SIGTERM);
        if (!process->waitForFinished(2000)) {
            ::kill(-pid_t(pid), SIGKILL);
            process->waitForFinished(2000);
        }
    }
    process.reset();
}

} // namespace

std::optional<QString> missingTool()
{
    for (const QString &tool : requiredTools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    }
    return std::nullopt;
}

bool samePixels(const QImage &expected, const QImage &actual)
{
    if (expected.isNull() || expected.size() != actual.size())
        return false;
    long long total = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = expected.pixel(x, y), b = actual.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                + std::abs(qBlue(a) - qBlue(b));
        }
    }
    // The sum over three channels is compared with an average of 4 per channel: a 100 × 50 picture
    // passes while its total is under 4 * 3 * 5000 = 60000. The 4LL keeps the product in 64 bits.
    return total < 4LL * 3 * expected.width() * expected.height();
}

::testing::AssertionResult writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure as much as a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return ::testing::AssertionFailure() << "could not write " << path.toStdString();
    return ::testing::AssertionSuccess();
}

void expectEndsWithin(XSession &session, int timeoutMs, const char *asked)
{
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int> exitCode = session.waitForExit(timeoutMs);
    // ASSERT_TRUE returns from this helper alone, which keeps the empty optional from being read
    // below; the calling test goes on after it.
    ASSERT_TRUE(exitCode.has_value()) << "still running " << timeoutMs << " ms after " << asked;
    EXPECT_EQ(*exitCode, 0);
    std::cout << "ended "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count()
              << " ms after " << asked << "\n";
}

bool loadingBannerShown(const XSession &session)
{
    // Skips the 4-pixel sizing frame, so this point is the drawing area's corner at scale 1.
    const QPoint origin = session.windowGeometry().topLeft() + QPoint(4, 4);
    const QImage banner = session.screenshot().copy(QRect(origin, QSize(420, 40)));
    // Four pixels into the banner, thus 8 from the window's corner. A cheap test that turns away
    // most other contents before the scan for text.
    if (banner.pixel(4, 4) != qRgb(0, 0, 0))
        return false;
    for (int y = 0; y < banner.height(); ++y) {
        for (int x = 0; x < banner.width(); ++x) {
            const QRgb c = banner.pixel(x, y);
            // The limits leave room for the darker, smoothed edges of the letters: (0, 128, 0)
            // counts as text, while white or grey fails on red and blue.
            if (qGreen(c) > 90 && qRed(c) < 60 && qBlue(c) < 60)
                return true;
        }
    }
    return false;
}

// The condition is tested before the clock, so it is looked at once even with a timeout of 0. The
// time the condition itself takes counts too, and a slow one can overrun the deadline by its last
// call.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        sleepMs(30);
    }
    return true;
}

// The harness's own client: it watches the root window for the answers to
// pings and reads the window manager's properties.
struct XSession::X {
    // Null when the connection failed; the session's methods test this before they use the other
    // members.
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t wmProtocols = 0, netWmPing = 0, supportingCheck = 0, wmState = 0;
    // Each ping takes a fresh number, so a late answer to one that timed out is not taken for the
    // answer to the next.
    uint32_t nextPing = 1;

    explicit X(const QByteArray &display)
    {
        connection = xcb_connect(display.constData(), nullptr);
        // xcb_connect() returns an object even when it fails, so the error has to be asked for,
        // and the failed object still has to be released with xcb_disconnect().
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
            return;
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Qt sends its answer to pings with StructureNotify on the root.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // X keeps event masks per client, so this does not disturb what the window manager
        // selected on the root.
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        wmProtocols = internAtom(connection, "WM_PROTOCOLS");
        netWmPing = internAtom(connection, "_NET_WM_PING");
        supportingCheck = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
        wmState = internAtom(connection, "WM_STATE");
        xcb_flush(connection);
    }
    ~X()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    bool windowManagerRunning() const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, root, supportingCheck, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // The property holds one window id, 4 bytes. An absent property, or one of another type,
        // gives length 0.
        const bool set = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
        return set;
    }

    // A small window of the harness's own, mapped; the window manager
    // manages it (and sets its WM_STATE) once it handles map requests.
    xcb_window_t mapProbe()
    {
        const xcb_window_t probe = xcb_generate_id(connection);
        // Override-redirect is left unset, so the server hands the map request to the window
        // manager instead of mapping the window directly. The caller has to destroy() the probe.
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(connection, probe);
        xcb_flush(connection);
        return probe;
    }

    bool managed(xcb_window_t window) const
    {
        // WM_STATE is put on a window by the window manager, not by the client that made it, so
        // finding it proves that the map request was handled.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, wmState, wmState, 0, 2), nullptr);
        const bool set = reply && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
        return set;
    }

    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(connection, window);
        xcb_flush(connection);
    }

    // One ping to the window and its answer on the root window.
    bool ping(xcb_window_t window, int timeoutMs)
    {
        const uint32_t serial = nextPing++;
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = wmProtocols;
        message.data.data32[0] = netWmPing;
        message.data.data32[1] = serial; // stands for the timestamp; it comes back
        message.data.data32[2] = window;
        // No event mask: the event goes to the client that made the window.
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char *>(&message));
        xcb_flush(connection);
        QElapsedTimer clock;
        clock.start();
        // Polls instead of blocking in xcb_wait_for_event(), which has no timeout. Events that do
        // not match, older pings' answers among them, are dropped on the way.
        while (clock.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                bool answered = false;
                // The top bit marks events sent with SendEvent, as the answer is; it has to be
                // masked off before the type is compared.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *reply = reinterpret_cast<xcb_client_message_event_t *>(event);
                    // A client answers by sending the same message back with the window field
                    // changed to the root, so the serial is what ties it to this ping.
                    answered = reply->window == root && reply->type == wmProtocols
                        && reply->data.data32[0] == netWmPing && reply->data.data32[1] == serial;
                }
                std::free(event);
                if (answered)
                    return true;
            }
            // xcb_poll_for_event() gives null both for an empty queue and for a broken connection;
            // without this check a dead server would cost the whole timeout.
            if (xcb_connection_has_error(connection))
                return false;
            sleepMs(5);
        }
        return false;
    }
};

// Returns at the first step that fails, leaving the later members null; methods that need x_ or
// program_ therefore test them.
XSession::XSession(QSize screen)
    : screenSize_(screen)
{
    if (auto missing = missingTool()) {
        error_ = QStringLiteral("not installed: ") + *missing;
        return;
    }
    // Xvfb picks a free display itself and writes its number to the file
    // descriptor given (here its stdout) once it accepts connections.
    xvfb_ = startGroup(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"),
            QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // The number may arrive in pieces, so output is gathered until the line end. The 200 ms slices
    // let the loop notice early that Xvfb has exited.
    while (!out.contains('\n') && clock.elapsed() < startDeadlineMs) {
        if (!xvfb_->waitForReadyRead(200) && xvfb_->state() == QProcess::NotRunning)
            break;
        out += xvfb_->readAllStandardOutput();
    }
    bool ok = false;
    // "99\n" gives 99. Empty output fails the conversion, so a timeout and an early exit both end
    // in the error below.
    displayNumber_ = out.trimmed().toInt(&ok);
    if (!ok) {
        error_ = QStringLiteral("Xvfb did not start: ")
            + QString::fromLocal8Bit(xvfb_->readAllStandardError());
        return;
    }
    x_ = std::make_unique<X>(display().toLatin1());
    if (!x_->connection) {
        error_ = QStringLiteral("cannot connect to Xvfb on ") + display();
        return;
    }
    // Needs displayNumber_ set, because startGroup() takes DISPLAY from it.
    windowManager_ = startGroup(QStringLiteral("openbox"), {});
    if (!waitForWindowManager(startDeadlineMs))
        error_ = QStringLiteral("openbox did not start on ") + display();
}

// openbox sets _NET_SUPPORTING_WM_CHECK on the root window as soon as it
// has taken over the screen, but a window mapped in the moments after that
// can be lost while it finishes starting (the window stays unmapped for
// good). So it counts as ready once it has managed a window of our own; a
// probe that is not managed soon is replaced by a fresh one.
bool XSession::waitForWindowManager(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Part of each wait below, so that a window manager that exits ends the wait at once instead
    // of using up the deadline.
    const auto ended = [&] { return windowManager_->state() == QProcess::NotRunning; };
    if (!waitFor([&] { return x_->windowManagerRunning() || ended(); }, timeoutMs) || ended())
        return false;
    constexpr int probeRetryMs = 3000;
    while (clock.elapsed() < timeoutMs) {
        const xcb_window_t probe = x_->mapProbe();
        // A probe gets 3 s, or what is left if that is less: with a timeout of 60000 and 58500 ms
        // gone, it gets 1500.
        const bool managed = waitFor([&] { return x_->managed(probe) || ended(); },
            std::min<int>(probeRetryMs, timeoutMs - int(clock.elapsed())));
        // Done whether or not it was managed, so that no probe stays on the screen the tests take
        // pictures of.
        x_->destroy(probe);
        if (ended())
            return false;
        if (managed)
            return true;
    }
    return false;
}

// Clients go before the server: the program first, then the window manager and the harness's own
// connection, and Xvfb last, so that none of them loses its display while still running.
XSession::~XSession()
{
    killGroup(program_);
    killGroup(windowManager_);
    x_.reset();
    killGroup(xvfb_);
}

// Built anew for each process started, so a variable set later does not reach programs already
// running.
QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    // The test binaries run with the offscreen platform; the program under
    // test must use the X server.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Keeps a toolkit from choosing the Wayland session of the desktop the tests are run from.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Applied last, so a variable set by a test wins over the inherited value and over the
    // removals above.
    for (const QString &name : extraEnvironment_.keys())
        env.insert(name, extraEnvironment_.value(name));
    return env;
}

void XSession::setEnvironment(const QString &name, const QString &value)
{
    extraEnvironment_.insert(name, value);
}

void XSession::setScale(double factor)
{
    setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QString::number(factor));
}

// The outcome is judged by the list the server gives afterwards, not by the exit codes of the
// single xrandr calls. A failure sets error_, which makes started() false and a later launch()
// refuse.
bool XSession::setMonitors(const std::vector<Monitor> &monitors)
{
    if (!started())
        return false;
    if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty()) {
        error_ = QStringLiteral("not installed: xrandr");
        return false;
    }
    // The harness's own connection stays open, so the server keeps the
    // monitors (it forgets them when its last client leaves).
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const QRect &a = monitors[i].area;
        // WIDTH/MMxHEIGHT/MM+X+Y, at 96 dots per inch.
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(a.width())
                                     .arg(std::lround(a.width() * 25.4 / 96))
                                     .arg(a.height())
                                     .arg(std::lround(a.height() * 25.4 / 96))
                                     .arg(a.x())
                                     .arg(a.y());
        run(QStringLiteral("xrandr"),
            { QStringLiteral("--setmonitor"), monitors[i].name, geometry,
                i == 0 ? QStringLiteral("screen") : QStringLiteral("none") },
            deadlineMs);
    }
    const QString listed = QString::fromLatin1(
        run(QStringLiteral("xrandr"), { QStringLiteral("--listmonitors") }, deadlineMs));
    for (const Monitor &m : monitors) {
        // The spaces on both sides keep a name such as M1 from being found inside M10.
        if (!listed.contains(QLatin1Char(' ') + m.name + QLatin1Char(' '))) {
            error_ = QStringLiteral("the server did not take monitor %1: %2").arg(m.name, listed);
            return false;
        }
    }
    return true;
}

bool XSession::setRootProperty(const QByteArray &name, const QByteArray &bytes)
{
    if (!x_ || !x_->connection)
        return false;
    const xcb_atom_t atom = internAtom(x_->connection, name.constData());
    // The checked form lets xcb_request_check() wait for the server's verdict on this very
    // request; it returns null on success. With format 8 the length is counted in bytes.
    const xcb_void_cookie_t cookie
        = xcb_change_property_checked(x_->connection, XCB_PROP_MODE_REPLACE, x_->root, atom,
            XCB_ATOM_CARDINAL, 8, uint32_t(bytes.size()), bytes.constData());
    xcb_generic_error_t *error = xcb_request_check(x_->connection, cookie);
    const bool set = !error;
    std::free(error);
    return set;
}

// Returns the process object even when the start failed, so callers look at its state().
std::unique_ptr<QProcess> XSession::startGroup(
    const QString &program, const QStringList &args, const QString &workingFolder) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    // The modifier runs in the child between fork and exec, where only async-signal-safe calls are
    // allowed; keep anything else, such as allocation or Qt calls, out of it.
    process->setChildProcessModifier(becomeGroupLeader);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    process->start(program, args);
    process->waitForStarted(5000);
    return process;
}

// Blocks until the tool ends. A timeout gives an empty result, just as a tool that printed nothing
// does, and the exit code is not passed on.
QByteArray XSession::run(const QString &program, const QStringList &args, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return process.readAllStandardOutput();
}

bool XSession::launch(const QString &workingFolder, int timeoutMs, const QString &binary,
    const QStringList &arguments)
{
    if (!started())
        return false;
    const QString path = binary.isEmpty() ? QStringLiteral(LUMARVO_BINARY) : binary;
    program_ = startGroup(path, arguments, workingFolder);
    if (program_->state() == QProcess::NotRunning) {
        error_ = QStringLiteral("could not start ") + path;
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Mapped, then painted: before its first paint the window shows one
    // colour (the server's background); the program's own drawing has more.
    const auto painted = [&] {
        // Empty while the window cannot be queried, which counts as not painted yet.
        const QRect area = windowGeometry();
        if (area.isEmpty())
            return false;
        const QImage shot = screenshot().copy(area);
        // Looks at every third pixel in both directions and stops at the second colour, so a
        // painted window is usually settled after few samples.
        std::set<QRgb> colours;
        for (int y = 0; y < shot.height() && colours.size() < 2; y += 3)
            for (int x = 0; x < shot.width() && colours.size() < 2; x += 3)
                colours.insert(shot.pixel(x, y));
        return colours.size() >= 2;
    };
    const bool up = waitFor(
        [&] {
            // Ends the wait early when the program exits; the check after the wait tells this case
            // from success.
            if (program_->state() == QProcess::NotRunning)
                return true;
            // The id is looked up until one is found and then kept, so later rounds check the
            // painting alone.
            if (windowId_.isEmpty()) {
                const QStringList windows = visibleWindows();
                if (windows.isEmpty())
                    return false;
                windowId_ = windows.first();
            }
            return painted();
        },
        timeoutMs);
    // Has to come before the test of up, which is also true when the program exited.
    if (program_->state() == QProcess::NotRunning) {
        error_ = QStringLiteral("the program exited: ") + programStderr();
        return false;
    }
    if (!up) {
        // What there is instead, for the person reading the failure.
        const QString all = QString::fromLatin1(
            run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("lumarvo") },
                deadlineMs))
                                .simplified();
        // The texts go into one arg() call, so a percent sign and digit in the program's stderr
        // are not taken for a placeholder.
        error_ = (windowId_.isEmpty()
                         ? QStringLiteral("no window was mapped within %1 ms").arg(timeoutMs)
                         : QStringLiteral("the window was not painted within %1 ms").arg(timeoutMs))
            + QStringLiteral(
                "; the program's windows, mapped or not: [%1]; screen: %2; its stderr: %3"
                "; openbox %4, its output: %5")
                  .arg(all, saveScreenshot(QStringLiteral("launch-failed")), programStderr(),
                      windowManager_->state() == QProcess::NotRunning
                          ? QStringLiteral("ended (exit %1)").arg(windowManager_->exitCode())
                          : QStringLiteral("running"),
                      QString::fromLocal8Bit(windowManager_->readAllStandardOutput()
                          + windowManager_->readAllStandardError()));
        return false;
    }
    return true;
}

bool XSession::launchOn(const QString &file, int timeoutMs)
{
    return launch(QFileInfo(file).path(), timeoutMs, QString(), { file });
}

bool XSession::sync(int timeoutMs) const
{
    if (!x_ || !x_->connection || windowId_.isEmpty())
        return false;
    // xdotool prints window ids in decimal, which toUInt() reads as they are.
    const xcb_window_t window = windowId_.toUInt();
    // The second ping goes out only once the first is answered. Each has its own timeout, so the
    // call can take up to twice timeoutMs.
    return x_->ping(window, timeoutMs) && x_->ping(window, timeoutMs);
}

// Takes a picture of the whole screen per call; to compare several pixels of one moment, take one
// screenshot() and read them from it.
QRgb XSession::pixel(QPoint p) const
{
    return screenshot().pixel(p);
}

bool XSession::programRunning() const
{
    return program_ && program_->state() != QProcess::NotRunning;
}

std::optional<int> XSession::waitForExit(int timeoutMs)
{
    if (!program_)
        return std::nullopt;
    // waitForFinished() returns false for a process that has already ended, so the state is tested
    // first. Nothing is also returned when no program was launched.
    if (program_->state() != QProcess::NotRunning && !program_->waitForFinished(timeoutMs))
        return std::nullopt;
    return program_->exitCode();
}

QString XSession::programStderr()
{
    if (!program_)
        return {};
    // Takes in what the pipes hold by now (no event loop reads them).
    program_->waitForReadyRead(0);
    // Reading empties the buffer: a later call gives only what was written since.
    return QString::fromLocal8Bit(program_->readAllStandardError());
}

QStringList XSession::visibleWindows(const QString &className) const
{
    const QString out = QString::fromLatin1(run(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
            className },
        3000));
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString XSession::xdotool(const QStringList &args, int timeoutMs) const
{
    return QString::fromLocal8Bit(run(QStringLiteral("xdotool"), args, timeoutMs));
}

bool XSession::setKeyboardLayout(const QString &layout) const
{
    // Does not use run(), which drops the exit code needed here.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral("setxkbmap"), { QStringLiteral("-layout"), layout });
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

void XSession::closeWindow(const QString &id) const
{
    // _NET_CLOSE_WINDOW to the window manager, which asks the window to
    // close (WM_DELETE_WINDOW) as its title bar's close button does. Unlike
    // a key such as alt+F4 it cannot reach another window by mistake.
    run(QStringLiteral("wmctrl"), { QStringLiteral("-i"), QStringLiteral("-c"), id }, 5000);
}

QRect XSession::windowGeometry() const
{
    // "X=..\nY=..\nWIDTH=..\nHEIGHT=..\n" with --shell.
    const QString out
        = xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId_ });
    // Stay 0 when xdotool prints nothing, for instance because the window is gone; the result is
    // then an empty rectangle.
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "WIDTH=640" splits into the key WIDTH and the value 640; keys not named below are
        // ignored.
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (key == QLatin1String("X"))
            x = value;
        else if (key == QLatin1String("Y"))
            y = value;
        else if (key == QLatin1String("WIDTH"))
            w = value;
        else if (key == QLatin1String("HEIGHT"))
            h = value;
    }
    return { x, y, w, h };
}

void XSession::mouseMove(QPoint p) const
{
    xdotool({ QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()) });
}

void XSession::click(QPoint p, int button) const
{
    mouseMove(p);
    xdotool({ QStringLiteral("click"), QString::number(button) });
}

void XSession::doubleClick(QPoint p) const
{
    mouseMove(p);
    // Both clicks come from one xdotool run, so the 80 ms between them do not depend on how long a
    // process takes to start.
    xdotool({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
        QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1") });
}

void XSession::mouseDown(int button) const
{
    xdotool({ QStringLiteral("mousedown"), QString::number(button) });
}

void XSession::mouseUp(int button) const
{
    xdotool({ QStringLiteral("mouseup"), QString::number(button) });
}

void XSession::drag(QPoint from, QPoint to, int steps) const
{
    mouseMove(from);
    mouseDown(1);
    sync();
    // Multiplying before dividing keeps the steps even and makes the last one land exactly on to:
    // from (0, 0) to (100, 50) in 10 steps, the third is (30, 15).
    for (int i = 1; i <= steps; ++i)
        mouseMove(from + (to - from) * i / steps);
    sync();
    mouseUp(1);
}

bool XSession::dragWindow(QPoint from, QPoint to, int steps)
{
    const QRect before = windowGeometry();
    mouseMove(from);
    mouseDown(1);
    // The program asks the window manager to move the window when it sees
    // the press; the window manager follows the pointer only from the moment
    // it has grabbed it, and moves made before are lost. So the pointer
    // steps to and fro by a pixel until the window follows.
    sync();
    int nudge = 0;
    const bool begun = waitFor([&] {
        // Alternates between 1 and 2, since moving the pointer to where it already is would give
        // the program no motion event.
        nudge = nudge == 1 ? 2 : 1;
        mouseMove(from + QPoint(nudge, nudge));
        // The inner wait of 200 ms gives the window time to follow one nudge; the outer one
        // repeats the nudges up to the usual deadline.
        return waitFor([&] { return windowGeometry().topLeft() != before.topLeft(); }, 200);
    });
    bool there = false;
    if (begun) {
        for (int i = 1; i <= steps; ++i)
            mouseMove(from + (to - from) * i / steps);
        // The window has to have moved by exactly the drag's distance: from (100, 100), a drag
        // from (150, 110) to (250, 160) must bring it to (200, 150).
        there
            = waitFor([&] { return windowGeometry().topLeft() == before.topLeft() + (to - from); });
    }
    // Reached on failure too, so the button is not left held down for whatever the test does next.
    mouseUp(1);
    sync();
    return there;
}

void XSession::key(const QString &keys) const
{
    xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys });
}

void XSession::activateWindow() const
{
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowId() });
}

QImage XSession::screenshot() const
{
    const QByteArray png = run(QStringLiteral("import"),
        { QStringLiteral("-display"), display(), QStringLiteral("-window"), QStringLiteral("root"),
            QStringLiteral("png:-") },
        10000);
    QImage image;
    image.loadFromData(png, "PNG");
    // The fixed format gives pixels with full alpha, so they compare equal to qRgb() values. If
    // import fails, the image is null.
    return image.convertToFormat(QImage::Format_RGB32);
}

QString XSession::saveScreenshot(const QString &name) const
{
    const QString dir = QDir::tempPath() + QStringLiteral("/lumarvo-e2e");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    screenshot().save(path);
    return path;
}

} // namespace e2e

namespace e2e {

namespace {

constexpr int framePixels = 4; // the 60-twip sizing frame

// The toolbar's glassy stripe: pale blue, brightest at its top edge.
bool isToolbarColour(QRgb c)
{
    // White passes these limits as well, which is why toolbarShown() also compares the colour with
    // the backdrop.
    return qRed(c) >= 190 && qGreen(c) >= 200 && qBlue(c) >= 240 && qBlue(c) >= qRed(c);
}

} // namespace

bool SamplesOnScreen::coversScreen() const
{
    return session.windowGeometry().size() == session.screenSize();
}

QPoint SamplesOnScreen::twipsOnScreen(double xTwips, double yTwips) const
{
    const double frame = coversScreen() ? 0 : framePixels;
    // A pixel is 15 twips, and the frame is added before scaling. At scale 2, 6000 twips give (4 +
    // 400) * 2 = 808 in a framed window and 800 in one that covers the screen.
    const auto screenPixels
        = [this, frame](double twips) { return int(std::floor((frame + twips / 15) * scale)); };
    return session.windowGeometry().topLeft() + QPoint(screenPixels(xTwips), screenPixels(yTwips));
}

double SamplesOnScreen::outerWidthTwips() const
{
    // A window covering the screen has its frame outside it on both sides, so 8 pixels are added
    // back: 1024 pixels at scale 1 become 1032 * 15 = 15480 twips.
    const double outside = coversScreen() ? 2 * framePixels : 0;
    return (session.windowGeometry().width() / scale + outside) * 15.0;
}

bool SamplesOnScreen::toolbarShown() const
{
    // A bare part of the drag bar, between the fit toggle and the strip, in
    // the stripe's colour, and unlike the backdrop near the bottom right.
    const QImage shot = session.screenshot();
    const QRect window = session.windowGeometry();
    const QRgb bar = shot.pixel(twipsOnScreen(6000, 150));
    // The two points are 300 twips, or 20 of the program's pixels, apart; equal colours there mean
    // that nothing is drawn on that part of the bar.
    return isToolbarColour(bar) && shot.pixel(twipsOnScreen(6300, 150)) == bar
        && shot.pixel(window.bottomRight() - QPoint(20, 20)) != bar;
}

bool SamplesOnScreen::showToolbar()
{
    // The tab Image2 ends one strip height (210) before the toolbar's right end.
    session.mouseMove(twipsOnScreen(outerWidthTwips() - 525 + 157, 262));
    return waitFor([&] { return toolbarShown(); });
}

bool SamplesOnScreen::waitForSplashToGo()
{
    // The splash is 291 × 95 pixels, centred on the window.
    return waitFor([&] {
        const QRect window = session.windowGeometry();
        const QImage middle
            = session.screenshot().copy(QRect(window.center() - QPoint(150, 50), QSize(300, 100)));
        // The copied area is slightly larger than the splash at scale 1, so its corner shows the
        // backdrop and any splash pixel of another colour keeps the wait going.
        const QRgb first = middle.pixel(0, 0);
        for (int y = 0; y < middle.height(); ++y)
            for (int x = 0; x < middle.width(); ++x)
                if (middle.pixel(x, y) != first)
                    return false;
        return true;
    });
}

} // namespace e2e
