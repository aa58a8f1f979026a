#pragma once

// The end-to-end harness: a private X server (Xvfb) with a window manager
// (openbox), the real program started on it, and xdotool to drive it.
// Everything the session starts runs in its own process group and is killed
// when the session ends, also when a test fails half-way.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace e2e {

// Deadlines that only bound a hang: a loaded machine, and the sanitizer
// build, can take seconds for what takes milliseconds on an idle one. Every
// wait ends as soon as its condition holds.
constexpr int startDeadlineMs = 60000;
constexpr int deadlineMs = 20000;

// The first tool the harness needs that is not installed, if any.
std::optional<QString> missingTool();

class XSession {
public:
    // Starts Xvfb (1024x768x24 unless told) on a free display and openbox on
    // it. Check started() (and error()) before use.
    explicit XSession(QSize screen = QSize(1024, 768));
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool started() const { return error_.isEmpty(); }
    const QString &error() const { return error_; }
    QString display() const { return QStringLiteral(":%1").arg(displayNumber_); }
    QSize screenSize() const { return screenSize_; }

    // Starts the program (the build's lumarvo unless another binary is given)
    // in a working folder with the given arguments and waits until its window
    // is mapped and painted (more than one colour in it). False (and error())
    // when it did not come up within the timeout.
    bool launch(const QString &workingFolder, int timeoutMs = startDeadlineMs,
        const QString &binary = QString(), const QStringList &arguments = {});
    // Starts the program on one picture file, as launch() does: in the
    // file's folder, with the file's path as its argument.
    bool launchOn(const QString &file, int timeoutMs = startDeadlineMs);
    // An environment variable for the programs the session starts from now
    // on (QT_SCALE_FACTOR=2 for a HiDPI screen).
    void setEnvironment(const QString &name, const QString &value);
    // The programs the session starts from now on scaled by this factor
    // (QT_SCALE_FACTOR), as on a HiDPI screen.
    void setScale(double factor);
    // Divides the screen into monitors, as a desktop of several displays
    // shows them (RandR monitors: Qt makes a screen of each, and
    // QT_SCREEN_SCALE_FACTORS="NAME=2;..." scales each on its own). The
    // first takes the server's own output. Call before launch(); false (and
    // error()) when the server did not take them.
    struct Monitor {
        QString name;
        QRect area; // in device pixels of the screen
    };
    bool setMonitors(const std::vector<Monitor> &monitors);
    // Sets an 8-bit property of the root window, as a colour-management
    // daemon sets _ICC_PROFILE; false when the server refused it.
    bool setRootProperty(const QByteArray &name, const QByteArray &bytes);

    // The program's top-level window id as xdotool spells it.
    const QString &windowId() const { return windowId_; }
    // Whether the program is still running.
    bool programRunning() const;
    // Waits up to timeoutMs for the program to exit; its exit code, or
    // nothing when it is still running.
    std::optional<int> waitForExit(int timeoutMs = deadlineMs);
    // What the program wrote to stderr so far.
    QString programStderr();

    // The window's outer geometry on the screen (xdotool getwindowgeometry).
    QRect windowGeometry() const;
    // Every visible window whose WM_CLASS matches, as xdotool ids.
    QStringList visibleWindows(const QString &className = QStringLiteral("lumarvo")) const;

    // Input, in screen coordinates; button 1 left, 3 right (X numbering).
    void mouseMove(QPoint p) const;
    void click(QPoint p, int button = 1) const;
    void doubleClick(QPoint p) const;
    void mouseDown(int button = 1) const;
    void mouseUp(int button = 1) const;
    // Press at from, move in steps to to, release; the program has seen the
    // press before the pointer moves and the last move before the release.
    void drag(QPoint from, QPoint to, int steps = 10) const;
    // Moves the window by a drag from a point of it that moves it: press,
    // wait until the window manager's move has begun (the window follows a
    // small step of the pointer), move to to, wait until the window is there,
    // release. False when the window did not follow within the deadline.
    bool dragWindow(QPoint from, QPoint to, int steps = 10);
    // Keys in xdotool's spelling: "Return", "ctrl+f", "plus", "shift+8".
    void key(const QString &keys) const;
    // Makes the program's window the active one and returns once it is, so
    // that keys go to it (under load the window manager may not have given
    // it the focus yet).
    void activateWindow() const;

    // Waits until the program has handled every event the X server queued
    // for it before the call: two _NET_WM_PING round trips to its window (Qt
    // answers pings while it reads the X events and delivers the input it
    // read only afterwards, so the second answer comes after that input has
    // been handled). False when it did not answer within the timeout.
    bool sync(int timeoutMs = deadlineMs) const;

    // The whole screen as it is now.
    QImage screenshot() const;
    // One pixel of the screen as it is now.
    QRgb pixel(QPoint p) const;
    // Saves a screenshot for a person to look at; returns the path.
    QString saveScreenshot(const QString &name) const;

    // Makes the layout (setxkbmap's name: "ru", "us") the server's
    // keyboard layout; false when setxkbmap failed.
    bool setKeyboardLayout(const QString &layout) const;

    // Closes a window through the window manager, as its close button does.
    void closeWindow(const QString &id) const;

    // Runs xdotool with the given arguments on this display; its stdout.
    QString xdotool(const QStringList &args, int timeoutMs = 5000) const;

private:
    bool waitForWindowManager(int timeoutMs);
    QProcessEnvironment environment() const;
    std::unique_ptr<QProcess> startGroup(const QString &program, const QStringList &args,
        const QString &workingFolder = QString()) const;
    QByteArray run(const QString &program, const QStringList &args, int timeoutMs) const;

    int displayNumber_ = -1;
    QSize screenSize_;
    QString error_;
    std::unique_ptr<QProcess> xvfb_;
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<QProcess> program_;
    QString windowId_;
    QProcessEnvironment extraEnvironment_;
    struct X;
    std::unique_ptr<X> x_; // the harness's own connection to the X server
};

// Waits until the condition holds, looking every 30 ms; false when it still
// does not after timeoutMs. There is no plain sleep: every wait is for
// something the test can see.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = deadlineMs);

// Whether the loading banner is on screen: at the top left of the drawing
// area (inside the 4-pixel sizing frame of a 1x window), black, with its
// green text.
bool loadingBannerShown(const XSession &session);

// The same pixels but for what two JPEG decoders make differently: under 4
// of 255 on average.
bool samePixels(const QImage &expected, const QImage &actual);

// Writes the file whole; a failure names it.
::testing::AssertionResult writeFile(const QString &path, const QByteArray &bytes);

// The program, just asked to end (`asked` says how, for the messages), is
// gone within timeoutMs with exit code 0. Prints how long it took.
void expectEndsWithin(XSession &session, int timeoutMs, const char *asked);

} // namespace e2e

// Skips the current test when the harness's tools are not installed.
#define LUMARVO_E2E_REQUIRE_TOOLS()                                                                \
    do {                                                                                           \
        if (auto missing = e2e::missingTool())                                                     \
            GTEST_SKIP() << "not installed: " << missing->toStdString();                           \
    } while (false)

// Skips the current test when the harness's tools are not installed, and
// fails it when the session (its X server and window manager) did not start.
#define LUMARVO_E2E_REQUIRE_SESSION(session)                                                       \
    do {                                                                                           \
        LUMARVO_E2E_REQUIRE_TOOLS();                                                               \
        ASSERT_TRUE((session).started()) << (session).error().toStdString();                       \
    } while (false)

namespace e2e {

// A test on the real program, started in the samples folder; skipped where
// the X tools are missing. A test that starts it elsewhere, or scaled,
// gives its own SetUp and keeps the helpers.
class SamplesOnScreen : public ::testing::Test {
protected:
    explicit SamplesOnScreen(QSize screen = QSize(1024, 768))
        : session(screen)
    {
    }

    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_SESSION(session);
        ASSERT_TRUE(session.launch(QStringLiteral(LUMARVO_SAMPLES_DIR)))
            << session.error().toStdString();
    }

    // A point of the drawing area (inside the 60-twip sizing frame, which a
    // maximized window has outside the screen), in twips, on the screen.
    QPoint twipsOnScreen(double xTwips, double yTwips) const;
    // The window's outer width W in twips, frame included.
    double outerWidthTwips() const;
    // The window covers the whole screen (maximized, without a panel).
    bool coversScreen() const;
    // A point of the drawing area in the program's own (logical) pixels.
    QPoint pixelsOnScreen(double x, double y) const { return twipsOnScreen(x * 15, y * 15); }
    // Moves the pointer onto the tab at the top right and waits until the
    // toolbar shows (its bare drag bar in the toolbar's colour).
    bool showToolbar();
    bool toolbarShown() const;
    // Waits until the start-up splash in the middle of the window has gone:
    // the middle is all one colour.
    bool waitForSplashToGo();

    XSession session;
    // The program's scale factor (QT_SCALE_FACTOR, set by the test before
    // it starts the program): one of its pixels covers scale screen pixels.
    double scale = 1;
};

} // namespace e2e
