// The window's states under GNOME's own compositor, mutter, headless (one
// virtual monitor, 1280 x 800): keys come through mutter's remote-desktop
// interface, and the program's Wayland protocol log tells what mutter
// configured and what size the program answered with. Maximize and restore
// (Enter), minimize (Escape) and back by mutter's Alt+Escape, a resize by
// mutter's keyboard resize (Alt+F8): each ends with the program alive, its
// window at the size mutter configured (the whole monitor when maximized),
// and no protocol error.

#include "coordinate_picture.h"
#include "group_process.h"
#include "mutter_session.h"
#include "named_case.h"
#include "x_session.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

using e2e::ProtocolLog;
using e2e::waitFor;
using test_support::PrintTo;

const QSize startSize(539, 298); // 8085 x 4470 twips

// X keysyms.
constexpr uint32_t keyReturn = 0xff0d, keyEscape = 0xff1b, keyRight = 0xff53, keyDown = 0xff54,
                   keyF8 = 0xffc5, keyShift = 0xffe1, keyAlt = 0xffe9;

enum class Step {
    Enter, // maximize or restore
    Escape, // minimize
    Cycle, // mutter's Alt+Escape brings the window back
    KeyboardResize, // mutter's Alt+F8, then the arrows and Enter
};

struct MutterCase {
    const char *name;
    std::vector<Step> steps;
};

class MutterWindowStates : public ::testing::TestWithParam<MutterCase> {
protected:
    void SetUp() override
    {
        if (!e2e::qtHasWayland())
            GTEST_SKIP() << "not installed: Qt's Wayland platform (qt6-wayland)";
        mutter = std::make_unique<e2e::MutterSession>();
        if (!mutter->missing().isEmpty())
            GTEST_SKIP() << mutter->error().toStdString();
        ASSERT_TRUE(mutter->started()) << mutter->error().toStdString();
        ASSERT_TRUE(folder.isValid());
        const QString picture = e2e::writeCoordinatePicture(folder, QSize(1400, 900));
        ASSERT_FALSE(picture.isEmpty());
        log = mutter->scratchPath(QStringLiteral("program.log"));
        program = std::make_unique<e2e::GroupProcess>(QStringLiteral(LUMARVO_BINARY),
            QStringList { picture }, mutter->clientEnvironment(), folder.path(), log);
        ASSERT_TRUE(atSize(startSize, e2e::startDeadlineMs));
        normalSize = startSize;
        // mutter's seat has the virtual keyboard from its first key on.
        ASSERT_TRUE(waitFor([&] {
            mutter->keys({ keyShift });
            return ProtocolLog(log).keyboard;
        })) << "no keyboard";
        ASSERT_TRUE(waitFor([&] { return ProtocolLog(log).keyboardFocus; })) << "no keyboard focus";
    }

    // Waits until mutter's last configure is answered with a window of that
    // size, the program alive and no protocol error logged.
    ::testing::AssertionResult atSize(QSize size, int timeoutMs = e2e::deadlineMs)
    {
        std::optional<ProtocolLog> seen;
        const bool sized = waitFor(
            [&] {
                seen.emplace(log);
                return !program->running() || !seen->protocolError.isEmpty()
                    || (seen->ackedIt && seen->geometry == size);
            },
            timeoutMs);
        if (!seen->protocolError.isEmpty())
            return ::testing::AssertionFailure() << seen->protocolError.toStdString();
        if (!program->running())
            return ::testing::AssertionFailure() << "the program ended";
        if (!sized)
            return ::testing::AssertionFailure()
                << "the window is not " << size.width() << " x " << size.height() << " but "
                << (seen->geometry ? std::to_string(seen->geometry->width()) + " x "
                               + std::to_string(seen->geometry->height())
                                   : std::string("none"));
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<e2e::MutterSession> mutter;
    QTemporaryDir folder;
    QString log;
    std::unique_ptr<e2e::GroupProcess> program;
    QSize normalSize;
};

TEST_P(MutterWindowStates, EveryStepKeepsTheWindowAliveAtItsSize)
{
    bool maximized = false;
    for (Step step : GetParam().steps) {
        switch (step) {
        case Step::Enter:
            ASSERT_TRUE(mutter->keys({ keyReturn }));
            maximized = !maximized;
            ASSERT_TRUE(atSize(maximized ? mutter->monitor() : normalSize))
                << (maximized ? "maximized" : "restored");
            if (maximized) {
                EXPECT_EQ(ProtocolLog(log).lastConfigureSize, mutter->monitor());
            }
            break;
        case Step::Escape: {
            const int before = ProtocolLog(log).minimizeRequests;
            ASSERT_TRUE(mutter->keys({ keyEscape }));
            // Minimized, the window loses the keyboard. mutter lets a
            // minimize go while it still animates the window's mapping:
            // Escape is pressed again (every half second) until it has gone.
            int looks = 0;
            ASSERT_TRUE(waitFor([&] {
                const ProtocolLog seen(log);
                if (seen.minimizeRequests > before && !seen.keyboardFocus)
                    return true;
                if (++looks % 16 == 0)
                    mutter->keys({ keyEscape });
                return false;
            })) << "not minimized";
            break;
        }
        case Step::Cycle:
            ASSERT_TRUE(mutter->keys({ keyAlt, keyEscape }));
            ASSERT_TRUE(waitFor([&] { return ProtocolLog(log).keyboardFocus; }))
                << "mutter did not bring the window back";
            ASSERT_TRUE(atSize(maximized ? mutter->monitor() : normalSize)) << "back";
            break;
        case Step::KeyboardResize: {
            // The resize has begun once mutter has taken the keyboard from
            // the window, and ends when it gives it back; an arrow picks the
            // edge it moves, the next ones move that edge.
            ASSERT_TRUE(mutter->keys({ keyAlt, keyF8 }));
            ASSERT_TRUE(waitFor([&] { return !ProtocolLog(log).keyboardFocus; }))
                << "mutter's keyboard resize did not begin";
            for (uint32_t arrow : { keyRight, keyDown }) {
                for (int i = 0; i < 6; ++i)
                    ASSERT_TRUE(mutter->keys({ arrow }));
            }
            ASSERT_TRUE(mutter->keys({ keyReturn }));
            // The window takes the size mutter configured last (mutter
            // counts each step from the size the window had when it was
            // asked, so quick steps add up only as far as the window kept up).
            ASSERT_TRUE(waitFor([&] {
                const ProtocolLog seen(log);
                return seen.keyboardFocus && seen.ackedIt && seen.geometry
                    && seen.geometry == seen.lastConfigureSize
                    && seen.geometry->width() >= normalSize.width()
                    && seen.geometry->height() >= normalSize.height()
                    && seen.geometry != normalSize;
            })) << "the window did not take a larger size from mutter's resize";
            normalSize = *ProtocolLog(log).geometry;
            ASSERT_TRUE(atSize(normalSize));
            break;
        }
        }
    }
    EXPECT_TRUE(program->running());
    EXPECT_TRUE(ProtocolLog(log).protocolError.isEmpty())
        << ProtocolLog(log).protocolError.toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Steps, MutterWindowStates, ::testing::Values(
    MutterCase{"Maximized",               {Step::Enter}},
    MutterCase{"Restored",                {Step::Enter, Step::Enter}},
    MutterCase{"MaximizedAgain",          {Step::Enter, Step::Enter, Step::Enter}},
    MutterCase{"MinimizedAndBack",        {Step::Escape, Step::Cycle}},
    MutterCase{"MaximizedAfterAMinimize", {Step::Escape, Step::Cycle, Step::Enter}},
    MutterCase{"MinimizedWhileMaximized", {Step::Enter, Step::Escape, Step::Cycle, Step::Enter}},
    MutterCase{"ResizedByMutter",         {Step::KeyboardResize}},
    MutterCase{"ResizedThenRestored",     {Step::KeyboardResize, Step::Enter, Step::Enter}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
