// The window while pictures load, on the real program: keys typed during a
// load are handled after it, in order; the full decode of a picture first
// shown reduced (fit mode, then F5) is a load like any other, with the
// banner up and F4 ending the program at once. The slow pictures
// are made here: arithmetic-coded progressive JPEGs whose repeated scans each
// pass over every block of a large frame, with enough data in them (a
// textured 256 × 256 picture's) that the decode's bound lets them take the
// time they need.

#include "crafted_files.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// How soon the program must be gone once asked: it does not wait for the
// decode. Generous for a loaded machine.
constexpr int promptExitMs = 3000;

using e2e::waitFor;

// A side × side picture; at 4000 with 5 copies of its scans it decodes in
// about 0.4 s on a quiet machine, reduced or in full alike.
QByteArray slowJpeg(int side, int copies)
{
    using namespace crafted;
    const Bytes small = libjpegJpeg(256, 256, true, Scans::Progressive, Chroma::Full, true);
    return withManyScans(withFrameSize(small, side, side), copies);
}

class LoadingOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_SESSION(session);
        ASSERT_TRUE(folder.isValid());
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        ASSERT_TRUE(e2e::writeFile(QDir(folder.path()).filePath(name), bytes));
    }

    void launch()
    {
        ASSERT_TRUE(session.launch(folder.path())) << session.error().toStdString();
        session.activateWindow();
    }

    // Waits for the banner of a load to come and then to go.
    bool waitForALoad()
    {
        return waitFor([this] { return e2e::loadingBannerShown(session); })
            && waitFor([this] { return !e2e::loadingBannerShown(session); });
    }

    std::string screenshot(const char *name) const
    {
        return session.saveScreenshot(QString::fromLatin1(name)).toStdString();
    }

    e2e::XSession session;
    QTemporaryDir folder;
};

// Three Spaces typed 60 ms apart: the second and third come while the first
// slow picture loads, and each steps on once it has, so the third picture
// is the one shown at the end, not the first and not the fourth.
TEST_F(LoadingOnScreen, ThreeSpacesDuringSlowLoadsStepThreePicturesOn)
{
    write(QStringLiteral("a-slow.jpg"), slowJpeg(4000, 5));
    write(QStringLiteral("b-slow.jpg"), slowJpeg(4000, 5));
    QImage red(600, 400, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(QDir(folder.path()).filePath(QStringLiteral("c.bmp")), "BMP"));
    write(QStringLiteral("d-slow.jpg"), slowJpeg(4000, 5));
    launch();

    session.xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"),
        QStringLiteral("space"), QStringLiteral("space"), QStringLiteral("space") });
    const QPoint onPicture = session.windowGeometry().topLeft() + QPoint(4 + 200, 4 + 150);
    const auto thirdShown = [&] {
        return session.pixel(onPicture) == qRgb(255, 0, 0) && !e2e::loadingBannerShown(session);
    };
    ASSERT_TRUE(waitFor(thirdShown)) << "the third picture is not shown; " << screenshot("spaces");
    // Every key typed has been handled by now: nothing steps on further.
    ASSERT_TRUE(session.sync());
    EXPECT_TRUE(thirdShown()) << screenshot("spaces-after");
}

// Escape pressed 100 ms after Space, while the slow picture loads, minimizes
// the window once it has loaded.
TEST_F(LoadingOnScreen, EscapeDuringALoadMinimizesAfterIt)
{
    write(QStringLiteral("a-slow.jpg"), slowJpeg(4000, 5));
    write(QStringLiteral("b-slow.jpg"), slowJpeg(4000, 5));
    launch();

    session.xdotool({ QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
        QStringLiteral("space"), QStringLiteral("Escape") });
    ASSERT_TRUE(waitFor([&] { return session.visibleWindows().isEmpty(); }))
        << "the window was not minimized; " << screenshot("escape");
    EXPECT_TRUE(session.programRunning());
}

TEST_F(LoadingOnScreen, F5AfterFitModeDecodesInFullWithTheBannerAndF4EndsAtOnce)
{
    write(QStringLiteral("a-slow.jpg"), slowJpeg(4000, 5));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMARVO_SAMPLES_DIR "/Balloons.bmp"),
        QDir(folder.path()).filePath(QStringLiteral("b.bmp"))));
    launch();
    session.key(QStringLiteral("f")); // fit mode
    session.key(QStringLiteral("space")); // the slow picture, decoded reduced
    ASSERT_TRUE(waitForALoad()) << "the load in fit mode did not end; " << screenshot("fit-load");
    ASSERT_TRUE(session.programRunning());

    session.key(QStringLiteral("F5")); // the natural size: decoded in full
    ASSERT_TRUE(waitFor([this] { return e2e::loadingBannerShown(session); }))
        << "no banner during the full decode; " << screenshot("full-decode");
    session.key(QStringLiteral("F4"));
    e2e::expectEndsWithin(session, promptExitMs, "F4 during the full decode");
}

} // namespace
