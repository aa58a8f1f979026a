// A picture reached through the lists loads by its bare name: real folders,
// the real picture loader and the viewer's own loading procedure.

#include "app/form1.h"
#include "fakes.h"
#include "files/posix_file_system.h"
#include "pictures/loading/file_picture_loader.h"
#include "temp_folder.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Encodes a plain picture in memory with Qt's BMP writer, so the real loader gets a genuine file.
// Each test gives its files different sizes, which lets naturalSize() tell which one was loaded.
QByteArray bmpPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class BrowseEndToEnd : public testing::Test {
protected:
    // Starts from the fake services and swaps in only the real file system and loader. Messages
    // still go to the fake, so the tests can read them from s.messages.
    BrowseEndToEnd()
    {
        runtime = s.runtime;
        runtime.files = &posix;
        runtime.pictures = &loader;
    }

    Form1 &start()
    {
        // Starting from the root means a bare file name can't resolve by luck: the lists
        // themselves must move the process to the picture's folder.
        EXPECT_EQ(chdir("/"), 0);
        form = std::make_unique<Form1>(runtime);
        form->startUp();
        return *form;
    }

    // Looks a row up by the text shown, not by the bytes on disk; -1 means no such row, so check
    // it before pressing.
    int rowOf(const QString &name) const
    {
        for (int i = 0; i < form->File1.ListCount(); ++i) {
            if (form->File1.List(i) == name)
                return i;
        }
        return -1;
    }

    KeepCurrentFolder keep;
    TempFolder temp;
    files::PosixFileSystem posix;
    pictures::FilePictureLoader loader;
    fakes::Services s;
    forms::Runtime runtime;
    // Declared last and so destroyed first, while the file system, loader and runtime it was given
    // still exist.
    std::unique_ptr<Form1> form;
};

TEST_F(BrowseEndToEnd, APictureInAFolderReachedByTheListsLoadsByItsBareName)
{
    // The byte 0xff never occurs in UTF-8, so this folder opens only if its raw bytes survive the
    // trip through the path.
    const QByteArray folder = QStringLiteral("Снимки").toUtf8() + " \xff";
    temp.makeFolder(folder);
    temp.makeFile(folder + "/\xfe" + QStringLiteral("море.bmp").toUtf8(), bmpPicture(40, 30));
    temp.makeFile(folder + "/other.bmp", bmpPicture(8, 8));
    Form1 &f = start();

    f.Dir1.setPath(temp.path(folder));
    ASSERT_EQ(processCurrentFolder(), temp.native(folder));
    // The stray 0xfe byte is listed as one replacement character in front of the readable rest.
    const int row = rowOf(QString(QChar::ReplacementCharacter) + QStringLiteral("море.bmp"));
    ASSERT_GE(row, 0);
    f.File1.press(row, { 1, 0, 10, 10 });

    EXPECT_TRUE(s.messages.shown.empty())
        << (s.messages.shown.empty() ? "" : s.messages.shown[0].text.toStdString());
    ASSERT_TRUE(f.Image1.Picture());
    EXPECT_EQ(f.Image1.Picture()->naturalSize(), QSize(40, 30));
    // The control measures 15 units to a pixel: 40 x 30 pixels give 600 x 450.
    EXPECT_EQ(f.Image1.Width(), 40 * 15.0f);
    EXPECT_EQ(f.Image1.Height(), 30 * 15.0f);
}

TEST_F(BrowseEndToEnd, AFileWhoseFolderVanishedGivesTheFileMessageAndTheListsStayUsable)
{
    temp.makeFolder("gone");
    temp.makeFile("gone/a.bmp", bmpPicture(10, 10));
    temp.makeFolder("kept");
    temp.makeFile("kept/b.bmp", bmpPicture(12, 12));
    Form1 &f = start();
    f.Dir1.setPath(temp.path("gone"));
    ASSERT_EQ(f.File1.ListCount(), 1);
    // The file goes first because rmdir removes only an empty folder. Row 0 is now stale.
    ASSERT_EQ(unlink(temp.native("gone/a.bmp").constData()), 0);
    ASSERT_EQ(rmdir(temp.native("gone").constData()), 0);

    f.File1.press(0, { 1, 0, 10, 10 });
    ASSERT_EQ(s.messages.shown.size(), 1u);
    // The third line is the cause: the folder it was listed in is gone.
    EXPECT_TRUE(s.messages.shown[0].text.startsWith(
        QStringLiteral("Ошибка обращения к файлу\r\nВозможно файл больше не существует...\r\n")))
        << s.messages.shown[0].text.toStdString();
    EXPECT_TRUE(
        s.messages.shown[0].text.endsWith(QStringLiteral("Папка не найдена: ") + temp.path("gone")))
        << s.messages.shown[0].text.toStdString();
    EXPECT_EQ(s.messages.shown[0].title, QStringLiteral("Ошибка !"));

    f.Dir1.setPath(temp.path("kept"));
    f.File1.press(0, { 1, 0, 10, 10 });
    // Still one message in all, so the second press added none.
    EXPECT_EQ(s.messages.shown.size(), 1u);
    ASSERT_TRUE(f.Image1.Picture());
    EXPECT_EQ(f.Image1.Picture()->naturalSize(), QSize(12, 12));
}

} // namespace
