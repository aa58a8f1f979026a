// The sample folder is what the viewer opens first and what the end-to-end tests browse:
// one file of every raster type the file list offers, each readable by its content.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SampleCase {
    const char *file;
    const char *format; // as QImageReader decides it from the content
    QSize size; // of the first image, the one the viewer shows
    int images;
};

std::ostream &operator<<(std::ostream &os, const SampleCase &c)
{
    return os << c.file;
}

QString samplePath(const char *file)
{
    return QStringLiteral(LUMARVO_SOURCE_DIR "/samples/") + QString::fromUtf8(file);
}

class SamplePictureTest : public ::testing::TestWithParam<SampleCase> { };

TEST_P(SamplePictureTest, LoadsByItsContent)
{
    const SampleCase &c = GetParam();
    QImageReader reader(samplePath(c.file));
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format().toStdString(), c.format);
    EXPECT_EQ(reader.imageCount(), c.images);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), c.size);
}

INSTANTIATE_TEST_SUITE_P(EveryRasterType, SamplePictureTest,
    ::testing::Values(SampleCase { "Mountain Lake.jpg", "jpeg", { 1600, 1067 }, 1 },
        SampleCase { "Lighthouse.jpg", "jpeg", { 800, 1600 }, 1 },
        SampleCase { "Sunset.JPEG", "jpeg", { 1024, 683 }, 1 },
        SampleCase { "Balloons.bmp", "bmp", { 360, 240 }, 1 },
        SampleCase { "Mosaic.dib", "bmp", { 320, 240 }, 1 },
        SampleCase { "Pinwheel.gif", "gif", { 200, 200 }, 12 },
        SampleCase { "Compass.ico", "ico", { 128, 128 }, 5 },
        SampleCase { "Pointer.cur", "ico", { 32, 32 }, 1 }),
    [](const auto &info) {
        std::string name;
        for (const char *ch = info.param.file; *ch; ++ch)
            name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
        return name;
    });

// A cursor file, not an icon renamed: resource type 2 and a hotspot on the arrow's tip.
TEST(SampleCursor, IsACursorWithItsHotspot)
{
    QFile file(samplePath("Pointer.cur"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.read(22);
    ASSERT_EQ(bytes.size(), 22);
    const auto *header = reinterpret_cast<const uchar *>(bytes.constData());
    EXPECT_EQ(qFromLittleEndian<quint16>(header + 2), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(header + 6 + 4), 1); // hotspot x
    EXPECT_EQ(qFromLittleEndian<quint16>(header + 6 + 6), 1); // hotspot y
}

} // namespace
