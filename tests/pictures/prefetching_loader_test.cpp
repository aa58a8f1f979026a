// The loader that reads the next picture ahead: whatever it hands out is what
// a load without the prefetch would have given or thrown.

#include "picture_fixtures.h"

#include "forms/runtime_error.h"
#include "pictures/loading/prefetching_loader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

using pictures::FilePictureLoader;
using pictures::PrefetchingPictureLoader;
using LastLoad = PrefetchingPictureLoader::LastLoad;

namespace {

QString metafilePath(const char *name)
{
    return QStringLiteral(LUMARVO_FIXTURES_DIR "/metafile/") + QLatin1String(name);
}

QString badPath(const char *name)
{
    return QStringLiteral(LUMARVO_FIXTURES_DIR "/bad/") + QLatin1String(name);
}

QByteArray readPath(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << path.toStdString();
    return file.readAll();
}

// What a load gave: the picture or the message it failed with.
struct Outcome {
    forms::PicturePtr picture;
    QString failure;
};

template <typename Load> Outcome outcomeOf(Load load)
{
    try {
        return { load(), {} };
    } catch (const forms::RuntimeError &error) {
        return { nullptr, error.message() };
    }
}

void expectSameOutcome(const Outcome &ahead, const Outcome &direct)
{
    EXPECT_EQ(ahead.failure, direct.failure);
    ASSERT_EQ(bool(ahead.picture), bool(direct.picture));
    if (!direct.picture)
        return;
    EXPECT_EQ(ahead.picture->naturalSize(), direct.picture->naturalSize());
    EXPECT_EQ(ahead.picture->reduced(), direct.picture->reduced());
    EXPECT_EQ(ahead.picture->image(), direct.picture->image());
    EXPECT_EQ(ahead.picture->inFull()->image(), direct.picture->inFull()->image());
}

// Runs in a fresh temporary folder made the process's current folder.
class Prefetching : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    static void write(const QByteArray &name, const QByteArray &bytes)
    {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }

    // The file's modification time set, so that a rewrite of the same size
    // within the file system's clock tick still shows as a change or not.
    static void setModified(const QByteArray &name, time_t seconds)
    {
        const timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
    }

    Outcome loadAhead(const QByteArray &name, QSize within = {})
    {
        return outcomeOf([&] {
            return within.isValid() ? loader.loadToShowWithin(name, within) : loader.load(name);
        });
    }
    static Outcome loadDirect(const QByteArray &name, QSize within = {})
    {
        FilePictureLoader direct;
        return outcomeOf([&] {
            return within.isValid() ? direct.loadToShowWithin(name, within) : direct.load(name);
        });
    }

    PrefetchingPictureLoader loader;
    QTemporaryDir folder_;
    QString previous_;
};

struct FileCase {
    const char *label;
    QString source; // the fixture copied in as the file
    QSize within; // fit mode's view size, or invalid for a full load
};

void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.label;
}

class PrefetchedLikeDirect : public Prefetching, public testing::WithParamInterface<FileCase> { };

// The same pixels, natural size and orientation, or the same refusal with the
// same message, as a load that was not read ahead.
TEST_P(PrefetchedLikeDirect, GivesWhatADirectLoadGives)
{
    const FileCase &c = GetParam();
    const QByteArray name = QByteArray("next.") + QFileInfo(c.source).suffix().toLatin1();
    write(name, readPath(c.source));
    loader.prefetch(name, c.within);
    const Outcome ahead = loadAhead(name, c.within);
    EXPECT_EQ(loader.lastLoad(), LastLoad::Prefetched);
    expectSameOutcome(ahead, loadDirect(name, c.within));
}

const QSize full;
const QSize fitWithin(20, 20);

INSTANTIATE_TEST_SUITE_P(Files, PrefetchedLikeDirect,
    testing::Values(FileCase { "jpeg", picturePath("picture.jpg"), full },
        FileCase { "jpegTurnedByExif", picturePath("exif-orientation-6.jpg"), full },
        FileCase { "jpegReducedForFitMode", picturePath("picture.jpg"), fitWithin },
        FileCase { "jpegTurnedReduced", picturePath("exif-orientation-6.jpg"), fitWithin },
        FileCase { "gif", picturePath("picture.gif"), full },
        FileCase { "bmp", picturePath("picture.bmp"), full },
        FileCase { "dib", picturePath("picture.dib"), full },
        FileCase { "icon", picturePath("several-images.ico"), full },
        FileCase { "cursor", picturePath("pointer.cur"), full },
        FileCase { "wmf", metafilePath("shapes-lo.wmf"), full },
        FileCase { "emf", metafilePath("shapes-lo.emf"), full },
        FileCase { "pngNamedJpeg", picturePath("png-content.jpg"), full },
        FileCase { "emptyFile", picturePath("empty.bmp"), full },
        FileCase { "overPixelLimit", picturePath("over-pixel-limit-header.jpg"), full },
        FileCase { "truncatedJpeg", badPath("jpeg-truncated-90.jpg"), full },
        FileCase { "truncatedJpegFitMode", badPath("jpeg-truncated-90.jpg"), fitWithin },
        FileCase { "truncatedGif", badPath("gif-truncated-50.gif"), full },
        FileCase { "damagedWmf", badPath("wmf-record-size-max.wmf"), full }),
    [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.label); });

TEST_F(Prefetching, AFolderWithAPicturesNameIsRefusedAsADirectLoadRefusesIt)
{
    ASSERT_EQ(::mkdir("folder.jpg", 0755), 0);
    loader.prefetch("folder.jpg", full);
    const Outcome ahead = loadAhead("folder.jpg");
    EXPECT_FALSE(ahead.failure.isEmpty());
    expectSameOutcome(ahead, loadDirect("folder.jpg"));
}

// A file changed after it was read ahead is read again: new content of the
// same size with a new modification time, other content under the same name
// (a new inode) with the old time, a different size.
TEST_F(Prefetching, AFileChangedSinceItWasReadAheadIsLoadedAfresh)
{
    const QByteArray jpeg = readFixture("picture.jpg");
    const QByteArray gif = readFixture("picture.gif");
    QByteArray sameSizeJpeg = jpeg; // the same size, another picture: one byte of a comment
    sameSizeJpeg[sameSizeJpeg.size() / 2] = char(sameSizeJpeg[sameSizeJpeg.size() / 2] ^ 0x10);

    write("p.jpg", jpeg);
    setModified("p.jpg", 1'600'000'000);
    loader.prefetch("p.jpg", full);
    loader.waitForPrefetch();
    write("p.jpg", sameSizeJpeg);
    setModified("p.jpg", 1'600'000'100);
    Outcome ahead = loadAhead("p.jpg");
    EXPECT_EQ(loader.lastLoad(), LastLoad::Direct);
    expectSameOutcome(ahead, loadDirect("p.jpg"));

    write("q.gif", jpeg);
    setModified("q.gif", 1'600'000'000);
    loader.prefetch("q.gif", full);
    loader.waitForPrefetch();
    write("other.gif", gif);
    ASSERT_EQ(::rename("other.gif", "q.gif"), 0);
    ahead = loadAhead("q.gif");
    EXPECT_EQ(loader.lastLoad(), LastLoad::Direct);
    ASSERT_TRUE(ahead.picture);
    EXPECT_EQ(ahead.picture->naturalSize(), QSize(37, 23)) << "the GIF now under that name";

    write("r.jpg", jpeg);
    loader.prefetch("r.jpg", full);
    loader.waitForPrefetch();
    write("r.jpg", jpeg.left(jpeg.size() / 2));
    ahead = loadAhead("r.jpg");
    EXPECT_EQ(loader.lastLoad(), LastLoad::Direct);
    EXPECT_FALSE(ahead.failure.isEmpty()) << "now cut off";
}

TEST_F(Prefetching, AFileRemovedSinceItWasReadAheadFailsAsAMissingFile)
{
    write("gone.jpg", readFixture("picture.jpg"));
    loader.prefetch("gone.jpg", full);
    loader.waitForPrefetch();
    ASSERT_EQ(::unlink("gone.jpg"), 0);
    const Outcome ahead = loadAhead("gone.jpg");
    EXPECT_FALSE(ahead.picture);
    EXPECT_EQ(ahead.failure, loadDirect("gone.jpg").failure);
}

TEST_F(Prefetching, AFileMissingWhenReadAheadLoadsOnceItIsThere)
{
    loader.prefetch("later.gif", full);
    loader.waitForPrefetch();
    write("later.gif", readFixture("picture.gif"));
    const Outcome ahead = loadAhead("later.gif");
    ASSERT_TRUE(ahead.picture);
    EXPECT_EQ(ahead.picture->naturalSize(), QSize(37, 23));
}

// The current folder changed between the prefetch and the load: the bare
// name now means another file.
TEST_F(Prefetching, TheSameNameInAnotherFolderIsAnotherFile)
{
    write("same.jpg", readFixture("picture.jpg"));
    ASSERT_EQ(::mkdir("other", 0755), 0);
    write("other/same.jpg", readFixture("picture.gif"));
    loader.prefetch("same.jpg", full);
    loader.waitForPrefetch();
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("other")));
    const Outcome ahead = loadAhead("same.jpg");
    EXPECT_EQ(loader.lastLoad(), LastLoad::Direct);
    ASSERT_TRUE(ahead.picture);
    EXPECT_EQ(ahead.picture->naturalSize(), QSize(37, 23));
}

// Another file than the one read ahead, or the same file asked for another
// way (full scale after a prefetch for fit mode), is loaded directly.
TEST_F(Prefetching, AnotherFileOrAnotherScaleIsLoadedDirectly)
{
    write("a.jpg", readFixture("picture.jpg"));
    write("b.gif", readFixture("picture.gif"));
    loader.prefetch("a.jpg", full);
    EXPECT_TRUE(loadAhead("b.gif").picture);
    EXPECT_EQ(loader.lastLoad(), LastLoad::Direct);

    loader.prefetch("a.jpg", fitWithin);
    const Outcome ahead = loadAhead("a.jpg");
    EXPECT_EQ(loader.lastLoad(), LastLoad::Direct);
    expectSameOutcome(ahead, loadDirect("a.jpg"));

    // A prefetch serves one load only.
    loader.prefetch("a.jpg", full);
    loadAhead("a.jpg");
    EXPECT_EQ(loader.lastLoad(), LastLoad::Prefetched);
    loadAhead("a.jpg");
    EXPECT_EQ(loader.lastLoad(), LastLoad::Direct);
}

// A picture that would not fit beside the shown one within the budget is
// not decoded ahead; it loads when asked for.
TEST_F(Prefetching, APictureOverTheMemoryBudgetIsNotDecodedAhead)
{
    // picture.jpg is 48 × 32: 6,144 bytes decoded.
    PrefetchingPictureLoader small(8000);
    write("a.jpg", readFixture("picture.jpg"));
    write("b.jpg", readFixture("picture.jpg"));
    small.prefetch("a.jpg", full);
    ASSERT_TRUE(small.load("a.jpg"));
    EXPECT_EQ(small.lastLoad(), LastLoad::Prefetched) << "alone it fits";
    small.prefetch("b.jpg", full);
    ASSERT_TRUE(small.load("b.jpg"));
    EXPECT_EQ(small.lastLoad(), LastLoad::Direct) << "beside a.jpg it does not";
}

TEST_F(Prefetching, TurnedOffItLoadsEverythingDirectly)
{
    write("a.jpg", readFixture("picture.jpg"));
    loader.setEnabled(false);
    loader.prefetch("a.jpg", full);
    EXPECT_TRUE(loadAhead("a.jpg").picture);
    EXPECT_EQ(loader.lastLoad(), LastLoad::Direct);
}

// The picture on the command line: read by its whole path while the window
// comes up, loaded by its bare name once its folder is the current one.
TEST_F(Prefetching, APictureReadByItsPathIsTakenByItsBareNameInItsFolder)
{
    ASSERT_EQ(::mkdir("start", 0755), 0);
    write("start/first.jpg", readFixture("exif-orientation-6.jpg"));
    write("start/cut.jpg", readPath(badPath("jpeg-truncated-90.jpg")));
    const QByteArray folder = QFile::encodeName(QDir::current().filePath(QStringLiteral("start")));

    loader.prefetchPath(folder + "/first.jpg", "first.jpg", full);
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("start")));
    Outcome ahead = loadAhead("first.jpg");
    EXPECT_EQ(loader.lastLoad(), LastLoad::Prefetched);
    expectSameOutcome(ahead, loadDirect("first.jpg"));

    loader.prefetchPath(folder + "/cut.jpg", "cut.jpg", full);
    ahead = loadAhead("cut.jpg");
    EXPECT_EQ(loader.lastLoad(), LastLoad::Prefetched);
    expectSameOutcome(ahead, loadDirect("cut.jpg"));
}

// At start the file is read before the toolkit is up and decoded after; a
// load or the loader's end releases a decode still held, so none waits for
// ever.
TEST_F(Prefetching, ADecodeHeldUntilTheToolkitIsUpIsReleasedByALoadToo)
{
    write("a.jpg", readFixture("picture.jpg"));
    const QByteArray path = QFile::encodeName(QDir::current().filePath(QStringLiteral("a.jpg")));
    loader.holdDecoding();
    loader.prefetchPath(path, "a.jpg", full);
    loader.releaseDecoding();
    expectSameOutcome(loadAhead("a.jpg"), loadDirect("a.jpg"));
    EXPECT_EQ(loader.lastLoad(), LastLoad::Prefetched);

    loader.holdDecoding();
    loader.prefetchPath(path, "a.jpg", full);
    expectSameOutcome(loadAhead("a.jpg"), loadDirect("a.jpg"));
    EXPECT_EQ(loader.lastLoad(), LastLoad::Prefetched);

    PrefetchingPictureLoader held;
    held.holdDecoding();
    held.prefetchPath(path, "a.jpg", full);
}

// What is at hand is exactly what the next load hands out without reading
// anything: a finished prefetch of the same file, unchanged, asked for the
// same way, already decoded.
TEST_F(Prefetching, HasAtHandOnlyWhatTheLoadWouldTakeAsMadeAhead)
{
    write("a.jpg", readFixture("picture.jpg"));
    write("b.gif", readFixture("picture.gif"));
    write("m.wmf", readPath(metafilePath("shapes-lo.wmf")));
    write("cut.jpg", readPath(badPath("jpeg-truncated-90.jpg")));
    EXPECT_FALSE(loader.hasAtHand("a.jpg", full)) << "nothing asked for yet";

    loader.prefetch("a.jpg", full);
    loader.waitForPrefetch();
    EXPECT_TRUE(loader.hasAtHand("a.jpg", full));
    EXPECT_FALSE(loader.hasAtHand("b.gif", full));
    EXPECT_FALSE(loader.hasAtHand("a.jpg", fitWithin));
    write("a.jpg", readFixture("picture.gif"));
    EXPECT_FALSE(loader.hasAtHand("a.jpg", full)) << "changed since";

    loader.prefetch("cut.jpg", full);
    loader.waitForPrefetch();
    EXPECT_TRUE(loader.hasAtHand("cut.jpg", full)) << "its refusal is at hand";

    loader.prefetch("b.gif", full);
    loader.waitForPrefetch();
    ASSERT_TRUE(loader.hasAtHand("b.gif", full));
    loader.load("b.gif");
    EXPECT_FALSE(loader.hasAtHand("b.gif", full)) << "handed out once";
}

// A metafile is drawn ahead where the largest drawing the player allows
// fits in the memory budget; else it is only read ahead and drawn by the
// load. Either way the load gives what a direct load gives.
TEST_F(Prefetching, AMetafileIsDrawnAheadWhereItsLargestDrawingFits)
{
    write("m.wmf", readPath(metafilePath("shapes-lo.wmf")));
    write("m.emf", readPath(metafilePath("shapes-lo.emf")));
    for (const QByteArray name : { "m.wmf", "m.emf" }) {
        SCOPED_TRACE(name.constData());
        PrefetchingPictureLoader roomy(qint64(2) << 30);
        roomy.prefetch(name, QSize());
        roomy.waitForPrefetch();
        EXPECT_TRUE(roomy.hasAtHand(name, QSize())) << "drawn ahead";
        expectSameOutcome(outcomeOf([&] { return roomy.load(name); }), loadDirect(name));
        EXPECT_EQ(roomy.lastLoad(), LastLoad::Prefetched);

        PrefetchingPictureLoader tight(qint64(256) << 20);
        tight.prefetch(name, QSize());
        tight.waitForPrefetch();
        EXPECT_FALSE(tight.hasAtHand(name, QSize())) << "read, but not drawn yet";
        expectSameOutcome(outcomeOf([&] { return tight.load(name); }), loadDirect(name));
        EXPECT_EQ(tight.lastLoad(), LastLoad::Prefetched) << "the bytes read ahead were used";
    }
}

// The start waits a while at most for the picture given: the wait ends when
// the picture is made, or when the time is up with the worker still on it.
TEST_F(Prefetching, AWaitForAWhileEndsWhenThePictureIsMadeOrTheTimeIsUp)
{
    write("a.jpg", readFixture("picture.jpg"));
    EXPECT_FALSE(loader.waitForPrefetch(std::chrono::milliseconds(1))) << "nothing asked for";

    loader.holdDecoding(); // as before the toolkit is up: the decode waits
    loader.prefetch("a.jpg", full);
    EXPECT_FALSE(loader.waitForPrefetch(std::chrono::milliseconds(30)));
    EXPECT_FALSE(loader.hasAtHand("a.jpg", full));

    loader.releaseDecoding();
    EXPECT_TRUE(loader.waitForPrefetch(std::chrono::seconds(30)));
    EXPECT_TRUE(loader.hasAtHand("a.jpg", full));
    expectSameOutcome(loadAhead("a.jpg"), loadDirect("a.jpg"));
}

// A loader that goes while its worker still reads waits for it.
TEST_F(Prefetching, ALoaderDestroyedWhileReadingAheadEndsCleanly)
{
    write("a.jpg", readFixture("picture.jpg"));
    for (int i = 0; i < 20; ++i) {
        PrefetchingPictureLoader shortLived;
        shortLived.prefetch("a.jpg", full);
    }
}

} // namespace
