// The drive, folder and file lists on their own, over the in-memory file
// system: what they list, in which order, and what a failure leaves.

#include "app/form1.h"
#include "fakes.h"

#include <gtest/gtest.h>

namespace {

// Exercises the form's drive, folder and file lists directly, over a fake file system held in
// memory. Each test fills that file system first and then builds a Form1, because the lists read
// their contents while the form is constructed; later changes show only after a reread or a new
// path. Many tests replace the form's event handlers with counters or with nothing, so that one
// list is seen without the others following it. The last test keeps the form's own handlers, since
// the message it expects comes through them.
class ListModel : public testing::Test {
protected:
    ListModel()
    {
        s.files.addFolder(QStringLiteral("/pics"));
        // Must precede building the form, whose lists start in the current folder.
        s.files.setCurrentFolder(QStringLiteral("/pics"));
        s.files.calls.clear();
    }

    // Gathers the rows in display order, so comparing the result checks the sorting as well as the
    // contents.
    QStringList listed(const forms::FileList &list) const
    {
        QStringList names;
        for (int i = 0; i < list.ListCount(); ++i)
            names << list.List(i);
        return names;
    }

    fakes::Services s;
};

TEST_F(ListModel, FileListTakesMatchingFilesHiddenOnesTooSortedWithoutCase)
{
    // Added out of order and in mixed case: a sort by character code would put "Photo.JPEG" before
    // "b.GIF".
    s.files.addFile(QStringLiteral("/pics/b.GIF"));
    s.files.addFile(QStringLiteral("/pics/Photo.JPEG"));
    s.files.addFile(QStringLiteral("/pics/.secret.jpg"), true);
    s.files.addFile(QStringLiteral("/pics/A.bmp"));
    s.files.addFile(QStringLiteral("/pics/notes.txt"));
    // Hidden and of the wrong type: showing hidden files does not get round the pattern.
    s.files.addFile(QStringLiteral("/pics/.hidden.txt"), true);
    Form1 form(s.runtime);

    EXPECT_EQ(listed(form.File1), (QStringList { ".secret.jpg", "A.bmp", "b.GIF", "Photo.JPEG" }));
    // -1 means no current entry, and FileName is then empty.
    EXPECT_EQ(form.File1.ListIndex(), -1);
    EXPECT_EQ(form.File1.FileName(), QString());

    // Takes effect at once; no reread() is needed.
    form.File1.setHidden(false);
    EXPECT_EQ(listed(form.File1), (QStringList { "A.bmp", "b.GIF", "Photo.JPEG" }));
}

TEST_F(ListModel, PressMakesTheEntryCurrentBeforeMouseDown)
{
    s.files.addFile(QStringLiteral("/pics/a.gif"));
    s.files.addFile(QStringLiteral("/pics/b.gif"));
    Form1 form(s.runtime);
    QString seenInMouseDown;
    form.File1.MouseDown
        = [&](const forms::MouseArgs &) { seenInMouseDown = form.File1.FileName(); };

    form.File1.press(1, { 1, 0, 10, 10 });
    EXPECT_EQ(seenInMouseDown, "b.gif");
    EXPECT_EQ(form.File1.nativeFileName(), QByteArray("b.gif"));

    // Below the last entry: MouseDown still comes, the current entry stays.
    seenInMouseDown.clear();
    // Row 5 of a list with two entries.
    form.File1.press(5, { 1, 0, 10, 300 });
    // The text was cleared before the press, so finding it again proves the handler ran a second
    // time.
    EXPECT_EQ(seenInMouseDown, "b.gif");
    EXPECT_EQ(form.File1.ListIndex(), 1);
}

TEST_F(ListModel, ListIndexOutsideTheListIsARuntimeError)
{
    s.files.addFile(QStringLiteral("/pics/a.gif"));
    Form1 form(s.runtime);
    // With one file the valid values are 0 and -1, the latter clearing the selection, so the
    // nearest wrong ones are 1 and -2.
    EXPECT_THROW(form.File1.setListIndex(1), forms::RuntimeError);
    EXPECT_THROW(form.File1.setListIndex(-2), forms::RuntimeError);
    EXPECT_THROW(form.File1.List(1), forms::RuntimeError);
    form.File1.setListIndex(0);
    form.File1.setListIndex(-1);
    EXPECT_EQ(form.File1.FileName(), QString());
}

TEST_F(ListModel, SettingPathOrPatternReadsAgainAndRaisesItsEvent)
{
    s.files.addFile(QStringLiteral("/pics/a.gif"));
    s.files.addFile(QStringLiteral("/other/b.gif"));
    s.files.addFile(QStringLiteral("/other/c.txt"));
    Form1 form(s.runtime);
    int pathChanges = 0, patternChanges = 0;
    // Replaces the form's own handler, so only the file list reacts to the new path.
    form.File1.PathChange = [&] { ++pathChanges; };
    form.File1.PatternChange = [&] { ++patternChanges; };

    form.File1.setPath(QStringLiteral("/other"));
    EXPECT_EQ(pathChanges, 1);
    EXPECT_EQ(listed(form.File1), QStringList { "b.gif" });

    // The path stays at /other; the same folder is filtered again, and c.txt replaces b.gif.
    form.File1.setPattern(QStringLiteral("*.txt"));
    EXPECT_EQ(patternChanges, 1);
    EXPECT_EQ(listed(form.File1), QStringList { "c.txt" });
}

TEST_F(ListModel, AFolderThatCannotBeReadLeavesTheFileListWhole)
{
    s.files.addFile(QStringLiteral("/pics/a.gif"));
    s.files.addFolder(QStringLiteral("/locked"));
    s.files.unreadable.insert(QStringLiteral("/locked"));
    Form1 form(s.runtime);
    form.File1.setListIndex(0);
    int pathChanges = 0;
    form.File1.PathChange = [&] { ++pathChanges; };

    // The new folder has to be read before anything is replaced: after the failure the path, rows
    // and selection are the old ones and no event was raised.
    EXPECT_THROW(form.File1.setPath(QStringLiteral("/locked")), forms::RuntimeError);
    EXPECT_EQ(form.File1.Path(), "/pics");
    EXPECT_EQ(listed(form.File1), QStringList { "a.gif" });
    EXPECT_EQ(form.File1.FileName(), "a.gif");
    EXPECT_EQ(pathChanges, 0);
}

// The 16-bit ListCount and ListIndex cannot hold a position past 32767.
TEST_F(ListModel, AFolderWithMoreFilesThanTheListCanCountListsTheFirstOnes)
{
    constexpr int fileCount = 40000;
    auto &entries = s.files.filesByFolder[QStringLiteral("/pics")];
    // Stored from the highest number down, so the list must sort before it cuts. Cutting first
    // would keep p39999 to p07233 instead of p00000 to p32766.
    for (int i = fileCount - 1; i >= 0; --i) {
        // Padding to five digits makes the order by name the same as the order by number.
        const QString name = QStringLiteral("p%1.gif").arg(i, 5, 10, QLatin1Char('0'));
        entries.push_back({ name, name.toUtf8(), false });
    }
    Form1 form(s.runtime);

    EXPECT_TRUE(form.File1.truncated());
    EXPECT_EQ(form.File1.ListCount(), 32767);
    // 40000 - 32767 = 7233 files left out.
    EXPECT_EQ(form.File1.omittedCount(), fileCount - 32767);
    EXPECT_EQ(form.File1.List(0), "p00000.gif");
    // Rows count from 0, so 32766 is the last of 32767.
    EXPECT_EQ(form.File1.List(32766), "p32766.gif");
    form.File1.setListIndex(32766);
    EXPECT_EQ(form.File1.FileName(), "p32766.gif");

    // The reference still leads to the fake's own folder contents, so the next reread sees ten
    // files and must also reset the truncation state.
    entries.resize(10);
    form.File1.reread();
    EXPECT_FALSE(form.File1.truncated());
    EXPECT_EQ(form.File1.omittedCount(), 0);
    EXPECT_EQ(form.File1.ListCount(), 10);
}

TEST_F(ListModel, FolderListShowsAncestorsFromTheRootThenSubfoldersSorted)
{
    s.files.addFolder(QStringLiteral("/pics/2024"));
    s.files.addFolder(QStringLiteral("/pics/2024/zoo"));
    s.files.addFolder(QStringLiteral("/pics/2024/Beach"));
    s.files.addFolder(QStringLiteral("/pics/2024/apple"));
    s.files.addFolder(QStringLiteral("/pics/2024/apple/deeper"));
    Form1 form(s.runtime);
    // Without its handler the folder list moves alone.
    form.Dir1.Change = nullptr;
    // The trailing slash is dropped from the stored path.
    form.Dir1.setPath(QStringLiteral("/pics/2024/"));

    EXPECT_EQ(form.Dir1.Path(), "/pics/2024");
    QStringList rows;
    // Each row reads depth, text, path and open flag. The flag is 1 for the ancestors and the
    // folder itself and 0 for its subfolders; "deeper" is missing because only direct subfolders
    // are listed.
    for (const forms::DirEntry &e : form.Dir1.entries())
        rows << QStringLiteral("%1 %2 %3 %4").arg(e.depth).arg(e.text, e.path).arg(e.open);
    EXPECT_EQ(rows,
        (QStringList { "0 / / 1", "1 pics /pics 1", "2 2024 /pics/2024 1",
            "3 apple /pics/2024/apple 0", "3 Beach /pics/2024/Beach 0",
            "3 zoo /pics/2024/zoo 0" }));
}

TEST_F(ListModel, FolderListTakesADriveTextAsThatDrivesCurrentFolder)
{
    s.files.addDrive(QStringLiteral("d:"), QStringLiteral("/d"));
    s.files.addFolder(QStringLiteral("/d/photos"));
    s.files.folderOfDrive.insert(QStringLiteral("d:"), QStringLiteral("/d/photos"));
    Form1 form(s.runtime);
    int changes = 0;
    form.Dir1.Change = [&] { ++changes; };

    // The drive is matched without regard to case and leads to the folder last current on it, not
    // to its root.
    form.Dir1.setPath(QStringLiteral("D:"));
    EXPECT_EQ(form.Dir1.Path(), "/d/photos");
    // The ancestors begin at the drive's own root, not at "/".
    EXPECT_EQ(form.Dir1.entries().front().path, "/d");
    EXPECT_EQ(changes, 1);

    // The same folder again is no change.
    form.Dir1.setPath(QStringLiteral("/d/photos"));
    EXPECT_EQ(changes, 1);

    // A bare word that names no drive is not a folder of the current one.
    s.files.addFolder(QStringLiteral("/d/photos/e:"));
    // A folder of that very name exists in the current one, so treating the text as a relative
    // path would wrongly succeed.
    EXPECT_THROW(form.Dir1.setPath(QStringLiteral("e:")), forms::RuntimeError);
    EXPECT_EQ(form.Dir1.Path(), "/d/photos");
}

TEST_F(ListModel, FolderListGoesBackWhenItsChangeFails)
{
    s.files.addFolder(QStringLiteral("/pics/sub"));
    Form1 form(s.runtime);
    const auto before = form.Dir1.entries().size();
    // Change runs after the list has moved, so a handler that throws forces the move to be undone;
    // the error still reaches the caller of setPath.
    form.Dir1.Change = [] { throw forms::RuntimeError(QStringLiteral("сбой")); };

    EXPECT_THROW(form.Dir1.setPath(QStringLiteral("/pics/sub")), forms::RuntimeError);
    EXPECT_EQ(form.Dir1.Path(), "/pics");
    EXPECT_EQ(form.Dir1.entries().size(), before);
}

TEST_F(ListModel, DriveListFindsTheDriveOfAPathAndRefusesAnAbsentOne)
{
    s.files.addDrive(QStringLiteral("d:"), QStringLiteral("/d"));
    s.files.addFolder(QStringLiteral("/d/x"));
    Form1 form(s.runtime);
    int changes = 0;
    form.Drive1.Change = [&] { ++changes; };
    EXPECT_EQ(form.Drive1.Drive(), "/");

    // The path lies under both "/" and "/d"; the closer root wins. Any path on a drive will do,
    // not just its name.
    form.Drive1.setDrive(QStringLiteral("/d/x"));
    EXPECT_EQ(form.Drive1.Drive(), "d:");
    EXPECT_EQ(form.Drive1.ListIndex(), 1);
    EXPECT_EQ(changes, 1);

    form.Drive1.setDrive(QStringLiteral("D:"));
    EXPECT_EQ(changes, 1) << "the same drive again is no change";

    EXPECT_THROW(form.Drive1.setDrive(QStringLiteral("q:")), forms::RuntimeError);
    EXPECT_EQ(form.Drive1.Drive(), "d:");

    // A drive that appeared after the list was read is found all the same.
    s.files.addDrive(QStringLiteral("e:"), QStringLiteral("/e"));
    // The form was built with two drives, so finding this one means the list was read again.
    form.Drive1.setDrive(QStringLiteral("e:"));
    EXPECT_EQ(form.Drive1.Drive(), "e:");
    EXPECT_EQ(form.Drive1.drives().size(), 3u);
}

} // namespace

// Listing such a folder says so once, naming what is shown and what is not;
// a folder that fits says nothing.
TEST_F(ListModel, OpeningAFolderTooBigForTheListSaysSoOnce)
{
    auto &entries = s.files.filesByFolder[QStringLiteral("/pics")];
    // 33000 files are 233 more than the list holds, the number the message must give.
    for (int i = 0; i < 33000; ++i) {
        const QString name = QStringLiteral("p%1.gif").arg(i, 5, 10, QLatin1Char('0'));
        entries.push_back({ name, name.toUtf8(), false });
    }
    s.files.addFolder(QStringLiteral("/small"));
    s.files.addFile(QStringLiteral("/small/a.gif"));
    Form1 form(s.runtime);
    s.messages.shown.clear(); // what start-up said is another test's matter

    // Moving away first matters: setting the folder already shown is no change and would not list
    // it again.
    form.Dir1.setPath(QStringLiteral("/small"));
    EXPECT_TRUE(s.messages.shown.empty());
    form.Dir1.setPath(QStringLiteral("/pics"));
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].text,
        QStringLiteral("В папке больше рисунков, чем вмещает список\r\n"
                       "Показаны первые 32767, не показаны ещё 233."));
    EXPECT_EQ(s.messages.shown[0].title, QStringLiteral("Внимание !"));
    EXPECT_EQ(form.File1.ListCount(), 32767);
    EXPECT_EQ(form.File1.List(32766), "p32766.gif");
}
