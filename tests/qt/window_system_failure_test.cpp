// The one line the program ends with when the window system cannot be
// reached, for each way a desktop can be set up.

#include "named_case.h"
#include "qt/window_system_failure.h"

#include <gtest/gtest.h>

namespace {

using test_support::PrintTo;

// Hand-made desktop settings are passed in as plain values, one table row at a time, and the
// answers of the qtui functions are compared with the row. The first table checks the text of the
// failure line, the second the choice of X11 in place of Wayland, and a last test without a table
// checks the notice about that choice.
struct FailureCase {
    // Becomes the suffix of the test's name, so it must be unique in its table and hold only
    // letters, digits or underscores, or GoogleTest rejects it.
    const char *name;
    qtui::WindowSystemSetting setting;
    // Matched as a case-sensitive substring after decoding as UTF-8, so rewording the line can
    // break a row.
    const char *says; // a piece of the line that names the cause
};

class WindowSystemFailures : public testing::TestWithParam<FailureCase> { };

TEST_P(WindowSystemFailures, SayInOneLineWhatIsWrong)
{
    const QString line = qtui::windowSystemFailureLine(GetParam().setting);
    EXPECT_TRUE(line.startsWith(QStringLiteral("lumarvo: "))) << line.toStdString();
    // A trailing newline fails too, so the function must return the line unterminated.
    EXPECT_FALSE(line.contains(u'\n'));
    EXPECT_TRUE(line.contains(QString::fromUtf8(GetParam().says))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" / "))) << "Russian, then English";
}

using S = qtui::WindowSystemSetting;
// The settings read in order: the platform asked for, the X display, the Wayland display, whether
// the session is Wayland, and whether the Wayland plugin is there. WaylandSessionWhoseXFailedToo
// has the plugin and an X display, and the line must then name ':0', not the package.
INSTANTIATE_TEST_SUITE_P(Table, WindowSystemFailures,
    testing::Values(FailureCase { "UnreachableX", S { {}, ":99", {}, false, true },
                        "cannot connect to display ':99'" },
        FailureCase { "XChosenInAWaylandSession", S { "xcb", ":1", "wayland-0", true, true },
            "display ':1'" },
        FailureCase { "WaylandSessionWithoutThePlugin", S { {}, {}, "wayland-0", true, false },
            "qt6-wayland" },
        FailureCase { "WaylandChosenWithoutThePlugin", S { "wayland", ":0", {}, false, false },
            "qt6-wayland" },
        FailureCase { "WaylandWithoutACompositor", S { "wayland", {}, "wayland-5", true, true },
            "Wayland display 'wayland-5'" },
        FailureCase { "WaylandSessionWhoseXFailedToo", S { {}, ":0", "wayland-0", true, true },
            "display ':0'" },
        FailureCase {
            "PluginOfAnotherName", S { "vnc:size=800x600", {}, {}, false, true }, "'vnc'" }),
    [](const testing::TestParamInfo<FailureCase> &info) { return info.param.name; });

// Without Qt's Wayland plugin the window opens through X11, but only where
// Qt would take Wayland and an X server is named.
struct FallbackCase {
    const char *name;
    qtui::WindowSystemSetting setting;
    // The expected answer: true where X11 is to replace Wayland.
    bool x11;
};

class X11InsteadOfWayland : public testing::TestWithParam<FallbackCase> { };

TEST_P(X11InsteadOfWayland, OnlyForWaylandWithoutItsPluginBesideAnXServer)
{
    // An explicit platform outranks the session: "xcb" gives false even in a Wayland session
    // without the plugin, while "wayland-egl" counts as Wayland. With no platform asked for, a
    // named compositor is enough, even when the session flag is false.
    EXPECT_EQ(qtui::x11InsteadOfWayland(GetParam().setting), GetParam().x11);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, X11InsteadOfWayland, testing::Values(
    FallbackCase{"WaylandSessionWithXWayland",  S{{},            ":0", "wayland-0", true,  false}, true},
    FallbackCase{"WaylandAskedForBesideX",      S{"wayland",     ":0", {},          false, false}, true},
    FallbackCase{"WaylandEglAskedFor",          S{"wayland-egl", ":0", "wayland-0", true,  false}, true},
    FallbackCase{"ACompositorNamedBesideX",     S{{},            ":0", "wayland-0", false, false}, true},
    FallbackCase{"ThePluginInstalled",          S{{},            ":0", "wayland-0", true,  true},  false},
    FallbackCase{"NoXServer",                   S{{},            {},   "wayland-0", true,  false}, false},
    FallbackCase{"AnX11Session",                S{{},            ":0", {},          false, false}, false},
    FallbackCase{"XAskedForInAWaylandSession",  S{"xcb",         ":0", "wayland-0", true,  false}, false}),
    [](const testing::TestParamInfo<FallbackCase> &info) { return info.param.name; });
// clang-format on

TEST(X11InsteadOfWaylandNotice, NamesThePackageInOneLine)
{
    const QString line = qtui::x11InsteadOfWaylandNotice();
    EXPECT_TRUE(line.startsWith(QStringLiteral("lumarvo: ")));
    EXPECT_TRUE(line.contains(QStringLiteral("qt6-wayland")));
    EXPECT_TRUE(line.contains(QStringLiteral("X11")));
    EXPECT_TRUE(line.contains(QStringLiteral(" / "))) << "Russian, then English";
    EXPECT_FALSE(line.contains(u'\n'));
}

} // namespace
