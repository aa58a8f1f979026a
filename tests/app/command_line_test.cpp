// The command line, from the arguments to what the viewer shows: the folder
// it starts in, the file list's current item, the picture loaded or the
// message given, and the exit code of the options that end it at once.

#include "app/command_line.h"
#include "app/form1.h"
#include "fakes.h"
#include "named_case.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

namespace {

using test_support::PrintTo;

const QString fileFailureTitle = QStringLiteral("Ошибка !");

// The folders of every case: the program is started in /start.
//   /start/s1.bmp
//   /pics/-name.jpg, a.bmp, b.jpg, with space.bmp; not of a listed kind by
//   name: notes.txt (not a picture), photo.jfif and photo (JPEGs)
//   /pics/sub/
//   /media/usb/c.gif, on a drive of its own
void makeFolders(fakes::Services &s)
{
    s.files.addDrive(QStringLiteral("usb"), QStringLiteral("/media/usb"));
    s.files.addFolder(QStringLiteral("/media"));
    s.files.addFolder(QStringLiteral("/pics/sub"));
    for (const char *path : { "/start/s1.bmp", "/pics/-name.jpg", "/pics/a.bmp", "/pics/b.jpg",
             "/pics/with space.bmp", "/pics/photo.jfif", "/pics/photo", "/media/usb/c.gif" }) {
        const QString name = QString::fromUtf8(path);
        s.files.addFile(name);
        s.pictures.add(name.section(u'/', -1), 40, 30);
    }
    s.files.addFile(QStringLiteral("/pics/notes.txt"));
    s.files.current = QStringLiteral("/start");
}

struct CommandLineCase {
    const char *name;
    std::vector<const char *> arguments;
    int exitCode;
    // For the cases that open the window:
    const char *folder = nullptr; // the current folder, listed by every list
    int listIndex = -1; // the file list's current item
    const char *shown = nullptr; // the picture loaded; none when null
    bool fileMessage = false; // the file message was given
    int notices = 0; // lines on stderr that do not stop it
    const char *tried = nullptr; // the file the loader refused, when one was asked for
};

class CommandLines : public testing::TestWithParam<CommandLineCase> {
protected:
    CommandLines() { makeFolders(s); }
    fakes::Services s;
};

TEST_P(CommandLines, StartTheViewerWhereTheyAsk)
{
    const CommandLineCase &c = GetParam();
    QByteArrayList arguments;
    for (const char *argument : c.arguments)
        arguments << QByteArray(argument);

    const app::CommandLine commandLine = app::parseCommandLine(arguments);
    EXPECT_EQ(commandLine.exitCode(), c.exitCode);
    if (commandLine.action != app::CommandLine::Action::Run) {
        EXPECT_EQ(c.folder, nullptr) << "the case expects a window";
        EXPECT_EQ(
            commandLine.action == app::CommandLine::Action::Refuse, !commandLine.error.isEmpty());
        EXPECT_FALSE(commandLine.error.contains(u'\n')) << "one line";
        return;
    }
    ASSERT_NE(c.folder, nullptr) << "the case expects no window";
    EXPECT_EQ(commandLine.notices.size(), c.notices);

    // As main() does it: the place first, the window on it, the start-up
    // sequence, then the picture.
    const app::StartPlace place = app::startPlace(commandLine, s.files);
    Form1 form(s.runtime, place.folder);
    form.startUp();
    form.showStartPicture(place);

    const QString folder = QString::fromUtf8(c.folder);
    EXPECT_EQ(s.files.currentFolder(), folder);
    EXPECT_EQ(form.Dir1.Path(), folder);
    EXPECT_EQ(form.File1.Path(), folder);
    EXPECT_EQ(form.Drive1.Drive(), s.files.driveOf(folder).text);
    EXPECT_EQ(form.File1.ListIndex(), c.listIndex);
    if (c.shown) {
        EXPECT_EQ(s.pictures.loaded(), QStringList { QString::fromUtf8(c.shown) });
        ASSERT_TRUE(form.Image1.Picture());
        EXPECT_EQ(form.Image1.Picture(), s.pictures.pictures.value(QString::fromUtf8(c.shown)));
        EXPECT_EQ(form.Label2.Caption(), folder + u'/' + QString::fromUtf8(c.shown));
    } else {
        EXPECT_EQ(s.pictures.loaded(),
            c.tried ? QStringList { QString::fromUtf8(c.tried) } : QStringList {});
        EXPECT_FALSE(form.Image1.Picture()) << "nothing shown, as a start-up there would";
    }
    ASSERT_EQ(s.messages.shown.size(), c.fileMessage ? 1u : 0u);
    if (c.fileMessage) {
        EXPECT_EQ(s.messages.shown.front().title, fileFailureTitle);
    }
    // The start-up sequence ran as always: the splash waits for its timer.
    EXPECT_TRUE(form.X13.Visible());
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_FALSE(form.LoadX.Visible());
}

// The pictures of /pics in the list's order: -name.jpg, a.bmp, b.jpg, with space.bmp.
INSTANTIATE_TEST_SUITE_P(Table, CommandLines,
    testing::Values(CommandLineCase { "None", {}, 0, "/start" },
        CommandLineCase { "File", { "/pics/b.jpg" }, 0, "/pics", 2, "b.jpg" },
        CommandLineCase { "RelativeFile", { "../pics/a.bmp" }, 0, "/pics", 1, "a.bmp" },
        CommandLineCase {
            "FileOnAnotherDrive", { "/media/usb/c.gif" }, 0, "/media/usb", 0, "c.gif" },
        // A folder shows its first picture; an empty one nothing.
        CommandLineCase { "Folder", { "/pics" }, 0, "/pics", 0, "-name.jpg" },
        CommandLineCase { "FolderWithSlash", { "/pics/" }, 0, "/pics", 0, "-name.jpg" },
        CommandLineCase { "EmptyFolder", { "/pics/sub" }, 0, "/pics/sub" },
        CommandLineCase { "MissingFile", { "/pics/gone.bmp" }, 0, "/pics", -1, nullptr, true },
        // A file the pattern leaves out is shown by its content, with no
        // entry of the list current.
        CommandLineCase { "JpegNamedJfif", { "/pics/photo.jfif" }, 0, "/pics", -1, "photo.jfif" },
        CommandLineCase { "JpegWithoutExtension", { "/pics/photo" }, 0, "/pics", -1, "photo" },
        CommandLineCase {
            "NotAPicture", { "/pics/notes.txt" }, 0, "/pics", -1, nullptr, true, 0, "notes.txt" },
        // The folder is not there: the viewer starts as without argument and
        // does not show a file of the same name there.
        CommandLineCase { "MissingFolder", { "/gone/s1.bmp" }, 0, "/start", -1, nullptr, true },
        CommandLineCase {
            "TwoFiles", { "/pics/b.jpg", "/pics/a.bmp" }, 0, "/pics", 2, "b.jpg", false, 1 },
        CommandLineCase {
            "FileUri", { "file:///pics/with%20space.bmp" }, 0, "/pics", 3, "with space.bmp" },
        CommandLineCase {
            "FileUriOfThisHost", { "file://localhost/pics/a.bmp" }, 0, "/pics", 1, "a.bmp" },
        CommandLineCase { "FileUriOfAnotherHost", { "file://elsewhere/pics/a.bmp" }, 2 },
        CommandLineCase { "WebAddress", { "https://example.org/a.jpg" }, 2 },
        CommandLineCase { "Help", { "--help" }, 0 },
        CommandLineCase { "HelpWithAFile", { "/pics/a.bmp", "-h" }, 0 },
        CommandLineCase { "Version", { "--version" }, 0 },
        CommandLineCase { "UnknownOption", { "--fullscreen" }, 2 },
        CommandLineCase { "NameWithADashWithoutTheSeparator", { "-name.jpg" }, 2 },
        CommandLineCase { "NameWithADashAfterTheSeparator", { "--", "/pics/-name.jpg" }, 0, "/pics",
            0, "-name.jpg" },
        CommandLineCase {
            "QtOptionBeforeAFile", { "-style", "fusion", "/pics/a.bmp" }, 0, "/pics", 1, "a.bmp" },
        CommandLineCase { "QtOptionWithoutItsValue", { "-platform" }, 2 }),
    [](const testing::TestParamInfo<CommandLineCase> &info) { return info.param.name; });

// A folder given that cannot be opened: the viewer starts in its own
// folder and says, once the window is up, which folder it could not open
// and why, and which one it shows instead; a picture given in such a folder
// gets the file message with that cause as its third line.
struct RefusedFolderCase {
    const char *name;
    const char *argument;
    QString message;
};

class RefusedStartFolder : public testing::TestWithParam<RefusedFolderCase> { };

TEST_P(RefusedStartFolder, IsReportedAfterTheStart)
{
    fakes::Services s;
    makeFolders(s);
    s.files.addFile(QStringLiteral("/locked/a.bmp"));
    s.pictures.add(QStringLiteral("a.bmp"), 40, 30);
    s.files.unreadable.insert(QStringLiteral("/locked"));
    const app::CommandLine commandLine = app::parseCommandLine({ GetParam().argument });
    const app::StartPlace place = app::startPlace(commandLine, s.files);
    Form1 form(s.runtime, place.folder);
    form.startUp();
    EXPECT_TRUE(s.messages.shown.empty()) << "nothing is said before the window is up";

    form.showStartPicture(place);

    EXPECT_EQ(form.File1.Path(), QStringLiteral("/start"));
    EXPECT_TRUE(s.pictures.loaded().isEmpty());
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown[0].text, GetParam().message);
    EXPECT_EQ(s.messages.shown[0].title, fileFailureTitle);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedStartFolder,
    testing::Values(RefusedFolderCase { "Folder", "/locked",
                        QStringLiteral("Нет доступа к папке: /locked\r\nОткрыта папка /start") },
        RefusedFolderCase { "PictureInIt", "/locked/a.bmp",
            QStringLiteral("Ошибка обращения к файлу\r\nВозможно файл больше не существует...\r\n"
                           "Нет доступа к папке: /locked") }),
    [](const testing::TestParamInfo<RefusedFolderCase> &info) { return info.param.name; });

TEST(CommandLine, HelpAndVersionSayWhatTheyAreAskedFor)
{
    const QString usage = app::usageText();
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Использование: lumarvo")));
    EXPECT_TRUE(usage.contains(QStringLiteral("\n\nUsage: lumarvo [FILE | FOLDER]\n")));
    EXPECT_TRUE(app::versionText().contains(
        QRegularExpression(QStringLiteral("^lumarvo 1\\.\\d+\\.\\d+\\n$"))))
        << app::versionText().toStdString();
}

TEST(CommandLine, QtSeesOnlyItsOwnOptions)
{
    const app::CommandLine commandLine = app::parseCommandLine(
        { "-display", ":3", "--platform=xcb", "-reverse", "--", "-style", "b.jpg" });
    EXPECT_EQ(commandLine.qtArguments,
        (QByteArrayList { "-display", ":3", "--platform=xcb", "-reverse" }));
    EXPECT_EQ(commandLine.path, QStringLiteral("-style")) << "after --, a path";
    EXPECT_EQ(commandLine.notices.size(), 1);
}

struct UriCase {
    const char *uri;
    QByteArray path; // the bytes of the path it names
};

class FileUris : public testing::TestWithParam<UriCase> { };

TEST_P(FileUris, NameTheBytesTheyEncode)
{
    const app::CommandLine commandLine = app::parseCommandLine({ GetParam().uri });
    ASSERT_EQ(commandLine.action, app::CommandLine::Action::Run) << commandLine.error.toStdString();
    EXPECT_EQ(forms::nativeNameFromPath(commandLine.path), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Table, FileUris,
    testing::Values(UriCase { "file:///home/u/a%20b.jpg", "/home/u/a b.jpg" },
        UriCase { "file:///home/u/%D0%9B%D0%B5%D1%81.jpg", "/home/u/\xd0\x9b\xd0\xb5\xd1\x81.jpg" },
        // A name that is not UTF-8 keeps its bytes.
        UriCase { "file:///x/%FF%FE.bmp", "/x/\xff\xfe.bmp" },
        UriCase { "file:///x/100%25%23.gif", "/x/100%#.gif" },
        UriCase { "FILE:///x/a.gif#part", "/x/a.gif" }, UriCase { "file:/x/a.gif", "/x/a.gif" }));

// The picture given on the command line is followed by the next file of its
// folder read ahead, as after a press in the file list: the first Space is
// as quick as every later one.
struct ReadAheadCase {
    const char *name;
    const char *argument;
    const char *readAhead; // the file read ahead; none when null
};

class StartPictures : public testing::TestWithParam<ReadAheadCase> {
protected:
    StartPictures() { makeFolders(s); }
    fakes::Services s;
};

TEST_P(StartPictures, ReadTheNextFileAhead)
{
    const ReadAheadCase &c = GetParam();
    const app::StartPlace place
        = app::startPlace(app::parseCommandLine({ QByteArray(c.argument) }), s.files);
    Form1 form(s.runtime, place.folder);
    form.startUp();
    form.showStartPicture(place);

    QStringList readAhead;
    for (const auto &hint : s.pictures.prefetched)
        readAhead << hint.name;
    EXPECT_EQ(
        readAhead, c.readAhead ? QStringList { QString::fromUtf8(c.readAhead) } : QStringList {});
    EXPECT_TRUE(
        s.pictures.prefetched.empty() || !s.pictures.prefetched.front().shownWithin.isValid())
        << "read for its natural size, as the load of it will ask";
}

// /pics lists -name.jpg, a.bmp, b.jpg, with space.bmp.
INSTANTIATE_TEST_SUITE_P(Table, StartPictures,
    testing::Values(ReadAheadCase { "FirstFile", "/pics/-name.jpg", "a.bmp" },
        ReadAheadCase { "MiddleFile", "/pics/b.jpg", "with space.bmp" },
        ReadAheadCase { "LastFile", "/pics/with space.bmp", nullptr },
        ReadAheadCase { "OnlyFile", "/start/s1.bmp", nullptr },
        ReadAheadCase { "MissingFile", "/pics/gone.bmp", nullptr },
        ReadAheadCase { "Folder", "/pics", "a.bmp" },
        ReadAheadCase { "Jfif", "/pics/photo.jfif", nullptr }),
    [](const testing::TestParamInfo<ReadAheadCase> &info) { return info.param.name; });

// A file or folder dropped on the window opens as the command line would
// open it, but through the lists, whose events follow as a user's choice.
class Drops : public testing::Test {
protected:
    Drops()
    {
        makeFolders(s);
        form.emplace(s.runtime);
        form->startUp();
    }
    fakes::Services s;
    std::optional<Form1> form;
};

TEST_F(Drops, AFileOpensItsFolderAndShowsIt)
{
    form->openDroppedPath(QStringLiteral("/pics/b.jpg"));
    EXPECT_EQ(s.files.current, QStringLiteral("/pics"));
    EXPECT_EQ(form->Dir1.Path(), QStringLiteral("/pics"));
    EXPECT_EQ(form->File1.Path(), QStringLiteral("/pics"));
    EXPECT_EQ(form->File1.ListIndex(), 2);
    EXPECT_EQ(s.pictures.loaded(), QStringList { QStringLiteral("b.jpg") });
    EXPECT_EQ(form->Label2.Caption(), QStringLiteral("/pics/b.jpg"));
    EXPECT_TRUE(s.messages.shown.empty());
}

TEST_F(Drops, AFileReadsItsNeighbourAhead)
{
    form->openDroppedPath(QStringLiteral("/pics/a.bmp"));
    ASSERT_EQ(s.pictures.prefetched.size(), 1u);
    EXPECT_EQ(s.pictures.prefetched.front().name, QStringLiteral("b.jpg"));
}

TEST_F(Drops, AFileOnAnotherDriveMovesTheDriveListThere)
{
    form->openDroppedPath(QStringLiteral("/media/usb/c.gif"));
    EXPECT_EQ(form->Drive1.Drive(), QStringLiteral("usb"));
    EXPECT_EQ(s.files.current, QStringLiteral("/media/usb"));
    EXPECT_EQ(form->Dir1.Path(), QStringLiteral("/media/usb"));
    EXPECT_EQ(s.pictures.loaded(), QStringList { QStringLiteral("c.gif") });
}

TEST_F(Drops, AFolderIsListedAndShowsItsFirstPicture)
{
    form->openDroppedPath(QStringLiteral("/pics"));
    EXPECT_EQ(s.files.current, QStringLiteral("/pics"));
    EXPECT_EQ(form->File1.ListCount(), 4);
    EXPECT_EQ(form->File1.ListIndex(), 0);
    EXPECT_EQ(s.pictures.loaded(), QStringList { QStringLiteral("-name.jpg") });
    EXPECT_EQ(form->Label1.Caption(), QStringLiteral(" 1 / 4 [ 40 | 30 px]"));
}

TEST_F(Drops, AnEmptyFolderIsListedWithNothingLoaded)
{
    form->openDroppedPath(QStringLiteral("/pics/sub"));
    EXPECT_EQ(form->File1.ListCount(), 0);
    EXPECT_TRUE(s.pictures.loaded().isEmpty());
    EXPECT_EQ(form->Image1.Picture().get(), form->Icon().get())
        << "the file list's change put the icon in, as opening the folder does";
    EXPECT_TRUE(s.messages.shown.empty());
}

// A JPEG the list's pattern leaves out is shown with no entry current: Space
// goes to the list's first entry; BackSpace, as with none current, stays.
TEST_F(Drops, AJpegNamedJfifIsShownOutsideTheList)
{
    form->openDroppedPath(QStringLiteral("/pics/photo.jfif"));
    EXPECT_EQ(s.pictures.loaded(), QStringList { QStringLiteral("photo.jfif") });
    EXPECT_EQ(form->Image1.Picture(), s.pictures.pictures.value(QStringLiteral("photo.jfif")));
    EXPECT_EQ(form->File1.ListIndex(), -1);
    EXPECT_EQ(form->Label1.Caption(), QStringLiteral(" 0 / 4 [ 40 | 30 px]"));
    EXPECT_EQ(form->Label2.Caption(), QStringLiteral("/pics/photo.jfif"));
    EXPECT_TRUE(s.messages.shown.empty());

    form->HandleHotKey(vk::BackSpace);
    EXPECT_EQ(s.pictures.loaded().size(), 1);
    form->HandleHotKey(vk::Space);
    EXPECT_EQ(form->File1.ListIndex(), 0);
    EXPECT_EQ(s.pictures.loaded().last(), QStringLiteral("-name.jpg"));
}

TEST_F(Drops, AFileNewInTheListedFolderIsFoundByReadingItAgain)
{
    s.files.addFile(QStringLiteral("/start/s2.bmp"));
    s.pictures.add(QStringLiteral("s2.bmp"), 10, 10);
    form->openDroppedPath(QStringLiteral("/start/s2.bmp"));
    EXPECT_EQ(form->File1.ListCount(), 2);
    EXPECT_EQ(s.pictures.loaded(), QStringList { QStringLiteral("s2.bmp") });
}

TEST_F(Drops, AFileThatIsNoPictureGetsTheFileMessage)
{
    form->openDroppedPath(QStringLiteral("/pics/notes.txt"));
    EXPECT_EQ(s.files.current, QStringLiteral("/pics")) << "the folder is listed all the same";
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown.front().title, fileFailureTitle);
    EXPECT_FALSE(form->LoadX.Visible());
    EXPECT_EQ(form->Label2.Caption(), QStringLiteral("Адрес местонахождения рисунка..."));
}

TEST_F(Drops, AFileInAFolderThatCannotBeOpenedLeavesTheListsWhereTheyWere)
{
    s.files.unreadable.insert(QStringLiteral("/pics"));
    form->openDroppedPath(QStringLiteral("/pics/a.bmp"));
    EXPECT_EQ(s.files.current, QStringLiteral("/start"));
    EXPECT_EQ(form->Dir1.Path(), QStringLiteral("/start"));
    EXPECT_EQ(form->File1.Path(), QStringLiteral("/start"));
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown.front().title, fileFailureTitle);
}

TEST_F(Drops, AFolderThatCannotBeOpenedIsAFailureOfItsOwn)
{
    s.files.unreadable.insert(QStringLiteral("/pics/sub"));
    EXPECT_THROW(form->openDroppedPath(QStringLiteral("/pics/sub")), forms::RuntimeError);
    EXPECT_EQ(s.files.current, QStringLiteral("/start"));
    EXPECT_EQ(form->File1.Path(), QStringLiteral("/start"));
}

} // namespace

// On the real file system: a pipe named like a picture is not listed, so it
// gets the file message, and the viewer never opens it (which could hang).
#include "../browse/temp_folder.h"
#include "files/posix_file_system.h"

namespace {

TEST(CommandLineOnRealFolders, APipeNamedLikeAPictureGetsTheFileMessage)
{
    KeepCurrentFolder keep;
    TempFolder temp;
    temp.makeFile("a.bmp");
    ASSERT_EQ(mkfifo(temp.native("pipe.jpg").constData(), 0644), 0);
    fakes::Services s;
    files::PosixFileSystem posix;
    s.runtime.files = &posix;
    ASSERT_EQ(chdir("/"), 0);

    const app::CommandLine commandLine = app::parseCommandLine({ temp.native("pipe.jpg") });
    const app::StartPlace place = app::startPlace(commandLine, posix);
    EXPECT_EQ(place.folder, temp.path());
    EXPECT_EQ(place.filePath(), temp.path("pipe.jpg"));
    Form1 form(s.runtime, place.folder);
    form.startUp();
    form.showStartPicture(place);

    EXPECT_EQ(
        QByteArray(processCurrentFolder()), QFile::encodeName(QDir(temp.path()).canonicalPath()));
    EXPECT_EQ(form.File1.ListCount(), 1) << "a.bmp only";
    EXPECT_EQ(form.File1.ListIndex(), -1);
    EXPECT_TRUE(s.pictures.loaded().isEmpty());
    ASSERT_EQ(s.messages.shown.size(), 1u);
    EXPECT_EQ(s.messages.shown.front().title, fileFailureTitle);
}

TEST(CommandLineOnRealFolders, AFolderGivenRelativelyIsFoundFromTheCurrentFolder)
{
    KeepCurrentFolder keep;
    TempFolder temp;
    temp.makeFolder("inner");
    files::PosixFileSystem posix;
    ASSERT_EQ(chdir(temp.native().constData()), 0);
    const app::StartPlace place
        = app::startPlace(app::parseCommandLine({ "inner/../inner" }), posix);
    EXPECT_EQ(QDir(place.folder).canonicalPath(), QDir(temp.path("inner")).canonicalPath());
    EXPECT_FALSE(place.showsFile());
}

} // namespace
