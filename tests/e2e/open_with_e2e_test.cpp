// Opening a picture as a desktop does it: a file or folder on the command
// line (as the menu entry's "lumarvo %F" passes them) and a file dropped on
// the window from another program. The program is started in / each time,
// so what it shows comes from the path given, not from where it started.

#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

constexpr int framePixels = 4; // the 60-twip sizing frame

// A part of the drawing area, in pixels from its top left corner, that a
// picture shown at its natural size covers and the hint arrow does not.
const QRect probe(100, 10, 100, 50);

using e2e::waitFor;

QString sample(const char *name)
{
    return QStringLiteral(LUMARVO_SAMPLES_DIR "/") + QString::fromUtf8(name);
}

class OpenWith : public testing::Test {
protected:
    void SetUp() override { LUMARVO_E2E_REQUIRE_SESSION(session); }

    void start(const QStringList &arguments)
    {
        ASSERT_TRUE(session.launch(QStringLiteral("/"), e2e::startDeadlineMs, QString(), arguments))
            << session.error().toStdString();
        session.activateWindow();
    }

    // The probe's part of the screen as it is now.
    QImage shownPart() const
    {
        const QPoint origin = session.windowGeometry().topLeft() + QPoint(framePixels, framePixels);
        return session.screenshot().copy(probe.translated(origin));
    }

    // Whether the window shows the picture file at its natural size: the
    // probe matches the file's own pixels there.
    bool showsFile(const QString &path) const
    {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        reader.setDecideFormatFromContent(true); // .dib is a BMP, .jfif a JPEG
        return e2e::samePixels(
            reader.read().convertToFormat(QImage::Format_RGB32).copy(probe), shownPart());
    }
    bool shows(const char *name) const { return showsFile(sample(name)); }

    ::testing::AssertionResult waitUntilShown(const char *name)
    {
        return waitUntilFileShown(sample(name));
    }
    ::testing::AssertionResult waitUntilFileShown(const QString &path)
    {
        if (waitFor([&] { return showsFile(path); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << path.toStdString() << " is not shown; screenshot "
            << session.saveScreenshot(QStringLiteral("open-with-") + QFileInfo(path).fileName())
                   .toStdString();
    }

    e2e::XSession session;
};

TEST_F(OpenWith, AFileGivenIsShownAndItsFolderListed)
{
    // Mosaic.dib follows Lighthouse.jpg in the samples folder.
    ASSERT_NO_FATAL_FAILURE(start({ sample("Mosaic.dib") }));
    ASSERT_TRUE(waitUntilShown("Mosaic.dib"));
    session.key(QStringLiteral("BackSpace"));
    EXPECT_TRUE(waitUntilShown("Lighthouse.jpg")) << "BackSpace steps back in the file's folder";
}

// A file given is in the window's first frame; the file panel and the help
// window, whose widgets are made after that frame, come as they always do.
TEST_F(OpenWith, ThePanelAndTheHelpComeAsUsualAfterAFileGiven)
{
    ASSERT_NO_FATAL_FAILURE(start({ sample("Balloons.bmp") }));
    ASSERT_TRUE(waitUntilShown("Balloons.bmp"));
    const QPoint origin = session.windowGeometry().topLeft() + QPoint(framePixels, framePixels);
    // The empty lower part of the file list shows its pale yellow.
    const auto fileListShown = [&] {
        const QRgb c = session.screenshot().pixel(origin + QPoint(130, 250));
        return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 100 && qBlue(c) < 160;
    };
    EXPECT_FALSE(fileListShown());
    session.mouseMove(origin + QPoint(10, 150));
    EXPECT_TRUE(waitFor(fileListShown)) << "the file panel did not come at the left edge";
    session.mouseMove(origin + QPoint(250, 150)); // over the picture: it goes
    EXPECT_TRUE(waitFor([&] { return !fileListShown(); })) << "the file panel stayed";

    session.key(QStringLiteral("F1"));
    EXPECT_TRUE(waitFor([&] { return session.visibleWindows().size() == 2; }))
        << "F1 showed no help window; screenshot "
        << session.saveScreenshot(QStringLiteral("open-with-help")).toStdString();
}

TEST_F(OpenWith, AFolderGivenShowsItsFirstPicture)
{
    ASSERT_NO_FATAL_FAILURE(start({ sample("") }));
    ASSERT_TRUE(waitUntilShown("Balloons.bmp")) << "the folder's first picture";
    // Compass.ico, then Lighthouse.jpg.
    session.key(QStringLiteral("space"));
    session.key(QStringLiteral("space"));
    EXPECT_TRUE(waitUntilShown("Lighthouse.jpg")) << "Space goes on from the first";
}

// A JPEG that file managers offer the viewer for by its content type but
// whose name the file list's pattern leaves out: shown all the same, and
// Space goes on to the first picture of its folder.
class OpenWithUnlistedName : public OpenWith, public testing::WithParamInterface<const char *> { };

TEST_P(OpenWithUnlistedName, AJpegGivenIsShownWhateverItsName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString jpeg = folder.filePath(QString::fromUtf8(GetParam()));
    ASSERT_TRUE(QFile::copy(sample("Lighthouse.jpg"), jpeg));
    // Space steps only through a list of more than one.
    const QString listed = folder.filePath(QStringLiteral("a.bmp"));
    ASSERT_TRUE(QFile::copy(sample("Balloons.bmp"), listed));
    ASSERT_TRUE(QFile::copy(sample("Mosaic.dib"), folder.filePath(QStringLiteral("b.dib"))));

    ASSERT_NO_FATAL_FAILURE(start({ jpeg }));
    ASSERT_TRUE(waitUntilFileShown(jpeg));
    session.key(QStringLiteral("space"));
    EXPECT_TRUE(waitUntilFileShown(listed)) << "Space goes to the list's first entry";
}

INSTANTIATE_TEST_SUITE_P(Names, OpenWithUnlistedName,
    testing::Values("photo.jfif", "photo.jpe", "photo"),
    [](const testing::TestParamInfo<const char *> &info) {
        const QString name = QString::fromUtf8(info.param);
        return name.contains(u'.') ? name.section(u'.', -1).toStdString()
                                   : std::string("NoExtension");
    });

TEST_F(OpenWith, AFileDroppedOnTheWindowIsShownAndItsFolderListed)
{
    ASSERT_NO_FATAL_FAILURE(start({}));
    QProcess source;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), session.display());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    source.setProcessEnvironment(env);
    source.start(QStringLiteral(LUMARVO_DRAG_SOURCE), { sample("Mosaic.dib") });
    ASSERT_TRUE(source.waitForStarted());
    QString sourceWindow;
    ASSERT_TRUE(waitFor([&] {
        const QStringList windows
            = session.visibleWindows(QStringLiteral("lumarvo_e2e_drag_source"));
        sourceWindow = windows.isEmpty() ? QString() : windows.first();
        return !sourceWindow.isEmpty();
    })) << "the drag source did not come up";

    const QRect from = [&] {
        const QString out = session.xdotool(
            { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), sourceWindow });
        QRect r;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            const int v = line.section(u'=', 1).toInt();
            if (line.startsWith(QStringLiteral("X=")))
                r.moveLeft(v);
            else if (line.startsWith(QStringLiteral("Y=")))
                r.moveTop(v);
            else if (line.startsWith(QStringLiteral("WIDTH=")))
                r.setWidth(v);
            else if (line.startsWith(QStringLiteral("HEIGHT=")))
                r.setHeight(v);
        }
        return r;
    }();
    const QPoint to = session.windowGeometry().center();

    // The source answers every drag with "dropped" or "refused"; a drop the
    // window had not yet answered for is refused, and the drag is made again.
    QString answer;
    for (int attempt = 0; attempt < 3 && answer != QStringLiteral("dropped"); ++attempt) {
        session.mouseMove(from.center());
        session.mouseDown(1);
        for (int i = 1; i <= 12; ++i)
            session.mouseMove(from.center() + (to - from.center()) * i / 12);
        // Hover over the window until it has answered the drag's position.
        for (int i = 0; i < 4; ++i)
            session.mouseMove(to + QPoint(i, i));
        session.mouseUp(1);
        ASSERT_TRUE(waitFor([&] { return source.canReadLine() || source.waitForReadyRead(30); }))
            << "the drag did not end";
        answer = QString::fromUtf8(source.readLine()).trimmed();
    }
    EXPECT_EQ(answer, QStringLiteral("dropped"));
    EXPECT_TRUE(waitUntilShown("Mosaic.dib"));
    // The keys go to the viewer again, not to the drag source.
    session.activateWindow();
    session.key(QStringLiteral("BackSpace"));
    EXPECT_TRUE(waitUntilShown("Lighthouse.jpg")) << "the dropped file's folder is listed";
    source.kill();
    source.waitForFinished();
}

// As a file manager opens a picture: gio finds the application for its type
// through the menu entry (here one installed for this test alone, the
// viewer set as the default for JPEG) and starts its Exec line.
TEST_F(OpenWith, GioOpenShowsAPictureInTheViewerItsMenuEntryNames)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        GTEST_SKIP() << "not installed: gio";
    QTemporaryDir home;
    const QDir root(home.path());
    for (const char *folder : { "bin", "share/applications", "config" })
        ASSERT_TRUE(root.mkpath(QString::fromLatin1(folder)));
    ASSERT_TRUE(
        QFile::link(QStringLiteral(LUMARVO_BINARY), root.filePath(QStringLiteral("bin/lumarvo"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMARVO_SOURCE_DIR "/data/lumarvo.desktop"),
        root.filePath(QStringLiteral("share/applications/lumarvo.desktop"))));
    QFile defaults(root.filePath(QStringLiteral("config/mimeapps.list")));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\nimage/jpeg=lumarvo.desktop\n");
    defaults.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), session.display());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("PATH"),
        root.filePath(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"),
        root.filePath(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
    QProcess gio;
    gio.setProcessEnvironment(env);
    gio.setWorkingDirectory(QStringLiteral("/"));
    // The viewer inherits gio's output, and outlives gio: into files, not
    // pipes that close when gio ends.
    const QString output = root.filePath(QStringLiteral("output.txt"));
    gio.setStandardOutputFile(output);
    gio.setStandardErrorFile(output, QIODevice::Append);
    gio.start(QStringLiteral("gio"), { QStringLiteral("open"), sample("Lighthouse.jpg") });
    ASSERT_TRUE(gio.waitForFinished(e2e::deadlineMs));
    const auto said = [&] {
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    EXPECT_EQ(gio.exitCode(), 0) << said();

    // The viewer gio started is not the session's: find its window, and end it here.
    QString window;
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList windows = session.visibleWindows();
            window = windows.isEmpty() ? QString() : windows.first();
            return !window.isEmpty();
        },
        e2e::startDeadlineMs))
        << "gio started no viewer: " << said();
    const qint64 pid
        = session.xdotool({ QStringLiteral("getwindowpid"), window }).trimmed().toLongLong();
    const QString shot = QStringLiteral("open-with-gio");
    const bool shown = waitFor([&] {
        const QString out = session.xdotool(
            { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
        QPoint corner;
        for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("X=")))
                corner.setX(line.mid(2).toInt());
            else if (line.startsWith(QStringLiteral("Y=")))
                corner.setY(line.mid(2).toInt());
        }
        QImageReader reader(sample("Lighthouse.jpg"));
        const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32).copy(probe);
        const QImage actual = session.screenshot().copy(
            probe.translated(corner + QPoint(framePixels, framePixels)));
        return e2e::samePixels(expected, actual);
    });
    if (!shown)
        ADD_FAILURE() << "Lighthouse.jpg is not shown; screenshot "
                      << session.saveScreenshot(shot).toStdString();
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
}

} // namespace
