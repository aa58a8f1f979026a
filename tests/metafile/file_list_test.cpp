// A metafile pressed in the file list shows, and the information line gives
// its natural size: a real folder, the real loader and the metafile player.

#include "app/form1.h"
#include "fakes.h"
#include "files/posix_file_system.h"
#include "pictures/loading/file_picture_loader.h"
#include "pictures/metafile/metafile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Opens a sample metafile through the form as a user would and compares the image's size and the
// caption with what renderMetafile gives for the same bytes. The fixture copies the fake services'
// runtime and puts the real file system and picture loader in it. The runtime points at members of
// the fixture, so the form must not outlive it. The current directory belongs to the whole process
// and is put back at the end.
class MetafileInTheList : public testing::TestWithParam<const char *> {
protected:
    MetafileInTheList()
    {
        runtime = s.runtime;
        runtime.files = &posix;
        runtime.pictures = &loader;
    }
    ~MetafileInTheList() override { QDir::setCurrent(saved); }

    const QString saved = QDir::currentPath();
    QTemporaryDir temp;
    files::PosixFileSystem posix;
    pictures::FilePictureLoader loader;
    fakes::Services s;
    forms::Runtime runtime;
};

TEST_P(MetafileInTheList, ShowsWithItsNaturalSizeInTheInformationLine)
{
    const QString name = QString::fromUtf8(GetParam());
    QFile sample(QStringLiteral(LUMARVO_SOURCE_DIR "/samples/") + name);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray data = sample.readAll();
    const QSize natural = pictures::renderMetafile(data).size();
    ASSERT_FALSE(natural.isEmpty());
    // The folder holds this one file, hence the count of 1 and the "1 / 1" below.
    ASSERT_TRUE(QFile::copy(sample.fileName(), temp.filePath(name)));

    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/")));
    Form1 form(runtime);
    form.startUp();
    form.Dir1.setPath(temp.path());
    ASSERT_EQ(form.File1.ListCount(), 1);
    form.File1.press(0, { 1, 0, 10, 10 });

    EXPECT_TRUE(s.messages.shown.empty())
        << (s.messages.shown.empty() ? "" : s.messages.shown[0].text.toStdString());
    // Fifteen units a pixel: a width of 200 pixels gives 3000.
    EXPECT_FLOAT_EQ(form.Image1.Width(), natural.width() * 15.0f);
    EXPECT_FLOAT_EQ(form.Image1.Height(), natural.height() * 15.0f);
    EXPECT_EQ(form.Label1.Caption(),
        QStringLiteral(" 1 / 1 [ %1 | %2 px]").arg(natural.width()).arg(natural.height()));
}

INSTANTIATE_TEST_SUITE_P(Samples, MetafileInTheList,
    testing::Values("Sunny Hills.wmf", "Sunny Hills.emf"),
    [](const testing::TestParamInfo<const char *> &info) {
        // gtest allows no spaces or dots in names, so the suffix stands in; a second sample of
        // either kind would repeat a name.
        return std::string(info.param).find(".wmf") != std::string::npos ? "wmf" : "emf";
    });

} // namespace
