// Each file of the malformed-file corpus, pressed in the file list of the
// viewer on the real file system and the real picture loader: the file-access
// message, the banner gone, the previous picture and its lines kept, and the
// next good file loads.

#include "robustness_support.h"

namespace {

using robustness::badFileLoads;
using robustness::badFixturesDir;
using robustness::goodFixturesDir;

// Named so that the list sorts them around every name of the corpus.
const QByteArray firstGoodFile = "a-first.gif";
const QByteArray nextGoodFile = "zz-next.bmp";

class BadFileInTheViewer : public robustness::ViewerOnRealFiles,
                           public testing::WithParamInterface<std::string> { };

TEST_P(BadFileInTheViewer, EndsInTheFileMessageAndKeepsThePreviousPicture)
{
    const QByteArray badName = QByteArray::fromStdString(GetParam());
    copyFixture(goodFixturesDir + QStringLiteral("/picture.gif"), firstGoodFile);
    copyFixture(badFixturesDir + u'/' + QString::fromUtf8(badName), badName);
    copyFixture(goodFixturesDir + QStringLiteral("/picture.bmp"), nextGoodFile);
    Form1 &f = start();
    ASSERT_EQ(f.File1.ListCount(), 3);
    const int badRow = rowOf(QString::fromUtf8(badName));
    ASSERT_EQ(badRow, 1);

    press(0);
    ASSERT_TRUE(s.messages.shown.empty());
    const forms::PicturePtr previous = f.Image1.Picture();
    ASSERT_TRUE(previous);
    const QString information = f.Label1.Caption();
    const QString path = f.Label2.Caption();

    press(badRow);
    if (badFileLoads(GetParam())) {
        EXPECT_TRUE(s.messages.shown.empty());
        EXPECT_NE(f.Image1.Picture(), previous);
        EXPECT_TRUE(f.Label2.Caption().endsWith(QString::fromUtf8(badName)));
    } else {
        ASSERT_EQ(s.messages.shown.size(), 1u);
        EXPECT_TRUE(
            robustness::isFileMessage(s.messages.shown[0].text, QString::fromUtf8(badName)));
        EXPECT_EQ(s.messages.shown[0].title, robustness::fileFailureTitle);
        EXPECT_EQ(f.Image1.Picture(), previous);
        EXPECT_EQ(f.Image1.Width(), float(37 * 15));
        EXPECT_EQ(f.Image1.Height(), float(23 * 15));
        EXPECT_EQ(f.Label1.Caption(), information);
        EXPECT_EQ(f.Label2.Caption(), path);
    }
    EXPECT_FALSE(f.LoadX.Visible());

    // Space steps on from the damaged file to the next one.
    const size_t messagesSoFar = s.messages.shown.size();
    f.HandleHotKey(vk::Space);
    EXPECT_EQ(s.messages.shown.size(), messagesSoFar);
    EXPECT_EQ(f.File1.ListIndex(), 2);
    ASSERT_TRUE(f.Image1.Picture());
    EXPECT_EQ(f.Image1.Picture()->naturalSize(), QSize(40, 30));
    EXPECT_TRUE(f.Label2.Caption().endsWith(QString::fromUtf8(nextGoodFile)));
    EXPECT_FALSE(f.LoadX.Visible());
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadFileInTheViewer,
    testing::ValuesIn(robustness::pictureFilesIn(badFixturesDir)),
    [](const testing::TestParamInfo<std::string> &info) {
        return robustness::testNameOf(info.param);
    });

} // namespace
