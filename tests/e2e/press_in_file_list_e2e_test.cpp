// After a file is pressed in the file list the picture loads and the file
// panel closes; the pointer must go on opening the panels from then on, on
// the first move: the file panel from the hot strip at the left edge, the
// toolbar from its tab at the top right. (The press used to leave the hidden
// list holding the pointer until the next click: every move went to it.)

#include "named_case.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <ostream>

namespace {

using e2e::waitFor;
using test_support::PrintTo;

enum class Target { HotStrip, Tab };

struct PressCase {
    const char *name;
    Target target;
    const char *layout; // the keyboard layout active while the program runs
    double scale; // QT_SCALE_FACTOR
};

// A picture far larger than the window, so it covers the window at its
// natural size, and its load takes long enough that the release of the
// press arrives while it runs.
QImage largePicture()
{
    QImage image(2400, 1600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 4 + y / 4) % 256));
    return image;
}

// The empty lower part of the file list shows its pale yellow.
bool isFileListColour(QRgb c)
{
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 100 && qBlue(c) < 160;
}

class PressInFileList : public e2e::SamplesOnScreen,
                        public ::testing::WithParamInterface<PressCase> {
protected:
    // Room for the window at twice its size.
    PressInFileList()
        : e2e::SamplesOnScreen(QSize(1280, 1024))
    {
    }

    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_TOOLS();
        const PressCase &c = GetParam();
        if (QByteArray(c.layout) != "us"
            && QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
            GTEST_SKIP() << "not installed: setxkbmap";
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        ASSERT_TRUE(folder.isValid());
        // Every row of the list holds the same picture, so whichever row
        // the press lands on loads it.
        const QImage picture = largePicture();
        for (const char *name : { "a", "b", "c", "d", "e", "f" })
            ASSERT_TRUE(picture.save(
                QDir(folder.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".jpg")),
                "JPEG", 95));
        // The part of the picture the check looks at, as a decoder shows it.
        const QImage saved(QDir(folder.path()).filePath(QStringLiteral("a.jpg")));
        expected = saved.convertToFormat(QImage::Format_RGB32).copy(checkedPart);
        ASSERT_FALSE(expected.isNull());

        if (QByteArray(c.layout) != "us") {
            ASSERT_TRUE(session.setKeyboardLayout(QString::fromLatin1(c.layout)));
        }
        scale = c.scale;
        if (scale != 1)
            session.setScale(scale);
        ASSERT_TRUE(session.launch(folder.path())) << session.error().toStdString();
        session.activateWindow();
    }

    bool filePanelShown() const
    {
        return isFileListColour(session.screenshot().pixel(pixelsOnScreen(130, 250)));
    }

    // The picture is on screen, one screen pixel per picture pixel, where
    // the file panel lay: the load is done and the panel has gone. The part
    // is left of the splash, below the loading banner, inside the panel's
    // place, and the hint arrow has gone with the first move over the list.
    bool pictureShown() const
    {
        const QPoint areaOnScreen = session.windowGeometry().topLeft()
            + QPoint(int(framePixels * scale), int(framePixels * scale));
        return e2e::samePixels(
            expected, session.screenshot().copy(checkedPart.translated(areaOnScreen)));
    }

    static constexpr int framePixels = 4; // the 60-twip sizing frame
    // In screen pixels from the drawing area's top-left.
    static constexpr QRect checkedPart { 10, 150, 90, 80 };

    QTemporaryDir folder;
    QImage expected;
};

TEST_P(PressInFileList, TheFirstMoveAfterwardsOpensThePanelAgain)
{
    const PressCase &c = GetParam();
    session.mouseMove(pixelsOnScreen(10, 150)); // the hot strip
    ASSERT_TRUE(waitFor([&] { return filePanelShown(); })) << "the file panel did not come";

    // A press on a row of the file list: its picture loads and the panel
    // closes.
    session.mouseMove(pixelsOnScreen(40, 70));
    ASSERT_TRUE(session.sync()) << "the program did not answer";
    session.click(pixelsOnScreen(40, 70));
    ASSERT_TRUE(waitFor([&] { return pictureShown(); }))
        << "the pressed picture was not shown where the panel was; screen: "
        << session.saveScreenshot(QStringLiteral("press-in-list-no-picture")).toStdString();

    if (c.target == Target::HotStrip) {
        session.mouseMove(pixelsOnScreen(12, 160));
        EXPECT_TRUE(waitFor([&] { return filePanelShown(); }))
            << "a move over the hot strip did not open the file panel; screen: "
            << session.saveScreenshot(QStringLiteral("press-in-list-strip")).toStdString();
    } else {
        EXPECT_TRUE(showToolbar())
            << "a move over the tab did not open the toolbar; screen: "
            << session.saveScreenshot(QStringLiteral("press-in-list-tab")).toStdString();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Moves, PressInFileList, ::testing::Values(
    PressCase{"OntoTheHotStrip",                     Target::HotStrip, "us", 1},
    PressCase{"OntoTheTab",                          Target::Tab,      "us", 1},
    PressCase{"OntoTheHotStripRussianLayoutScaled2", Target::HotStrip, "ru", 2},
    PressCase{"OntoTheTabRussianLayoutScaled2",      Target::Tab,      "ru", 2}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
