// F4 and the window manager's close end the program at once while a picture
// takes seconds to decode: the decode runs beside the window, which keeps
// reading its input, and a picture read ahead is not waited for. The picture
// is made here: a 10000 × 10000 arithmetic-coded progressive JPEG whose 90
// scans each make the decoder pass over every block, until the decode-time
// bound refuses it. Its scans carry enough data (a textured 512 × 512 one's)
// for the whole bound: a file of a few bytes is given up on within a second.

#include "crafted_files.h"
#include "named_case.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using test_support::PrintTo;

constexpr int framePixels = 4; // the 60-twip sizing frame

// How soon the program must be gone once asked: it does not wait for the
// decode, which goes on for seconds more. Generous for a loaded machine.
constexpr int promptExitMs = 3000;

using e2e::waitFor;

QByteArray slowJpeg()
{
    using namespace crafted;
    const Bytes small = libjpegJpeg(512, 512, true, Scans::Progressive, Chroma::Full, true);
    return withManyScans(withFrameSize(small, 10000, 10000), 89);
}

struct EndingCase {
    const char *name;
    bool byWindowManager; // else F4
};

class EndingDuringASlowDecode : public ::testing::TestWithParam<EndingCase> {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_SESSION(session);
        ASSERT_TRUE(folder.isValid());
        // The slow picture first; Space steps onto it in a folder of two.
        const QDir into(folder.path());
        ASSERT_TRUE(e2e::writeFile(into.filePath(QStringLiteral("a-slow.jpg")), slowJpeg()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMARVO_SAMPLES_DIR "/Balloons.bmp"),
            into.filePath(QStringLiteral("b.bmp"))));
        ASSERT_TRUE(session.launch(folder.path())) << session.error().toStdString();
        session.activateWindow();
    }

    e2e::XSession session;
    QTemporaryDir folder;
};

TEST_P(EndingDuringASlowDecode, EndsTheProgramAtOnce)
{
    session.key(QStringLiteral("space")); // the first picture: the slow one
    ASSERT_TRUE(waitFor([this] { return e2e::loadingBannerShown(session); }))
        << "no loading banner; screenshot "
        << session.saveScreenshot(QStringLiteral("slow-decode")).toStdString();
    ASSERT_TRUE(session.programRunning());

    if (GetParam().byWindowManager)
        session.closeWindow(session.windowId());
    else
        session.key(QStringLiteral("F4"));
    e2e::expectEndsWithin(session, promptExitMs, "it was asked to end");
}

// The slow picture is the neighbour of the one shown, read ahead while F4 is
// pressed.
TEST(EndingWhileANeighbourIsReadAhead, EndsTheProgramAtOnce)
{
    e2e::XSession session;
    LUMARVO_E2E_REQUIRE_SESSION(session);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir into(folder.path());
    QImage red(200, 150, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(into.filePath(QStringLiteral("a.bmp")), "BMP"));
    ASSERT_TRUE(e2e::writeFile(into.filePath(QStringLiteral("b-slow.jpg")), slowJpeg()));
    ASSERT_TRUE(session.launch(folder.path())) << session.error().toStdString();
    session.activateWindow();

    session.key(QStringLiteral("space")); // a.bmp; b-slow.jpg is read ahead
    const auto pictureShown = [&session] {
        const QPoint inside
            = session.windowGeometry().topLeft() + QPoint(framePixels + 20, framePixels + 60);
        return session.pixel(inside) == qRgb(255, 0, 0);
    };
    ASSERT_TRUE(waitFor(pictureShown))
        << "a.bmp not shown; screenshot "
        << session.saveScreenshot(QStringLiteral("neighbour-read-ahead")).toStdString();

    session.key(QStringLiteral("F4"));
    e2e::expectEndsWithin(session, promptExitMs, "it was asked to end");
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingDuringASlowDecode,
    ::testing::Values(EndingCase { "F4", false }, EndingCase { "WindowManagersClose", true }),
    [](const ::testing::TestParamInfo<EndingCase> &info) { return info.param.name; });

} // namespace
