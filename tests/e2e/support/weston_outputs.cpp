#include "weston_outputs.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace e2e {

namespace {

const QString socketName = QStringLiteral("lumarvo-outputs");

// weston's close animation (a fade, on by default) keeps, in weston 10, the
// output a window was first shown on entered for good once the window has
// drawn again: a window moved off it is never told it left, and Qt keeps
// the old screen. Real desktops tell a window when it leaves an output.
QByteArray westonIni(const std::vector<WestonOutputs::OutputSetting> &outputs)
{
    QByteArray ini = "[core]\n"
                     "idle-time=0\n"
                     "\n"
                     "[shell]\n"
                     "panel-position=none\n"
                     "close-animation=none\n";
    for (const WestonOutputs::OutputSetting &output : outputs) {
        ini += "\n[output]\nname=" + output.name.toLatin1()
            + "\nmode=" + QByteArray::number(output.mode.width()) + "x"
            + QByteArray::number(output.mode.height())
            + "\nscale=" + QByteArray::number(output.scale) + "\n";
    }
    return ini;
}

QString number(int n)
{
    return QString::number(n);
}

} // namespace

WestonOutputs::WestonOutputs(XSession &session, std::vector<OutputSetting> settings)
    : session_(session)
{
    for (const char *tool : { "weston", "weston-debug", "xdotool", "xwininfo" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            error_ = QStringLiteral("not installed: ") + QString::fromLatin1(tool);
            return;
        }
    }
    // The runtime folder must belong to us alone, or Wayland refuses it.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = runtime_.filePath(QStringLiteral("weston.ini"));
    QFile ini(config);
    const QByteArray iniText = westonIni(settings);
    if (!ini.open(QIODevice::WriteOnly) || ini.write(iniText) != iniText.size()) {
        error_ = QStringLiteral("cannot write ") + config;
        return;
    }
    ini.close();

    serverEnvironment_ = QProcessEnvironment::systemEnvironment();
    serverEnvironment_.insert(QStringLiteral("DISPLAY"), session.display());
    serverEnvironment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    serverEnvironment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
    weston_ = std::make_unique<GroupProcess>(QStringLiteral("weston"),
        QStringList { QStringLiteral("--config=") + config,
            QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--use-pixman"),
            QStringLiteral("--output-count=%1").arg(settings.size()),
            QStringLiteral("--socket=") + socketName, QStringLiteral("--debug") },
        serverEnvironment_);
    if (!waitFor(
            [&] { return QFileInfo::exists(runtime_.filePath(socketName)); }, startDeadlineMs)) {
        error_ = QStringLiteral("weston did not start: ") + weston_->errors();
        return;
    }

    // The outputs as weston lays them out, from its scene graph.
    static const QRegularExpression outputPattern(QStringLiteral(
        "Output \\d+ \\((\\w+)\\):\\s*position: \\((-?\\d+), (-?\\d+)\\) -> \\((-?\\d+), "
        "(-?\\d+)\\)[^\\n]*\\n[^\\n]*\\n\\s*scale: (\\d+)"));
    waitFor([&] {
        outputs_.clear();
        auto found = outputPattern.globalMatch(sceneGraph());
        while (found.hasNext()) {
            const QRegularExpressionMatch m = found.next();
            outputs_.push_back({ m.captured(1),
                QRect(QPoint(m.captured(2).toInt(), m.captured(3).toInt()),
                    QPoint(m.captured(4).toInt() - 1, m.captured(5).toInt() - 1)),
                m.captured(6).toInt(), QPoint() });
        }
        return outputs_.size() == settings.size();
    });
    if (outputs_.size() != settings.size()) {
        error_ = QStringLiteral("weston did not show %1 outputs").arg(settings.size());
        return;
    }

    // Side by side, the first at the left edge of the X screen (the window
    // manager may add its frame).
    int left = 0;
    for (Output &output : outputs_) {
        QString id;
        waitFor([&] {
            id = outputWindowId(output);
            return !id.isEmpty();
        });
        if (id.isEmpty()) {
            error_ = QStringLiteral("weston's output %1 has no window").arg(output.name);
            return;
        }
        session_.xdotool({ QStringLiteral("windowmove"), QStringLiteral("--sync"), id, number(left),
            QStringLiteral("0") });
        // On a loaded machine the window manager may place it a moment later.
        QRect placed;
        waitFor([&] {
            placed = windowGeometry(id);
            return placed.left() >= left;
        });
        if (placed.left() < left) {
            error_ = QStringLiteral("the window of weston's output %1 could not be placed")
                         .arg(output.name);
            return;
        }
        output.onScreen = placed.topLeft();
        left = placed.right() + 1 + 40;
    }
}

QProcessEnvironment WestonOutputs::clientEnvironment() const
{
    QProcessEnvironment env = serverEnvironment_;
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    return env;
}

QString WestonOutputs::sceneGraph() const
{
    QProcess debug;
    QProcessEnvironment env = serverEnvironment_;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName);
    debug.setProcessEnvironment(env);
    debug.start(QStringLiteral("weston-debug"), { QStringLiteral("scene-graph") });
    if (!debug.waitForFinished(deadlineMs)) {
        debug.kill();
        debug.waitForFinished();
        return {};
    }
    return QString::fromUtf8(debug.readAllStandardOutput());
}

// The output's window: weston's windows name the output only in
// _NET_WM_NAME, which xdotool does not search, so it is told by its size.
QString WestonOutputs::outputWindowId(const Output &output) const
{
    const QStringList ids
        = session_
              .xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--class"), QStringLiteral("weston") })
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        if (windowGeometry(id).size() == output.area.size() * output.scale)
            return id;
    }
    return {};
}

// Where the window lies on the X screen: xwininfo's absolute position
// (xdotool's counts the window manager's frame twice).
QRect WestonOutputs::windowGeometry(const QString &id) const
{
    QProcess info;
    info.setProcessEnvironment(serverEnvironment_);
    info.start(QStringLiteral("xwininfo"), { QStringLiteral("-id"), id });
    if (!info.waitForFinished(deadlineMs))
        return {};
    QRect geometry;
    const QStringList lines
        = QString::fromLocal8Bit(info.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString key = line.section(QLatin1Char(':'), 0, 0).trimmed();
        const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (key == QLatin1String("Absolute upper-left X"))
            geometry.moveLeft(value);
        else if (key == QLatin1String("Absolute upper-left Y"))
            geometry.moveTop(value);
        else if (key == QLatin1String("Width"))
            geometry.setWidth(value);
        else if (key == QLatin1String("Height"))
            geometry.setHeight(value);
    }
    return geometry;
}

std::optional<WestonOutputs::Placement> WestonOutputs::window(const QString &title) const
{
    const QRegularExpression pattern(
        QStringLiteral("top-level window '%1'[^\\n]*\\n\\s*position: \\((-?\\d+), (-?\\d+)\\)"
                       "(?: -> \\((-?\\d+), (-?\\d+)\\))?"
                       "(?:[^\\n]*\\n){1,3}?\\s*outputs: ([^\\n]*)")
            .arg(QRegularExpression::escape(title)));
    const QRegularExpressionMatch m = pattern.match(sceneGraph());
    if (!m.hasMatch())
        return std::nullopt;
    const QPoint position(m.captured(1).toInt(), m.captured(2).toInt());
    Placement placement { position, {}, QSize() };
    if (!m.captured(3).isEmpty())
        placement.size
            = QSize(m.captured(3).toInt() - position.x(), m.captured(4).toInt() - position.y());
    static const QRegularExpression output(QStringLiteral("\\d+ \\((\\w+)\\)"));
    auto names = output.globalMatch(m.captured(5));
    while (names.hasNext())
        placement.outputs << names.next().captured(1);
    return placement;
}

bool WestonOutputs::movePointer(QPoint desktop) const
{
    static const QRegularExpression cursor(
        QStringLiteral("role wl_pointer-cursor[^\\n]*\\n\\s*position: \\((-?\\d+), (-?\\d+)\\)"));
    // weston's X11 backend takes the pointer's place from where it enters
    // an output's window and follows its motion from there: so the pointer
    // comes in from outside every output's window (the screen's bottom
    // left corner), to be where it is on the X screen.
    const Output &last = outputs_.back();
    const QPoint outside(0, last.onScreen.y() + last.area.height() * last.scale);
    return waitFor([&] {
        session_.mouseMove(outside);
        session_.mouseMove(onScreen(desktop));
        const QRegularExpressionMatch m = cursor.match(sceneGraph());
        // The cursor's picture lies a little up and left of the pointer.
        return m.hasMatch()
            && (QPoint(m.captured(1).toInt(), m.captured(2).toInt()) - desktop).manhattanLength()
            <= 32;
    });
}

QPoint WestonOutputs::onScreen(QPoint desktop) const
{
    for (const Output &output : outputs_) {
        if (output.area.contains(desktop))
            return output.onScreen + (desktop - output.area.topLeft()) * output.scale;
    }
    return desktop;
}

bool WestonOutputs::superDrag(QPoint from, QPoint to) const
{
    if (!movePointer(from))
        return false;
    const QPoint start = onScreen(from), end = onScreen(to);
    QStringList args { QStringLiteral("mousemove"), number(start.x()), number(start.y()),
        QStringLiteral("keydown"), QStringLiteral("super"), QStringLiteral("mousedown"),
        QStringLiteral("1") };
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = start + (end - start) * i / steps;
        args << QStringLiteral("mousemove") << number(p.x()) << number(p.y());
    }
    args << QStringLiteral("mouseup") << QStringLiteral("1") << QStringLiteral("keyup")
         << QStringLiteral("super");
    session_.xdotool(args);
    return true;
}

} // namespace e2e
