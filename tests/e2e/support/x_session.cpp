#include "x_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace e2e {

namespace {

const QStringList requiredTools = {
    QStringLiteral("Xvfb"),
    QStringLiteral("openbox"),
    QStringLiteral("xdotool"),
    QStringLiteral("wmctrl"),
    QStringLiteral("import"),
};

// Each helper process leads its own process group, so the whole tree it
// starts can be killed at once; it also dies with the test process.
void becomeGroupLeader()
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

void killGroup(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    const qint64 pid = process->processId();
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

void sleepMs(int ms)
{
    QThread::msleep(ulong(ms));
}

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

XSession::XSession()
{
    if (auto missing = missingTool()) {
        error_ = QStringLiteral("not installed: ") + *missing;
        return;
    }
    // Xvfb picks a free display itself and writes its number to the file
    // descriptor given (here its stdout) once it accepts connections.
    xvfb_ = startGroup(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp") });
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains('\n') && clock.elapsed() < 10000) {
        if (!xvfb_->waitForReadyRead(200) && xvfb_->state() == QProcess::NotRunning)
            break;
        out += xvfb_->readAllStandardOutput();
    }
    bool ok = false;
    displayNumber_ = out.trimmed().toInt(&ok);
    if (!ok) {
        error_ = QStringLiteral("Xvfb did not start: ")
            + QString::fromLocal8Bit(xvfb_->readAllStandardError());
        return;
    }
    windowManager_ = startGroup(QStringLiteral("openbox"), {});
    // openbox is ready once it owns the window-manager selection; xdotool
    // reports it as the active desktop's manager only then, so wait for its
    // supporting-check window through xprop-free means: a short poll of
    // xdotool's desktop query.
    clock.restart();
    while (clock.elapsed() < 5000) {
        const QByteArray reply
            = run(QStringLiteral("xdotool"), { QStringLiteral("get_num_desktops") }, 1000);
        if (!reply.trimmed().isEmpty() && reply.trimmed() != "0")
            break;
        sleepMs(50);
    }
}

XSession::~XSession()
{
    killGroup(program_);
    killGroup(windowManager_);
    killGroup(xvfb_);
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    // The test binaries run with the offscreen platform; the program under
    // test must use the X server.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

std::unique_ptr<QProcess> XSession::startGroup(
    const QString &program, const QStringList &args, const QString &workingFolder) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setChildProcessModifier(becomeGroupLeader);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    process->start(program, args);
    process->waitForStarted(5000);
    return process;
}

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

bool XSession::launch(const QString &workingFolder, int timeoutMs, const QString &binary)
{
    if (!started())
        return false;
    const QString path = binary.isEmpty() ? QStringLiteral(LUMARVO_BINARY) : binary;
    program_ = startGroup(path, {}, workingFolder);
    if (program_->state() == QProcess::NotRunning) {
        error_ = QStringLiteral("could not start ") + path;
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QStringList windows = visibleWindows();
        if (!windows.isEmpty()) {
            windowId_ = windows.first();
            // Let the first paint reach the screen.
            sleepMs(150);
            return true;
        }
        if (program_->state() == QProcess::NotRunning) {
            error_ = QStringLiteral("the program exited: ") + programStderr();
            return false;
        }
        sleepMs(20);
    }
    error_ = QStringLiteral("no window was mapped within %1 ms").arg(timeoutMs);
    return false;
}

bool XSession::programRunning() const
{
    return program_ && program_->state() != QProcess::NotRunning;
}

std::optional<int> XSession::waitForExit(int timeoutMs)
{
    if (!program_)
        return std::nullopt;
    if (program_->state() != QProcess::NotRunning && !program_->waitForFinished(timeoutMs))
        return std::nullopt;
    return program_->exitCode();
}

QString XSession::programStderr()
{
    return program_ ? QString::fromLocal8Bit(program_->readAllStandardError()) : QString();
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
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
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
    sleepMs(50);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        mouseMove(p);
        sleepMs(15);
    }
    sleepMs(50);
    mouseUp(1);
}

void XSession::key(const QString &keys) const
{
    xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys });
}

QImage XSession::screenshot() const
{
    const QByteArray png = run(QStringLiteral("import"),
        { QStringLiteral("-display"), display(), QStringLiteral("-window"), QStringLiteral("root"),
            QStringLiteral("png:-") },
        10000);
    QImage image;
    image.loadFromData(png, "PNG");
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
