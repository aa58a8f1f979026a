// The hot keys by the key pressed with the program on Wayland: a weston
// compositor (its X11 backend, in the test's own X server, so that
// xdotool's key presses reach it) with a Russian or a French keyboard map,
// showing the program full screen. Under Russian the key that types с draws
// a new backdrop colour and the one that types а shrinks a tall picture, as
// C and F do; under French (AZERTY) the 8 key, which types _ unshifted,
// shrinks it to the window as the 8 key does, rather than zooming out a step
// as the _ of the -/_ key would.

#include "group_process.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace {

using e2e::GroupProcess;
using e2e::qtHasWayland;
using e2e::waitFor;

constexpr int outputWidth = 900;
constexpr int outputHeight = 600;
const QString socketName = QStringLiteral("lumarvo-keys");

struct LayoutKeys {
    const char *layout;
    const char *backdropKey; // the C key, in xdotool's spelling for the layout
    const char *shrinkKey; // a key that shrinks the tall picture to the window
};

std::ostream &operator<<(std::ostream &out, const LayoutKeys &k)
{
    return out << k.layout;
}

class WaylandLayouts : public ::testing::TestWithParam<LayoutKeys> {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_TOOLS();
        for (const char *tool : { "weston", "setxkbmap" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << "not installed: " << tool;
        }
        if (!qtHasWayland())
            GTEST_SKIP() << "not installed: Qt's Wayland platform (qt6-wayland)";
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        ASSERT_TRUE(runtime.isValid() && pictures.isValid());
        QFile::setPermissions(
            runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Арбуз is a picture twice as tall as wide (800 x 1600), the first
        // of two in the list.
        const QDir samples(QStringLiteral(LUMARVO_SAMPLES_DIR));
        ASSERT_TRUE(QFile::copy(samples.filePath(QStringLiteral("Lighthouse.jpg")),
            pictures.filePath(QStringLiteral("Арбуз.jpg"))));
        ASSERT_TRUE(QFile::copy(samples.filePath(QStringLiteral("Balloons.bmp")),
            pictures.filePath(QStringLiteral("Жук.bmp"))));

        // The X server has the same layout, so xdotool sends the real keys
        // of the symbols rather than keys it maps on the fly.
        const QString layoutName = QString::fromLatin1(GetParam().layout);
        QProcessEnvironment x = QProcessEnvironment::systemEnvironment();
        x.insert(QStringLiteral("DISPLAY"), session.display());
        QProcess layout;
        layout.setProcessEnvironment(x);
        layout.start(QStringLiteral("setxkbmap"), { QStringLiteral("-layout"), layoutName });
        ASSERT_TRUE(layout.waitForFinished(10000) && layout.exitCode() == 0);

        const QString config = runtime.filePath(QStringLiteral("weston.ini"));
        QFile ini(config);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[core]\nshell=kiosk-shell.so\n\n[keyboard]\nkeymap_layout="
            + layoutName.toLatin1() + "\n");
        ini.close();
        x.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        x.remove(QStringLiteral("WAYLAND_DISPLAY"));
        weston = std::make_unique<GroupProcess>(QStringLiteral("weston"),
            QStringList { QStringLiteral("--config=") + config,
                QStringLiteral("--backend=x11-backend.so"),
                QStringLiteral("--socket=") + socketName,
                QStringLiteral("--width=%1").arg(outputWidth),
                QStringLiteral("--height=%1").arg(outputHeight) },
            x);
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(runtime.filePath(socketName)); }, 15000))
            << "weston did not start: " << weston->errors().toStdString();
        ASSERT_TRUE(waitFor([&] { return !outputWindow().isEmpty(); }, 10000))
            << "weston's window did not show";
        const QString id = outputWindow();
        session.xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), id });
        const QStringList shell
            = session
                  .xdotool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id })
                  .split(QLatin1Char('\n'));
        int x0 = 0, y0 = 0;
        for (const QString &line : shell) {
            if (line.startsWith(QStringLiteral("X=")))
                x0 = line.mid(2).toInt();
            else if (line.startsWith(QStringLiteral("Y=")))
                y0 = line.mid(2).toInt();
        }
        output = QPoint(x0, y0);
        const QRgb empty = pixelAt(500, 500);

        QProcessEnvironment w = QProcessEnvironment::systemEnvironment();
        w.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        w.insert(QStringLiteral("WAYLAND_DISPLAY"), socketName);
        w.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        w.remove(QStringLiteral("DISPLAY"));
        program = std::make_unique<GroupProcess>(
            QStringLiteral(LUMARVO_BINARY), QStringList {}, w, pictures.path());
        ASSERT_TRUE(
            waitFor([&] { return pixelAt(500, 500) != empty || !program->running(); }, 15000))
            << "the program did not show on weston";
        ASSERT_TRUE(program->running()) << program->errors().toStdString();
    }

    QString outputWindow() const
    {
        return session
            .xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--class"), QStringLiteral("weston") })
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .value(0);
    }
    // A pixel of weston's output, which the program fills.
    QRgb pixelAt(int x, int y) const { return session.screenshot().pixel(output + QPoint(x, y)); }

    e2e::XSession session;
    QTemporaryDir runtime;
    QTemporaryDir pictures;
    std::unique_ptr<GroupProcess> weston;
    std::unique_ptr<GroupProcess> program;
    QPoint output; // weston's output on the X screen
};

TEST_P(WaylandLayouts, TheKeysOfCAndOfShrinkingGoByTheKeyPressed)
{
    const LayoutKeys &keys = GetParam();
    const QRgb first = pixelAt(500, 500);
    session.key(QString::fromLatin1(keys.backdropKey));
    ASSERT_TRUE(waitFor([&] { return pixelAt(500, 500) != first; }))
        << "the C key drew no new backdrop colour";
    const QRgb colour = pixelAt(500, 500);

    // At its natural size the picture covers the left 800 pixels.
    session.key(QStringLiteral("space"));
    ASSERT_TRUE(waitFor([&] { return pixelAt(500, 500) != colour; }))
        << "the tall picture did not show";
    session.saveScreenshot(QStringLiteral("wayland-%1-natural").arg(keys.layout));

    // Shrunk to the window height it is 300 pixels wide, so the backdrop
    // shows beside it (a zoom-out step would leave it 720 wide).
    session.key(QString::fromLatin1(keys.shrinkKey));
    EXPECT_TRUE(waitFor([&] { return pixelAt(500, 500) == colour; }))
        << keys.shrinkKey << " did not shrink the picture to the window";
    session.saveScreenshot(QStringLiteral("wayland-%1-shrunk").arg(keys.layout));
}

INSTANTIATE_TEST_SUITE_P(Layouts, WaylandLayouts,
    ::testing::Values(LayoutKeys { "ru", "Cyrillic_es", "Cyrillic_a" }, // с and а: C and F
        LayoutKeys { "fr", "c", "underscore" })); // the 8 key

} // namespace
