// Opening a picture as a desktop does it: a file or folder on the command
// line (as the menu entry's "lumarvo %F" passes them) and a file dropped on
// the window from another program. The program is started in / each time,
// so what it shows comes from the path given, not from where it started.

#include "x_session.h"

#include <QImageReader>
#include <QProcess>

#include <gtest/gtest.h>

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
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_TOOLS();
        ASSERT_TRUE(session.started()) << session.error().toStdString();
    }

    void start(const QStringList &arguments)
    {
        ASSERT_TRUE(
            session.launch(QStringLiteral("/"), e2e::startDeadlineMs, QString(), arguments))
            << session.error().toStdString();
    }

    // The probe's part of the screen as it is now.
    QImage shownPart() const
    {
        const QPoint origin
            = session.windowGeometry().topLeft() + QPoint(framePixels, framePixels);
        return session.screenshot().copy(probe.translated(origin));
    }

    // Whether the window shows the sample at its natural size: the probe
    // matches the file's own pixels there (JPEG decoders differ a little).
    bool shows(const char *name) const
    {
        QImageReader reader(sample(name));
        reader.setAutoTransform(true);
        reader.setDecideFormatFromContent(true); // .dib is a BMP
        const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32).copy(probe);
        const QImage actual = shownPart();
        if (expected.size() != actual.size() || expected.isNull())
            return false;
        long long total = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = expected.pixel(x, y), b = actual.pixel(x, y);
                total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                    + std::abs(qBlue(a) - qBlue(b));
            }
        }
        return total < 4LL * 3 * expected.width() * expected.height(); // under 4 of 255 on average
    }

    ::testing::AssertionResult waitUntilShown(const char *name)
    {
        if (waitFor([&] { return shows(name); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << name << " is not shown; screenshot "
            << session.saveScreenshot(QStringLiteral("open-with-") + QString::fromUtf8(name))
                   .toStdString();
    }

    e2e::XSession session;
};

TEST_F(OpenWith, AFileGivenIsShownAndItsFolderListed)
{
    // Mosaic.dib follows Lighthouse.jpg in the samples folder.
    start({ sample("Mosaic.dib") });
    ASSERT_TRUE(waitUntilShown("Mosaic.dib"));
    session.key(QStringLiteral("BackSpace"));
    EXPECT_TRUE(waitUntilShown("Lighthouse.jpg")) << "BackSpace steps back in the file's folder";
}

TEST_F(OpenWith, AFolderGivenIsListedWithNothingShown)
{
    start({ sample("") });
    EXPECT_FALSE(shows("Balloons.bmp"));
    session.key(QStringLiteral("space"));
    EXPECT_TRUE(waitUntilShown("Balloons.bmp")) << "Space shows the folder's first picture";
}

TEST_F(OpenWith, AFileDroppedOnTheWindowIsShownAndItsFolderListed)
{
    start({});
    QProcess source;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), session.display());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    source.setProcessEnvironment(env);
    source.start(QStringLiteral(LUMARVO_DRAG_SOURCE), { sample("Mosaic.dib") });
    ASSERT_TRUE(source.waitForStarted());
    QString sourceWindow;
    ASSERT_TRUE(waitFor([&] {
        const QStringList windows = session.visibleWindows(QStringLiteral("lumarvo_e2e_drag_source"));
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
    session.xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), session.windowId() });
    session.key(QStringLiteral("BackSpace"));
    EXPECT_TRUE(waitUntilShown("Lighthouse.jpg")) << "the dropped file's folder is listed";
    source.kill();
    source.waitForFinished();
}

} // namespace
