// The program as a command: what it prints and the exit code it ends with
// when it is asked for help or its version, given an option it does not
// know, or cannot reach a window system. None of these needs a display, and
// none may end in an abort.

#include "named_case.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using test_support::PrintTo;

struct ProcessCase {
    const char *name;
    QStringList arguments;
    QStringList environment; // NAME=value, over an environment without any display
    int exitCode;
    const char *stdoutStarts; // nullptr: prints nothing on stdout
    const char *stderrSays; // nullptr: prints nothing on stderr; else its one line holds this
};

class ProgramAsACommand : public testing::TestWithParam<ProcessCase> { };

TEST_P(ProgramAsACommand, EndsWithItsExitCodeAndOneLine)
{
    const ProcessCase &c = GetParam();
    QTemporaryDir runtimeFolder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    for (const QString &setting : c.environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(LUMARVO_BINARY), c.arguments);
    ASSERT_TRUE(program.waitForFinished(30000)) << "it did not end";
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort: " << err.toStdString();
    EXPECT_EQ(program.exitCode(), c.exitCode) << err.toStdString();
    if (c.stdoutStarts) {
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(c.stdoutStarts))) << out.toStdString();
    } else {
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    }
    if (c.stderrSays) {
        EXPECT_EQ(err.count(u'\n'), 1) << "one line: " << err.toStdString();
        EXPECT_TRUE(err.endsWith(u'\n'));
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.stderrSays))) << err.toStdString();
    } else {
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    }
}

const QString unusedDisplay = QStringLiteral("DISPLAY=:4273");

INSTANTIATE_TEST_SUITE_P(Table, ProgramAsACommand,
    testing::Values(ProcessCase { "Help", { QStringLiteral("--help") }, {}, 0,
                        "Использование: lumarvo", nullptr },
        ProcessCase { "Version", { QStringLiteral("--version") }, {}, 0, "lumarvo 1.", nullptr },
        ProcessCase { "UnknownOption", { QStringLiteral("--slideshow") }, {}, 2, nullptr,
            "unknown option '--slideshow'" },
        ProcessCase { "UnknownOptionWithADisplay", { QStringLiteral("-x") }, { unusedDisplay }, 2,
            nullptr, "unknown option '-x'" },
        ProcessCase { "NoDisplay", {}, {}, 1, nullptr, "no display" },
        ProcessCase { "UnreachableDisplay", { QStringLiteral("/") }, { unusedDisplay }, 1, nullptr,
            "cannot connect to display ':4273'" },
        ProcessCase { "UnreachableDisplayGivenAsQtOption",
            { QStringLiteral("-display"), QStringLiteral(":4273") }, {}, 1, nullptr,
            "cannot connect to display ':4273'" },
        ProcessCase { "WaylandWithoutACompositor", {},
            { QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=gone-0") },
            1, nullptr, "Wayland" },
        ProcessCase { "WaylandSessionWithoutACompositor", {},
            { QStringLiteral("XDG_SESSION_TYPE=wayland"),
                QStringLiteral("WAYLAND_DISPLAY=gone-0") },
            1, nullptr, "Wayland" }),
    [](const testing::TestParamInfo<ProcessCase> &info) { return info.param.name; });

} // namespace
