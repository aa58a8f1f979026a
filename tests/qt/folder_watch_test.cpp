// The folder watch under a running event loop: inotify's reports reach the
// callback, a burst of them comes as one call, calls come no closer than
// the interval, and a callback that cannot take a change is asked again.

#include "files/folder_watch.h"
#include "files/posix_file_system.h"

#include "../browse/temp_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs the event loop until the condition holds; false when it still does
// not after the deadline (which only bounds a hang).
bool processEventsUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(20s);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

constexpr auto interval = 100ms;

class FolderWatchTest : public testing::Test {
protected:
    FolderWatchTest()
        : watch(interval)
    {
        watch.watch({ folder.path() }, [this] {
            calls.push_back(clock.elapsed());
            return answer;
        });
        clock.start();
    }

    TempFolder folder;
    files::FolderWatch watch;
    QElapsedTimer clock;
    std::vector<qint64> calls; // when, in ms from the start
    bool answer = true;
};

TEST_F(FolderWatchTest, AFileCopiedInIsReported)
{
    folder.makeFile("new.jpg");
    EXPECT_TRUE(processEventsUntil([&] { return !calls.empty(); }));
}

TEST_F(FolderWatchTest, ABurstOfChangesComesAsOneCall)
{
    for (int i = 0; i < 200; ++i)
        watch.noteChange();
    ASSERT_TRUE(processEventsUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(watch.changePending()) << "nothing more is on its way";
}

TEST_F(FolderWatchTest, CallsComeNoCloserThanTheInterval)
{
    watch.noteChange();
    ASSERT_TRUE(processEventsUntil([&] { return calls.size() == 1; }));
    // Changes right after a call wait a whole interval.
    watch.noteChange();
    const qint64 first = clock.elapsed();
    ASSERT_TRUE(processEventsUntil([&] { return calls.size() == 2; }));
    EXPECT_GE(calls[1] - first, qint64(interval.count()) - 1);
    EXPECT_GE(calls[0], qint64(interval.count()) - 1) << "the first one waits too";
}

TEST_F(FolderWatchTest, ACallbackThatCannotTakeTheChangeIsAskedAgain)
{
    answer = false;
    watch.noteChange();
    ASSERT_TRUE(processEventsUntil([&] { return calls.size() == 1; }));
    answer = true;
    ASSERT_TRUE(processEventsUntil([&] { return calls.size() == 2; }));
    EXPECT_FALSE(watch.changePending());
}

TEST_F(FolderWatchTest, NothingWatchedNothingCalled)
{
    watch.watch({}, {});
    watch.noteChange();
    EXPECT_FALSE(watch.changePending());
}

// The real file system passes the same on to the model's callback.
TEST(PosixFolderWatch, ReportsAChangeOfTheListedFolder)
{
    TempFolder folder;
    files::PosixFileSystem files;
    int calls = 0;
    files.watchFolders({ folder.path() }, [&calls] {
        ++calls;
        return true;
    });
    folder.makeFolder("made");
    EXPECT_TRUE(processEventsUntil([&] { return calls > 0; }));
    files.watchFolders({}, {});
}

} // namespace
