// The program on Wayland beside two outputs of another scale (weston's X11
// backend: the left output at scale 1, the right one at scale 2): started on
// either, or moved from one to the other with weston's own Super + drag, it
// shows a picture at 100 % one picture pixel per device pixel of the output
// it is on.

#include "checkerboard.h"
#include "group_process.h"
#include "named_case.h"
#include "weston_outputs.h"
#include "x_session.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

namespace {

using e2e::waitFor;
using e2e::WestonOutputs;
using test_support::PrintTo;

constexpr int framePixels = 4; // the 60-twip sizing frame
const QString title = QStringLiteral("lumarvo");

struct OutputsCase {
    const char *name;
    int startOn; // the index of the output the program starts on
    std::optional<int> moveTo; // the output it is then moved to
};

class TwoOutputs : public ::testing::TestWithParam<OutputsCase> {
protected:
    void SetUp() override
    {
        LUMARVO_E2E_REQUIRE_TOOLS();
        if (!e2e::qtHasWayland())
            GTEST_SKIP() << "not installed: Qt's Wayland platform (qt6-wayland)";
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        weston = std::make_unique<WestonOutputs>(session);
        if (weston->error().startsWith(QStringLiteral("not installed")))
            GTEST_SKIP() << weston->error().toStdString();
        ASSERT_TRUE(weston->started()) << weston->error().toStdString();
        ASSERT_TRUE(folder.isValid());
        picture = e2e::writeCheckerboard(folder);
        ASSERT_FALSE(picture.isEmpty());
    }

    const WestonOutputs::Output &output(int index) const { return weston->outputs().at(index); }

    // Starts the program with the pointer near the output's corner (weston
    // shows a new window on the output under the pointer) and waits until
    // its window is shown there alone.
    ::testing::AssertionResult startOn(int index)
    {
        const WestonOutputs::Output &o = output(index);
        if (!weston->movePointer(o.area.topLeft() + QPoint(40, 40)))
            return ::testing::AssertionFailure()
                << "weston has no pointer on " << o.name.toStdString();
        program = std::make_unique<e2e::GroupProcess>(QStringLiteral(LUMARVO_BINARY),
            QStringList { picture }, weston->clientEnvironment(), folder.path());
        if (!waitFor([&] { return onlyOn(o.name) || !program->running(); }, e2e::startDeadlineMs))
            return ::testing::AssertionFailure()
                << "no window came up on " << o.name.toStdString() << " alone"
                << (placement ? " (it is at " + std::to_string(placement->position.x()) + ", "
                               + std::to_string(placement->position.y()) + " on "
                               + placement->outputs.join(QLatin1Char(' ')).toStdString() + ")"
                              : std::string());
        if (!program->running())
            return ::testing::AssertionFailure()
                << "the program ended: " << program->errors().toStdString();
        return ::testing::AssertionSuccess();
    }

    bool onlyOn(const QString &name)
    {
        placement = weston->window(title);
        return placement && placement->outputs == QStringList { name };
    }

    // Drags the window by the point `grip` pixels from its left edge (and
    // 150 down) so that its left edge goes to x, and waits until weston has
    // it there. The point pressed and the point released must lie on one
    // output.
    ::testing::AssertionResult dragLeftEdgeTo(int x, int grip)
    {
        const QPoint from = placement->position + QPoint(grip, 150);
        if (!weston->superDrag(from, from + QPoint(x - placement->position.x(), 0)))
            return ::testing::AssertionFailure() << "weston did not take the pointer to the window";
        if (!waitFor([&] {
                placement = weston->window(title);
                return placement && placement->position.x() == x;
            }))
            return ::testing::AssertionFailure()
                << "the window did not move to " << x << " (it is at "
                << (placement ? placement->position.x() : -1) << ")";
        return ::testing::AssertionSuccess();
    }

    // Moves the 539-pixel-wide window from its output onto the other one in
    // two drags: across the edge between them by a point on the output it
    // is on, then wholly onto the other by a point on that one.
    ::testing::AssertionResult moveTo(int index)
    {
        const int edge = output(1).area.left(); // where the scaled output begins
        const bool rightwards = index == 1;
        auto across
            = rightwards ? dragLeftEdgeTo(edge - 340, 300) : dragLeftEdgeTo(edge - 260, 300);
        if (!across)
            return across;
        auto onto = rightwards ? dragLeftEdgeTo(edge + 100, 440)
                               : dragLeftEdgeTo(output(0).area.left() + 150, 200);
        if (!onto)
            return onto;
        const QString name = output(index).name;
        if (!waitFor([&] { return onlyOn(name); }))
            return ::testing::AssertionFailure()
                << "weston does not show the window on " << name.toStdString() << " alone";
        return ::testing::AssertionSuccess();
    }

    e2e::XSession session { QSize(2560, 1300) };
    std::unique_ptr<WestonOutputs> weston;
    QTemporaryDir folder;
    QString picture;
    std::unique_ptr<e2e::GroupProcess> program;
    std::optional<WestonOutputs::Placement> placement;
};

TEST_P(TwoOutputs, APictureAtItsNaturalSizeTakesOneDevicePixelPerPixelOfItsOutput)
{
    const OutputsCase &c = GetParam();
    ASSERT_TRUE(startOn(c.startOn));
    const int on = c.moveTo.value_or(c.startOn);
    if (c.moveTo) {
        ASSERT_TRUE(moveTo(*c.moveTo));
    }
    // The pointer off the window, on the other output: nothing of the
    // window's own opens over the picture.
    const WestonOutputs::Output &other = output(1 - on);
    ASSERT_TRUE(weston->movePointer(other.area.topLeft() + QPoint(40, 40)));

    const WestonOutputs::Output &o = output(on);
    QStringList wrong;
    QImage shot;
    const bool shown = waitFor([&] {
        const QPoint origin
            = weston->onScreen(placement->position) + QPoint(framePixels, framePixels) * o.scale;
        shot = session.screenshot();
        wrong = e2e::checkerboardMismatches(shot, origin, o.scale);
        return wrong.isEmpty();
    });
    const QString saved = session.saveScreenshot(QStringLiteral("wayland-outputs-%1").arg(c.name));
    EXPECT_TRUE(shown) << "on " << o.name.toStdString() << " (scale " << o.scale
                       << "): " << wrong.join(QStringLiteral("; ")).toStdString() << "; screenshot "
                       << saved.toStdString();
    EXPECT_TRUE(program->running());
}

INSTANTIATE_TEST_SUITE_P(Outputs, TwoOutputs,
    ::testing::Values(OutputsCase { "StartedOnTheScaledOutput", 1, std::nullopt },
        OutputsCase { "StartedOnThePlainOutput", 0, std::nullopt },
        OutputsCase { "MovedOntoTheScaledOutput", 0, 1 },
        OutputsCase { "MovedOntoThePlainOutput", 1, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
