// The program under a Wayland compositor: weston's headless backend with its
// CPU renderer, so that what the program draws can be read back with
// weston-screenshooter (weston's --debug protocols). Where the window lies is
// the compositor's choice on Wayland; its scene graph (weston-debug) says.

#include "x_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace {

using e2e::waitFor;

constexpr int framePixels = 4; // the 60-twip sizing frame
// In picture coordinates, counted from the top left of the drawing area inside the frame: x 100 to
// 199, y 10 to 59.
const QRect probe(100, 10, 100, 50); // as in the X tests: under the picture, off the arrow

// A compositor with a private runtime folder, and the slot for the one program run under it. The
// constructor reports through two members instead of failing: a caller looks at missing first,
// then at up, and only then starts the program with a copy of env.
class Weston {
public:
    Weston()
    {
        // With a tool absent the constructor stops here: no process is started and up stays false,
        // so the test can skip instead of fail.
        for (const char *tool : { "weston", "weston-screenshooter", "weston-debug" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                missing = QString::fromLatin1(tool);
                return;
            }
        }
        // The runtime folder must belong to us alone, or Wayland refuses it.
        ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
        env = QProcessEnvironment::systemEnvironment();
        // Clients look for the socket by its name inside this folder. Without DISPLAY nothing
        // started with env can reach an X server instead.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        compositor.setProcessEnvironment(env);
        compositor.setWorkingDirectory(runtime.path());
        compositor.setStandardOutputFile(QProcess::nullDevice());
        // The log goes to a file in the runtime folder, so no pipe has to be emptied and it
        // disappears with the folder.
        compositor.setStandardErrorFile(runtime.filePath(QStringLiteral("weston.log")));
        compositor.start(QStringLiteral("weston"),
            { QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                QStringLiteral("--socket=") + socket, QStringLiteral("--width=1024"),
                QStringLiteral("--height=768"), QStringLiteral("--idle-time=0"),
                QStringLiteral("--debug") });
        // A started process does not yet accept clients; the socket's file in the runtime folder
        // is the sign waited for.
        up = compositor.waitForStarted()
            && waitFor(
                [&] { return QFile::exists(runtime.filePath(socket)); }, e2e::startDeadlineMs);
    }
    ~Weston()
    {
        // The program goes first, while its compositor still runs. A process never started counts
        // as NotRunning and is passed over, which covers the constructor's early return.
        for (QProcess *p : { &program, &compositor }) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) {
                    p->kill();
                    p->waitForFinished(2000);
                }
            }
        }
    }

    // The output's picture as it is now (null when it could not be taken).
    QImage screenshot()
    {
        // Shots are found by pattern, so old ones are removed first; otherwise first() could
        // return an earlier picture.
        QDir folder(runtime.path());
        for (const QString &old : folder.entryList({ QStringLiteral("wayland-screenshot*.png") }))
            folder.remove(old);
        QProcess shooter;
        shooter.setProcessEnvironment(env);
        shooter.setWorkingDirectory(runtime.path());
        shooter.start(QStringLiteral("weston-screenshooter"), {});
        if (!shooter.waitForFinished(e2e::deadlineMs)) {
            shooter.kill();
            shooter.waitForFinished();
            return {};
        }
        const QStringList shots = folder.entryList({ QStringLiteral("wayland-screenshot*.png") });
        // The same pixel format as the expected picture in the test, so that the two compare like
        // with like.
        return shots.isEmpty()
            ? QImage()
            : QImage(folder.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
    }

    // The top left corner of the program's top-level window, from the scene
    // graph; none while it has no window.
    std::optional<QPoint> programWindow()
    {
        QProcess debug;
        debug.setProcessEnvironment(env);
        debug.start(QStringLiteral("weston-debug"), { QStringLiteral("scene-graph") });
        if (!debug.waitForFinished(e2e::deadlineMs)) {
            debug.kill();
            debug.waitForFinished();
            return std::nullopt;
        }
        const QString graph = QString::fromUtf8(debug.readAllStandardOutput());
        // The position must follow the title's line. "position: (200, 100)" yields the point (200,
        // 100); the signs allow for a window partly off the output.
        static const QRegularExpression window(QStringLiteral(
            "top-level window 'lumarvo'[^\\n]*\\n\\s*position: \\((-?\\d+), (-?\\d+)\\)"));
        const QRegularExpressionMatch m = window.match(graph);
        if (!m.hasMatch())
            return std::nullopt;
        return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    }

    QString missing;
    bool up = false;
    // Removed with the object, after the destructor has ended the processes that use it.
    QTemporaryDir runtime;
    const QString socket = QStringLiteral("wayland-lumarvo-test");
    QProcessEnvironment env;
    QProcess compositor;
    QProcess program;
};

TEST(WaylandOnScreen, APictureGivenIsShown)
{
    Weston weston;
    if (!weston.missing.isEmpty())
        GTEST_SKIP() << "not installed: " << weston.missing.toStdString();
    ASSERT_TRUE(weston.up) << "weston did not start";

    const QString picture = QStringLiteral(LUMARVO_SAMPLES_DIR "/Mosaic.dib");
    QProcessEnvironment env = weston.env;
    // Set in the copy only, so weston's own tools keep running without it.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    weston.program.setProcessEnvironment(env);
    weston.program.setWorkingDirectory(QStringLiteral("/"));
    weston.program.start(QStringLiteral(LUMARVO_BINARY), { picture });
    ASSERT_TRUE(weston.program.waitForStarted());

    std::optional<QPoint> corner;
    ASSERT_TRUE(waitFor(
        [&] {
            // A program that has ended stops the wait at once. The state check below then reports
            // its error output, and must come before corner is dereferenced, since it may be empty
            // here.
            if (weston.program.state() == QProcess::NotRunning)
                return true;
            corner = weston.programWindow();
            return corner.has_value();
        },
        e2e::startDeadlineMs))
        << "no window came up";
    ASSERT_EQ(weston.program.state(), QProcess::Running)
        << "the program ended: " << weston.program.readAllStandardError().toStdString();

    QImageReader reader(picture);
    // The format is read from the content, whatever the file's suffix says.
    reader.setDecideFormatFromContent(true);
    const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32).copy(probe);
    QImage shot;
    const bool shown = waitFor([&] {
        shot = weston.screenshot();
        // With the window at (200, 100) the drawing area starts at (204, 104), and the probe is
        // cut from the shot at (304, 114).
        const QPoint origin = *corner + QPoint(framePixels, framePixels);
        return e2e::samePixels(expected, shot.copy(probe.translated(origin)));
    });
    if (!shown) {
        // Saved outside the runtime folder, which is deleted when the test ends.
        const QString saved = QDir::tempPath() + QStringLiteral("/lumarvo-e2e-wayland.png");
        shot.save(saved);
        FAIL() << "the picture is not shown; screenshot " << saved.toStdString();
    }
    EXPECT_EQ(weston.program.state(), QProcess::Running);
}

} // namespace
