// The real file system service over real temporary folders: odd names,
// links, folders that vanish or cannot be read, the current folder, and the
// drives from the mount table.

#include "as_a_user.h"
#include "files/mount_table.h"
#include "files/posix_file_system.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks the file system service against a real temporary folder: each test makes names from raw
// bytes, hands the folder's text path to the service, and compares the answer with what is on
// disk. Listings are compared by native bytes, since different names can read the same. The
// process's current folder is shared by all tests in the process, so the fixture saves and
// restores it. The mount test works in a forked child and reports through its exit code, while the
// mount table test parses fixed text and touches no disk.
class PosixFiles : public testing::Test {
protected:
    // Keyed by the raw bytes because the text need not be unique: two Latin-1 names below read the
    // same. The map also sorts, so no test depends on listing order. An entry listed twice would
    // collapse into one here.
    std::map<QByteArray, QString> byNativeName(const std::vector<forms::FolderEntry> &entries)
    {
        std::map<QByteArray, QString> result;
        for (const forms::FolderEntry &e : entries)
            result[e.nativeName] = e.text;
        return result;
    }

    // Declared before temp, so it is destroyed after it: the process goes back to its starting
    // folder once the temporary one has been removed.
    KeepCurrentFolder keep;
    TempFolder temp;
    files::PosixFileSystem fs;
};

TEST_F(PosixFiles, ListsEveryNameWithItsBytesAndAReadableText)
{
    const QByteArray cyrillic = QStringLiteral("Отпуск на море.jpg").toUtf8();
    temp.makeFile(cyrillic);
    temp.makeFile("-dash.gif");
    temp.makeFile("with space.bmp");
    // The bytes 0xff and 0xfe never occur in UTF-8, so each one reads as its own replacement
    // character.
    temp.makeFile("\xff\xfe.gif");
    // A hex escape swallows every hex digit that follows it; the letter t ends it here, where a
    // letter such as a would not.
    temp.makeFile("\xe9t\xe9.gif");
    temp.makeFile("\xe8t\xe8.gif"); // looks the same as the one above
    temp.makeFile(".hidden.ico");
    temp.makeFolder("sub");

    const auto files = fs.files(temp.path());
    const QString fffd(QChar::ReplacementCharacter);
    EXPECT_EQ(byNativeName(files),
        (std::map<QByteArray, QString> { { cyrillic, QStringLiteral("Отпуск на море.jpg") },
            { "-dash.gif", "-dash.gif" }, { "with space.bmp", "with space.bmp" },
            { "\xff\xfe.gif", fffd + fffd + ".gif" },
            { "\xe9t\xe9.gif", fffd + "t" + fffd + ".gif" },
            { "\xe8t\xe8.gif", fffd + "t" + fffd + ".gif" }, { ".hidden.ico", ".hidden.ico" } }));
    // Hidden is judged by a leading dot in the bytes, so of these seven files only .hidden.ico has
    // it set.
    for (const forms::FolderEntry &e : files)
        EXPECT_EQ(e.hidden, e.nativeName.startsWith('.')) << e.nativeName.constData();
    // Exactly one entry also means that "." and ".." are not listed.
    EXPECT_EQ(byNativeName(fs.folders(temp.path())),
        (std::map<QByteArray, QString> { { "sub", "sub" } }));
}

TEST_F(PosixFiles, LinksAreWhatTheyPointAtAndLoopsAreLeftOut)
{
    temp.makeFolder("real");
    temp.makeFile("real.gif");
    // The first argument is the target, stored as given, so a relative one is resolved from the
    // folder that holds the link.
    temp.makeLink("real", "to-folder");
    temp.makeLink("real.gif", "to-file.gif");
    temp.makeLink("nowhere", "dangling.gif");
    // Each link points at the other, so following them never reaches a file or a folder.
    temp.makeLink("loop-b", "loop-a");
    temp.makeLink("loop-a", "loop-b");
    temp.makeLink(".", "self"); // a folder that holds itself: listed, but only one level

    const auto files = byNativeName(fs.files(temp.path()));
    // The dangling link and the two looped ones are in neither list, and they do not make the
    // listing fail.
    EXPECT_EQ(files.size(), 2u);
    EXPECT_TRUE(files.count("real.gif"));
    EXPECT_TRUE(files.count("to-file.gif"));
    const auto folders = byNativeName(fs.folders(temp.path()));
    EXPECT_EQ(folders.size(), 3u);
    EXPECT_TRUE(folders.count("real") && folders.count("to-folder") && folders.count("self"));

    // A loop is skipped as an entry, but asked for directly it is an error and not an empty
    // folder.
    EXPECT_THROW(fs.folders(temp.path("loop-a")), forms::RuntimeError);
    EXPECT_THROW(fs.setCurrentFolder(temp.path("loop-a")), forms::RuntimeError);
}

// The relative part is raw bytes below the temporary folder. Only the start of the message is
// fixed, because the rest holds a path that differs from run to run.
struct BadFolderCase {
    const char *label;
    QByteArray relative;
    QString messageStart;
};

class PosixBadFolders : public PosixFiles, public testing::WithParamInterface<BadFolderCase> { };

TEST_P(PosixBadFolders, AreARuntimeErrorNamingTheFolder)
{
    // Serves two cases: the file taken for a folder, and a name looked for below that file.
    temp.makeFile("plain.gif");
    const BadFolderCase &c = GetParam();
    const QString folder = temp.path(c.relative);
    const QByteArray before = processCurrentFolder();
    // The same bad folder goes to both listings and to the change of folder, and all three must
    // give the same kind of message.
    for (auto attempt : { 0, 1, 2 }) {
        try {
            if (attempt == 0)
                fs.files(folder);
            else if (attempt == 1)
                fs.folders(folder);
            else
                fs.setCurrentFolder(folder);
            // Reached only when the call did not throw; the attempt number tells which of the
            // three it was.
            ADD_FAILURE() << "no error for " << c.label << " in attempt " << attempt;
        } catch (const forms::RuntimeError &e) {
            EXPECT_TRUE(e.message().startsWith(c.messageStart)) << e.message().toStdString();
            // The path is looked for in its readable form, which matters for the case whose name
            // has a byte that is not valid UTF-8.
            EXPECT_TRUE(e.message().contains(forms::readablePath(folder)))
                << e.message().toStdString();
        }
    }
    // A refused change must leave the process where it was.
    EXPECT_EQ(processCurrentFolder(), before);
}

INSTANTIATE_TEST_SUITE_P(Folders, PosixBadFolders,
    testing::Values(BadFolderCase { "gone", "gone", QStringLiteral("Папка не найдена: ") },
        BadFolderCase { "through_a_file", "plain.gif/inner", QStringLiteral("Это не папка: ") },
        BadFolderCase { "a_file", "plain.gif", QStringLiteral("Это не папка: ") },
        BadFolderCase { "bad_bytes_gone", "\xff-gone", QStringLiteral("Папка не найдена: ") }),
    [](const auto &info) { return std::string(info.param.label); });

// Root reads every folder whatever its mode, so EACCES can only be seen as
// another user; the "through a file" case above covers a folder that cannot
// be opened for root.
// Root is never refused: as root the listing runs as an unprivileged user.
TEST_F(PosixFiles, AFolderWithoutReadPermissionIsRefused)
{
    temp.makeFolder("locked");
    temp.makeFolder("open");
    ASSERT_EQ(chmod(temp.native("locked").constData(), 0), 0);
    const auto refusedForItsMode = [this] {
        files::PosixFileSystem files;
        try {
            // The control: if this folder were refused too, the refusal of the locked one would
            // say nothing about its own mode.
            files.files(temp.path("open")); // the folder above lets the user in
        } catch (const forms::RuntimeError &) {
            return false;
        }
        try {
            files.files(temp.path("locked"));
        } catch (const forms::RuntimeError &e) {
            return e.message().startsWith(QStringLiteral("Нет доступа к папке: "));
        }
        // No exception at all counts as a failure, just like a wrong message.
        return false;
    };
    EXPECT_TRUE(test_support::holdsAsAUser(refusedForItsMode, { temp.native("") }));
    chmod(temp.native("locked").constData(), 0755);
}

TEST_F(PosixFiles, CurrentFolderGoesByTheRawBytes)
{
    // Mixes a byte that is invalid in UTF-8, a space and a valid two-byte letter, so a round trip
    // through plain decoding would lose the name.
    const QByteArray odd = "\xff \xd0\x9f-odd";
    temp.makeFolder(odd);
    temp.makeFile(odd + "/\xfe.gif");

    fs.setCurrentFolder(temp.path(odd));
    EXPECT_EQ(processCurrentFolder(), temp.native(odd));
    EXPECT_EQ(fs.currentFolder(), temp.path(odd));

    // The listed name opens the file by itself, relative to the current folder.
    const auto files = fs.files(fs.currentFolder());
    // Must stop the test on failure, since the next line takes the first entry.
    ASSERT_EQ(files.size(), 1u);
    // Succeeds only if the process really changed folder and the listed bytes are those on disk.
    const int fd = open(files[0].nativeName.constData(), O_RDONLY);
    EXPECT_GE(fd, 0);
    close(fd);
}

TEST_F(PosixFiles, TheRootIsADriveAndHoldsAnyFolderOutsideTheOthers)
{
    const auto drives = fs.drives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().text, files::rootDriveText());
    EXPECT_EQ(drives.front().rootPath, "/");
    for (const forms::Drive &d : drives) {
        EXPECT_FALSE(d.text.isEmpty());
        // The root is above every path, so this shows that a drive's own root goes to that drive
        // and not to "/".
        EXPECT_EQ(fs.driveOf(d.rootPath).rootPath, d.rootPath);
    }
    const forms::Drive holder = fs.driveOf(temp.path());
    // The temporary folder may lie on the root or on a volume of its own, so only the prefix is
    // checked.
    EXPECT_TRUE(temp.path().startsWith(holder.rootPath));
    EXPECT_EQ(fs.driveOf(QStringLiteral("relative/name")).text, QString());
}

// A volume mounted or unmounted after the drives were looked at is in the
// next look, however often they were looked at before. Run in a child with
// a mount namespace of its own (skipped where the system gives none).
TEST_F(PosixFiles, TheDrivesFollowAMountAndAnUnmount)
{
    temp.makeFolder("volume");
    temp.makeFolder("point");
    const QByteArray volume = temp.native("volume"), point = temp.native("point");
    const QString pointPath = temp.path("point");
    // The child leaves by _exit throughout: a normal exit or return would run the copied fixture's
    // destructors or the rest of the test run a second time.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Making the mounts private keeps the bind below from spreading to the parent's namespace.
        // Code 77 stands for a refusal by the system and becomes a skip.
        if (unshare(CLONE_NEWNS) != 0
            || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(77);
        // One object serves every look, so a list it kept too long would show up.
        files::PosixFileSystem own;
        const auto hasPoint = [&] {
            const auto drives = own.drives();
            return std::any_of(drives.begin(), drives.end(),
                [&](const forms::Drive &d) { return d.rootPath == pointPath; });
        };
        // Looked at twice before: the second look is the one kept.
        if (hasPoint() || hasPoint())
            _exit(1);
        // A folder bound over another is a mount of the root's device.
        if (mount(volume.constData(), point.constData(), nullptr, MS_BIND, nullptr) != 0)
            _exit(77);
        if (!hasPoint() || !hasPoint())
            _exit(2);
        if (umount(point.constData()) != 0)
            _exit(3);
        _exit(hasPoint() ? 4 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code has a meaning only after a normal exit; a child killed by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: listed before the mount; 2: missing after it; "
                                         "4: still listed after the unmount";
}

TEST_F(PosixFiles, EachDriveKeepsItsLastCurrentFolderWhileItExists)
{
    const forms::Drive drive = fs.driveOf(temp.path());
    temp.makeFolder("a");
    temp.makeFolder("a/b");
    fs.setCurrentFolder(temp.path("a/b"));
    EXPECT_EQ(fs.currentFolderOfDrive(drive), temp.path("a/b"));

    // Removed since: the nearest folder above it that is left.
    ASSERT_EQ(rmdir(temp.native("a/b").constData()), 0);
    // The answer climbs one level for each folder removed: a/b, then a, then the temporary folder
    // itself.
    EXPECT_EQ(fs.currentFolderOfDrive(drive), temp.path("a"));
    ASSERT_EQ(rmdir(temp.native("a").constData()), 0);
    EXPECT_EQ(fs.currentFolderOfDrive(drive), temp.path());
}

TEST_F(PosixFiles, ChangingToTheCurrentDriveKeepsTheFolderAndAnAbsentOneFails)
{
    fs.setCurrentFolder(temp.path());
    fs.setCurrentDrive(fs.driveOf(temp.path()).text);
    EXPECT_EQ(fs.currentFolder(), temp.path());
    // Drives are chosen by their text. An unknown one throws, and the current folder stays as it
    // was.
    EXPECT_THROW(fs.setCurrentDrive(QStringLiteral("no such drive")), forms::RuntimeError);
    EXPECT_EQ(fs.currentFolder(), temp.path());
}

// --- The mount table ---------------------------------------------------------

TEST(MountTable, KeepsRealVolumesAndNamesThemByTheirLastPart)
{
    // The mount point is the fifth field; type and source follow the lone dash. The doubled
    // backslash puts \040 in the text, the table's octal spelling of a space.
    const QByteArray mountInfo
        = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
          "23 28 0:22 / /sys rw,relatime - sysfs sysfs rw\n"
          "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
          "29 28 0:26 / /mnt/tools ro - tmpfs none ro\n"
          "30 28 8:1 / /media/anna/USB\\040Stick rw shared:5 master:2 - "
          "vfat /dev/sdb1 rw\n"
          "31 28 8:17 / /mnt/backup rw - ext4 /dev/sdc1 rw\n"
          "32 28 0:40 / /mnt/nas rw - nfs4 server:/export rw\n"
          "33 28 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
          "34 28 8:2 / /run/media/boris/USB\\040Stick rw - vfat /dev/sdd1 rw\n"
          "35 28 0:41 / /home/x/.cache/doc rw - fuse.portal portal rw\n"
          "36 28 0:42 / /var/lib/docker/overlay2/m rw - overlay overlay rw\n"
          "37 28 8:1 / /boot rw - ext4 /dev/sda1 rw\n"
          "broken line\n";
    const auto mounts = files::parseMountInfo(mountInfo);
    // Thirteen lines less the broken one: parsing drops only what it cannot read, and the choice
    // of real volumes comes later.
    ASSERT_EQ(mounts.size(), 12u);
    // This line has two optional tags before the dash, so the type cannot be found by counting
    // fields from the left.
    EXPECT_EQ(mounts[4].mountPoint, "/media/anna/USB Stick");
    EXPECT_EQ(mounts[4].fileSystemType, "vfat");
    EXPECT_EQ(mounts[4].source, "/dev/sdb1");

    QStringList drives;
    for (const forms::Drive &d : files::drivesFromMounts(mounts))
        drives << d.text + " = " + d.rootPath;
    // Six of the twelve remain, ordered by mount point and not by table line: /boot is last in the
    // table but second here. The later of the two equal names gets the number.
    EXPECT_EQ(drives,
        (QStringList { files::rootDriveText() + " = /", "boot = /boot",
            "USB Stick = /media/anna/USB Stick", "backup = /mnt/backup", "nas = /mnt/nas",
            "USB Stick (2) = /run/media/boris/USB Stick" }));
}

} // namespace
