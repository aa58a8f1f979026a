#pragma once

// The end-to-end harness: a private X server (Xvfb) with a window manager
// (openbox), the real program started on it, and xdotool to drive it.
// Everything the session starts runs in its own process group and is killed
// when the session ends, also when a test fails half-way.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace e2e {

// The first tool the harness needs that is not installed, if any.
std::optional<QString> missingTool();

class XSession {
public:
    // Starts Xvfb (1024x768x24) on a free display and openbox on it. Check
    // started() (and error()) before use.
    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool started() const { return error_.isEmpty(); }
    const QString &error() const { return error_; }
    QString display() const { return QStringLiteral(":%1").arg(displayNumber_); }

    // Starts the program (the build's lumarvo unless another binary is given)
    // in a working folder and waits until its window is mapped. False (and
    // error()) when it did not come up within the timeout.
    bool launch(
        const QString &workingFolder, int timeoutMs = 10000, const QString &binary = QString());
    // The program's top-level window id as xdotool spells it.
    const QString &windowId() const { return windowId_; }
    // Whether the program is still running.
    bool programRunning() const;
    // Waits up to timeoutMs for the program to exit; its exit code, or
    // nothing when it is still running.
    std::optional<int> waitForExit(int timeoutMs);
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
    // Press at from, move in steps to to, release.
    void drag(QPoint from, QPoint to, int steps = 10) const;
    // Keys in xdotool's spelling: "Return", "ctrl+f", "plus", "shift+8".
    void key(const QString &keys) const;

    // The whole screen as it is now.
    QImage screenshot() const;
    // Saves a screenshot for a person to look at; returns the path.
    QString saveScreenshot(const QString &name) const;

    // Closes a window through the window manager, as its close button does.
    void closeWindow(const QString &id) const;

    // Runs xdotool with the given arguments on this display; its stdout.
    QString xdotool(const QStringList &args, int timeoutMs = 5000) const;

private:
    QProcessEnvironment environment() const;
    std::unique_ptr<QProcess> startGroup(const QString &program, const QStringList &args,
        const QString &workingFolder = QString()) const;
    QByteArray run(const QString &program, const QStringList &args, int timeoutMs) const;

    int displayNumber_ = -1;
    QString error_;
    std::unique_ptr<QProcess> xvfb_;
    std::unique_ptr<QProcess> windowManager_;
    std::unique_ptr<QProcess> program_;
    QString windowId_;
};

// Waits, keeping Qt's event queue of the test process alive.
void sleepMs(int ms);

// Waits until the condition holds, looking every 30 ms; false when it still
// does not after timeoutMs.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000);


} // namespace e2e

// Skips the current test when the harness's tools are not installed.
#define LUMARVO_E2E_REQUIRE_TOOLS()                                                                \
    do {                                                                                           \
        if (auto missing = e2e::missingTool())                                                     \
            GTEST_SKIP() << "not installed: " << missing->toStdString();                           \
    } while (false)

namespace e2e {

// A test on the real program, started in the samples folder; skipped where
// the X tools are missing.
class SamplesOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_TOOLS();
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        ASSERT_TRUE(session.launch(QStringLiteral(LUMARVO_SAMPLES_DIR)))
            << session.error().toStdString();
    }

    XSession session;
};

} // namespace e2e
