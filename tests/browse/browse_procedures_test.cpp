// Dir1_Change and Drive1_Change over the in-memory file system: the order of
// the nested steps, the missing-drive message and the drive list set back.

#include "app/form1.h"
#include "fakes.h"

#include <gtest/gtest.h>

namespace {

const QString missingDriveTitle
    = QStringLiteral("Супер Критическая Ошибка - можно идти и вешаться !");

class BrowseProcedures : public testing::Test {
protected:
    BrowseProcedures()
    {
        s.files.addFile(QStringLiteral("/pics/a.gif"));
        s.files.addFile(QStringLiteral("/pics/holiday/sea.jpg"));
        s.files.addDrive(QStringLiteral("a:"), QStringLiteral("/a"));
        s.files.addFile(QStringLiteral("/a/scan.bmp"));
        s.files.setCurrentFolder(QStringLiteral("/pics"));
        s.files.calls.clear();
    }

    void start()
    {
        form = std::make_unique<Form1>(s.runtime);
        form->startUp();
        // A picture other than the icon, to see File1_PathChange replace it.
        form->Image1.setPicture(s.pictures.add(QStringLiteral("shown.gif"), 20, 10));
    }

    // Each folder change, as the file system saw it, with the moment the
    // file list was read marked in between.
    void traceFileListReads()
    {
        form->File1.PathChange = [this] {
            s.files.calls << QStringLiteral("list ") + form->File1.Path();
            form->File1_PathChange();
        };
    }

    fakes::Services s;
    std::unique_ptr<Form1> form;
};

TEST_F(BrowseProcedures, OpeningAFolderMakesItCurrentBeforeTheFileListReadsIt)
{
    start();
    traceFileListReads();

    form->Dir1.setPath(QStringLiteral("/pics/holiday"));

    EXPECT_EQ(s.files.calls, (QStringList { "cd /pics/holiday", "list /pics/holiday" }));
    EXPECT_EQ(s.files.current, "/pics/holiday");
    EXPECT_EQ(form->File1.Path(), "/pics/holiday");
    ASSERT_EQ(form->File1.ListCount(), 1);
    EXPECT_EQ(form->File1.List(0), "sea.jpg");
    EXPECT_EQ(form->Image1.Picture(), form->Icon()) << "File1_PathChange shows the window icon";
}

TEST_F(BrowseProcedures, PickingAReachableDriveMovesEverythingThere)
{
    start();
    traceFileListReads();

    form->Drive1.setDrive(QStringLiteral("a:"));

    EXPECT_EQ(s.files.calls, (QStringList { "cd /a", "list /a", "drive a:" }));
    EXPECT_EQ(form->Dir1.Path(), "/a");
    EXPECT_EQ(form->File1.Path(), "/a");
    EXPECT_EQ(form->File1.List(0), "scan.bmp");
    EXPECT_EQ(s.files.current, "/a");
    EXPECT_EQ(s.files.currentDrive, "a:");
    EXPECT_EQ(form->Image1.Picture(), form->Icon());
    EXPECT_TRUE(s.messages.shown.empty());
}

TEST_F(BrowseProcedures, PickingADriveGoesToTheFolderLastCurrentThere)
{
    s.files.addFolder(QStringLiteral("/a/old"));
    s.files.folderOfDrive.insert(QStringLiteral("a:"), QStringLiteral("/a/old"));
    start();

    form->Drive1.setDrive(QStringLiteral("a:"));
    EXPECT_EQ(form->Dir1.Path(), "/a/old");
    EXPECT_EQ(s.files.current, "/a/old");

    form->Drive1.setDrive(QStringLiteral("/"));
    EXPECT_EQ(form->Dir1.Path(), "/pics") << "the root drive's own current folder";
    EXPECT_EQ(s.files.current, "/pics");
    EXPECT_EQ(s.files.currentDrive, "/");
}

TEST_F(BrowseProcedures, AMissingDriveIsReportedAndTheDriveListSetBack)
{
    s.files.goneDrives.insert(QStringLiteral("a:"));
    start();
    traceFileListReads();
    std::vector<QString> drivesSeen;
    form->Drive1.Change = [&] {
        drivesSeen.push_back(form->Drive1.Drive());
        form->Drive1_Change();
    };
    QString driveWhileMessageShown;
    s.messages.onShow
        = [&](const fakes::Message &) { driveWhileMessageShown = form->Drive1.Drive(); };

    form->Drive1.setDrive(QStringLiteral("a:"));

    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].text, QStringLiteral("Диск A:\r\nотсутствует."));
    EXPECT_EQ(s.messages.shown[0].title, missingDriveTitle);
    EXPECT_EQ(driveWhileMessageShown, "a:");
    // Set back to the folder list's drive, which runs Drive1_Change once more.
    EXPECT_EQ(drivesSeen, (std::vector<QString> { "a:", "/" }));
    EXPECT_EQ(form->Drive1.Drive(), "/");
    EXPECT_EQ(form->Dir1.Path(), "/pics");
    EXPECT_EQ(form->File1.Path(), "/pics");
    EXPECT_EQ(s.files.current, "/pics");
    EXPECT_EQ(s.files.calls, QStringList { "drive /" }) << "nothing moved to the missing drive";
}

// The folder list reached the new drive, but the drive itself then failed:
// the message comes all the same and the drive list is set from the folder
// list, which is on the new drive by then, so no second run.
TEST_F(BrowseProcedures, ADriveThatFailsOnlyWhenMadeCurrentIsReportedAndKept)
{
    class DriveRefusingFileSystem : public fakes::FileSystem {
    public:
        void setCurrentDrive(const QString &) override
        {
            throw forms::RuntimeError(QStringLiteral("Устройство не готово"));
        }
    };
    DriveRefusingFileSystem refusing;
    refusing.driveList = s.files.driveList;
    refusing.folderSet = s.files.folderSet;
    refusing.filesByFolder = s.files.filesByFolder;
    refusing.current = QStringLiteral("/pics");
    forms::Runtime runtime = s.runtime;
    runtime.files = &refusing;
    Form1 f(runtime);
    f.startUp();
    int runs = 0;
    f.Drive1.Change = [&] {
        ++runs;
        f.Drive1_Change();
    };

    f.Drive1.setDrive(QStringLiteral("a:"));

    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].text, QStringLiteral("Диск A:\r\nотсутствует."));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f.Drive1.Drive(), "a:");
    EXPECT_EQ(f.Dir1.Path(), "/a");
    EXPECT_EQ(refusing.current, "/a");
}

TEST_F(BrowseProcedures, WhenBothDrivesAreGoneTheSecondRunReportsAndStops)
{
    s.files.goneDrives.insert(QStringLiteral("a:"));
    start();
    s.files.goneDrives.insert(QStringLiteral("/"));

    form->Drive1.setDrive(QStringLiteral("a:"));

    ASSERT_EQ(s.messages.shown.size(), 2u);
    EXPECT_EQ(s.messages.shown[0].text, QStringLiteral("Диск A:\r\nотсутствует."));
    EXPECT_EQ(s.messages.shown[1].text, QStringLiteral("Диск /\r\nотсутствует."));
    EXPECT_EQ(form->Drive1.Drive(), "/");
    EXPECT_EQ(form->Dir1.Path(), "/pics");
}

// Dir1_Change runs outside any guard; when the file list cannot read the
// folder after it was made current, the lists and the current folder all
// stay on the old folder and the failure goes on to the presenter.
TEST_F(BrowseProcedures, AFolderTheFileListCannotReadLeavesAllOnTheOldFolder)
{
    class FilesRefusingFileSystem : public fakes::FileSystem {
    public:
        std::vector<forms::FolderEntry> files(const QString &folder) const override
        {
            if (folder == QStringLiteral("/pics/holiday"))
                throw forms::RuntimeError(QStringLiteral("Нет доступа к папке: ") + folder);
            return fakes::FileSystem::files(folder);
        }
    };
    FilesRefusingFileSystem refusing;
    refusing.folderSet = s.files.folderSet;
    refusing.filesByFolder = s.files.filesByFolder;
    refusing.current = QStringLiteral("/pics");
    forms::Runtime runtime = s.runtime;
    runtime.files = &refusing;
    Form1 f(runtime);
    f.startUp();
    f.File1.setListIndex(0);

    EXPECT_THROW(f.Dir1.setPath(QStringLiteral("/pics/holiday")), forms::RuntimeError);

    EXPECT_EQ(refusing.calls, (QStringList { "cd /pics/holiday", "cd /pics" }));
    EXPECT_EQ(refusing.current, "/pics");
    EXPECT_EQ(f.Dir1.Path(), "/pics");
    EXPECT_EQ(f.File1.Path(), "/pics");
    EXPECT_EQ(f.File1.FileName(), "a.gif");

    // And the lists still work.
    refusing.addFile(QStringLiteral("/pics/other/b.gif"));
    f.Dir1.setPath(QStringLiteral("/pics/other"));
    EXPECT_EQ(refusing.current, "/pics/other");
    EXPECT_EQ(f.File1.List(0), "b.gif");
}

TEST_F(BrowseProcedures, AnUnreadableFolderIsRefusedBeforeAnythingMoves)
{
    s.files.unreadable.insert(QStringLiteral("/pics/holiday"));
    start();

    EXPECT_THROW(form->Dir1.setPath(QStringLiteral("/pics/holiday")), forms::RuntimeError);
    EXPECT_TRUE(s.files.calls.isEmpty());
    EXPECT_EQ(form->Dir1.Path(), "/pics");
    EXPECT_EQ(form->File1.Path(), "/pics");
}

// Whatever the order of drive and folder changes, the current folder is the
// one the file list shows, so a bare name opens the listed file.
TEST_F(BrowseProcedures, TheCurrentFolderFollowsTheListsThroughAnySequence)
{
    s.files.goneDrives.insert(QStringLiteral("z:"));
    s.files.addDrive(QStringLiteral("z:"), QStringLiteral("/z"));
    start();
    const auto check = [&](const char *step) {
        EXPECT_EQ(s.files.current, form->File1.Path()) << step;
        EXPECT_EQ(form->Dir1.Path(), form->File1.Path()) << step;
    };
    form->Dir1.setPath(QStringLiteral("/pics/holiday"));
    check("folder");
    form->Drive1.setDrive(QStringLiteral("a:"));
    check("drive a:");
    form->Drive1.setDrive(QStringLiteral("z:"));
    check("missing drive z:");
    form->Drive1.setDrive(QStringLiteral("/"));
    check("back to /");
    EXPECT_EQ(form->Dir1.Path(), "/pics/holiday");
    form->Dir1.setPath(QStringLiteral("/"));
    check("root");
}

} // namespace
