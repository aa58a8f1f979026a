// The listed folder changing on disk while a picture is shown: the lists
// read it again when the file system reports the change, the shown
// picture's entry stays current (and listed while shown, when its file has
// gone), and the information line's position and count follow the list.

#include "app/form1.h"
#include "fakes.h"
#include "named_case.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using test_support::PrintTo;

// /pics: a.gif, b.gif, c.gif, d.gif and the subfolder /pics/sub; b.gif is
// shown (2 of 4).
class FolderChanges : public testing::Test {
protected:
    // Files and current folder must be in place before the form starts, since it lists them then.
    // The pictures a2.gif and e.gif are registered without files, so that a test can add the file
    // later and have it load. The record of loads is cleared last, leaving only those the test
    // itself causes.
    FolderChanges()
    {
        for (const char *name : { "a.gif", "b.gif", "c.gif", "d.gif", "a2.gif", "e.gif" })
            s.pictures.add(QString::fromLatin1(name), 40, 30);
        for (const char *name : { "a.gif", "b.gif", "c.gif", "d.gif" })
            s.files.addFile(QStringLiteral("/pics/") + QString::fromLatin1(name));
        s.files.addFolder(QStringLiteral("/pics/sub"));
        s.files.setCurrentFolder(QStringLiteral("/pics"));
        form = std::make_unique<Form1>(s.runtime);
        form->startUp();
        // Rows count from 0 and the information line from 1, so row 1 of four reads " 2 / 4".
        form->File1.setListIndex(1);
        form->ShowSelectedPicture();
        s.pictures.clearLoaded();
    }

    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < form->File1.ListCount(); ++i)
            names << form->File1.List(i);
        return names;
    }
    // The rows run from the root down to the open folder, then its subfolders: "/", "pics", "sub"
    // for /pics.
    QStringList folderRows() const
    {
        QStringList rows;
        for (const forms::DirEntry &entry : form->Dir1.entries())
            rows << entry.text;
        return rows;
    }
    // Gives the picture registered with the fake loader, for comparing with the one Image1 holds.
    forms::PicturePtr picture(const char *name) const
    {
        return s.pictures.pictures.value(QString::fromLatin1(name));
    }

    // Outlives the form, which is declared after it and ends its watch on these services when
    // destroyed.
    fakes::Services s;
    std::unique_ptr<Form1> form;
};

// The watch list holds exactly one folder at a time: moving to /pics/sub must drop the watch on
// /pics, not add a second.
TEST_F(FolderChanges, TheListedFolderIsWatchedWhereverTheListsGo)
{
    EXPECT_EQ(s.files.watched, QStringList { QStringLiteral("/pics") });
    form->Dir1.setPath(QStringLiteral("/pics/sub"));
    EXPECT_EQ(s.files.watched, QStringList { QStringLiteral("/pics/sub") });
    // The callback has to go along with the watch, or a later report would call into a destroyed
    // form.
    form.reset();
    EXPECT_TRUE(s.files.watched.isEmpty()) << "the window gone, nothing is watched";
    EXPECT_FALSE(s.files.watchChanged);
}

// A case runs in two stages: a change on disk with the state expected after it, then a key with
// the state expected after that. The second stage shows that stepping starts from the right entry
// once rows have shifted.
struct ChangeCase {
    const char *name;
    std::function<void(fakes::FileSystem &)> change;
    QStringList listed; // the file list after the change
    int listIndex; // its current entry: b.gif's place
    const char *information; // the information line after the change
    int16_t key; // then this key
    const char *loaded; // loads this file (none when null)
    QStringList listedAfterKey;
    int listIndexAfterKey;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from FolderChanges.
class FolderChangesWhileShown : public FolderChanges,
                                public testing::WithParamInterface<ChangeCase> { };

TEST_P(FolderChangesWhileShown, TheListFollowsAndTheShownPictureStays)
{
    const ChangeCase &c = GetParam();
    // This alters only the fake disk; the lists learn of it from reportChange(), which returns
    // true when the change was taken.
    c.change(s.files);
    EXPECT_TRUE(s.files.reportChange());

    EXPECT_EQ(listed(), c.listed);
    // The index follows the name, not the row number: with a2.gif added before it, b.gif moves
    // from 1 to 2 and the line reads " 3 / 5".
    EXPECT_EQ(form->File1.ListIndex(), c.listIndex);
    EXPECT_EQ(form->File1.FileName(), QStringLiteral("b.gif"));
    EXPECT_EQ(form->Image1.Picture(), picture("b.gif")) << "the picture shown stays";
    EXPECT_EQ(form->Label1.Caption(), QString::fromUtf8(c.information));
    EXPECT_EQ(form->Label2.Caption(), QStringLiteral("/pics/b.gif"));
    EXPECT_TRUE(s.pictures.loaded().isEmpty()) << "nothing is loaded again";
    EXPECT_TRUE(s.messages.shown.empty());

    // When b.gif has gone, leaving it also drops its row: Space goes to c.gif, which was at index
    // 2 and ends at 1, while BackSpace goes to a.gif, which stays at 0.
    form->HandleHotKey(c.key);
    EXPECT_EQ(s.pictures.loaded(),
        c.loaded ? QStringList { QString::fromLatin1(c.loaded) } : QStringList {});
    EXPECT_EQ(listed(), c.listedAfterKey);
    EXPECT_EQ(form->File1.ListIndex(), c.listIndexAfterKey);
    EXPECT_TRUE(s.messages.shown.empty()) << "no step lands on a file that has gone";
}

const QStringList abcd { "a.gif", "b.gif", "c.gif", "d.gif" };

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FolderChangesWhileShown, testing::Values(
    ChangeCase{"FileAddedBefore",
        [](fakes::FileSystem &fs) { fs.addFile(QStringLiteral("/pics/a2.gif")); },
        {"a.gif", "a2.gif", "b.gif", "c.gif", "d.gif"}, 2, " 3 / 5 [ 40 | 30 px]",
        vk::BackSpace, "a2.gif", {"a.gif", "a2.gif", "b.gif", "c.gif", "d.gif"}, 1},
    ChangeCase{"FileAddedAfter",
        [](fakes::FileSystem &fs) { fs.addFile(QStringLiteral("/pics/e.gif")); },
        {"a.gif", "b.gif", "c.gif", "d.gif", "e.gif"}, 1, " 2 / 5 [ 40 | 30 px]",
        vk::Space, "c.gif", {"a.gif", "b.gif", "c.gif", "d.gif", "e.gif"}, 2},
    ChangeCase{"OtherFileRemoved",
        [](fakes::FileSystem &fs) { fs.removeFile(QStringLiteral("/pics/a.gif")); },
        {"b.gif", "c.gif", "d.gif"}, 0, " 1 / 3 [ 40 | 30 px]",
        vk::Space, "c.gif", {"b.gif", "c.gif", "d.gif"}, 1},
    // The shown file's entry stays while it is current, and goes when
    // the next step leaves it.
    ChangeCase{"ShownFileRemovedThenSpace",
        [](fakes::FileSystem &fs) { fs.removeFile(QStringLiteral("/pics/b.gif")); },
        abcd, 1, " 2 / 4 [ 40 | 30 px]",
        vk::Space, "c.gif", {"a.gif", "c.gif", "d.gif"}, 1},
    ChangeCase{"ShownFileRemovedThenBackSpace",
        [](fakes::FileSystem &fs) { fs.removeFile(QStringLiteral("/pics/b.gif")); },
        abcd, 1, " 2 / 4 [ 40 | 30 px]",
        vk::BackSpace, "a.gif", {"a.gif", "c.gif", "d.gif"}, 0},
    ChangeCase{"ShownFileRemovedAndCopiedInAgain",
        [](fakes::FileSystem &fs) {
            // Both steps happen before the single report, so the list sees only the end state. The
            // file exists again, and its row therefore survives the next step: all four stay and
            // c.gif is at 2.
            fs.removeFile(QStringLiteral("/pics/b.gif"));
            fs.addFile(QStringLiteral("/pics/b.gif"));
        },
        abcd, 1, " 2 / 4 [ 40 | 30 px]",
        vk::Space, "c.gif", abcd, 2},
    ChangeCase{"FileOfAnotherKindAdded",
        [](fakes::FileSystem &fs) { fs.addFile(QStringLiteral("/pics/notes.txt")); },
        abcd, 1, " 2 / 4 [ 40 | 30 px]",
        vk::Space, "c.gif", abcd, 2}),
    [](const testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(FolderChanges, AChangeThatLeavesTheListsAsTheyWereTellsTheViewsNothing)
{
    // The observers are attached after start-up, so only notices caused by the change are counted.
    // The file list's pattern leaves notes.txt out, so the re-read finds the same rows.
    int notices = 0;
    form->File1.observe([&notices](forms::Element &, forms::Property) { ++notices; });
    form->Dir1.observe([&notices](forms::Element &, forms::Property) { ++notices; });
    const QString information = form->Label1.Caption();
    s.files.addFile(QStringLiteral("/pics/notes.txt"));
    EXPECT_TRUE(s.files.reportChange());
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(form->Label1.Caption(), information);
}

TEST_F(FolderChanges, TheFolderListFollowsSubfoldersMadeAndRemoved)
{
    EXPECT_EQ(folderRows(), (QStringList { "/", "pics", "sub" }));
    s.files.addFolder(QStringLiteral("/pics/new"));
    EXPECT_TRUE(s.files.reportChange());
    // The new folder takes its sorted place before "sub" rather than the end.
    EXPECT_EQ(folderRows(), (QStringList { "/", "pics", "new", "sub" }));
    EXPECT_EQ(form->Dir1.Path(), QStringLiteral("/pics"));

    s.files.folderSet.erase(QStringLiteral("/pics/sub"));
    EXPECT_TRUE(s.files.reportChange());
    EXPECT_EQ(folderRows(), (QStringList { "/", "pics", "new" }));
    EXPECT_EQ(form->Image1.Picture(), picture("b.gif"))
        << "the folder list's re-read opens nothing";
}

// The hook runs in the middle of the load, adds a file and offers the change there. It must be
// refused, or the position and count could shift under the load's remaining steps.
TEST_F(FolderChanges, DuringALoadTheChangeWaitsForItsEnd)
{
    bool taken = true;
    s.pictures.onLoad = [&](const QString &) {
        s.files.addFile(QStringLiteral("/pics/e.gif"));
        taken = s.files.reportChange();
    };
    form->HandleHotKey(vk::Space);
    EXPECT_FALSE(taken) << "the load's own steps read the list unchanged";
    EXPECT_EQ(form->File1.ListCount(), 4);
    // Space moved from b.gif to c.gif, and the count is still the 4 from before the file was
    // added.
    EXPECT_EQ(form->Label1.Caption(), QStringLiteral(" 3 / 4 [ 40 | 30 px]"));

    // The hook refers to the local variable taken, so it is removed before the change is offered
    // again.
    s.pictures.onLoad = nullptr;
    EXPECT_TRUE(s.files.reportChange()) << "offered again, it is taken";
    EXPECT_EQ(form->File1.ListCount(), 5);
    EXPECT_EQ(form->File1.FileName(), QStringLiteral("c.gif"));
    // The position stays 3 because e.gif sorts after c.gif; only the count grows.
    EXPECT_EQ(form->Label1.Caption(), QStringLiteral(" 3 / 5 [ 40 | 30 px]"));
}

TEST_F(FolderChanges, AFolderThatCannotBeReadAnyMoreLeavesTheListsAsTheyWere)
{
    const QStringList rows = folderRows();
    s.files.unreadable.insert(QStringLiteral("/pics"));
    // The report counts as taken even though the folder can't be read; the failed re-read keeps
    // the old rows and the current entry.
    EXPECT_TRUE(s.files.reportChange());
    EXPECT_EQ(listed(), abcd);
    EXPECT_EQ(form->File1.ListIndex(), 1);
    EXPECT_EQ(folderRows(), rows);
    EXPECT_TRUE(s.messages.shown.empty()) << "nothing the user asked for failed";
}

// The lines describe a picture of the folder listed before: the new
// folder's changes do not rewrite them.
TEST_F(FolderChanges, TheLinesOfAPictureOfAnotherFolderStayAsTheyAre)
{
    form->Dir1.setPath(QStringLiteral("/pics/sub"));
    // Read after the move to /pics/sub, so the comparison below covers the change alone.
    const QString information = form->Label1.Caption();
    s.files.addFile(QStringLiteral("/pics/sub/e.gif"));
    EXPECT_TRUE(s.files.reportChange());
    EXPECT_EQ(form->File1.ListCount(), 1);
    EXPECT_EQ(form->Label1.Caption(), information);
    EXPECT_EQ(form->Label2.Caption(), QStringLiteral("/pics/b.gif"));
}

} // namespace
