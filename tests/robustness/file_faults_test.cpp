// File-system faults on the loading side, with the real file system and the
// real picture loader: a listed file that is gone, replaced, cut short, grown,
// unreadable or named with bytes that are not UTF-8 when it is pressed. (The
// folder-list side of these is tested with the lists in tests/browse.)

#include "named_case.h"
#include "robustness_support.h"

#include "forms/runtime_error.h"
#include "pictures/picture_decoder.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>

namespace {

using robustness::goodFixturesDir;
using test_support::PrintTo;

// picture.gif is 37 × 23, picture.bmp 40 × 30.
const QSize gifSize(37, 23);
const QSize bmpSize(40, 30);

class FileFaults : public robustness::ViewerOnRealFiles {
protected:
    // The viewer showing "a.gif" of a folder that lists it and "b.bmp".
    Form1 &showFirstOfTwo()
    {
        copyFixture(goodFixturesDir + QStringLiteral("/picture.gif"), "a.gif");
        copyFixture(goodFixturesDir + QStringLiteral("/picture.bmp"), "b.bmp");
        Form1 &f = start();
        EXPECT_EQ(f.File1.ListCount(), 2);
        press(0);
        EXPECT_TRUE(s.messages.shown.empty());
        shownBefore_ = f.Image1.Picture();
        informationBefore_ = f.Label1.Caption();
        pathBefore_ = f.Label2.Caption();
        return f;
    }

    // One file-access message whose third line holds `cause`, and the
    // picture and lines of a.gif kept.
    void expectFailureKeptThePicture(const Form1 &f, const QString &cause = {}) const
    {
        ASSERT_EQ(s.messages.shown.size(), 1u);
        EXPECT_TRUE(robustness::isFileMessage(s.messages.shown[0].text, cause));
        EXPECT_EQ(s.messages.shown[0].title, robustness::fileFailureTitle);
        EXPECT_FALSE(f.LoadX.Visible());
        EXPECT_EQ(f.Image1.Picture(), shownBefore_);
        EXPECT_EQ(f.Label1.Caption(), informationBefore_);
        EXPECT_EQ(f.Label2.Caption(), pathBefore_);
    }

    void expectShown(const Form1 &f, QSize size) const
    {
        EXPECT_TRUE(s.messages.shown.empty())
            << (s.messages.shown.empty() ? "" : s.messages.shown[0].text.toStdString());
        ASSERT_TRUE(f.Image1.Picture());
        EXPECT_EQ(f.Image1.Picture()->naturalSize(), size);
        EXPECT_FALSE(f.LoadX.Visible());
    }

    forms::PicturePtr shownBefore_;
    QString informationBefore_;
    QString pathBefore_;
};

// What happens to b.bmp after the list was filled and before it is pressed.
struct Replacement {
    const char *name;
    std::function<void(const QByteArray &path)> replace;
    bool loads; // else the file-access message
    QSize size; // when it loads
    const char *cause = ""; // else: what its third line says
};

void writeBytes(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

const Replacement replacements[] = {
    { "deleted", [](const QByteArray &path) { ASSERT_EQ(::unlink(path.constData()), 0); }, false,
        {}, "«b.bmp»: не удалось прочитать рисунок — файл не найден" },
    // Renamed over by another picture: the name now holds a GIF, which is shown.
    { "replacedByAnotherPicture",
        [](const QByteArray &path) {
            writeBytes(path + ".new", robustness::readWholeFile(goodFixturesDir + "/picture.gif"));
            ASSERT_EQ(::rename((path + ".new").constData(), path.constData()), 0);
        },
        true, gifSize },
    { "replacedByText",
        [](const QByteArray &path) { writeBytes(path, "not a picture any more\n"); }, false, {},
        "это не рисунок или рисунок неизвестного вида" },
    { "truncatedToHalf",
        [](const QByteArray &path) {
            struct stat status { };
            ASSERT_EQ(::stat(path.constData(), &status), 0);
            ASSERT_EQ(::truncate(path.constData(), status.st_size / 2), 0);
        },
        false, {}, "файл обрезан, рисунок не полон" },
    { "truncatedToNothing",
        [](const QByteArray &path) { ASSERT_EQ(::truncate(path.constData(), 0), 0); }, false, {},
        "файл пуст" },
    // Bytes appended after the picture's end are not part of it.
    { "grownAtTheEnd",
        [](const QByteArray &path) {
            const int fd = ::open(path.constData(), O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            const QByteArray more(4096, 'x');
            ASSERT_EQ(::write(fd, more.constData(), size_t(more.size())), more.size());
            ::close(fd);
        },
        true, bmpSize },
    { "replacedByAFolder",
        [](const QByteArray &path) {
            ASSERT_EQ(::unlink(path.constData()), 0);
            ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
        },
        false, {}, "это папка, а не файл" },
    // Opening a FIFO for reading would wait for a writer.
    { "replacedByAFifo",
        [](const QByteArray &path) {
            ASSERT_EQ(::unlink(path.constData()), 0);
            ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
        },
        false, {}, "это не обычный файл" },
    // A device that never ends: read to its end, it would fill the memory.
    { "replacedByALinkToAnEndlessDevice",
        [](const QByteArray &path) {
            ASSERT_EQ(::unlink(path.constData()), 0);
            ASSERT_EQ(::symlink("/dev/zero", path.constData()), 0);
        },
        false, {}, "это не обычный файл" },
    { "replacedByADanglingLink",
        [](const QByteArray &path) {
            ASSERT_EQ(::unlink(path.constData()), 0);
            ASSERT_EQ(::symlink("nowhere.bmp", path.constData()), 0);
        },
        false, {}, "файл не найден" },
};

class ChangedAfterListing : public FileFaults, public testing::WithParamInterface<Replacement> { };

TEST_P(ChangedAfterListing, LoadsWhatIsThereNowOrReportsTheFile)
{
    Form1 &f = showFirstOfTwo();
    GetParam().replace(nativePath("b.bmp"));
    ASSERT_EQ(f.File1.ListCount(), 2); // the list still shows the old entry

    press(1);
    if (GetParam().loads) {
        expectShown(f, GetParam().size);
        EXPECT_TRUE(f.Label2.Caption().endsWith(QStringLiteral("b.bmp")));
    } else {
        expectFailureKeptThePicture(f, QString::fromUtf8(GetParam().cause));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ChangedAfterListing, testing::ValuesIn(replacements),
    [](const testing::TestParamInfo<Replacement> &info) { return std::string(info.param.name); });

// The current folder deleted and made again at its path with the same files
// (as a sync tool or an unpacked archive does): the process is left in the
// old, empty folder, and the load goes through the path to the new one. A
// folder deleted and not made again still gives the usual message.
TEST_F(FileFaults, AFolderMadeAgainAtItsPathLoadsThroughThePath)
{
    Form1 &f = showFirstOfTwo();
    const QByteArray folder = QFile::encodeName(folder_.path());
    const QByteArray old = folder + ".old";
    ASSERT_EQ(::rename(folder.constData(), old.constData()), 0);
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    for (const char *name : { "/a.gif", "/b.bmp" })
        ASSERT_EQ(::rename((old + name).constData(), (folder + name).constData()), 0);
    ASSERT_EQ(::rmdir(old.constData()), 0); // the process's folder is now a deleted one

    press(1);
    expectShown(f, bmpSize);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(QByteArray(cwd), folder) << "the listed folder is current again";

    // A file that is really gone is not found by going there again.
    ASSERT_EQ(::unlink((folder + "/a.gif").constData()), 0);
    press(0);
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_TRUE(robustness::isFileMessage(s.messages.shown[0].text, QStringLiteral("a.gif")));
    EXPECT_EQ(f.Image1.Picture()->naturalSize(), bmpSize);
}

// The whole file is read before it is decoded, so a file cut short after the
// read leaves the read bytes whole; a read that comes after the cut sees
// fewer bytes and refuses them.
TEST(ReadThenCut, BytesReadBeforeTheCutDecodeThoseReadAfterItAreRefused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.path()) + "/cut.jpg";
    writeBytes(path, robustness::readWholeFile(goodFixturesDir + "/picture.jpg"));

    const QByteArray before = pictures::readPictureFile(path);
    ASSERT_EQ(::truncate(path.constData(), before.size() * 3 / 4), 0);
    const QByteArray after = pictures::readPictureFile(path);

    EXPECT_EQ(after.size(), before.size() * 3 / 4);
    EXPECT_EQ(
        pictures::decodePicture(before, QStringLiteral("cut.jpg"))->naturalSize(), QSize(48, 32));
    EXPECT_THROW(pictures::decodePicture(after, QStringLiteral("cut.jpg")), forms::RuntimeError);
}

// A name whose bytes are not UTF-8 is opened by those bytes; when the file is
// damaged the message is the usual one, and a good one is shown with its
// name readable in the path line.
TEST_F(FileFaults, ANameThatIsNotUtf8LoadsByItsBytesOrReportsTheFile)
{
    const QByteArray damaged = "\xff\xfe-damaged.gif";
    const QByteArray good = "\xfe\xff-good.bmp";
    writeFile(damaged, "GIF89a and nothing else");
    copyFixture(goodFixturesDir + QStringLiteral("/picture.bmp"), good);
    Form1 &f = start();
    const QString fffd(QChar::ReplacementCharacter);
    const int damagedRow = rowOf(fffd + fffd + QStringLiteral("-damaged.gif"));
    const int goodRow = rowOf(fffd + fffd + QStringLiteral("-good.bmp"));
    ASSERT_GE(damagedRow, 0);
    ASSERT_GE(goodRow, 0);

    press(goodRow);
    expectShown(f, bmpSize);
    EXPECT_TRUE(f.Label2.Caption().endsWith(QStringLiteral("/") + fffd + fffd + "-good.bmp"))
        << f.Label2.Caption().toStdString();

    press(damagedRow);
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_TRUE(robustness::isFileMessage(s.messages.shown[0].text, fffd + fffd));
    EXPECT_EQ(f.Image1.Picture()->naturalSize(), bmpSize);

    // QTemporaryDir cannot see these names to remove them.
    ::unlink(nativePath(damaged).constData());
    ::unlink(nativePath(good).constData());
}

// Root opens every file and folder whatever its mode, so the press runs in a
// child process that has given up root; the child's exit status says what
// it saw: 0 the file message with the previous picture kept, 1 anything else.
class UnreadableAsAUser : public FileFaults, public testing::WithParamInterface<const char *> { };

TEST_P(UnreadableAsAUser, GivesTheFileMessage)
{
    Form1 &f = showFirstOfTwo();
    const bool folderLocked = std::string(GetParam()) == "folder";
    const QByteArray locked
        = folderLocked ? QFile::encodeName(folder_.path()) : nativePath("b.bmp");
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        press(1);
        const bool sawMessage
            = s.messages.shown.size() == 1 && robustness::isFileMessage(s.messages.shown[0].text);
        ::_exit(sawMessage && f.Image1.Picture() == shownBefore_ && !f.LoadX.Visible() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(locked.constData(), folderLocked ? 0700 : 0644);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "could not give up root";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Locked, UnreadableAsAUser, testing::Values("file", "folder"));

} // namespace
