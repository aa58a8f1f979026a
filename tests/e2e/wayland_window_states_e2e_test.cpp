// The window's states under a Wayland compositor: weston's X11 backend with
// one output, so that xdotool's keys and pointer reach weston and a
// screenshot of the X screen shows the output's device pixels. Maximize and
// restore (Enter, a double click on the picture), minimize and back by
// weston's window switcher, a resize through the sizing frame: each keeps to
// the compositor's configures (weston ends a client whose window takes
// another size than the state it configured), and each ends with the window
// alive at its size, the picture area filling it: the whole output when
// maximized, inside the frame otherwise.

#include "coordinate_picture.h"
#include "group_process.h"
#include "named_case.h"
#include "weston_outputs.h"
#include "x_session.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using e2e::waitFor;
using e2e::WestonOutputs;
using test_support::PrintTo;

constexpr int framePixels = 4; // the 60-twip sizing frame
const QString title = QStringLiteral("lumarvo");
const QSize startSize(539, 298); // 8085 x 4470 twips

enum class Step {
    Enter, // maximize or restore
    DoubleClick, // on the picture: maximize or restore
    Escape, // minimize
    Switcher, // weston's Super+Tab brings the window back
    FrameResize, // the bottom right corner of the frame dragged outwards
};

struct StatesCase {
    const char *name;
    int scale; // the output's
    std::vector<Step> steps;
};

class WaylandWindowStates : public ::testing::TestWithParam<StatesCase> {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_TOOLS();
        for (const char *tool : { "weston", "weston-debug", "xwininfo" }) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << "not installed: " << tool;
        }
        if (!e2e::qtHasWayland())
            GTEST_SKIP() << "not installed: Qt's Wayland platform (qt6-wayland)";
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        ASSERT_TRUE(folder.isValid());
        // Larger than the output in device pixels at either scale.
        picture = e2e::writeCoordinatePicture(folder, QSize(1700, 1100));
        ASSERT_FALSE(picture.isEmpty());

        scale = GetParam().scale;
        // In logical pixels: the output's window is scale times as large.
        const QSize mode = scale == 1 ? QSize(1024, 768) : QSize(800, 500);
        weston = std::make_unique<WestonOutputs>(
            session, std::vector<WestonOutputs::OutputSetting> { { "X1", mode, scale } });
        ASSERT_TRUE(weston->started()) << weston->error().toStdString();
        output = weston->outputs().front().area;

        // weston shows a new window on the output under the pointer.
        ASSERT_TRUE(weston->movePointer(output.topLeft() + QPoint(40, 40)));
        program = std::make_unique<e2e::GroupProcess>(QStringLiteral(LUMARVO_BINARY),
            QStringList { picture }, weston->clientEnvironment(), folder.path());
        ASSERT_TRUE(waitForSize(startSize, e2e::startDeadlineMs));
        normalSize = startSize;
        // A press on the window gives it the keyboard (and weston's output
        // window the X server's).
        ASSERT_TRUE(pointAtPictureMiddle());
        session.click(weston->onScreen(windowMiddle()));
    }

    QPoint windowMiddle() const
    {
        return placement->position + QPoint(placement->size.width(), placement->size.height()) / 2;
    }
    bool pointAtPictureMiddle() const { return weston->movePointer(windowMiddle()); }

    // Waits until weston shows the window at that size (in logical pixels).
    ::testing::AssertionResult waitForSize(QSize size, int timeoutMs = e2e::deadlineMs)
    {
        const bool sized = waitFor(
            [&] {
                placement = weston->window(title);
                return !program->running() || (placement && placement->size == size);
            },
            timeoutMs);
        if (!program->running())
            return ::testing::AssertionFailure()
                << "the program ended: " << program->errors().toStdString();
        if (!sized)
            return ::testing::AssertionFailure()
                << "the window is not " << size.width() << " x " << size.height() << " but "
                << (placement ? std::to_string(placement->size.width()) + " x "
                               + std::to_string(placement->size.height())
                              : std::string("gone"));
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult waitUntilGone()
    {
        if (!waitFor([&] { return !program->running() || !weston->window(title); }))
            return ::testing::AssertionFailure() << "the window did not go";
        if (!program->running())
            return ::testing::AssertionFailure()
                << "the program ended: " << program->errors().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Drags the frame's bottom right corner outwards; the size weston gives
    // it is the new normal size.
    ::testing::AssertionResult resizeByTheFrame()
    {
        const QPoint corner = placement->position
            + QPoint(placement->size.width(), placement->size.height()) - QPoint(2, 2);
        if (!weston->movePointer(corner))
            return ::testing::AssertionFailure() << "weston did not take the pointer to the frame";
        const QPoint from = weston->onScreen(corner);
        const QSize before = normalSize;
        session.xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
        // The pointer goes on by a step at every look until the window
        // follows it (weston's resize has begun once the program has had
        // the press), then a few steps more.
        int steps = 0;
        const auto step = [&] {
            const QPoint p = from + QPoint(3, 2) * scale * ++steps;
            session.mouseMove(p);
            placement = weston->window(title);
            return !program->running() || (placement && placement->size != before);
        };
        const bool following = waitFor(step);
        for (int more = 0; following && more < 10; ++more)
            step();
        session.xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
        std::optional<QSize> last;
        // Grown, and no longer growing (the compositor's last configure).
        const bool grown = following && waitFor([&] {
            placement = weston->window(title);
            if (!program->running() || !placement)
                return !program->running();
            const QSize now = placement->size;
            const bool settled = last == now;
            last = now;
            return settled && now.width() > before.width() && now.height() > before.height();
        });
        if (!program->running())
            return ::testing::AssertionFailure()
                << "the program ended: " << program->errors().toStdString();
        if (!grown)
            return ::testing::AssertionFailure() << "the window did not grow by the frame";
        normalSize = placement->size;
        return ::testing::AssertionSuccess();
    }

    // The window on the X screen, in device pixels.
    QRect windowOnScreen() const
    {
        return QRect(weston->onScreen(placement->position), placement->size * scale);
    }

    e2e::XSession session { QSize(1800, 1200) };
    QTemporaryDir folder;
    QString picture;
    int scale = 1;
    std::unique_ptr<WestonOutputs> weston;
    QRect output; // on weston's desktop, logical pixels
    std::unique_ptr<e2e::GroupProcess> program;
    std::optional<WestonOutputs::Placement> placement;
    QSize normalSize;
};

TEST_P(WaylandWindowStates, EveryStepKeepsTheWindowAliveAtItsSize)
{
    bool maximized = false;
    for (Step step : GetParam().steps) {
        switch (step) {
        case Step::Enter:
        case Step::DoubleClick:
            if (step == Step::Enter) {
                session.key(QStringLiteral("Return"));
            } else {
                ASSERT_TRUE(pointAtPictureMiddle());
                session.doubleClick(weston->onScreen(windowMiddle()));
            }
            maximized = !maximized;
            ASSERT_TRUE(waitForSize(maximized ? output.size() : normalSize))
                << (maximized ? "maximized" : "restored");
            break;
        case Step::Escape:
            session.key(QStringLiteral("Escape"));
            ASSERT_TRUE(waitUntilGone());
            break;
        case Step::Switcher:
            session.xdotool(
                { QStringLiteral("keydown"), QStringLiteral("super"), QStringLiteral("key"),
                    QStringLiteral("Tab"), QStringLiteral("keyup"), QStringLiteral("super") });
            ASSERT_TRUE(waitForSize(maximized ? output.size() : normalSize)) << "back";
            break;
        case Step::FrameResize:
            ASSERT_TRUE(resizeByTheFrame());
            break;
        }
    }
    // The pointer off the edges: nothing of the window's own comes up there,
    // and weston's cursor is not drawn over them.
    ASSERT_TRUE(pointAtPictureMiddle());

    // The tall picture lies at the drawing area's corner: it covers the
    // whole output when maximized, the area inside the frame otherwise.
    const QRect window = windowOnScreen();
    const int frame = maximized ? 0 : framePixels * scale;
    const QRect area = window.adjusted(frame, frame, -frame, -frame);
    QStringList wrong;
    const bool covered = waitFor([&] {
        const QImage shot = session.screenshot();
        wrong = e2e::edgeMismatches(shot, area);
        if (!maximized && wrong.isEmpty() && e2e::edgeMismatches(shot, window).isEmpty())
            wrong << QStringLiteral("no frame around the picture area");
        return wrong.isEmpty();
    });
    const QString saved
        = session.saveScreenshot(QStringLiteral("wayland-states-%1").arg(GetParam().name));
    EXPECT_TRUE(covered) << wrong.join(QStringLiteral("; ")).toStdString() << "; screenshot "
                         << saved.toStdString();
    if (maximized) {
        EXPECT_EQ(window, QRect(weston->onScreen(output.topLeft()), output.size() * scale));
    }
    EXPECT_TRUE(program->running()) << program->errors().toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Steps, WaylandWindowStates, ::testing::Values(
    StatesCase{"Maximized",                  1, {Step::Enter}},
    StatesCase{"MaximizedOnAScaledOutput",   2, {Step::Enter}},
    StatesCase{"RestoredByEnter",            1, {Step::Enter, Step::Enter}},
    StatesCase{"RestoredOnAScaledOutput",    2, {Step::Enter, Step::Enter}},
    StatesCase{"RestoredByADoubleClick",     1, {Step::Enter, Step::DoubleClick}},
    StatesCase{"MaximizedAgain",             1, {Step::Enter, Step::Enter, Step::Enter}},
    StatesCase{"MinimizedAndBack",           1, {Step::Escape, Step::Switcher}},
    StatesCase{"MaximizedAfterAMinimize",    1, {Step::Escape, Step::Switcher, Step::Enter}},
    StatesCase{"MinimizedMaximizedAndBack",  1, {Step::Enter, Step::Escape, Step::Switcher,
                                                 Step::Enter}},
    StatesCase{"ResizedByTheFrame",          1, {Step::FrameResize}},
    StatesCase{"ResizedThenRestored",        1, {Step::FrameResize, Step::Enter, Step::Enter}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
