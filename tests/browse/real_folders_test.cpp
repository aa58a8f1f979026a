// The lists and the two procedures over real folders through the POSIX file
// system: odd names, hidden files, a folder that vanishes, a huge folder.

#include "app/form1.h"
#include "fakes.h"
#include "files/posix_file_system.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Starts the viewer on real folders and moves it through its folder list, then checks that the
// folder list, the file list and the process's current folder agree. After a failed change they
// must still agree on the old folder. A test makes its files first and then calls start(), which
// enters the temporary folder and lets the form fill its lists from there. Just the file system is
// real; the other services are fakes, so messages to the user can be read back.
class RealFolders : public testing::Test {
protected:
    RealFolders()
    {
        // A copy of the fakes' runtime in which one pointer is exchanged; the others still point
        // into s, which therefore has to outlive the form.
        runtime = s.runtime;
        runtime.files = &posix;
    }

    // The viewer, started in the temporary folder.
    Form1 &start()
    {
        // ASSERT_EQ cannot be used here, as it returns without a value and this method must return
        // the form.
        EXPECT_EQ(chdir(temp.native().constData()), 0);
        form = std::make_unique<Form1>(runtime);
        form->startUp();
        return *form;
    }

    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < form->File1.ListCount(); ++i)
            names << form->File1.List(i);
        return names;
    }

    // Looks only at rows that are not open, which leaves out the ancestors and the current folder.
    // The result points at a row of the list, so look it up again after the path changes; it is
    // null when no row fits.
    const forms::DirEntry *subfolder(const QString &text) const
    {
        for (const forms::DirEntry &e : form->Dir1.entries()) {
            if (!e.open && e.text == text)
                return &e;
        }
        return nullptr;
    }

    // The lists hold the path as text and the system reports bytes, so the path is turned back
    // into bytes for the last check.
    void expectAllOn(const QString &folder) const
    {
        EXPECT_EQ(form->Dir1.Path(), folder);
        EXPECT_EQ(form->File1.Path(), folder);
        EXPECT_EQ(processCurrentFolder(), forms::nativeNameFromPath(folder));
    }

    KeepCurrentFolder keep;
    TempFolder temp;
    files::PosixFileSystem posix;
    fakes::Services s;
    forms::Runtime runtime;
    // Declared last and so destroyed first, while the services and the file system it uses still
    // exist.
    std::unique_ptr<Form1> form;
};

TEST_F(RealFolders, TheListsStartAtTheCurrentFolder)
{
    temp.makeFile("a.gif");
    Form1 &f = start();
    EXPECT_EQ(f.Dir1.Path(), temp.path());
    EXPECT_EQ(f.File1.Path(), temp.path());
    EXPECT_EQ(f.Drive1.Drive(), posix.driveOf(temp.path()).text);
    // The first row is the root of the drive, not the temporary folder; the folders between them
    // follow as open rows.
    EXPECT_EQ(f.Dir1.entries().front().path, posix.driveOf(temp.path()).rootPath);
    EXPECT_EQ(listed(), QStringList { "a.gif" });
}

TEST_F(RealFolders, HiddenPicturesAreListedOtherFilesAndFoldersNot)
{
    temp.makeFile(".hidden.jpg");
    temp.makeFile("Photo.JPEG");
    temp.makeFile("photo.jpeg.txt");
    temp.makeFile(".bashrc");
    temp.makeFolder("folder.gif");
    Form1 &f = start();
    // photo.jpeg.txt and .bashrc fail the pattern. folder.gif fits it but is a folder, so it
    // belongs in the other list.
    EXPECT_EQ(listed(), (QStringList { ".hidden.jpg", "Photo.JPEG" }));
    EXPECT_NE(subfolder("folder.gif"), nullptr);
    (void)f;
}

// Folder names with Cyrillic letters, blanks, a leading dash and bytes that
// are not UTF-8 are entered through the folder list's own entries, and the
// files in them open by the names the file list gives.
TEST_F(RealFolders, OddNamesAreEnteredAndTheirFilesOpenByTheListedName)
{
    const QByteArray cyrillic = QStringLiteral("Фото за 2024").toUtf8();
    const QByteArray odd = "-\xff \xd0";
    temp.makeFolder(cyrillic);
    temp.makeFolder(cyrillic + "/" + odd);
    temp.makeFile(cyrillic + "/" + odd + "/\xfe\xfe.gif", "GIF89a");
    temp.makeFile(cyrillic + "/" + odd + "/-Море.jpg", "JPEG");
    Form1 &f = start();

    const forms::DirEntry *first = subfolder(QStringLiteral("Фото за 2024"));
    ASSERT_NE(first, nullptr);
    f.Dir1.setPath(first->path);
    expectAllOn(temp.path(cyrillic));

    const QString fffd(QChar::ReplacementCharacter);
    const forms::DirEntry *second = subfolder("-" + fffd + " " + fffd);
    ASSERT_NE(second, nullptr);
    f.Dir1.setPath(second->path);
    expectAllOn(temp.path(cyrillic + "/" + odd));
    // The folder just entered has no subfolders, so its own open row is the last one.
    EXPECT_EQ(f.Dir1.entries().back().text, "-" + fffd + " " + fffd);

    EXPECT_EQ(listed(), (QStringList { QStringLiteral("-Море.jpg"), fffd + fffd + ".gif" }));
    // In the order of the sorted list, where the name starting with a dash comes before the one
    // starting with replacement characters.
    const QByteArray expected[] = { "JPEG", "GIF89a" };
    for (int i = 0; i < 2; ++i) {
        f.File1.setListIndex(int16_t(i));
        const int fd = open(f.File1.nativeFileName().constData(), O_RDONLY);
        ASSERT_GE(fd, 0) << i;
        // Zeroed and longer than either content, so the bytes read are followed by a null and can
        // be compared as a string.
        char buffer[16] = {};
        EXPECT_EQ(read(fd, buffer, sizeof buffer), expected[i].size());
        EXPECT_EQ(QByteArray(buffer), expected[i]);
        close(fd);
    }

    // And back up through an ancestor row.
    f.Dir1.setPath(f.Dir1.entries()[f.Dir1.entries().size() - 2].path);
    expectAllOn(temp.path(cyrillic));
}

TEST_F(RealFolders, AFolderThatVanishedIsAClearErrorAndTheListsStayUsable)
{
    temp.makeFolder("gone");
    temp.makeFolder("kept");
    temp.makeFile("a.gif");
    Form1 &f = start();
    f.File1.setListIndex(0);
    // Copied and not kept as a pointer, since the row is needed after attempts to change the list.
    const forms::DirEntry gone = *subfolder("gone");
    ASSERT_EQ(rmdir(temp.native("gone").constData()), 0);

    try {
        f.Dir1.setPath(gone.path);
        ADD_FAILURE() << "a vanished folder was opened";
    } catch (const forms::RuntimeError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Папка не найдена: ") + gone.path);
    }
    expectAllOn(temp.path());
    // The failed change must not clear the selection made before it.
    EXPECT_EQ(f.File1.FileName(), "a.gif");

    f.Dir1.setPath(subfolder("kept")->path);
    expectAllOn(temp.path("kept"));
}

TEST_F(RealFolders, AFolderThatCannotBeOpenedChangesNothing)
{
    // A "folder" below a file: ENOTDIR, which holds for root as well.
    temp.makeFile("plain.gif");
    Form1 &f = start();
    EXPECT_THROW(f.Dir1.setPath(temp.path("plain.gif/inner")), forms::RuntimeError);
    expectAllOn(temp.path());
    EXPECT_EQ(listed(), QStringList { "plain.gif" });
}

TEST_F(RealFolders, ASymlinkLoopIsNotListedAndCannotBeEntered)
{
    temp.makeLink("loop-b", "loop-a");
    temp.makeLink("loop-a", "loop-b");
    // The name fits the picture pattern, so only the loop behind it can keep it out of the file
    // list.
    temp.makeLink("loop-a", "loop.gif");
    temp.makeFolder("real");
    temp.makeLink("real", "link-to-real");
    Form1 &f = start();
    EXPECT_EQ(subfolder("loop-a"), nullptr);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_THROW(f.Dir1.setPath(temp.path("loop-a")), forms::RuntimeError);
    expectAllOn(temp.path());

    ASSERT_NE(subfolder("link-to-real"), nullptr);
    f.Dir1.setPath(subfolder("link-to-real")->path);
    // The lists keep the path through the link. expectAllOn() would not do here, because the
    // system reports the current folder with links resolved, as "real".
    EXPECT_EQ(f.Dir1.Path(), temp.path("link-to-real"));
    EXPECT_EQ(f.File1.Path(), temp.path("link-to-real"));
}

// 40,000 matching files: more than the 16-bit list can count.
TEST_F(RealFolders, AHugeFolderListsTheFirst32767SortedAndSaysSo)
{
    temp.makeFolder("huge");
    for (int i = 0; i < 40000; ++i) {
        // Padding to five digits makes the sorted order the same as the numeric one, so row 32766
        // must be 32766.jpg.
        const QByteArray name = "huge/" + QByteArray::number(i).rightJustified(5, '0') + ".jpg";
        const int fd = open(temp.native(name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    Form1 &f = start();
    // Drops anything reported during start-up, so that the count below belongs to this one change.
    s.messages.shown.clear();
    f.Dir1.setPath(temp.path("huge"));
    ASSERT_EQ(s.messages.shown.size(), 1u) << "the user is told once";
    // 40000 files less the 32767 listed leaves 7233.
    EXPECT_TRUE(
        s.messages.shown[0].text.contains(QStringLiteral("первые 32767, не показаны ещё 7233")))
        << s.messages.shown[0].text.toStdString();
    EXPECT_TRUE(f.File1.truncated());
    EXPECT_EQ(f.File1.ListCount(), 32767);
    EXPECT_EQ(f.File1.List(0), "00000.jpg");
    EXPECT_EQ(f.File1.List(32766), "32766.jpg");
    // Rows count from 0, so this is the last row, and its index still fits in 16 bits.
    f.File1.press(32766, { 1, 0, 0, 0 });
    EXPECT_EQ(f.File1.ListIndex(), 32766);
}

// The root row opens the root itself; the root drive's text opens the
// folder current on that drive.
TEST_F(RealFolders, TheRootRowOpensTheRootAndTheDriveTextTheCurrentFolder)
{
    Form1 &f = start();
    const forms::DirEntry root = f.Dir1.entries().front();
    ASSERT_EQ(root.path, "/");
    f.Dir1.setPath(root.path);
    expectAllOn(QStringLiteral("/"));

    // Moves the process without telling the form, which still shows "/". The drive's text must
    // then lead to this folder and not to the drive's root.
    ASSERT_EQ(chdir(temp.native().constData()), 0);
    f.Dir1.setPath(posix.driveOf(temp.path()).text);
    expectAllOn(temp.path());
}

} // namespace
