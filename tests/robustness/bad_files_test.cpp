// Every file of the malformed-file corpus (tests/fixtures/bad, written by
// make-bad-fixtures.sh) is refused by the decoder with a clean RuntimeError,
// quickly and without a burst of memory; the one that is a real picture
// under another name loads.

#include "robustness_support.h"

#include "forms/runtime_error.h"
#include "pictures/picture_decoder.h"

#include <chrono>

namespace {

using robustness::badFileLoads;
using robustness::badFixturesDir;

// Guards against a hang or a decompression bomb only: the timing itself is
// measured in bench/.
constexpr auto hangLimit = std::chrono::seconds(5);
constexpr qint64 memoryBurstLimit = qint64(300) << 20;

class BadFile : public testing::TestWithParam<std::string> { };

TEST_P(BadFile, IsRefusedCleanlyQuicklyAndWithoutAMemoryBurst)
{
    const QString name = QString::fromStdString(GetParam());
    const QByteArray data = robustness::readWholeFile(badFixturesDir + u'/' + name);
    const bool canMeasurePeak = robustness::resetPeakResident();
    const qint64 before = canMeasurePeak ? robustness::peakResidentBytes() : 0;
    const auto start = std::chrono::steady_clock::now();

    bool loaded = false;
    QString failure;
    const robustness::HangGuard guard(30, GetParam());
    try {
        const forms::PicturePtr picture = pictures::decodePicture(data, name);
        loaded = picture && !picture->image().isNull();
    } catch (const forms::RuntimeError &error) {
        failure = error.message();
    }

    EXPECT_LT(std::chrono::steady_clock::now() - start, hangLimit);
    if (canMeasurePeak) {
        EXPECT_LT(robustness::peakResidentBytes() - before, memoryBurstLimit);
    }
    if (badFileLoads(GetParam())) {
        EXPECT_TRUE(loaded) << failure.toStdString();
    } else {
        EXPECT_FALSE(loaded) << "shown as a picture";
        // The message names the file, so the user learns which one it was.
        EXPECT_TRUE(failure.contains(name)) << failure.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadFile,
    testing::ValuesIn(robustness::pictureFilesIn(badFixturesDir)),
    [](const testing::TestParamInfo<std::string> &info) {
        return robustness::testNameOf(info.param);
    });

// The corpus is generated; a generator that stopped writing one of the
// damages would leave a hole no test above could see.
TEST(BadFileCorpus, HoldsEveryDamageOfEveryFormat)
{
    const char *formats[][2] = { { "bmp", "bmp" }, { "dib", "dib" }, { "gif", "gif" },
        { "jpeg", "jpg" }, { "ico", "ico" }, { "cur", "cur" }, { "wmf", "wmf" }, { "emf", "emf" } };
    const char *sharedDamages[] = { "empty", "header-only", "truncated-25", "truncated-50",
        "truncated-90", "size-0x0", "size-65535x65535", "bit-flips" };
    const QDir folder(badFixturesDir);
    for (const auto &[format, extension] : formats) {
        for (const char *damage : sharedDamages) {
            const QString file
                = QStringLiteral("%1-%2.%3")
                      .arg(QLatin1String(format), QLatin1String(damage), QLatin1String(extension));
            EXPECT_TRUE(folder.exists(file)) << file.toStdString();
        }
        // A pointer past the end and the two extreme block sizes, under the
        // names each format's structure gives them.
        const QStringList own = folder.entryList(
            { QStringLiteral("%1-*.%2").arg(QLatin1String(format), QLatin1String(extension)) });
        EXPECT_GE(own.size(), 11) << format;
    }
    for (const char *mismatch : { "text-named.jpg", "png-named.jpg", "gif-named.jpg" })
        EXPECT_TRUE(folder.exists(QLatin1String(mismatch))) << mismatch;
}

// Some encoders leave out the GIF trailer; a file that ends right after its
// last whole block is complete all the same, while one cut inside a later
// frame (gif-truncated-90.gif above) is not.
TEST(CutGif, WithoutOnlyItsTrailerStillLoads)
{
    QByteArray gif = robustness::readWholeFile(robustness::goodFixturesDir + "/picture.gif");
    ASSERT_EQ(gif.back(), ';');
    gif.chop(1);
    EXPECT_EQ(pictures::decodePicture(gif, QStringLiteral("no-trailer.gif"))->naturalSize(),
        QSize(37, 23));
}

} // namespace
