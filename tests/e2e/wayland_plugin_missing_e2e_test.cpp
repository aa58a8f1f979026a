// The program on a Wayland desktop without Qt's Wayland plugin (qt6-wayland
// is only recommended): it says what is missing, naming the package, and
// opens its window through X11 where there is an X server (XWayland on a
// Wayland desktop); without one it ends with that line. The plugin is hidden
// from the program alone: it runs in a mount namespace of its own whose
// platform-plugin folder holds the other plugins only.

#include "named_case.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using test_support::PrintTo;

const QString packageName = QStringLiteral("qt6-wayland");

// Makes a copy of Qt's platform-plugin folder without the Wayland plugins,
// and a script that mounts it over the real one before it runs the program.
class HiddenWaylandPlugin {
public:
    HiddenWaylandPlugin()
    {
        const QDir platforms(
            QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
        if (!folder.isValid() || !QDir(folder.path()).mkdir(QStringLiteral("platforms"))) {
            error = QStringLiteral("no scratch folder");
            return;
        }
        for (const QString &name : platforms.entryList({ QStringLiteral("*.so") }, QDir::Files)) {
            if (name.startsWith(QStringLiteral("libqwayland")))
                continue;
            if (!QFile::copy(platforms.filePath(name),
                    folder.filePath(QStringLiteral("platforms/") + name))) {
                error = QStringLiteral("cannot copy ") + name;
                return;
            }
        }
        script = folder.filePath(QStringLiteral("hide-wayland.sh"));
        QFile file(script);
        const QByteArray text = "mount --bind \"$1\" \"$2\" || exit 97\nshift 2\nexec \"$@\"\n";
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            error = QStringLiteral("cannot write ") + script;
            return;
        }
        file.close();
        platformsFolder = platforms.path();
        // A private mount namespace needs root (CI's containers run as root).
        QProcess probe;
        probe.start(QStringLiteral("unshare"), { QStringLiteral("-m"), QStringLiteral("true") });
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit
            || probe.exitCode() != 0)
            unavailable = QStringLiteral("no private mount namespace here (unshare -m)");
    }

    // The program and its arguments, run with the plugin hidden.
    QStringList arguments(const QStringList &programArguments = {}) const
    {
        return QStringList { QStringLiteral("-m"), QStringLiteral("sh"), script,
            folder.filePath(QStringLiteral("platforms")), platformsFolder,
            QStringLiteral(LUMARVO_BINARY) }
        + programArguments;
    }

    QString error;
    QString unavailable;

private:
    QTemporaryDir folder;
    QString script;
    QString platformsFolder;
};

struct DesktopCase {
    const char *name;
    const char *platform; // QT_QPA_PLATFORM, or empty for Qt's choice
};

class WithoutWaylandPlugin : public ::testing::TestWithParam<DesktopCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hidden.error.isEmpty()) << hidden.error.toStdString();
        if (!hidden.unavailable.isEmpty())
            GTEST_SKIP() << hidden.unavailable.toStdString();
    }
    HiddenWaylandPlugin hidden;
};

// A Wayland session with XWayland: the window comes up on the X server.
TEST_P(WithoutWaylandPlugin, TheWindowOpensThroughX11AndTheProgramSaysWhy)
{
    e2e::XSession session;
    LUMARVO_E2E_REQUIRE_SESSION(session);
    session.setEnvironment(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    session.setEnvironment(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-lumarvo-0"));
    if (*GetParam().platform)
        session.setEnvironment(
            QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(GetParam().platform));
    ASSERT_TRUE(session.launch(QStringLiteral(LUMARVO_SAMPLES_DIR), e2e::startDeadlineMs,
        QStringLiteral("unshare"), hidden.arguments()))
        << session.error().toStdString();
    // The notice comes before the window.
    const QString errors = session.programStderr();
    EXPECT_TRUE(errors.contains(packageName)) << "stderr: " << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("X11"))) << "stderr: " << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("qt.qpa.plugin")))
        << "Qt's own lines instead: " << errors.toStdString();
    EXPECT_TRUE(session.programRunning());
}

// No X server either: one line naming the package, exit code 1.
TEST_P(WithoutWaylandPlugin, WithoutAnXServerItEndsSayingWhatIsMissing)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-lumarvo-0"));
    if (*GetParam().platform)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(GetParam().platform));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral("unshare"), hidden.arguments());
    ASSERT_TRUE(program.waitForFinished(e2e::startDeadlineMs)) << "still running";
    const QString errors = QString::fromUtf8(program.readAllStandardError()).trimmed();
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.startsWith(QStringLiteral("lumarvo: "))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(packageName)) << errors.toStdString();
    EXPECT_FALSE(errors.contains(u'\n')) << "one line: " << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, WithoutWaylandPlugin,
    ::testing::Values(
        DesktopCase { "QtsChoice", "" }, DesktopCase { "WaylandAskedFor", "wayland" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
