// A JPEG that will be shown shrunk is decoded only as finely as the view
// shows it, and in full the first time a view needs more.

#include "pictures/formats/jpeg_decoder.h"
#include "pictures/loading/file_picture_loader.h"
#include "pictures/picture_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray jpegOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(30, 160, 90));
    for (int y = 0; y < height / 2; ++y) // a red top half shows which way is up
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(220, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

struct ReducedCase {
    int width, height; // the file's picture
    QSize view; // what the view shows it within
    QSize reducedSize; // decoded now
};

class ReducedDecode : public ::testing::TestWithParam<ReducedCase> { };

TEST_P(ReducedDecode, CoversTheViewAndKeepsTheFullNaturalSize)
{
    const ReducedCase c = GetParam();
    const auto picture
        = pictures::decodePicture(jpegOf(c.width, c.height), QStringLiteral("big.jpg"), c.view);
    EXPECT_EQ(picture->naturalSize(), QSize(c.width, c.height));
    EXPECT_EQ(picture->image().size(), c.reducedSize);
    EXPECT_EQ(picture->reduced(), c.reducedSize != QSize(c.width, c.height));
    // What the view shows of it: the picture shrunk uniformly to fit.
    const double shown
        = std::min(double(c.view.width()) / c.width, double(c.view.height()) / c.height);
    EXPECT_GE(picture->image().width(), int(c.width * std::min(shown, 1.0)));
    EXPECT_GE(picture->image().height(), int(c.height * std::min(shown, 1.0)));

    const forms::PicturePtr inFull = picture->inFull();
    const QImage &full = inFull->image();
    EXPECT_EQ(full.size(), QSize(c.width, c.height));
    EXPECT_FALSE(inFull->reduced());
    EXPECT_EQ(inFull->naturalSize(), QSize(c.width, c.height));
    EXPECT_EQ(picture->image().size(), c.reducedSize) << "the reduced picture stays as it was";
    EXPECT_EQ(qRed(full.pixel(5, 5)) > 150, true) << "upright: red on top";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReducedDecode,
    ::testing::Values(ReducedCase { 4800, 2400, QSize(539, 298), QSize(600, 300) }, // 1/8
        ReducedCase { 4000, 2000, QSize(539, 298), QSize(1000, 500) }, // 1/8 too coarse: 1/4
        ReducedCase { 2400, 1600, QSize(539, 298), QSize(600, 400) }, // 1/4
        ReducedCase { 1200, 800, QSize(1024, 768), QSize(1050, 700) }, // 7/8
        ReducedCase { 800, 600, QSize(1024, 768), QSize(800, 600) })); // fits: full

TEST(ReducedDecode, TurnsUprightAtTheReducedScaleToo)
{
    QByteArray file = jpegOf(2400, 1600);
    // The EXIF orientation 6 (a quarter turn clockwise), in a big-endian APP1.
    QByteArray tiff("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((app1.size() + 2) >> 8);
    segment += char((app1.size() + 2) & 0xFF);
    file = file.left(2) + segment + app1 + file.mid(2);
    ASSERT_EQ(pictures::jpegExifOrientation(file), 6);

    const auto picture = pictures::decodePicture(file, QStringLiteral("r.jpg"), QSize(539, 298));
    EXPECT_EQ(picture->naturalSize(), QSize(1600, 2400));
    ASSERT_TRUE(picture->reduced());
    const QImage &now = picture->image();
    EXPECT_EQ(now.width() * 3, now.height() * 2) << "portrait at the reduced scale";
    EXPECT_GT(qRed(now.pixel(now.width() - 3, now.height() / 2)), 150) << "red turned to the right";
    EXPECT_LT(qRed(now.pixel(2, now.height() / 2)), 100);
}

TEST(ReducedDecode, WithoutAViewTheDecodeIsFull)
{
    const auto picture = pictures::decodePicture(jpegOf(2400, 1600), QStringLiteral("b.jpg"));
    EXPECT_FALSE(picture->reduced());
    EXPECT_EQ(picture->image().size(), QSize(2400, 1600));
}

// A picture loaded from a file and decoded reduced keeps no bytes of the
// file: its full decode reads the file again, and a file that has changed
// meanwhile is refused with the file's name.
class ReducedFromAFile : public ::testing::TestWithParam<bool> { };

TEST_P(ReducedFromAFile, ReadsTheFileAgainForTheFullDecode)
{
    const bool changed = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path() + QStringLiteral("/r.jpg");
    auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    write(jpegOf(2400, 1600));
    pictures::FilePictureLoader loader;
    const auto picture = loader.loadToShowWithin(QFile::encodeName(path), QSize(539, 298));
    ASSERT_TRUE(picture->reduced());
    if (changed)
        write(jpegOf(2000, 1600)); // another picture under the name

    if (changed) {
        try {
            loader.loadInFull(picture);
            ADD_FAILURE() << "a changed file was decoded in full";
        } catch (const forms::RuntimeError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("r.jpg")))
                << error.message().toStdString();
        }
        return;
    }
    EXPECT_EQ(loader.loadInFull(picture)->image().size(), QSize(2400, 1600));
}

INSTANTIATE_TEST_SUITE_P(File, ReducedFromAFile, ::testing::Bool(),
    [](const auto &info) { return info.param ? "Changed" : "Unchanged"; });

} // namespace
