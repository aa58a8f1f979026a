#include "picture_fixtures.h"

#include "as_a_user.h"
#include "forms/runtime_error.h"
#include "pictures/loading/file_picture_loader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using pictures::FilePictureLoader;

namespace {

// Runs in a fresh temporary folder made the process's current folder, as the
// viewer loads pictures by bare name against the current folder.
class FilePictureLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // The current folder belongs to the whole process, so TearDown has to put it back before
        // folder_ is destroyed and its directory removed.
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    // Writes bytes to a file named by raw bytes, which need not be UTF-8.
    void writeNative(const QByteArray &name, const QByteArray &bytes)
    {
        // open() takes the name's bytes unchanged, whereas a detour through QString would lose
        // bytes that are not UTF-8.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }

    // Gives the message of the RuntimeError that load throws. A load that succeeds is recorded as
    // a failure here, and the empty text returned then fails the caller's check too.
    QString failureOf(const QByteArray &name)
    {
        try {
            loader_.load(name);
        } catch (const forms::RuntimeError &error) {
            return error.message();
        }
        ADD_FAILURE() << "loaded " << name.constData();
        return {};
    }

    FilePictureLoader loader_;
    QTemporaryDir folder_;
    QString previous_;
};

TEST_F(FilePictureLoaderTest, LoadsABareNameFromTheCurrentFolder)
{
    writeNative("photo.gif", readFixture("picture.gif"));
    EXPECT_EQ(loader_.load("photo.gif")->naturalSize(), QSize(37, 23));
}

TEST_F(FilePictureLoaderTest, LoadsAFileWhoseNameIsNotUtf8ByItsBytes)
{
    const QByteArray name("\xff\xfe.gif");
    writeNative(name, readFixture("picture.gif"));
    EXPECT_EQ(loader_.load(name)->naturalSize(), QSize(37, 23));
    ::unlink(name.constData()); // QTemporaryDir does not see a name that is not UTF-8
}

TEST_F(FilePictureLoaderTest, NamesAMissingFileInItsMessage)
{
    const QString message = failureOf("gone.gif");
    EXPECT_TRUE(message.contains(QStringLiteral("«gone.gif»"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("не найден"))) << message.toStdString();
}

TEST_F(FilePictureLoaderTest, ShowsAnInvalidUtf8NameWithReplacementCharacters)
{
    // Neither 0xFF nor 0xFE can occur in UTF-8, so each becomes one U+FFFD in the message.
    const QString message = failureOf("\xff\xfe-gone.gif");
    EXPECT_TRUE(message.contains(QStringLiteral("«\uFFFD\uFFFD-gone.gif»")))
        << message.toStdString();
}

TEST_F(FilePictureLoaderTest, RefusesAnEmptyName)
{
    EXPECT_TRUE(failureOf("").contains(QStringLiteral("нет имени файла")));
}

TEST_F(FilePictureLoaderTest, RefusesAFolderWithAPictureName)
{
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("album.jpg")));
    EXPECT_TRUE(failureOf("album.jpg").contains(QStringLiteral("папка")));
}

// Opening a FIFO for reading waits for a writer; the loader must not.
TEST_F(FilePictureLoaderTest, RefusesAFifoWithoutWaitingForAWriter)
{
    ASSERT_EQ(::mkfifo("pipe.gif", 0644), 0);
    EXPECT_TRUE(failureOf("pipe.gif").contains(QStringLiteral("не обычный файл")));
}

TEST_F(FilePictureLoaderTest, RefusesAFileOverOneGibibyteBeforeReadingIt)
{
    // Sparse: takes no disk space and is never read.
    const int fd = ::open("big.bmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // One byte past the limit: 1073741824 + 1.
    ASSERT_EQ(::ftruncate(fd, (off_t(1) << 30) + 1), 0);
    ::close(fd);
    EXPECT_TRUE(failureOf("big.bmp").contains(QStringLiteral("больше 1 ГиБ")));
}

// Root reads every file: as root the load runs as an unprivileged user.
TEST_F(FilePictureLoaderTest, RefusesAnUnreadableFile)
{
    writeNative("locked.bmp", readFixture("picture.bmp"));
    writeNative("open.bmp", readFixture("picture.bmp"));
    ASSERT_EQ(::chmod("locked.bmp", 0), 0);
    const auto refusedForItsMode = [] {
        // The folder lets the user in: the file's own mode refuses it.
        FilePictureLoader loader;
        try {
            loader.load("open.bmp");
        } catch (const forms::RuntimeError &) {
            return false;
        }
        try {
            loader.load("locked.bmp");
        } catch (const forms::RuntimeError &error) {
            return error.message().contains(QStringLiteral("нет доступа"));
        }
        return false;
    };
    EXPECT_TRUE(
        test_support::holdsAsAUser(refusedForItsMode, { QFile::encodeName(folder_.path()) }));
}

TEST_F(FilePictureLoaderTest, NamesTheFileWhenItsContentIsNotAPicture)
{
    writeNative("notes.jpg", "shopping list\n");
    const QString message = failureOf("notes.jpg");
    EXPECT_TRUE(message.contains(QStringLiteral("«notes.jpg»"))) << message.toStdString();
}

} // namespace
