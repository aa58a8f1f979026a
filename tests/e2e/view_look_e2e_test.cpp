// What the user sees of the picture view and the windows' dress on a real
// screen: a shrunk picture seen whole inside the sizing frame, no bar frame
// across a wide picture, panning again once the natural size is back, the
// file panel's designed colours, the help window's close-only title bar, and
// the window names that follow the caption.

#include "named_case.h"
#include "x_session.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using e2e::waitFor;
using test_support::PrintTo;

constexpr int framePixels = 4; // the 60-twip sizing frame

std::string rgb(QRgb p)
{
    return "(" + std::to_string(qRed(p)) + ", " + std::to_string(qGreen(p)) + ", "
        + std::to_string(qBlue(p)) + ")";
}

// A picture file made for the test: its size and what each pixel shows.
struct Fixture {
    int width, height;
    std::function<QRgb(int x, int y, int width, int height)> pixel;
};

// The real program started with one picture file of a temporary folder.
class ViewOnScreen : public ::testing::Test {
protected:
    bool start(const Fixture &picture)
    {
        if (!session.started() || !folder.isValid())
            return false;
        QImage image(picture.width, picture.height, QImage::Format_RGB32);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                image.setPixel(x, y, picture.pixel(x, y, picture.width, picture.height));
        const QString file = QDir(folder.path()).filePath(QStringLiteral("picture.bmp"));
        if (!image.save(file, "BMP"))
            return false;
        if (!session.launchOn(file))
            return false;
        // Out of the way of the hot strip at the left edge and of the tab.
        const QRect window = session.windowGeometry();
        session.mouseMove(window.topLeft() + QPoint(window.width() * 3 / 4, window.height() / 2));
        return session.sync();
    }

    // A point of the drawing area, in pixels, on the screen.
    QPoint at(int x, int y) const
    {
        return session.windowGeometry().topLeft() + QPoint(framePixels + x, framePixels + y);
    }
    QRgb pixelAt(int x, int y) const { return session.pixel(at(x, y)); }

    e2e::XSession session;
    QTemporaryDir folder;
};

// --- the whole shrunk picture on screen -----------------------------------------

bool isBand(QRgb c)
{
    return qGreen(c) > 160 && qRed(c) < 90 && qBlue(c) < 90;
}

struct ShrinkCase {
    const char *name;
    Fixture picture;
    QPoint lastShown; // the last pixel of the area inside the frame the band must reach
    QPoint inTheFrame; // a pixel of the frame beside it
};

class ShrinkOnScreen : public ViewOnScreen, public ::testing::WithParamInterface<ShrinkCase> { };

// The start window's drawing area is 531 × 290 pixels inside its frame. A
// thin green band along the picture's far edge must come out on the last row
// or column of that area: a picture fitted to the outer size would leave its
// last 8 pixels under the frame.
TEST_P(ShrinkOnScreen, TheFarEdgeOfTheShrunkPictureIsSeen)
{
    LUMARVO_E2E_REQUIRE_TOOLS();
    const ShrinkCase &c = GetParam();
    ASSERT_TRUE(start(c.picture)) << session.error().toStdString();

    session.key(QStringLiteral("f")); // fit mode on: shrink to the window
    const QPoint last = c.lastShown;
    EXPECT_TRUE(waitFor([&] { return isBand(pixelAt(last.x(), last.y())); }))
        << "the band is not on the last row or column inside the frame, which shows "
        << rgb(pixelAt(last.x(), last.y()));
    EXPECT_FALSE(isBand(pixelAt(c.inTheFrame.x(), c.inTheFrame.y()))) << "the frame is drawn over";
    session.saveScreenshot(QStringLiteral("shrunk-") + QString::fromLatin1(c.name));
}

// 800 × 600 shrinks to 386 × 290, its height meeting the frame; 1600 × 400
// to 531 × 132, its width meeting it. The bands are 1.5 % of the picture.
// clang-format off
INSTANTIATE_TEST_SUITE_P(StartWindow, ShrinkOnScreen, ::testing::Values(
    ShrinkCase{"TallerThanWide",
        {800, 600, [](int, int y, int, int h) { return y >= h - 9 ? qRgb(0, 200, 0) : qRgb(0, 0, 200); }},
        {100, 289}, {100, 290}},
    ShrinkCase{"WiderThanTall",
        {1600, 400, [](int x, int, int w, int) { return x >= w - 24 ? qRgb(0, 200, 0) : qRgb(0, 0, 200); }},
        {530, 60}, {531, 60}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// --- no bar frame across a wide picture -----------------------------------------

// A wide, low picture has a range to pan only sideways; the frame of the
// vertical bar was never placed, and once the window is maximized the
// horizontal bar's frame must not come to lie across it.
TEST_F(ViewOnScreen, AWidePictureInAMaximizedWindowHasNoBarBelowIt)
{
    LUMARVO_E2E_REQUIRE_TOOLS();
    ASSERT_TRUE(start({ 2400, 100, [](int, int, int, int) { return qRgb(200, 40, 40); } }))
        << session.error().toStdString();
    session.key(QStringLiteral("Return")); // maximize
    ASSERT_TRUE(waitFor([&] { return session.windowGeometry().width() == 1024; }))
        << "not maximized";
    ASSERT_TRUE(session.sync());

    // The bar's frame would lie at the left, below the picture; the backdrop
    // there is one colour from just below the picture to the bottom.
    const QImage screen = session.screenshot();
    const QRect window = session.windowGeometry();
    const QPoint top = window.topLeft() + QPoint(framePixels + 80, framePixels + 110);
    const QRgb backdrop = screen.pixel(top);
    for (int y = top.y(); y < window.bottom() - framePixels - 2; y += 2) {
        ASSERT_EQ(rgb(screen.pixel(top.x(), y)), rgb(backdrop))
            << "something lies across the backdrop at y = " << y - window.top();
    }
    session.saveScreenshot(QStringLiteral("wide-maximized"));
}

// --- panning once the natural size is back --------------------------------------

struct NaturalCase {
    const char *name;
    QStringList keys; // after the picture is shown at its natural size
};

class NaturalSizeOnScreen : public ViewOnScreen,
                            public ::testing::WithParamInterface<NaturalCase> { };

TEST_P(NaturalSizeOnScreen, DownPansThePictureAgain)
{
    LUMARVO_E2E_REQUIRE_TOOLS();
    // 1600 × 1200, darker towards the bottom, so any move shows.
    ASSERT_TRUE(start({ 1600, 1200,
        [](int x, int y, int, int h) {
            return qRgb(255 * y / h, (x / 8) % 2 ? 200 : 100, 255 - 255 * y / h);
        } }))
        << session.error().toStdString();
    for (const QString &key : GetParam().keys)
        session.key(key);
    ASSERT_TRUE(session.sync());
    const auto area
        = [&] { return session.screenshot().copy(QRect(at(100, 100), QSize(200, 100))); };
    QImage before = area();
    // Settled: the same on a second look.
    ASSERT_TRUE(waitFor([&] {
        const QImage now = area();
        const bool same = now == before;
        before = now;
        return same;
    }));

    session.key(QStringLiteral("Down"));
    EXPECT_TRUE(waitFor([&] { return area() != before; })) << "Down did not move the picture";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, NaturalSizeOnScreen, ::testing::Values(
    NaturalCase{"FitModeOnAndOff", {QStringLiteral("f"), QStringLiteral("f")}},
    NaturalCase{"ShrinkThenF5",    {QStringLiteral("KP_Multiply"), QStringLiteral("F5")}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// --- the file panel's colours -----------------------------------------------------

class LookOnScreen : public e2e::SamplesOnScreen {
protected:
    QPoint at(int x, int y) const
    {
        return session.windowGeometry().topLeft() + QPoint(framePixels + x, framePixels + y);
    }

    // The window's name as the window manager reads it: a property of the X
    // window as text, or nothing when it is not set.
    std::optional<QString> property(const QString &id, const QString &name) const
    {
        QProcess xprop;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), session.display());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        xprop.setProcessEnvironment(env);
        xprop.start(QStringLiteral("xprop"), { QStringLiteral("-id"), id, name });
        xprop.waitForFinished(e2e::deadlineMs);
        // "NAME(TYPE) = value", "NAME(TYPE) = \"text\"", "NAME(TYPE) =" when
        // empty, "NAME:  not found." when unset.
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        const int equals = out.indexOf(QLatin1Char('='));
        if (equals < 0)
            return std::nullopt;
        QString value = out.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"'))
            && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        return value;
    }

    QStringList helpWindows() const
    {
        QStringList windows = session.visibleWindows();
        windows.removeAll(session.windowId());
        return windows;
    }
};

// Sampled from the screen: the open-folder button is solid yellow and the
// drive list light blue, not the style's paler faces.
TEST_F(LookOnScreen, TheFilePanelShowsItsDesignedColours)
{
    ASSERT_TRUE(waitForSplashToGo());
    session.mouseMove(at(10, 150)); // the hot strip: the file panel comes
    const QPoint button = at(138, 12); // right of the caption
    EXPECT_TRUE(waitFor([&] { return session.pixel(button) == qRgb(255, 255, 0); }))
        << "Command1 shows " << rgb(session.pixel(button));
    session.saveScreenshot(QStringLiteral("panel-colours"));

    session.mouseMove(at(70, 12)); // over the button: the drive and folder lists come
    const QPoint drive = at(115, 10); // between the drive's name and the drop-down button
    EXPECT_TRUE(waitFor([&] { return session.pixel(drive) == qRgb(192, 192, 255); }))
        << "Drive1 shows " << rgb(session.pixel(drive));
    session.saveScreenshot(QStringLiteral("drive-list-colour"));
}

// --- the help window's title bar --------------------------------------------------

TEST_F(LookOnScreen, TheHelpWindowOffersCloseOnlyAndF1BringsItBack)
{
    session.key(QStringLiteral("F1"));
    ASSERT_TRUE(waitFor([&] { return helpWindows().size() == 1; })) << "no help window";
    const QString help = helpWindows().first();
    std::optional<QString> actions;
    ASSERT_TRUE(waitFor([&] {
        actions = property(help, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        return actions.has_value();
    }));
    EXPECT_TRUE(actions->contains(QLatin1String("_NET_WM_ACTION_CLOSE"))) << actions->toStdString();
    EXPECT_FALSE(actions->contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")))
        << actions->toStdString();
    EXPECT_FALSE(actions->contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE")))
        << actions->toStdString();

    // However it was minimized, F1 in the main window shows it again.
    session.xdotool({ QStringLiteral("windowminimize"), help });
    ASSERT_TRUE(session.sync());
    session.activateWindow();
    session.key(QStringLiteral("F1"));
    EXPECT_TRUE(waitFor([&] {
        const std::optional<QString> state = property(help, QStringLiteral("_NET_WM_STATE"));
        return helpWindows() == QStringList { help } && state
            && !state->contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
    })) << "the help window did not come back";
    session.saveScreenshot(QStringLiteral("help-title-bar"));
}

// --- the window names follow the caption ------------------------------------------

TEST_F(LookOnScreen, TheWindowNameIsTheCaptionExactly)
{
    const QString main = session.windowId();
    const auto named = [&](const QString &expected) {
        return waitFor([&] {
            return property(main, QStringLiteral("_NET_WM_NAME")) == expected
                && property(main, QStringLiteral("WM_NAME")) == expected;
        });
    };
    EXPECT_TRUE(named(QString())) << "the empty caption is named "
                                  << property(main, QStringLiteral("_NET_WM_NAME"))
                                         .value_or(QStringLiteral("(none)"))
                                         .toStdString();

    session.key(QStringLiteral("Escape")); // minimize: the taskbar caption
    EXPECT_TRUE(named(QStringLiteral("Lumarvo°     by Kestrin")))
        << property(main, QStringLiteral("_NET_WM_NAME")).value_or(QString()).toStdString();

    // Only once the window manager has minimized it: an activation that
    // reaches it first is overtaken by the minimize.
    ASSERT_TRUE(waitFor([&] { return !session.visibleWindows().contains(main); }))
        << "Escape did not minimize the window";
    session.xdotool({ QStringLiteral("windowactivate"), main }); // restored: empty again
    EXPECT_TRUE(named(QString()))
        << property(main, QStringLiteral("_NET_WM_NAME")).value_or(QString()).toStdString();
}

} // namespace
